/*
 * Makes the import dialog an editor of the add-on: it registers itself with the console it is
 * given, answers the add-on as its module and forwards auditions there.
 */
#include "importextensions.h"

#include "VoiceLibrary_addon.h"
#include "imemapi.h"

ImportIEditorExtensions::ImportIEditorExtensions(VoiceLibraryAddOn* addOn,
                                                 IClientServices* services, QWidget* parent,
                                                 const char* name, Qt::WindowFlags flags)
    : ImportDialog(parent, name, flags), m_addOn(addOn), m_services(services)
{
}

// The file is let go while the add-on can still hear that its copy target goes with it.
ImportIEditorExtensions::~ImportIEditorExtensions() { releaseImportFile(); }

HRESULT ImportIEditorExtensions::EX_postInitialize(IMemAPI* console)
{
    // A second call with the same console must not register the dialog again. A null after a real
    // console only clears the pointer.
    if (console == m_memapi)
        return 0;
    m_memapi = console;
    if (m_memapi)
        m_memapi->MAPI_assignServer(this, 0);
    return 0;
}

HRESULT ImportIEditorExtensions::EX_module(IGenericEditorPluginInterface** out)
{
    if (!out)
        return static_cast<HRESULT>(0x80000008u);
    *out = m_addOn;
    // Without an add-on the caller gets null in *out as well as the failure code.
    return m_addOn ? 0 : static_cast<HRESULT>(0x80000008u);
}

void ImportIEditorExtensions::setMonitorVoice(int bank, int voice, ImportFile file)
{
    if (m_addOn)
        m_addOn->SetMonitorVoice(bank, voice, file, false);
}
