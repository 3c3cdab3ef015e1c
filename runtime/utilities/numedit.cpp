/*
 * Runs each edit over a single line edit that editBox() finds by name or creates. doEdit() fills
 * and shows the box; Return leads to acceptInput(), which reports the number, while a loss of
 * focus leads through eventFilter() to abortInput(), which reports nothing. Both ends hide the
 * box, so the next doEdit() can reuse it.
 */
#include "numedit.h"

#include "numberformat.h"

#include <QDoubleValidator>
#include <QEvent>
#include <QLineEdit>
#include <QWidget>

namespace NS_Utilities {

namespace {
const QString kEditName = QStringLiteral("private.korvex/fw/dynamic_edit_control");
constexpr QChar kEuro(0x20AC);
} // namespace

CNumEdit::CNumEdit(QWidget* parent, const char* name) : QObject(parent)
{
    setObjectName(QString::fromLatin1(name));
}

QLineEdit* CNumEdit::editBox()
{
    auto* owner = qobject_cast<QWidget*>(parent());
    if (!owner)
        return nullptr;
    if (auto* existing = owner->findChild<QLineEdit*>(kEditName))
        return existing;

    auto* box = new QLineEdit(owner);
    box->setObjectName(kEditName);
    // Losing the focus aborts the edit.
    box->installEventFilter(this);
    connect(box, &QLineEdit::returnPressed, this, &CNumEdit::acceptInput);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Text, owner->palette().color(QPalette::WindowText));
    palette.setColor(QPalette::Base, owner->palette().color(QPalette::Window));
    box->setPalette(palette);
    box->setFrame(false);
    box->setMaxLength(5);
    box->setGeometry(owner->rect());
    box->setFocusPolicy(Qt::ClickFocus);
    box->setAlignment(Qt::AlignCenter);
    // With a validator set, returnPressed comes only for acceptable input, so an empty or
    // half-typed number does not reach acceptInput().
    box->setValidator(new QDoubleValidator(-99999.9, 99999.9, 5, this));
    return box;
}

bool CNumEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && watched->objectName() == kEditName)
        abortInput();
    return QObject::eventFilter(watched, event);
}

void CNumEdit::doEdit(const QString& text, const char* format)
{
    QLineEdit* box = editBox();
    if (!box)
        return;
    QString value = text;
    for (int i = 0; i < value.size(); ++i) {
        if (value.at(i).isLetter()) {
            value.truncate(i);
            break;
        }
    }
    if (!value.contains(kEuro))
        value = formatNumber(QString::fromUtf8(format ? format : ""), value.toDouble(), "%.1f");
    box->setText(value);
    box->selectAll();
    // A box just created is still hidden here; Qt gives it the focus once it is shown.
    box->setFocus();
    box->show();
}

void CNumEdit::acceptInput()
{
    QLineEdit* box = editBox();
    if (!box)
        return;
    Q_EMIT numberProposed(box->text().toDouble());
    box->hide();
}

void CNumEdit::abortInput()
{
    if (QLineEdit* box = editBox())
        box->hide();
    if (auto* owner = qobject_cast<QWidget*>(parent()))
        owner->setFocus();
}

} // namespace NS_Utilities
