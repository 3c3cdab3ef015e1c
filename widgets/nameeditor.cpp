#include "nameeditor.h"

#include <QKeyEvent>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace {

// Letters, digits, white space and the printable punctuation other than "{", "|", "}" and "~".
// Inside the fifth bracket "+-." is the range from plus to full stop (so the comma is in it);
// the three hexadecimal escapes are the double quote, "#" and the backslash. \s is ASCII white
// space only: a name is stored as 7-bit character codes.
const char* const kVoiceNameCharacters =
    R"(([A-Z]|[a-z]|[0-9]|[\s]|[/!$%&*+-.,:;<=>?@^_'`]|[\(]|[\)]|[\[]|[\]]|[\x22]|[\x23]|[\x5C])*)";

} // namespace

CNameEditor::CNameEditor(QWidget* parent, const char* name)
    : QLineEdit(parent),
      m_validator(new QRegularExpressionValidator(
          QRegularExpression(QString::fromLatin1(kVoiceNameCharacters)), this))
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setValidator(m_validator);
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
    m_editing = false;
    emit abortEdit();
}

void CNameEditor::finishEditing()
{
    m_editing = false;
    emit acceptEdit();
}

void CNameEditor::setText(const QString& text)
{
    QLineEdit::setText(truncated(text, m_trancateMode));
}

void CNameEditor::focusInEvent(QFocusEvent* e)
{
    m_editing = true;
    QLineEdit::focusInEvent(e);
}

void CNameEditor::focusOutEvent(QFocusEvent* e)
{
    if (m_editing) {
        m_editing = false;
        emit acceptEdit();
    }
    QLineEdit::focusOutEvent(e);
}

void CNameEditor::keyPressEvent(QKeyEvent* e)
{
    if (m_editing) {
        switch (e->key()) {
        case Qt::Key_Escape:
            endEditByKey(false);
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            endEditByKey(true);
            break;
        default:
            break;
        }
    }
    QLineEdit::keyPressEvent(e);
}

void CNameEditor::endEditByKey(bool accepted)
{
    m_editing = false;
    if (accepted)
        emit acceptEdit();
    else
        emit abortEdit();
    clearFocus();
    if (QWidget* parent = parentWidget())
        parent->setFocus();
}
