#pragma once
// The one-line editor of a voice name. It accepts only the characters a voice name may hold,
// ends each edit with exactly one acceptEdit() (Return, Enter, leaving the field, a click anywhere
// outside it) or abortEdit() (Escape), and can strip white space from the texts given to it.

#include <QLineEdit>

class QRegularExpressionValidator;

// A name field that takes the keyboard focus (by a click or otherwise) selects its whole text,
// so that typing replaces the name; the text itself stays as it is shown. The click that gives
// the focus does not place the cursor; later clicks do. The name editor does this itself; the
// other voice-name fields ask for it.
void selectWholeNameOnFocus(QLineEdit* field);

class CNameEditor : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(TrancateMode trancateMode READ trancateMode WRITE setTrancateMode)

public:
    // The spelling "Trancate" is the interface's.
    enum TrancateMode {
        TrancateNone = 0,     // text unchanged
        TrancateLeading = 1,  // leading white space removed
        TrancateTrailing = 2, // trailing white space removed
        TrancateBoth = 3      // both
    };
    Q_ENUM(TrancateMode)

    CNameEditor(QWidget* parent = nullptr, const char* name = nullptr);
    ~CNameEditor() override;

    TrancateMode trancateMode() const { return m_trancateMode; }
    // True from focus in until the edit is accepted or aborted.
    bool isEditing() const { return m_editing; }
    // The text as setText shows it in the given mode.
    static QString truncated(const QString& text, TrancateMode mode);

public Q_SLOTS:
    void forceAbort();
    void finishEditing();
    // Hides QLineEdit::setText: applies the truncate mode first. Emits neither edit signal.
    void setText(const QString& text);
    void setTrancateMode(CNameEditor::TrancateMode mode) { m_trancateMode = mode; }

Q_SIGNALS:
    void acceptEdit();
    void abortEdit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    // Closes the open edit and hands the focus to the parent widget; the flag is cleared first
    // so that the focus out does not end the edit a second time.
    void endEdit(bool accepted);
    // While an edit is open the editor watches the application's clicks.
    void setEditing(bool editing);

    QRegularExpressionValidator* m_validator;
    TrancateMode m_trancateMode = TrancateNone;
    bool m_editing = false;
};
