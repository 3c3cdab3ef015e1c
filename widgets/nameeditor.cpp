#include "nameeditor.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include <utility>

namespace {

// Letters, digits, white space and the printable punctuation other than "{", "|", "}" and "~".
// Inside the fifth bracket "+-." is the range from plus to full stop (so the comma is in it);
// the three hexadecimal escapes are the double quote, "#" and the backslash. \s is ASCII white
// space only: a name is stored as 7-bit character codes.
const char* const kVoiceNameCharacters =
    R"(([A-Z]|[a-z]|[0-9]|[\s]|[/!$%&*+-.,:;<=>?@^_'`]|[\(]|[\)]|[\[]|[\]]|[\x22]|[\x23]|[\x5C])*)";

// Watches one field for selectWholeNameOnFocus.
class TWholeNameSelection : public QObject {
public:
    explicit TWholeNameSelection(QLineEdit* field) : QObject(field), m_field(field) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_field)
            return false;
        switch (event->type()) {
        case QEvent::FocusIn:
            // Before the field's own handling, which keeps a selection it finds.
            m_field->selectAll();
            m_focusClick = static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason;
            break;
        case QEvent::FocusOut:
            m_focusClick = false;
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // The press that brought the focus would place the cursor and drop the selection.
            if (std::exchange(m_focusClick, false)
                && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                return true;
            break;
        default:
            break;
        }
        return false;
    }

private:
    QLineEdit* m_field;
    bool m_focusClick = false;
};

} // namespace

void selectWholeNameOnFocus(QLineEdit* field)
{
    if (field)
        field->installEventFilter(new TWholeNameSelection(field));
}

CNameEditor::CNameEditor(QWidget* parent, const char* name)
    : QLineEdit(parent),
      m_validator(new QRegularExpressionValidator(
          QRegularExpression(QString::fromLatin1(kVoiceNameCharacters)), this))
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setValidator(m_validator);
    selectWholeNameOnFocus(this);
}

CNameEditor::~CNameEditor()
{
    setValidator(nullptr);
    delete m_validator;
}

QString CNameEditor::truncated(const QString& text, TrancateMode mode)
{
    qsizetype first = 0;
    while (first < text.size() && text.at(first).isSpace())
        ++first;
    if (first == text.size()) // white space only
        return mode == TrancateBoth ? QString() : text;
    qsizetype end = text.size();
    while (text.at(end - 1).isSpace())
        --end;
    switch (mode) {
    case TrancateLeading:
        return text.mid(first);
    case TrancateTrailing:
        return text.left(end);
    case TrancateBoth:
        return text.mid(first, end - first);
    case TrancateNone:
        break;
    }
    return text;
}

void CNameEditor::forceAbort()
{
    setEditing(false);
    emit abortEdit();
}

void CNameEditor::finishEditing()
{
    setEditing(false);
    emit acceptEdit();
}

void CNameEditor::setEditing(bool editing)
{
    if (editing == m_editing)
        return;
    m_editing = editing;
    if (editing)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

// A click on something that takes no focus (the workspace's background, a window's frame) moves
// no focus away from the field: it ends the edit as leaving the field does. Clicks in a popup
// (the field's own context menu) belong to the edit.
bool CNameEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (m_editing && event->type() == QEvent::MouseButtonPress && watched->isWidgetType()
        && !QApplication::activePopupWidget()) {
        auto* target = static_cast<QWidget*>(watched);
        if (target != this && !isAncestorOf(target))
            endEdit(true);
    }
    return QLineEdit::eventFilter(watched, event);
}

void CNameEditor::setText(const QString& text)
{
    QLineEdit::setText(truncated(text, m_trancateMode));
}

void CNameEditor::focusInEvent(QFocusEvent* e)
{
    setEditing(true);
    QLineEdit::focusInEvent(e);
}

void CNameEditor::focusOutEvent(QFocusEvent* e)
{
    if (m_editing) {
        setEditing(false);
        emit acceptEdit();
    }
    QLineEdit::focusOutEvent(e);
}

void CNameEditor::keyPressEvent(QKeyEvent* e)
{
    if (m_editing) {
        switch (e->key()) {
        case Qt::Key_Escape:
            endEdit(false);
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            endEdit(true);
            break;
        default:
            break;
        }
    }
    QLineEdit::keyPressEvent(e);
}

void CNameEditor::endEdit(bool accepted)
{
    setEditing(false);
    if (accepted)
        emit acceptEdit();
    else
        emit abortEdit();
    clearFocus();
    if (QWidget* parent = parentWidget())
        parent->setFocus();
}
