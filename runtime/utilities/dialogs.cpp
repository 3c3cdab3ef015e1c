#include "dialogs.h"

#include "qtlayer.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

#include <atomic>
#include <memory>

namespace NS_Utilities {

namespace {

std::atomic<CDialogs*> g_replacement{nullptr};

// Set on a window once giveKeyboardBackOnClose() watches it.
const char* const kGivesKeyboardBack = "ktGivesKeyboardBack";

// A file dialog as QFileDialog's own static functions make it (the start's folder, the start's
// file name chosen, the filter shown), which gives the keyboard back when it closes.
QString askFileName(QFileDialog::AcceptMode mode, const QString& start, const QString& filter,
                    const QString& caption, QString* selectedFilter)
{
    QFileDialog dialog(nullptr, caption, start, filter);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile
                                                       : QFileDialog::ExistingFile);
    // The caller asks about the file it will write: the name chosen may get an extension.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (selectedFilter && !selectedFilter->isEmpty())
        dialog.selectNameFilter(*selectedFilter);
    giveKeyboardBackOnClose(&dialog);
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
    giveKeyboardBackOnClose(box);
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

void giveKeyboardBackOnClose(QWidget* window)
{
    if (!window || !window->isWindow() || window->property(kGivesKeyboardBack).toBool())
        return;
    window->setProperty(kGivesKeyboardBack, true);
    window->createWinId();
    QWindow* own = window->windowHandle();
    if (!own)
        return;
    // The window that had the keyboard when this one showed: it is the one to get it back. A
    // window that opens while another application has the keyboard (a receive's progress, from
    // a script) takes nothing from us, and gives nothing back either.
    auto before = std::make_shared<QPointer<QWindow>>();
    QObject::connect(own, &QWindow::visibleChanged, own, [own, before](bool shown) {
        QWindow* focused = QGuiApplication::focusWindow();
        if (shown) {
            *before = focused != own ? focused : nullptr;
            return;
        }
        QWindow* had = before->data();
        if (had && had->isVisible() && (!focused || focused == own))
            KtPlatform::giveKeyboardTo(had);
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
