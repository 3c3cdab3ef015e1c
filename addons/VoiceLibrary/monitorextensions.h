#pragma once
// The monitor transmission, editor 3 of the voice library add-on: sends the console's monitor
// voice (the voice chosen for audition) to the instrument as a bulk dump and shows the progress
// in a small window that takes no input and closes at the end. It lives for one transmission.

#include "TransmittingDialog.h"
#include "genericeditorplugin.h"

class IClientServices;
class VoiceLibraryAddOn;

class MonitorIEditorExtensions : public NS_VoiceLibrary::TransmittingDialog,
                                 public IEditorExtensions {
public:
    // Caption and the last argument are not used. The dialog keeps the size it is built with.
    MonitorIEditorExtensions(VoiceLibraryAddOn* addOn, IClientServices* services, QWidget* parent,
                             const char* name, Qt::WindowFlags flags, const QString& caption = {},
                             int unused = 0);

    // Sends the monitor voice: the edit buffer (when it holds a stored voice, or whatever it
    // holds when an audition voice plays), a voice of an import file, or a stored voice. False,
    // sending nothing, when there is nothing to send.
    bool startTransmit() override;
    IMemAPI* memapi() const override { return m_console; }

    HRESULT ppd_save(QVariant*) override { return 0; }
    HRESULT ppd_load(const QVariant*) override { return 0; }
    HRESULT EX_postInitialize(IMemAPI* console) override;
    HRESULT EX_execute() override;
    HRESULT EX_module(IGenericEditorPluginInterface** out) override;

private:
    IMemAPI* m_console = nullptr;
    VoiceLibraryAddOn* m_addOn;     // the creating add-on; not counted
    [[maybe_unused]] IClientServices* m_services; // not counted; kept with the editor
};
