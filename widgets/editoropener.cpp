/*
 * Opens another add-on's editor when a hot-spot label is double-clicked. The constructor wires the
 * label's signal to a slot, which compares the button state with the required one, gets the window
 * through the proxy's console and its client services, gives it a channel and shows it. A lookup
 * that yields nothing ends the attempt silently.
 */
#include "editoropener.h"

#include "guidconversion.h"
#include "hotspotlabel.h"
#include "iclientservices.h"
#include "imemapi.h"
#include "memproxy.h"
#include "utilities.h"

#include <QMdiSubWindow>
#include <QVariant>
#include <QWidget>

EditorOpener::EditorOpener(CHotspotLabel* label, TMemProxy* proxy, const Z_GUID& module,
                           int editorIndex, Qt::MouseButtons buttons, int channelOffset)
    : QObject(label),
      m_module(module),
      m_editorIndex(editorIndex),
      m_requiredState(buttons),
      m_proxy(proxy),
      m_channelOffset(channelOffset)
{
    if (!label || !proxy)
        return;
    // The signal that carries the state is tried first; connect answers false when the label has
    // none, and the plain signal then leaves the state to the keyboard modifiers.
    if (!connect(label, SIGNAL(hotspotDoubleClicked(Qt::MouseButtons)), this,
                 SLOT(openAnEditor(Qt::MouseButtons))))
        connect(label, SIGNAL(hotspotDoubleClicked()), this, SLOT(openAnEditor()));
}

void EditorOpener::openAnEditor()
{
    openAnEditor(Qt::MouseButtons::fromInt(NS_Utilities::modifierState()));
}

void EditorOpener::openAnEditor(Qt::MouseButtons state)
{
    if (int(m_requiredState.toInt()) != kAnyState && m_requiredState != state)
        return;
    IMemAPI* console = m_proxy ? m_proxy->memAPI() : nullptr;
    IClientServices* services = console ? console->MAPI_cs() : nullptr;
    if (!services)
        return;
    QWidget* window = nullptr;
    if (services->CS_openEditor(Guid2QUuid(m_module), m_editorIndex, &window, nullptr, false) != 0
        || !window)
        return;
    // The proxy's channel is read at each opening, not at construction: channel 3 with an offset
    // of 2 gives 5.
    window->setProperty("channel", int(m_proxy->channel) + m_channelOffset);
    // An editor window lives in a workspace frame; a hidden frame hides the window with it.
    auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    if (frame && frame->widget() == window)
        frame->show();
    window->show();
    window->setFocus();
}
