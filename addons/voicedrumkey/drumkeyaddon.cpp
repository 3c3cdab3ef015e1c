/*
 * Registers the add-on with the shell's plug-in interface, describes its one editor and creates
 * that editor's window. GP_initialize comes first: it stores the client services that GP_create
 * hands to each window. GP_extension then turns a created window back into the interface through
 * which the shell gives it the console.
 */
#include "drumkeyaddon.h"

#include "drumkeyextensions.h"
#include "drumkeyimages.h"

namespace {
constexpr long kNoSuchEditor = static_cast<long>(0x80000008u);
} // namespace

DrumKeyAddOn::DrumKeyAddOn(IUnknown* outer, const Z_GUID& factoryId, bool registerFactory)
    : TAddOnObject("DrumKeyAddOn", outer, factoryId, registerFactory)
{
}

DrumKeyAddOn::~DrumKeyAddOn() = default;

HRESULT DrumKeyAddOn::GP_initialize(IMemAPI*, IClientServices* services)
{
    // Pictures are decoded and registered on the first call only; the services pointer below is
    // replaced on each call.
    if (!m_images) {
        m_images = std::make_unique<CDrumKeyImages>();
        NS_Utilities::CImageRegistry::defaultRegistry()->addRegistry(m_images.get());
    }
    m_services = services;
    return 0;
}

int DrumKeyAddOn::GP_editorCount(long* err)
{
    if (err)
        *err = 0;
    return DrumKeyModule::kEditorCount;
}

TGP_Information* DrumKeyAddOn::GP_inforamtion(int id, long* err)
{
    if (id != kDrumKeyEditor) {
        if (err)
            *err = kNoSuchEditor;
        return nullptr;
    }
    if (err)
        *err = 0;
    auto* info = new TGP_Information;
    info->module = guid;
    info->name = new QString(QStringLiteral("Drum Key Editor"));
    info->flags = TGP_Information::infoSingleInstance;
    info->flags2 = TGP_Information::infoKeepAlive;
    return info;
}

QWidget* DrumKeyAddOn::GP_create(int, long* err)
{
    if (err)
        *err = 0;
    // The window copies m_services here and never updates it, so a window made before
    // GP_initialize would ignore its buttons' open requests for good.
    auto* window = new DrumKeyIEditorExtensions(this, nullptr, nullptr, {}, m_services);
    // Destructive close: closing deletes the window unless the shell keeps it alive (it does:
    // infoKeepAlive).
    window->setAttribute(Qt::WA_DeleteOnClose);
    return window;
}

IEditorExtensions* DrumKeyAddOn::GP_extension(QWidget* window, long* err)
{
    if (err)
        *err = 0;
    // A window of another class gives null while err still reads 0, so the caller has to test the
    // pointer.
    return dynamic_cast<DrumKeyIEditorExtensions*>(window);
}
