#pragma once
// Runs a dialog modally while the test acts on it from inside the modal loop, and lets the
// dialog's scheduled deletion happen afterwards: any entry into the loop (execute(),
// transmit()), a dialog's own execute(), or a run-once dialog editor as the shell runs it
// (EX_execute).

#include <QCoreApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <functional>

// Runs `entry` with `body` run inside its modal loop; a dialog still open after the body is
// ended.
inline void runModal(QDialog* dialog, const std::function<void()>& entry,
                     const std::function<void()>& body)
{
    const QPointer<QDialog> guard(dialog);
    QTimer::singleShot(0, dialog, [guard, body] {
        body();
        if (guard && guard->isVisible())
            guard->done(QDialog::Rejected);
    });
    entry();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// `act` sees the dialog while it runs modally and closes it; a failed check that leaves `act`
// early still closes it. Returns whether the dialog was shown. The dialog must be gone
// afterwards.
template <class Editor, class Form>
bool runModally(Editor* made, const std::function<void(Form&)>& act)
{
    QPointer<Editor> dialog = made;
    bool shown = false;
    QTimer::singleShot(0, dialog, [&] {
        shown = dialog->isVisible();
        act(*dialog);
        if (dialog && dialog->isVisible())
            dialog->reject();
    });
    dialog->EX_execute();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (dialog)
        qFatal("a run-once dialog outlived its run");
    return shown;
}

// Calls act with the modal dialog once its execute() loop runs; act closes it (or the dialog is
// ended after act, so that the test never hangs). Returns whether the loop ran at all.
template <class Dialog>
bool runModal(Dialog* dialog, const std::function<void(Dialog&)>& act)
{
    bool ran = false;
    runModal(
        dialog, [dialog] { dialog->execute(); },
        [&ran, dialog, &act] {
            ran = true;
            act(*dialog);
        });
    return ran;
}
