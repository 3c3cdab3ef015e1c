#pragma once
// Small helpers the server's parts share about editor windows in the workspace.

#include <QCoreApplication>
#include <QMdiSubWindow>

namespace NS_EditorFrames {

// The workspace frame around an editor window, or null.
inline QMdiSubWindow* frameOf(QWidget* window)
{
    auto* frame = window ? qobject_cast<QMdiSubWindow*>(window->parentWidget()) : nullptr;
    return frame && frame->widget() == window ? frame : nullptr;
}

// Lets Qt deliver what is pending once, without user input.
inline void processPendingEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace NS_EditorFrames
