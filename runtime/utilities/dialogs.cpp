#include "dialogs.h"

#include <QFileDialog>
#include <QPointer>
#include <atomic>

namespace NS_Utilities {

namespace {
std::atomic<CDialogs*> g_replacement{nullptr};
}

QMessageBox::StandardButton CDialogs::message(QMessageBox::Icon icon, QWidget* parent,
                                              const QString& caption, const QString& text,
                                              QMessageBox::StandardButtons buttons,
                                              QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, caption, text, buttons, parent);
    box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void CDialogs::notice(QMessageBox::Icon icon, QWidget* parent, const QString& caption,
                      const QString& text)
{
    static QPointer<QMessageBox> shown;
    if (!shown) {
        shown = new QMessageBox(icon, caption, text, QMessageBox::Ok, parent);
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
    return QFileDialog::getSaveFileName(nullptr, caption, start, filter, selectedFilter);
}

QString CDialogs::openFileName(const QString& start, const QString& filter, const QString& caption,
                               QString* selectedFilter)
{
    return QFileDialog::getOpenFileName(nullptr, caption, start, filter, selectedFilter);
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
