/*
 * Registers the add-on's pictures, describes its editor to the host and creates the edit window.
 * GP_initialize has to come before GP_create, since the client services stored there are handed to
 * each window at creation. GP_extension turns a created widget back into its editor interface.
 */
#include "voiceeditaddon.h"

#include "guidconversion.h"
#include "voiceeditextensions.h"
#include "voiceeditimages.h"

namespace {
constexpr long kNoSuchEditor = static_cast<long>(0x80000008u);
} // namespace

VoiceEditAddOn::VoiceEditAddOn(IUnknown* outer, const Z_GUID& factoryId, bool registerFactory)
    : TAddOnObject("VoiceEditAddOn", outer, factoryId, registerFactory)
{
}

VoiceEditAddOn::~VoiceEditAddOn() = default;

HRESULT VoiceEditAddOn::GP_initialize(IMemAPI*, IClientServices* services)
{
    // A repeated call adds no second image registry but still replaces the services, which only
    // windows created afterwards receive.
    if (!m_images) {
        m_images = std::make_unique<CVoiceEditImages>();
        NS_Utilities::CImageRegistry::defaultRegistry()->addRegistry(m_images.get());
    }
    m_services = services;
    return 0;
}

int VoiceEditAddOn::GP_editorCount(long* err)
{
    if (err)
        *err = 0;
    return VoiceEditModule::kEditorCount;
}

TGP_Information* VoiceEditAddOn::GP_inforamtion(int id, long* err)
{
    if (id != VoiceEditModule::kVoiceEditEditor) {
        if (err)
            *err = kNoSuchEditor;
        return nullptr;
    }
    if (err)
        *err = 0;
    auto* info = new TGP_Information;
    info->module = guid;
    info->name = new QString(QStringLiteral("Edit"));
    info->flags2 |= TGP_Information::infoKeepAlive;
    return info;
}

QWidget* VoiceEditAddOn::GP_create(int, long* err)
{
    if (err)
        *err = 0;
    auto* window = new VoiceEditIEditorExtensions(this, m_services);
    // Closing deletes the window unless the shell keeps it alive (it does: infoKeepAlive).
    window->setAttribute(Qt::WA_DeleteOnClose);
    return window;
}

IEditorExtensions* VoiceEditAddOn::GP_extension(QWidget* window, long* err)
{
    if (err)
        *err = 0;
    // A null widget or one of another class gives null here, with err still reporting 0.
    return dynamic_cast<VoiceEditIEditorExtensions*>(window);
}
