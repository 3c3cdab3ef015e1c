#pragma once
// Hangs under a hot-spot label and opens an editor of another add-on on a double click,
// handing it the channel of a parameter proxy. Opens through the shell's client services
// (CS_openEditor), which the proxy's console gives, so the controls library needs nothing of
// the shell but the interface.

#include "hostinterfaces.h"

#include <QObject>

class CHotspotLabel;
class TMemProxy;

class EditorOpener : public QObject {
    Q_OBJECT

public:
    // Accepts any button state as the required one.
    static constexpr int kAnyState = -1;

    // buttons: the state a double click must have (Qt 3 bits, see
    // CHotspotLabel::buttonState), or kAnyState. The proxy is not owned.
    EditorOpener(CHotspotLabel* label, TMemProxy* proxy, const Z_GUID& module, int editorIndex,
                 Qt::MouseButtons buttons, int channelOffset);

public Q_SLOTS:
    void openAnEditor(Qt::MouseButtons state);
    // With the keyboard modifiers of the moment as the state.
    void openAnEditor();

private:
    Z_GUID m_module;
    int m_editorIndex;
    Qt::MouseButtons m_requiredState;
    TMemProxy* m_proxy;
    int m_channelOffset;
};
