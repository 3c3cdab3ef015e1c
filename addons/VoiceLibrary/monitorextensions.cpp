#include "monitorextensions.h"

#include "VoiceLibrary_addon.h"
#include "imemapi.h"
#include "iquarnvoicedata.h"

namespace {

constexpr HRESULT kFailure = static_cast<HRESULT>(0x80000008u);
constexpr int kEditBuffer = -1;

} // namespace

MonitorIEditorExtensions::MonitorIEditorExtensions(VoiceLibraryAddOn* addOn,
                                                   IClientServices* services, QWidget* parent,
                                                   const char* name, Qt::WindowFlags flags,
                                                   const QString&, int)
    : TransmittingDialog(parent, name, true, flags), m_addOn(addOn), m_services(services)
{
    setFixedSize(size());
}

HRESULT MonitorIEditorExtensions::EX_postInitialize(IMemAPI* console)
{
    m_console = console;
    return 0;
}

HRESULT MonitorIEditorExtensions::EX_execute()
{
    transmit();
    return 0;
}

HRESULT MonitorIEditorExtensions::EX_module(IGenericEditorPluginInterface** out)
{
    if (!out)
        return kFailure;
    *out = m_addOn;
    return m_addOn ? 0 : kFailure;
}

bool MonitorIEditorExtensions::startTransmit()
{
    int bank = 0;
    int voice = 0;
    void* importFile = nullptr;
    if (m_addOn)
        m_addOn->GetMonitorVoice(bank, voice, importFile);
    IQuarnVoiceData* data = voiceDataOf(m_console);
    if (!data)
        return false;
    // None (nothing auditioned or sent yet): nothing to send.
    if (bank < kEditBuffer)
        return false;
    if (bank == kEditBuffer) {
        // The console makes the edit buffer the monitor voice on a way back from an audition
        // (stored or not, the instrument gets the voice the window shows) and, outside one, only
        // with a stored voice in it.
        short storedBank = 0;
        short storedVoice = 0;
        bool notStored = false;
        data->getEditBufferVoice(storedBank, storedVoice, notStored);
        data->monitorEditBuffVoice(storedBank, storedVoice);
    } else if (importFile) {
        data->monitorImportVoice(importFile, short(bank), short(voice));
    } else {
        data->monitorVoice(short(bank), short(voice));
    }
    return true;
}
