/*
 * Turns the plain element form into an editor window that has a console and can open other
 * editors. EX_postInitialize() supplies the console and starts the binding, so the element index
 * must be set before it. Clicks on the form become requests to the client services: the detail and
 * wave slots translate the element into an editor id and pass it to openEditor().
 */
#include "normalelementextensions.h"

#include "iclientservices.h"
#include "moduleguids.h"
#include "normalelementaddon.h"

namespace {
constexpr HRESULT kNoAddOn = static_cast<HRESULT>(0x80000008u);
} // namespace

NormalElementIEditorExtensions::NormalElementIEditorExtensions(
    NormalElementAddOn* addOn, QWidget* parent, const char* name, Qt::WindowFlags flags,
    const QString&, IClientServices* services)
    : NormalElement(parent, name, flags), m_clientServices(services), m_addOn(addOn)
{
    connect(this, &NormalElement::detailClick, this,
            &NormalElementIEditorExtensions::detailButtonClicked);
    connect(this, &NormalElement::openWaveSelect, this,
            &NormalElementIEditorExtensions::OnOpenWaveSelect);
}

NormalElementIEditorExtensions::~NormalElementIEditorExtensions() = default;

HRESULT NormalElementIEditorExtensions::EX_postInitialize(IMemAPI* memapi)
{
    // Receiving the same console again changes nothing, which keeps the notifiers and
    // subscriptions from being made twice.
    if (memapi == this->memapi())
        return 0;
    // Must be stored first, since connectMemAPI() fetches the console through memapi().
    m_memAPI = memapi;
    connectMemAPI();
    return 0;
}

HRESULT NormalElementIEditorExtensions::EX_module(IGenericEditorPluginInterface** out)
{
    if (!out || !m_addOn)
        return kNoAddOn;
    *out = m_addOn;
    return 0;
}

HRESULT NormalElementIEditorExtensions::startWidget(const QUuid& module, int id, QWidget** out)
{
    // The services come from the add-on here, whereas openEditor() uses the pointer this window
    // was given.
    if (!m_addOn)
        return kNoAddOn;
    IClientServices* services = m_addOn->clientServices();
    if (!services)
        return kNoAddOn;
    return services->CS_openEditor(module, id, out, nullptr, false);
}

void NormalElementIEditorExtensions::detailButtonClicked()
{
    openEditor(DetailDialogsModule::guid, DetailDialogsModule::elementDetailEditor(elementIndex()));
}

void NormalElementIEditorExtensions::OnOpenWaveSelect(int element)
{
    openEditor(DialogsModule::guid, DialogsModule::elementWaveEditor(element));
}

void NormalElementIEditorExtensions::openEditor(const QUuid& module, int editorId)
{
    // The call needs somewhere to put the new window, but the pointer is not used afterwards.
    // Without client services the click has no effect.
    QWidget* opened = nullptr;
    if (m_clientServices)
        m_clientServices->CS_openEditor(module, editorId, &opened, nullptr, true);
}
