#include "lfoaddon.h"

#include "commonlfoieditorextensions.h"
#include "ctrlset_comlfo.h"
#include "drumctrlset.h"
#include "pluginctrlset.h"
#include "userlfo.h"
#include "voicelfoimages.h"

#include <QCoreApplication>
#include <QLoggingCategory>

// Editors whose form is not part of this build are reported where the shell reports what it
// skipped.
Q_LOGGING_CATEGORY(lcLFOAddOnShellLog, "kt.shell")

namespace {

constexpr long kNoSuchEditor = static_cast<long>(0x80000008u);

// No parent and no name; the wrapper makes the window close destructively, which the shell
// undoes for these kept-alive editors.
template <class Form>
QWidget* makeWindow(LFOAddOn& addOn)
{
    return new CommonLFOIEditorExtensions<Form>(&addOn, nullptr, nullptr, Qt::WindowFlags(),
                                                addOn.clientServices());
}

// The create column: one line per form.
constexpr TLFOEditor kEditors[] = {
    {LFOModule::kCommonLFOEditor, "Common LFO", "CtrlSet_ComLFO", &makeWindow<CtrlSet_ComLFO>},
    {LFOModule::kDrumControlSetEditor, "Drum Control Set", "Drum_CtrlSet",
     &makeWindow<Drum_CtrlSet>},
    {LFOModule::kBoardControlSetEditor, "Plugin Control Set", "Plugin_CtrlSet",
     &makeWindow<Plugin_CtrlSet>},
    {LFOModule::kUserLFOEditor, "User LFO", "userLFO", &makeWindow<userLFO>},
};
static_assert(std::size(kEditors) == LFOAddOn::kEditorCount);

// editorOf() finds a row by its place.
static_assert(editorIdsFollowPlaces(kEditors));

} // namespace

std::span<const TLFOEditor> LFOAddOn::editors()
{
    return kEditors;
}

const TLFOEditor* LFOAddOn::editorOf(int id)
{
    return id >= 1 && id <= kEditorCount ? &kEditors[id - 1] : nullptr;
}

LFOAddOn::LFOAddOn(IUnknown* outer, const Z_GUID& factoryId, bool registerFactory)
    : TAddOnObject("LFOAddOn", outer, factoryId, registerFactory)
{
}

// The guards let go; the windows belong to the shell.
LFOAddOn::~LFOAddOn() = default;

HRESULT LFOAddOn::GP_initialize(IMemAPI*, IClientServices* services)
{
    qInitImages_kt5_7_pte21_editor_voicelfo_addon();
    m_clientServices = services;
    return 0;
}

int LFOAddOn::GP_editorCount(long* err)
{
    if (err)
        *err = 0;
    return kEditorCount;
}

TGP_Information* LFOAddOn::GP_inforamtion(int id, long* err)
{
    if (err)
        *err = 0;
    const TLFOEditor* editor = editorOf(id);
    if (!editor) {
        if (err)
            *err = kNoSuchEditor;
        return nullptr;
    }
    auto* info = new TGP_Information;
    info->flags2 |= TGP_Information::infoKeepAlive;
    info->module = Guid2QUuid(guid);
    info->name = new QString(QCoreApplication::translate("@default", editor->name));
    // Present and empty: no menu item.
    info->menuPath = new QString();
    info->menuOrder = 0;
    info->itemOrder = 0;
    return info;
}

QWidget* LFOAddOn::GP_create(int id, long* err)
{
    if (err)
        *err = 0;
    const TLFOEditor* editor = editorOf(id);
    if (!editor)
        return nullptr;
    if (!editor->create) {
        qCInfo(lcLFOAddOnShellLog,
               "LFO add-on: editor %d (%s) is not part of this build; nothing opened", id,
               editor->formClass);
        return nullptr;
    }
    QWidget* window = editor->create(*this);
    m_windows[size_t(id - 1)] = window;
    return window;
}

IEditorExtensions* LFOAddOn::GP_extension(QWidget* window, long* err)
{
    if (err)
        *err = 0;
    return window ? dynamic_cast<IEditorExtensions*>(window) : nullptr;
}

QWidget* LFOAddOn::windowOf(int id) const
{
    return id >= 1 && id <= kEditorCount ? m_windows[size_t(id - 1)].data() : nullptr;
}
