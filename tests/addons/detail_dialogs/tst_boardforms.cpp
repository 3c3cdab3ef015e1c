// The seven board dialogs over one table: size and page titles, row widgets named by their
// creation index across both pages, every control bound to a parameter of the installed set and
// paired with its own row's label, compare mode over both pages, the B3 and B5 dialogs alike
// but for their names, and the boards' own spellings; a step of a field writes the board's
// parameter to the instrument. A board's window shows its rows after the edit buffer's boards
// were restored: by a project's load before the window comes back (as a restart reopens it), and
// by compare mode left while it is open.

#include "detailwindowrig.h"
#include "fader.h"
#include "synthmemory.h"
#include "textslider.h"
#include "xpb300boards.h"

#include <QDataStream>
#include <QLabel>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

namespace {

// The board selector's positions in the installed set (0 is no board).
constexpr int kBoardPositions[] = {0, 7, 1, 3, 6, 4, 2, 5};

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

std::unique_ptr<CBoardForm> bareForm(int board)
{
    switch (board) {
    case 1: return std::make_unique<XPB300B1>();
    case 2: return std::make_unique<XPB300B2>();
    case 3: return std::make_unique<XPB300B3>();
    case 4: return std::make_unique<XPB300B4>();
    case 5: return std::make_unique<XPB300B5>();
    case 6: return std::make_unique<XPB300B6>();
    default: return std::make_unique<XPB300B7>();
    }
}

// The board's window opened by the add-on, with the board fitted first.
struct BoardRig : DetailWindowRig {
    explicit BoardRig(int board) : DetailWindowRig(Detail::boardNativeEditor(board), false)
    {
        rig.api()->MAPI_setIndParam(0x4C, 0x40, 0x20, kBoardPositions[board], 0,
                                    IMemAPI::ePostNothing);
        port.messages.clear();
        bind();
    }
    QList<QWidget*> pages() const
    {
        QList<QWidget*> list;
        auto* tabs = window->findChild<QTabWidget*>(QStringLiteral("tabWidget2"));
        for (int i = 0; i < tabs->count(); ++i)
            list << tabs->widget(i);
        return list;
    }
};

// The row controls of the window's pages that are hidden, and the labels of shown ones that are.
QStringList hiddenRows(const DetailWindowRig& bound)
{
    QStringList hidden;
    auto* tabs = bound.window->findChild<QTabWidget*>(QStringLiteral("tabWidget2"));
    for (int i = 0; i < tabs->count(); ++i) {
        QWidget* page = tabs->widget(i);
        for (QWidget* control : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!qobject_cast<CTextSlider*>(control) && !qobject_cast<CFader*>(control))
                continue;
            QLabel* label = bound.helper()->labelOf(page, control);
            if (control->isHidden() || !label || label->isHidden())
                hidden << dynamic_cast<TMemProxy*>(control)->namedAddress();
        }
    }
    return hidden;
}

// The row name of a widget of the form ("cTextSlider12"), empty for none.
QString rowNameOf(const CDetailForm& form, QWidget* widget)
{
    return form.widgets().byName.key(widget);
}

// The row widgets of a page in creation order.
QList<QWidget*> rowWidgets(QWidget* page)
{
    return page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
}

bool isControl(QWidget* widget)
{
    return qobject_cast<CTextSlider*>(widget) || qobject_cast<CFader*>(widget);
}

} // namespace

class TestBoardForms : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CAppServer::Instance(); }

    void shapeTitlesAndNames_data();
    void shapeTitlesAndNames();
    void everyRowBoundAndPairedWithItsOwnLabel_data();
    void everyRowBoundAndPairedWithItsOwnLabel();
    void compareModeDisablesEveryRowWidget_data();
    void compareModeDisablesEveryRowWidget();
    void boardsB3AndB5DifferOnlyInNames();
    void rowsAsTheBoardsSpellThem_data();
    void rowsAsTheBoardsSpellThem();
    void fieldStepWritesTheBoardParameter_data();
    void fieldStepWritesTheBoardParameter();
    void rowsShownAfterTheBoardsAreRestored_data();
    void rowsShownAfterTheBoardsAreRestored();
};

void TestBoardForms::shapeTitlesAndNames_data()
{
    QTest::addColumn<int>("board");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QList<int>>("rows"); // per page
    QTest::newRow("B1") << 1 << "XPB300B1" << QSize(487, 339)
                        << QStringList{"XPB300-B1 NATIVE PARAMETER", "EG"} << QList<int>{21, 11};
    QTest::newRow("B2") << 2 << "XPB300B2" << QSize(487, 339)
                        << QStringList{"XPB300-B2 NATIVE PARAMETER"} << QList<int>{16};
    QTest::newRow("B3") << 3 << "XPB300B3" << QSize(647, 339)
                        << QStringList{"XPB300-B3 NATIVE PARAMETER", "INSERTION EFFECT"}
                        << QList<int>{24, 8};
    QTest::newRow("B4") << 4 << "XPB300B4" << QSize(487, 339)
                        << QStringList{"XPB300-B4 NATIVE PARAMETER"} << QList<int>{20};
    QTest::newRow("B5") << 5 << "XPB300B5" << QSize(647, 339)
                        << QStringList{"XPB300-B5 NATIVE PARAMETER", "INSERTION EFFECT"}
                        << QList<int>{24, 8};
    QTest::newRow("B6") << 6 << "XPB300B6" << QSize(487, 339)
                        << QStringList{"XPB300-B6 NATIVE PARAMETER", "EFFECT"} << QList<int>{14, 10};
    QTest::newRow("B7") << 7 << "XPB300B7" << QSize(487, 339)
                        << QStringList{"XPB300-B7 NATIVE PARAMETER"} << QList<int>{22};
}

void TestBoardForms::shapeTitlesAndNames()
{
    QFETCH(int, board);
    QFETCH(QString, className);
    QFETCH(QSize, size);
    QFETCH(QStringList, titles);
    QFETCH(QList<int>, rows);
    const std::unique_ptr<CBoardForm> form = bareForm(board);
    QCOMPARE(QString::fromLatin1(form->metaObject()->className()), className);
    // No name given: the class name, whose nine first characters are no board key.
    QCOMPARE(form->objectName(), className);
    QCOMPARE(form->windowTitle(), QStringLiteral("XPB300-B%1 Native Parameter").arg(board));
    QCOMPARE(form->minimumSize(), size);
    QCOMPARE(form->maximumSize(), size);
    QCOMPARE(form->widgets().faults, QStringList());
    auto* tabs = form->findChild<QTabWidget*>(QStringLiteral("tabWidget2"));
    QVERIFY(tabs);
    QCOMPARE(tabs->geometry(), QRect(QPoint(0, 0), size));
    QCOMPARE(tabs->count(), int(titles.size()));

    // Names numbered by creation across both pages, without gaps; each row three widgets.
    static const QRegularExpression rowName(QStringLiteral("^(textLabel|cTextSlider|cFader)(\\d+)$"));
    int next = 0;
    for (int p = 0; p < tabs->count(); ++p) {
        QWidget* page = tabs->widget(p);
        QCOMPARE(page->objectName(), p == 0 ? QStringLiteral("tab0") : QStringLiteral("tab0_2"));
        QCOMPARE(tabs->tabText(p), titles[p]);
        const QList<QWidget*> widgets = rowWidgets(page);
        QCOMPARE(int(widgets.size()), 3 * rows[p]);
        QCOMPARE(int(page->findChildren<QLabel*>(Qt::FindDirectChildrenOnly).size()), rows[p]);
        QCOMPARE(int(page->findChildren<CTextSlider*>(Qt::FindDirectChildrenOnly).size()), rows[p]);
        QCOMPARE(int(page->findChildren<CFader*>(Qt::FindDirectChildrenOnly).size()), rows[p]);
        for (QWidget* widget : widgets) {
            const QRegularExpressionMatch match = rowName.match(rowNameOf(*form, widget));
            QVERIFY2(match.hasMatch(), qPrintable(rowNameOf(*form, widget)));
            QCOMPARE(match.captured(2).toInt(), next++);
            const QString stem = match.captured(1);
            QCOMPARE(stem == QLatin1String("textLabel"), bool(qobject_cast<QLabel*>(widget)));
            QCOMPARE(stem == QLatin1String("cTextSlider"), bool(qobject_cast<CTextSlider*>(widget)));
            // Plain labels keep their name; the controls carry none.
            QCOMPARE(widget->objectName().isEmpty(), isControl(widget));
        }
    }
    // Without a console the form asks for nothing.
    QSignalSpy initialise(form.get(), &CBoardForm::signalInitialise);
    QSignalSpy update(form.get(), &CBoardForm::signalUpdateTabs);
    form->connectMemAPI();
    QCOMPARE(initialise.size() + update.size(), 0);
}

void TestBoardForms::everyRowBoundAndPairedWithItsOwnLabel_data()
{
    QTest::addColumn<int>("board");
    QTest::addColumn<int>("parameters");
    QTest::newRow("B1") << 1 << 32;
    QTest::newRow("B2") << 2 << 16;
    QTest::newRow("B3") << 3 << 32;
    QTest::newRow("B4") << 4 << 20;
    QTest::newRow("B5") << 5 << 32;
    QTest::newRow("B6") << 6 << 24;
    QTest::newRow("B7") << 7 << 22;
}

void TestBoardForms::everyRowBoundAndPairedWithItsOwnLabel()
{
    QFETCH(int, board);
    QFETCH(int, parameters);
    BoardRig bound(board);
    QCOMPARE(bound.window->objectName(), QStringLiteral("XPB300-B%1 Native Parameter").arg(board));
    QVERIFY(bound.helper()->initialised());
    // Binding wrote nothing to the instrument.
    QVERIFY(bound.port.messages.isEmpty());
    QSet<QString> addresses;
    for (QWidget* page : bound.pages()) {
        for (QWidget* control : rowWidgets(page)) {
            if (!isControl(control))
                continue;
            auto* proxy = dynamic_cast<TMemProxy*>(control);
            const QString address = proxy->namedAddress();
            QVERIFY2(address.startsWith(QStringLiteral("FEkPluginNativeB%1/kPlgNtvB%1").arg(board)),
                     qPrintable(address));
            // Resolved in the installed set and shown.
            QVERIFY2(proxy->memAPIReady(), qPrintable(address));
            QVERIFY2(!control->isHidden(), qPrintable(address));
            addresses.insert(address);
            // Its own row's label: 16 pixels above the controls (17 for the one label off the
            // grid), at the field's x - 5 or the fader's x - 75.
            QLabel* label = bound.helper()->labelOf(page, control);
            QVERIFY2(label, qPrintable(address));
            const int dx = qobject_cast<CFader*>(control) ? 75 : 5;
            QCOMPARE(label->x(), control->x() - dx);
            QVERIFY2(control->y() - label->y() == 16 || control->y() - label->y() == 17,
                     qPrintable(address));
            QVERIFY(!label->isHidden());
            QVERIFY(!label->text().isEmpty());
        }
    }
    // Field and fader of a row share the address; every row its own.
    QCOMPARE(int(addresses.size()), parameters);
}

void TestBoardForms::compareModeDisablesEveryRowWidget_data()
{
    QTest::addColumn<int>("board");
    for (int board = 1; board <= 7; ++board)
        QTest::addRow("B%d", board) << board;
}

void TestBoardForms::compareModeDisablesEveryRowWidget()
{
    QFETCH(int, board);
    BoardRig bound(board);
    const auto enabledWidgets = [&] {
        int enabled = 0;
        int all = 0;
        for (QWidget* page : bound.pages())
            for (QWidget* widget : rowWidgets(page)) {
                ++all;
                enabled += widget->isEnabled() ? 1 : 0;
            }
        return std::pair{enabled, all};
    };
    const auto [before, all] = enabledWidgets();
    QCOMPARE(before, all);
    bound.data().setCompareMode(true);
    QCOMPARE(enabledWidgets().first, 0);
    bound.data().setCompareMode(false);
    QCOMPARE(enabledWidgets().first, all);
}

void TestBoardForms::boardsB3AndB5DifferOnlyInNames()
{
    const std::unique_ptr<CBoardForm> b3 = bareForm(3);
    const std::unique_ptr<CBoardForm> b5 = bareForm(5);
    const QList<QWidget*> three = b3->findChildren<QWidget*>();
    const QList<QWidget*> five = b5->findChildren<QWidget*>();
    QCOMPARE(three.size(), five.size());
    for (qsizetype i = 0; i < three.size(); ++i) {
        QWidget* a = three[i];
        QWidget* b = five[i];
        QCOMPARE(QByteArray(a->metaObject()->className()), QByteArray(b->metaObject()->className()));
        QCOMPARE(a->objectName(), b->objectName());
        QCOMPARE(a->geometry(), b->geometry());
        if (auto* label = qobject_cast<QLabel*>(a))
            QCOMPARE(label->text(), qobject_cast<QLabel*>(b)->text());
        if (auto* proxy = dynamic_cast<TMemProxy*>(a)) {
            QString address = dynamic_cast<TMemProxy*>(b)->namedAddress();
            QVERIFY(address.startsWith(QLatin1String("FEkPluginNativeB5/kPlgNtvB5")));
            address.replace(QLatin1String("B5"), QLatin1String("B3"));
            QCOMPARE(proxy->namedAddress(), address);
        }
    }
    auto* tabs3 = b3->findChild<QTabWidget*>();
    auto* tabs5 = b5->findChild<QTabWidget*>();
    QCOMPARE(tabs3->tabText(1), tabs5->tabText(1));
    QCOMPARE(tabs5->tabText(0), QStringLiteral("XPB300-B5 NATIVE PARAMETER"));
    QCOMPARE(b5->windowTitle(), QStringLiteral("XPB300-B5 Native Parameter"));
}

void TestBoardForms::rowsAsTheBoardsSpellThem_data()
{
    QTest::addColumn<int>("board");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text"); // a label's text or a control's named address
    // Double blanks and irregular names stand as the boards give them.
    QTest::newRow("B1 VCF label") << 1 << "textLabel85" << QRect(15, 30, 130, 16)
                                  << "VCF Filter  Mod Depth";
    QTest::newRow("B1 filter EG label") << 1 << "textLabel86" << QRect(15, 126, 130, 16)
                                        << "Filter  EG Depth";
    QTest::newRow("B1 mixer labels last") << 1 << "textLabel60" << QRect(325, 94, 130, 16)
                                          << "Mixer Ring Modulator";
    QTest::newRow("B1 wide label") << 1 << "textLabel58" << QRect(325, 222, 150, 16)
                                   << "AC1 Control Destination Param";
    QTest::newRow("B1 amp release") << 1 << "cFader84" << QRect(245, 270, 55, 16)
                                    << "FEkPluginNativeB1/kPlgNtvB1AMPEGReleaseTIme";
    QTest::newRow("B2 mode row") << 2 << "cTextSlider0" << QRect(20, 46, 60, 16)
                                 << "FEkPluginNativeB2/kPlgNtvB2B6Mode";
    QTest::newRow("B2 mode label") << 2 << "textLabel12" << QRect(15, 30, 130, 16) << "B6 Mode";
    QTest::newRow("B2 reverb label") << 2 << "textLabel18" << QRect(170, 30, 130, 16)
                                     << "Reverb Send";
    QTest::newRow("B2 reverb field") << 2 << "cTextSlider19" << QRect(175, 46, 60, 16)
                                     << "FEkPluginNativeB2/kPlgNtvB2RevSend";
    QTest::newRow("B2 chorus label") << 2 << "textLabel21" << QRect(170, 62, 130, 16)
                                     << "Chorus Send";
    QTest::newRow("B3 label off the grid") << 3 << "textLabel56" << QRect(170, 125, 130, 16)
                                           << "Note Select 2 Level";
    QTest::newRow("B3 its field on the grid") << 3 << "cTextSlider16" << QRect(175, 142, 60, 16)
                                              << "FEkPluginNativeB3/kPlgNtvB3NoteSel2Level";
    QTest::newRow("B3 reverb send 4") << 3 << "textLabel71" << QRect(480, 222, 130, 16)
                                      << "Note Select 4  Rev Send";
    QTest::newRow("B3 page 2") << 3 << "cFader87" << QRect(90, 270, 55, 16)
                               << "FEkPluginNativeB3/kPlgNtvB3InsDryWet";
    QTest::newRow("B4 AC4 depth") << 4 << "textLabel58" << QRect(325, 222, 130, 16)
                                  << "AC4  Parameter Depth";
    QTest::newRow("B5 page 2 label") << 5 << "textLabel95" << QRect(15, 254, 180, 16)
                                     << "Insertion Effect Dry / Wet";
    QTest::newRow("B6 AC label over AC2") << 6 << "cTextSlider22" << QRect(330, 78, 60, 16)
                                          << "FEkPluginNativeB6/kPlgNtvB6AC2EL2";
    QTest::newRow("B6 page 1 first label") << 6 << "textLabel28" << QRect(15, 30, 130, 16)
                                           << "B6 Mode";
    QTest::newRow("B6 page 2 row by row") << 6 << "textLabel42" << QRect(15, 30, 130, 16)
                                          << "Reverb Send";
    QTest::newRow("B6 page 2 fader") << 6 << "cFader44" << QRect(90, 46, 55, 16)
                                     << "FEkPluginNativeB6/kPlgNtvB6RevSend";
    QTest::newRow("B7 filter row") << 7 << "cTextSlider0" << QRect(20, 46, 60, 16)
                                   << "FEkPluginNativeB7/kPlgNtvB7FilterEQDepth";
    QTest::newRow("B7 throat depth") << 7 << "cFader29" << QRect(245, 270, 55, 16)
                                     << "FEkPluginNativeB7/kPlgNtvB7ThroutDepth";
    QTest::newRow("B7 breath mode label") << 7 << "textLabel65" << QRect(325, 254, 130, 16)
                                          << "Breath Mode";
}

void TestBoardForms::rowsAsTheBoardsSpellThem()
{
    QFETCH(int, board);
    QFETCH(QString, row);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    const std::unique_ptr<CBoardForm> form = bareForm(board);
    QWidget* widget = form->widget(row);
    QVERIFY(widget);
    QCOMPARE(widget->geometry(), geometry);
    if (auto* label = qobject_cast<QLabel*>(widget))
        QCOMPARE(label->text(), text);
    else
        QCOMPARE(dynamic_cast<TMemProxy*>(widget)->namedAddress(), text);
}

void TestBoardForms::fieldStepWritesTheBoardParameter_data()
{
    QTest::addColumn<int>("board");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QList<QByteArray>>("messages"); // Home, then one step up
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<QByteArray>("stored");
    // The mended mode row of B2: its second name binds the board's parameter 0.
    QTest::newRow("B2 mode") << 2 << "cTextSlider0"
                             << QList<QByteArray>{hex("f043107f004c200000f7"),
                                                  hex("f043107f004c200001f7")}
                             << hex("4c2000") << hex("01");
    QTest::newRow("B4 carrier 2") << 4 << "cTextSlider2"
                                  << QList<QByteArray>{hex("f043107f004c200100f7"),
                                                       hex("f043107f004c200101f7")}
                                  << hex("4c2001") << hex("01");
    QTest::newRow("B1 amp release") << 1 << "cTextSlider83"
                                    << QList<QByteArray>{hex("f043107f004c201d00f7"),
                                                         hex("f043107f004c201d01f7")}
                                    << hex("4c201d") << hex("01");
}

void TestBoardForms::fieldStepWritesTheBoardParameter()
{
    QFETCH(int, board);
    QFETCH(QString, field);
    QFETCH(QList<QByteArray>, messages);
    QFETCH(QByteArray, address);
    QFETCH(QByteArray, stored);
    BoardRig bound(board);
    bound.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(bound.window.get()));
    auto* control = qobject_cast<CTextSlider*>(bound.form->widget(field));
    QVERIFY(control);
    auto* tabs = bound.window->findChild<QTabWidget*>();
    tabs->setCurrentWidget(control->parentWidget());
    QTest::keyClick(control, Qt::Key_End);
    bound.port.messages.clear();
    QTest::keyClick(control, Qt::Key_Home);
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(control->width() / 2, 2));
    QCOMPARE(bound.port.messages, messages);
    QCOMPARE(bound.sim.ParameterBytes(0, address), stored);
    // The row's fader follows.
    const int index = rowNameOf(*bound.form, control).mid(11).toInt();
    auto* fader = qobject_cast<CFader*>(bound.form->widget(QStringLiteral("cFader%1").arg(index + 1)));
    QVERIFY(fader);
    QCOMPARE(fader->value(), control->value());
}

// The edit buffer's boards restored with the board its voice names fitted: a project with a voice
// of that board loaded before the board's window is opened and bound, as a restart reopens the
// saved windows (bottom first: the voice edit window, which selects the board it shows, may come
// after it), whatever board was selected before; and compare mode switched on and off while the
// window is open (leaving it puts the edit buffer's boards back). Every row of the window is
// shown, with its label.
void TestBoardForms::rowsShownAfterTheBoardsAreRestored_data()
{
    QTest::addColumn<int>("board");
    QTest::addColumn<int>("before"); // the board fitted before, 0 none
    QTest::addColumn<bool>("compare"); // compare on and off in place of the project's load
    QTest::newRow("B3's window after a project load, no board before") << 3 << 0 << false;
    QTest::newRow("B3's window after a project load, B1 before") << 3 << 1 << false;
    QTest::newRow("B7's window after a project load, B7 before") << 7 << 7 << false;
    QTest::newRow("B5's window open through compare on and off") << 5 << 5 << true;
}

void TestBoardForms::rowsShownAfterTheBoardsAreRestored()
{
    QFETCH(int, board);
    QFETCH(int, before);
    QFETCH(bool, compare);
    QByteArray project;
    // A voice of the board bank in the edit buffer, with the board fitted: a board voice.
    const auto boardVoice = [&](ConsoleRig& rig, int fitted) {
        QVERIFY(rig.console->synthMemory()->CopyVoiceToEditBuffer(3, 5));
        rig.api()->MAPI_setIndParam(0x4C, 0x40, 0x20, kBoardPositions[fitted], 0,
                                    IMemAPI::ePostNothing);
    };
    if (!compare) {
        ConsoleRig saved;
        boardVoice(saved, board);
        QDataStream out(&project, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_3_3);
        QCOMPARE(saved.api()->MAPI_saveViaStream(out), long(KtResult::Ok));
    }
    DetailWindowRig bound(Detail::boardNativeEditor(board), false);
    boardVoice(bound.rig, before);
    if (compare) {
        bound.bind();
        QCOMPARE(hiddenRows(bound), QStringList());
        bound.data().setCompareMode(true);
        bound.data().setCompareMode(false);
    } else {
        QDataStream in(project);
        in.setVersion(QDataStream::Qt_3_3);
        QCOMPARE(bound.api()->MAPI_loadViaStream(in), long(KtResult::Ok));
        bound.bind();
    }
    QVERIFY(bound.helper()->initialised());
    QCOMPARE(hiddenRows(bound), QStringList());
}

QTEST_MAIN(TestBoardForms)
#include "tst_boardforms.moc"
