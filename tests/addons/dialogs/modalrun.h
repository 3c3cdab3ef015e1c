#pragma once
// Runs a dialog's execute() (a modal loop) while a test acts on the dialog from inside that
// loop, and lets the dialog's scheduled deletion happen afterwards.

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <functional>

// Calls act with the modal dialog once its loop runs; act closes it (or the dialog is rejected
// after act, so that the test never hangs). Returns whether the loop ran at all.
template <class Dialog>
bool runModal(Dialog* dialog, const std::function<void(Dialog&)>& act)
{
    bool ran = false;
    const QPointer<Dialog> guard(dialog);
    QTimer::singleShot(0, dialog, [&ran, dialog, &act] {
        ran = true;
        act(*dialog);
        if (dialog->isVisible())
            dialog->done(0);
    });
    dialog->execute();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return ran;
}
