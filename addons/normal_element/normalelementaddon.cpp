/*
 * Offers the element editors to the shell by number and creates their windows. GP_initialize()
 * must run before GP_create(), because each window receives the client services stored there and
 * uses them to open further editors. The window gets its element at creation but no console yet;
 * binding happens later through the extension interface that GP_extension() returns.
 */
#include "normalelementaddon.h"

#include "dial.h"
#include "normalelementextensions.h"
#include "normalelementimages.h"
#include "settingsstore.h"

#include <QSettings>

#include <new>

namespace {
constexpr long kNoSuchEditor = static_cast<long>(0x80000008u);
} // namespace

NormalElementAddOn::NormalElementAddOn(IUnknown* outer, const Z_GUID& factoryId,
                                       bool registerFactory)
    : TAddOnObject("NormalElementAddOn", outer, factoryId, registerFactory)
{
}

NormalElementAddOn::~NormalElementAddOn() = default;

HRESULT NormalElementAddOn::GP_initialize(IMemAPI*, IClientServices* services)
{
    qInitImages_kt5_7_pte21_editor_normal_element_addon();
    m_clientServices = services;
    const std::unique_ptr<QSettings> settings = SettingsStore::open();
    // A missing setting reads as 0, so vertical mode is on only when the stored value is 1.
    CDial::setVerticalMode(settings->value(SettingsStore::kVerticalDials, 0).toInt() == 1);
    return 0;
}

int NormalElementAddOn::GP_editorCount(long* err)
{
    if (err)
        *err = 0;
    return kElements;
}

TGP_Information* NormalElementAddOn::GP_inforamtion(int id, long* err)
{
    // Editor ids start at 1, so 0 is refused like any id above the count. A failed allocation also
    // yields null, and both cases report the same error code.
    auto* info = id >= 1 && id <= GP_editorCount(nullptr) ? new (std::nothrow) TGP_Information
                                                           : nullptr;
    if (err)
        *err = info ? 0 : kNoSuchEditor;
    if (!info)
        return nullptr;
    info->module = guid;
    info->name = new QString(QStringLiteral("Normal Element Editor"));
    return info;
}

QWidget* NormalElementAddOn::GP_create(int windowIndex, long* err)
{
    if (err)
        *err = 0;
    auto* window = new NormalElementIEditorExtensions(this, nullptr, nullptr, {}, QString(),
                                                      m_clientServices);
    // Closing destroys the window; the shell opens a new one next time.
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Outside 1 to 4 the window stays at element 0, unbound.
    if (windowIndex >= 1 && windowIndex <= kElements)
        window->setElementIndex(static_cast<unsigned short>(windowIndex));
    return window;
}

IEditorExtensions* NormalElementAddOn::GP_extension(QWidget* window, long* err)
{
    if (err)
        *err = 0;
    // The cast gives null for a widget of another class.
    return dynamic_cast<NormalElementIEditorExtensions*>(window);
}
