#pragma once
// The message boxes and file dialogs of the utilities library, behind one replaceable object so
// that tests can answer them. Default: Qt's dialogs, modal but for the notice (GUI thread only).
// Each message box and notice takes the keyboard when it shows, also without a window manager, so
// that Return answers it wherever the pointer is.

#include <QMessageBox>
#include <QString>

class QWidget;

namespace NS_Utilities {

class CDialogs {
public:
    virtual ~CDialogs() = default;

    // Modal message box; answers the button pressed.
    virtual QMessageBox::StandardButton message(QMessageBox::Icon icon, QWidget* parent,
                                                const QString& caption, const QString& text,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton);
    // A one-line notice that does not wait for an answer: the window stays usable. One notice at
    // a time: a new one replaces the text of one still shown.
    virtual void notice(QMessageBox::Icon icon, QWidget* parent, const QString& caption,
                        const QString& text);
    // The notice of that text, while shown, goes: what it said no longer holds.
    virtual void withdrawNotice(const QString& text);
    // File dialogs without parent; symbolic links resolved. Empty text: cancelled. A folder is
    // listed without a read of its files (a file's type is told by its name). The save
    // dialog asks nothing about an existing file: its caller may write another name than the
    // one chosen (an extension added), and asks about the file it will write.
    virtual QString saveFileName(const QString& start, const QString& filter, const QString& caption,
                                 QString* selectedFilter);
    virtual QString openFileName(const QString& start, const QString& filter, const QString& caption,
                                 QString* selectedFilter);

    // The object in use; set a replacement (null: Qt's dialogs again). The caller keeps ownership.
    static CDialogs& current();
    static void replace(CDialogs* dialogs);
};

// Qt ties a window (a dialog, a message box, a menu) only to a top-level window and refuses any
// other with a warning; a page drawn into the host's window has a window that is a child of the
// host's. A window opened over such a page therefore stands on its own, tied to the host's
// window itself and placed over the middle of the page, and still goes with the widget it was
// opened over. Anywhere else (a window opened over a top-level window, offscreen) nothing
// changes. Call it before the window is first shown.
void tieToHostWindow(QWidget* window);
// A window that takes the keyboard from another window of ours gives it back to that window (to
// its focused control) when it closes, unless another window of ours has it by then: without a
// window manager nothing else does, and the person's next keys (Ctrl+S after a question, Ctrl+O
// after a file dialog, Ctrl+E in the library after a question) would go nowhere. One shown while
// none of ours has the keyboard (another application has it) gives nothing back. The message
// boxes and file dialogs here and tieToHostWindow do this; a second call does nothing. Call it
// before the window is first shown.
void giveKeyboardBackOnClose(QWidget* window);

} // namespace NS_Utilities
