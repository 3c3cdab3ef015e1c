#include "dialogs.h"

#include "qtlayer.h"

#include <QFileDialog>
#include <QFileIconProvider>
#include <QGuiApplication>
#include <QMimeDatabase>
#include <QPointer>
#include <QWindow>

#include <atomic>
#include <memory>

namespace NS_Utilities {

namespace {
std::atomic<CDialogs*> g_replacement{nullptr};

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

// Qt's own dialog (a native one takes no icon provider), which lists a folder without reading
// its files.
QString askFileName(QFileDialog::AcceptMode mode, const QString& start, const QString& filter,
                    const QString& caption, QString* selectedFilter)
{
    TNameOnlyIconProvider icons;
    QFileDialog dialog(nullptr, caption, start, filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setIconProvider(&icons);
    dialog.setAcceptMode(mode);
    if (mode == QFileDialog::AcceptOpen)
        dialog.setFileMode(QFileDialog::ExistingFile);
    else
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (selectedFilter && !selectedFilter->isEmpty())
        dialog.selectNameFilter(*selectedFilter);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    if (selectedFilter)
        *selectedFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles().value(0);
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
    box->setDefaultButton(defaultButton);
    const int answer = box->exec();
    delete box;
    return static_cast<QMessageBox::StandardButton>(answer);
}

void CDialogs::notice(QMessageBox::Icon icon, QWidget* parent, const QString& caption,
                      const QString& text)
{
    static QPointer<QMessageBox> shown;
    if (!shown) {
        shown = new QMessageBox(icon, caption, text, QMessageBox::Ok, parent);
        tieToHostWindow(shown);
        shown->setAttribute(Qt::WA_DeleteOnClose);
        shown->setWindowModality(Qt::NonModal);
    } else {
        shown->setIcon(icon);
        shown->setWindowTitle(caption);
        shown->setText(text);
    }
    shown->show();
    shown->raise();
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

void giveKeyboardBackOnClose(QWidget* window, QWidget* page)
{
    QWindow* pageWindow = page ? page->windowHandle() : nullptr;
    if (!window || !window->isWindow() || !pageWindow || pageWindow->isTopLevel())
        return;
    window->createWinId();
    QWindow* own = window->windowHandle();
    if (!own)
        return;
    // Whether the page had the keyboard when the window showed: only then is it the page's to
    // get back. A window that opens by itself while another application has the keyboard (a
    // receive's progress, from a script) takes nothing from it, and gives nothing back either.
    auto pageHadKeyboard = std::make_shared<bool>(false);
    QObject::connect(own, &QWindow::visibleChanged, pageWindow,
                     [own, pageWindow, pageHadKeyboard](bool shown) {
                         QWindow* focused = QGuiApplication::focusWindow();
                         if (shown) {
                             *pageHadKeyboard =
                                 focused
                                 && (focused == pageWindow || pageWindow->isAncestorOf(focused));
                             return;
                         }
                         if (*pageHadKeyboard && (!focused || focused == own))
                             KtPlatform::giveKeyboardTo(pageWindow);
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
    giveKeyboardBackOnClose(window, page);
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
