#include "dialogs.h"

#include "qtlayer.h"
#include "settingsfiles.h"

#include <QFileDialog>
#include <QFileIconProvider>
#include <QGuiApplication>
#include <QMimeDatabase>
#include <QPointer>
#include <QScopeGuard>
#include <QWindow>

#include <atomic>
#include <memory>

namespace NS_Utilities {

namespace {

std::atomic<CDialogs*> g_replacement{nullptr};
// The notice shown, if any (GUI thread).
QPointer<QMessageBox> g_notice;

// What giveKeyboardBackOnClose() knows of the window it watches (its child): the window that had
// the keyboard when it showed, the one to get it back. A window that opens while none of ours has
// the keyboard (another application has it: a receive's progress started by a script) takes
// nothing from us, and gives nothing back either.
class KeyboardBack : public QObject {
public:
    using QObject::QObject;
    static KeyboardBack* of(const QWindow* window)
    {
        for (QObject* child : window->children())
            if (auto* back = dynamic_cast<KeyboardBack*>(child))
                return back;
        return nullptr;
    }
    // That of the watched window that `window` is, or lies in (a native control of it).
    static KeyboardBack* around(const QWindow* window)
    {
        for (; window; window = window->parent())
            if (KeyboardBack* back = of(window))
                return back;
        return nullptr;
    }
    QWindow* window() const { return static_cast<QWindow*>(parent()); }
    QPointer<QWindow> before;
    // The window the last one closed gave the keyboard to: the window system may not have said
    // so yet when the next one shows (a file dialog gone before its question comes).
    static inline QPointer<QWindow> givenTo;
};

// A file's icon and type told by its name and kind alone. Qt's own provider looks a file's type
// up by its content, and the read of a file such as /proc/kmsg (regular, of size 0) waits for
// ever: a dialog would hang on a folder that merely holds a link to one. Called from the file
// model's own thread as well.
class TNameOnlyIconProvider : public QFileIconProvider {
public:
    using QFileIconProvider::icon;

    QIcon icon(const QFileInfo& info) const override
    {
        if (info.isDir())
            return icon(Folder);
        const QIcon named = QIcon::fromTheme(typeByName(info).iconName());
        return named.isNull() ? icon(File) : named;
    }
    QString type(const QFileInfo& info) const override
    {
        if (info.isDir())
            return QFileIconProvider::type(info);
        const QMimeType mime = typeByName(info);
        return mime.comment().isEmpty() ? mime.name() : mime.comment();
    }

private:
    static QMimeType typeByName(const QFileInfo& info)
    {
        return QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension);
    }
};

// A file dialog as QFileDialog's own static functions make it (the start's folder, the start's
// file name chosen, the filter shown), which gives the keyboard back when it closes. Qt's own
// dialog (a native one takes no icon provider), which lists a folder without reading its files.
QString askFileName(QFileDialog::AcceptMode mode, const QString& start, const QString& filter,
                    const QString& caption, QString* selectedFilter)
{
    TNameOnlyIconProvider icons;
    // The dialog reads Qt's own settings as it is made and writes them as it goes: a file of
    // them that is not a regular file is left alone meanwhile (platform/settingsfiles.h).
    std::unique_ptr<QFileDialog> dialog;
    {
        const KtPlatform::TQtOwnSettings qtOwn;
        dialog = std::make_unique<QFileDialog>(nullptr, caption, start, filter);
    }
    const auto destroy = qScopeGuard([&dialog] {
        const KtPlatform::TQtOwnSettings qtOwn;
        dialog.reset();
    });
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setIconProvider(&icons);
    dialog->setAcceptMode(mode);
    dialog->setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile
                                                        : QFileDialog::ExistingFile);
    // The caller asks about the file it will write: the name chosen may get an extension.
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    if (selectedFilter && !selectedFilter->isEmpty())
        dialog->selectNameFilter(*selectedFilter);
    giveKeyboardBackOnClose(dialog.get());
    if (dialog->exec() != QDialog::Accepted)
        return QString();
    if (selectedFilter)
        *selectedFilter = dialog->selectedNameFilter();
    return dialog->selectedFiles().value(0);
}

} // namespace

QMessageBox::StandardButton CDialogs::message(QMessageBox::Icon icon, QWidget* parent,
                                              const QString& caption, const QString& text,
                                              QMessageBox::StandardButtons buttons,
                                              QMessageBox::StandardButton defaultButton)
{
    // The widget it opened over may go while the box waits, and the box with it.
    const QPointer<QMessageBox> box = new QMessageBox(icon, caption, text, buttons, parent);
    tieToHostWindow(box);
    giveKeyboardBackOnClose(box);
    box->setDefaultButton(defaultButton);
    const int answer = box->exec();
    delete box;
    return static_cast<QMessageBox::StandardButton>(answer);
}

void CDialogs::notice(QMessageBox::Icon icon, QWidget* parent, const QString& caption,
                      const QString& text)
{
    QPointer<QMessageBox>& shown = g_notice;
    if (!shown) {
        shown = new QMessageBox(icon, caption, text, QMessageBox::Ok, parent);
        tieToHostWindow(shown);
        giveKeyboardBackOnClose(shown);
        shown->setAttribute(Qt::WA_DeleteOnClose);
        shown->setWindowModality(Qt::NonModal);
    } else {
        shown->setIcon(icon);
        shown->setWindowTitle(caption);
        shown->setText(text);
    }
    shown->show();
    shown->raise();
    // A modal box takes the keyboard as its loop starts; the notice has none, and without a
    // window manager nothing would give it the keyboard: Qt's activation sets the X input focus.
    shown->activateWindow();
}

void CDialogs::withdrawNotice(const QString& text)
{
    if (g_notice && g_notice->text() == text)
        g_notice->close();
}

QString CDialogs::saveFileName(const QString& start, const QString& filter, const QString& caption,
                               QString* selectedFilter)
{
    return askFileName(QFileDialog::AcceptSave, start, filter, caption, selectedFilter);
}

QString CDialogs::openFileName(const QString& start, const QString& filter, const QString& caption,
                               QString* selectedFilter)
{
    return askFileName(QFileDialog::AcceptOpen, start, filter, caption, selectedFilter);
}

void giveKeyboardBackOnClose(QWidget* window)
{
    if (!window || !window->isWindow())
        return;
    window->createWinId();
    QWindow* own = window->windowHandle();
    if (!own || KeyboardBack::of(own))
        return;
    auto* back = new KeyboardBack(own);
    QObject::connect(own, &QWindow::visibleChanged, back, [own, back](bool shown) {
        QWindow* focused = QGuiApplication::focusWindow();
        if (shown) {
            // A window of ours that has just closed, or gone, may count as focused, or leave
            // none focused, until the window system says otherwise: the keyboard is on its way
            // to the window it gave it to. (With none focused while the application is not
            // active, another application has the keyboard.)
            QWindow* had = focused;
            const KeyboardBack* closed = KeyboardBack::around(focused);
            if (closed && !closed->window()->isVisible())
                had = closed->before;
            else if (!had && QGuiApplication::applicationState() == Qt::ApplicationActive)
                had = KeyboardBack::givenTo;
            back->before = had != own ? had : nullptr;
            return;
        }
        // Back unless it is there already, or on another window of ours that has opened.
        QWindow* had = back->before;
        const KeyboardBack* holder = KeyboardBack::around(focused);
        const bool elsewhere = focused && focused->isVisible()
            && (focused == had || (had && had->isAncestorOf(focused))
                || (holder && holder != back && holder->window()->isVisible()));
        if (had && had->isVisible() && !elsewhere) {
            KeyboardBack::givenTo = had;
            KtPlatform::giveKeyboardTo(had);
        }
    });
}

void tieToHostWindow(QWidget* window)
{
    QWidget* opener = window ? window->parentWidget() : nullptr;
    if (!opener || !window->isWindow())
        return;
    QWidget* page = opener->window();
    QWindow* pageWindow = page->windowHandle();
    if (!pageWindow || pageWindow->isTopLevel())
        return;
    QWindow* host = pageWindow;
    while (host->parent())
        host = host->parent();
    const QSize size = window->testAttribute(Qt::WA_Resized) ? window->size() : window->sizeHint();
    const QPoint middle = page->mapToGlobal(page->rect().center());
    window->setParent(nullptr, window->windowFlags());
    window->move(middle - QPoint(size.width() / 2, size.height() / 2));
    window->createWinId();
    if (QWindow* own = window->windowHandle())
        own->setTransientParent(host);
    giveKeyboardBackOnClose(window);
    QObject::connect(opener, &QObject::destroyed, window, [window] { delete window; });
}

CDialogs& CDialogs::current()
{
    static CDialogs qtDialogs;
    CDialogs* replacement = g_replacement.load();
    return replacement ? *replacement : qtDialogs;
}

void CDialogs::replace(CDialogs* dialogs)
{
    g_replacement.store(dialogs);
}

} // namespace NS_Utilities
