// Every window of the bundle as a person reads it: each shown label, button, list entry and
// pop-up cell has room for its whole text, measured in the widget's own font (Liberation Sans, the
// same offscreen and under X). A window joins by a row of the table of windows; a window with
// pages (a stack) is read page by page.

#include "bundlewindows.h"
#include "controlutilities.h"
#include "popup.h"
#include "popupitem.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>

#include <functional>
#include <memory>
#include <utility>

namespace {

using namespace BundleWindows;

QString withoutMnemonics(QString text)
{
    text.replace(QLatin1String("&&"), QLatin1String("\x01"));
    text.remove(QLatin1Char('&'));
    return text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
}

// The texts of one window that do not fit: "widget: text (needed > available)".
class TTextCheck {
public:
    QStringList cuts;
    QStringList small; // labels shrunk further than their texts need

    void window(QWidget* root)
    {
        shown(root);
        // Every page of a stack in turn (the pages of the voice edit window, tab pages).
        for (QStackedWidget* stack : root->findChildren<QStackedWidget*>()) {
            const int current = stack->currentIndex();
            for (int page = 0; page < stack->count(); ++page) {
                if (page == current)
                    continue;
                stack->setCurrentIndex(page);
                shown(stack->widget(page));
            }
            stack->setCurrentIndex(current);
        }
    }

private:
    void cut(const QWidget* widget, const QString& text, int needed, int available)
    {
        const QString name = widget->objectName().isEmpty()
            ? QString::fromLatin1(widget->metaObject()->className())
            : widget->objectName();
        cuts << QStringLiteral("%1: \"%2\" (%3 > %4)").arg(name, text).arg(needed).arg(available);
    }

    void fits(const QWidget* widget, const QString& text, const QFont& font, int available)
    {
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            const int needed = QFontMetrics(font).horizontalAdvance(line);
            if (needed > available)
                cut(widget, line, needed, available);
        }
    }

    void shown(QWidget* root)
    {
        QList<QWidget*> widgets = root->findChildren<QWidget*>();
        widgets.prepend(root);
        for (QWidget* widget : std::as_const(widgets)) {
            if (!widget->isVisible() || widget->inherits("CPopupItem"))
                continue;
            if (auto* popup = qobject_cast<CPopup*>(widget))
                popupAndCells(popup);
            else if (auto* label = qobject_cast<QLabel*>(widget))
                labelText(label);
            else if (auto* button = qobject_cast<QAbstractButton*>(widget))
                buttonText(button);
            else if (auto* list = qobject_cast<QComboBox*>(widget))
                entries(list);
            else if (auto* group = qobject_cast<QGroupBox*>(widget))
                fits(group, withoutMnemonics(group->title()), group->font(), group->width() - 16);
        }
    }

    void labelText(const QLabel* label)
    {
        QString text = label->text();
        if (text.isEmpty() || !label->pixmap().isNull())
            return;
        if (label->textFormat() == Qt::RichText ||
            (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
            QTextDocument document;
            document.setHtml(text);
            text = document.toPlainText();
        }
        if (label->buddy())
            text = withoutMnemonics(text);
        const int margin = label->margin();
        const QRect area = label->contentsRect().adjusted(margin, margin, -margin, -margin);
        if (label->wordWrap()) {
            const QRect needed = label->fontMetrics().boundingRect(
                area, Qt::TextWordWrap | int(label->alignment()), text);
            if (needed.height() > area.height())
                cut(label, text, needed.height(), area.height());
            return;
        }
        fits(label, text, label->font(), area.width());
        notSmallerThanNeeded(label, text, area.width());
    }

    // A label whose font was made smaller to fit its text is no smaller than its current text
    // needs: one pixel more would cut it, or reach the font the form gives it.
    void notSmallerThanNeeded(const QLabel* label, const QString& text, int available)
    {
        const QFont font = label->font();
        if (font.pixelSize() <= 0)
            return;
        const QFont form = NS_Utilities::formFontOf(label);
        QFont larger = font;
        larger.setPixelSize(font.pixelSize() + 1);
        if (larger.pixelSize() > QFontInfo(form).pixelSize())
            return;
        int needed = 0;
        for (const QString& line : text.split(QLatin1Char('\n')))
            needed = std::max(needed, QFontMetrics(larger).horizontalAdvance(line));
        if (needed <= available)
            small << QStringLiteral("%1: \"%2\" in %3 px, fits in %4 px")
                         .arg(label->objectName(), text)
                         .arg(font.pixelSize())
                         .arg(larger.pixelSize());
    }

    void buttonText(QAbstractButton* button)
    {
        const QString text = withoutMnemonics(button->text());
        if (text.isEmpty())
            return;
        if (auto* tool = qobject_cast<QToolButton*>(button);
            tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
            return;
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        QStyle::SubElement contents = QStyle::SE_PushButtonContents;
        if (qobject_cast<QCheckBox*>(button))
            contents = QStyle::SE_CheckBoxContents;
        else if (qobject_cast<QRadioButton*>(button))
            contents = QStyle::SE_RadioButtonContents;
        int available = qobject_cast<QPushButton*>(button) || contents != QStyle::SE_PushButtonContents
            ? button->style()->subElementRect(contents, &option, button).width()
            : button->width();
        if (!button->icon().isNull() && contents == QStyle::SE_PushButtonContents)
            available -= button->iconSize().width() + 4;
        fits(button, text, button->font(), available);
    }

    // A list shows any of its entries in its field.
    void entries(const QComboBox* list)
    {
        QStyleOptionComboBox option;
        option.initFrom(list);
        option.editable = list->isEditable();
        const int available = list->style()
                                  ->subControlRect(QStyle::CC_ComboBox, &option,
                                                   QStyle::SC_ComboBoxEditField, list)
                                  .width();
        for (int i = 0; i < list->count(); ++i)
            fits(list, list->itemText(i), list->font(), available);
    }

    // The selector shows its value in the largest font (down to a few pixels) that fits; its
    // grid shows every name in the cells' font.
    void popupAndCells(CPopup* popup)
    {
        if (popup->property("nSubImages").toInt() > 0)
            return;
        const int width = popup->width() - 2;
        const QString& text = popup->buttonText();
        fits(popup, text, NS_Utilities::fittedFont(popup->font(), text, width), width);
        if (!popup->isEnabled())
            return;
        popup->dynamicPopup();
        CPopupItem* grid = popup->PopupItem();
        if (!grid)
            return;
        for (QAbstractButton* cell : grid->findChildren<QAbstractButton*>()) {
            const QString name = cell->accessibleName();
            const int needed = cell->fontMetrics().horizontalAdvance(name);
            if (needed > cell->width())
                cut(popup, name, needed, cell->width());
        }
        popup->cancel();
    }
};

// The warnings (and worse) Qt and the windows print while it lives; it is ended before the texts
// are read (reading opens the selectors' grids).
class TWarnings {
public:
    TWarnings()
    {
        s_caught.clear();
        m_previous = qInstallMessageHandler(&TWarnings::catchOne);
        m_installed = true;
    }
    ~TWarnings() { take(); }
    TWarnings(const TWarnings&) = delete;
    TWarnings& operator=(const TWarnings&) = delete;

    QStringList take()
    {
        if (m_installed) {
            qInstallMessageHandler(m_previous);
            m_installed = false;
        }
        return std::exchange(s_caught, {});
    }

private:
    static void catchOne(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        // The offscreen platform's own remarks on what it leaves out (size hints, raising) are
        // no fault of a window; under X they never come.
        if (type != QtDebugMsg && type != QtInfoMsg &&
            !message.startsWith(QLatin1String("This plugin does not support")))
            s_caught << message;
    }

    static inline QStringList s_caught;
    QtMessageHandler m_previous = nullptr;
    bool m_installed = false;
};

} // namespace

class TestTextFit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        CAppServer::Instance();
        m_bundle = std::make_unique<TBundle>();
    }
    void cleanupTestCase() { m_bundle.reset(); }

    // The check itself: each kind of cut text is found, a text with room is not.
    void checkFindsCutTexts()
    {
        QWidget window;
        window.resize(400, 200);
        const QFont font(QStringLiteral("Liberation Sans"), 10);
        window.setFont(font);
        auto* roomy = new QLabel(QStringLiteral("Bank"), &window);
        roomy->setGeometry(0, 0, 200, 20);
        auto* label = new QLabel(QStringLiteral("Memory Bank:"), &window);
        label->setGeometry(0, 20, 30, 20);
        auto* button = new QPushButton(QStringLiteral("Cancel"), &window);
        button->setGeometry(0, 40, 20, 24);
        auto* check = new QCheckBox(QStringLiteral("Monitor"), &window);
        check->setGeometry(0, 70, 40, 20);
        auto* list = new QComboBox(&window);
        list->addItems({QStringLiteral("A"), QStringLiteral("Tempo Cross 2")});
        list->setGeometry(0, 100, 50, 20);
        window.show();
        TTextCheck checked;
        checked.window(&window);
        QCOMPARE(checked.cuts.size(), 4);
        for (const char* text : {"Memory Bank:", "Cancel", "Monitor", "Tempo Cross 2"})
            QVERIFY2(checked.cuts.filter(QStringLiteral("\"%1\"").arg(QLatin1String(text))).size() == 1,
                     text);
    }

    // A label fitted to a long text and given a short one is shrunk further than it needs until
    // it is next painted; then it has the form's font again, and a long text shrinks it once more.
    void checkFindsShrunkLabels()
    {
        QWidget window;
        window.resize(400, 100);
        window.setFont(QFont(QStringLiteral("Liberation Sans"), 10));
        auto* label = new QLabel(QStringLiteral("FEkDrumKeyEQ/kDrmKeyEQLowFreq"), &window);
        label->setGeometry(0, 0, 150, 16);
        NS_Utilities::keepTextFitted(label);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(label->font().pixelSize() > 0);
        TTextCheck fitted;
        fitted.window(&window);
        QVERIFY2(fitted.cuts.isEmpty() && fitted.small.isEmpty(),
                 qPrintable((fitted.cuts + fitted.small).join(QLatin1String("\n"))));

        label->setText(QStringLiteral("Low Freq"));
        TTextCheck renamed;
        renamed.window(&window);
        QCOMPARE(renamed.small.size(), 1);
        QTRY_COMPARE(label->font(), window.font());
        TTextCheck repainted;
        repainted.window(&window);
        QVERIFY(repainted.small.isEmpty());

        label->setText(QStringLiteral("Cutoff Frequency Key Follow"));
        QTRY_VERIFY(label->font().pixelSize() > 0);
        TTextCheck longer;
        longer.window(&window);
        QVERIFY(longer.cuts.isEmpty() && longer.small.isEmpty());
    }

    void everyTextFits_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < int(std::size(kWindows)); ++i)
            QTest::newRow(kWindows[i].name) << i;
    }

    void everyTextFits()
    {
        QFETCH(int, index);
        const TWindow& entry = kWindows[index];
        TWarnings warnings;
        const std::unique_ptr<QWidget> window = m_bundle->open(entry.module, entry.id);
        // Opening the window (made, given its fonts, bound, shown and painted) warns of nothing.
        const QStringList opening = warnings.take();
        QVERIFY2(opening.isEmpty(), qPrintable(opening.join(QLatin1String("\n"))));
        QVERIFY2(window, "the add-on made no window");
        TTextCheck check;
        check.window(window.get());
        QVERIFY2(check.cuts.isEmpty(), qPrintable(check.cuts.join(QLatin1String("\n"))));
        QVERIFY2(check.small.isEmpty(), qPrintable(check.small.join(QLatin1String("\n"))));
    }

private:
    std::unique_ptr<TBundle> m_bundle;
};

QTEST_MAIN(TestTextFit)
#include "tst_textfit.moc"
