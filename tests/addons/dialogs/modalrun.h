#pragma once
// Runs a dialog modally while the test acts on it from inside the modal loop, and lets the
// dialog's scheduled deletion happen afterwards: either a run-once dialog editor as the shell
// runs it (EX_execute), or a dialog's own execute().

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <functional>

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
