#pragma once
// Runs a run-once dialog editor as the shell does (EX_execute, which shows it modally) and lets
// the test act on it while it is shown. The dialog must be gone afterwards.

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <functional>

// `act` sees the dialog while it runs modally and closes it; a failed check that leaves `act`
// early still closes it. Returns whether the dialog was shown.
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
