/*
 * Joins the drum key form to the shell: it receives the console, hands it to the form's binding
 * code, and turns the form's three open signals into requests for editors in other add-ons. The
 * form only emits signals and knows nothing of the client services.
 */
#include "drumkeyextensions.h"

#include "drumkeyaddon.h"
#include "iclientservices.h"
#include "moduleguids.h"

// While the DrumKey base is being constructed, virtual calls reach the base versions: memapi()
// gives null, so the form starts in its safe state, and DrumKey::languageChange() sets the title.
DrumKeyIEditorExtensions::DrumKeyIEditorExtensions(DrumKeyAddOn* addOn, QWidget* parent,
                                                   const char* name, Qt::WindowFlags flags,
                                                   IClientServices* services)
    : DrumKey(parent, name, flags), m_services(services), m_addOn(addOn)
{
    connect(this, &DrumKey::openWaveSelect, this, &DrumKeyIEditorExtensions::OnOpenWaveSelect);
    connect(this, &DrumKey::openVoiceSelect, this, &DrumKeyIEditorExtensions::OnOpenVoiceSelect);
    connect(this, &DrumKey::detailClick, this, &DrumKeyIEditorExtensions::OnDetailButtonClicked);
}

DrumKeyIEditorExtensions::~DrumKeyIEditorExtensions() = default;

HRESULT DrumKeyIEditorExtensions::EX_postInitialize(IMemAPI* memapi)
{
    // A kept window opened again keeps its bindings.
    if (memapi == m_memapi)
        return 0;
    // Must be stored before connectMemAPI(), which reads it through memapi() and would return
    // unbound on null.
    m_memapi = memapi;
    connectMemAPI();
    initComboBoxesFromMemAPI();
    return 0;
}

HRESULT DrumKeyIEditorExtensions::EX_execute()
{
    return static_cast<HRESULT>(0x80000001u);
}

HRESULT DrumKeyIEditorExtensions::EX_module(IGenericEditorPluginInterface** out)
{
    if (!out || !m_addOn)
        return static_cast<HRESULT>(0x80000008u);
    *out = m_addOn;
    return 0;
}

HRESULT DrumKeyIEditorExtensions::startWidget(const QUuid& module, int id, QWidget** out)
{
    if (!m_addOn)
        return static_cast<HRESULT>(0x80000008u);
    // Read from the add-on at each call, unlike openEditor(), which uses the pointer copied at
    // construction.
    IClientServices* services = m_addOn->clientServices();
    return services ? services->CS_openEditor(module, id, out, nullptr, false)
                    : static_cast<HRESULT>(0x80000008u);
}

void DrumKeyIEditorExtensions::OnOpenWaveSelect()
{
    openEditor(DialogsModule::guid, DialogsModule::kDrumKeyWaveEditor);
}

void DrumKeyIEditorExtensions::OnOpenVoiceSelect()
{
    openEditor(DialogsModule::guid, DialogsModule::kFirstVoiceSelectEditor);
}

void DrumKeyIEditorExtensions::OnDetailButtonClicked()
{
    openEditor(DetailDialogsModule::guid, DetailDialogsModule::kDrumVoice.own);
}

void DrumKeyIEditorExtensions::openEditor(const QUuid& module, int editorId)
{
    if (!m_services)
        return;
    // Receives the opened window, which is not needed here; the call's result is not checked.
    QWidget* opened = nullptr;
    m_services->CS_openEditor(module, editorId, &opened, nullptr, true);
}
