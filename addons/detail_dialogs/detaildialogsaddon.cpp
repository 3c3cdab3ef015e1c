/*
 * Serves the detail editor windows to the shell from one constant table, whose rows fix for an id
 * the form, the voice kind, the texts and the function that builds the window. Lookups by id go
 * through editorOf(), which relies on ids being places in the table counted from 1; two static
 * asserts stop the build when rows and ids drift apart. GP_initialize() has to run before
 * GP_create(), because a new window takes over the services pointer stored there. The shell then
 * gets the window's editor interface through GP_extension().
 */
#include "detaildialogsaddon.h"

#include "arpeggio.h"
#include "ctrlsetdetailform.h"
#include "detaildialogsextensions.h"
#include "detaildialogsimages.h"
#include "detailform.h"
#include "drumkeydetail.h"
#include "eldetail.h"
#include "dial.h"
#include "effectform.h"
#include "pluginelementdetail.h"
#include "portamentodetail.h"
#include "settingsstore.h"
#include "xpb300boards.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QSettings>

#include <new>

// Editors whose form is not part of this build are reported where the shell reports what it
// skipped.
Q_LOGGING_CATEGORY(lcDetailDialogsShellLog, "kt.shell")

namespace {

using EditorType = DetailDialogsPopulationHelper::EditorType;
constexpr EditorType kNormal = DetailDialogsPopulationHelper::NormalVoice;
constexpr EditorType kPlugin = DetailDialogsPopulationHelper::PluginVoice;
constexpr EditorType kDrum = DetailDialogsPopulationHelper::DrumVoice;
// The one kind whose records get no voice prefix and whose windows tell the console when they
// close.
constexpr EditorType kNative = DetailDialogsPopulationHelper::NativeParameters;

// Written unsigned and cast because the value exceeds a signed 32-bit long. Where long has 32 bits
// the result is negative, with 64 bits it stays positive, so compare with the same cast and not by
// sign.
constexpr long kNoSuchEditor = static_cast<long>(0x80000003u);

// Each form gives one instance with the signature of TDetailEditor::TCreate, which is what lets a
// table row hold its maker as a plain function pointer.
template <class Form>
QWidget* makeWindow(DetailDialogsAddOn& addOn, const TDetailEditor& editor, int id)
{
    // The name is more than a title: a native-parameter window cuts its board key from the first
    // nine characters of the object name, so "XPB300-B1 Native Parameter" yields "XPB300-B1".
    // Changing the start of such a name changes the key sent to the console.
    const QString name = DetailDialogsAddOn::windowNameOf(id);
    // The Latin-1 bytes are a temporary that lives only until the constructor returns. No parent
    // is passed, so the window is top-level.
    return new DetailDialogsIEditorExtensions<Form>(&addOn, addOn.clientServices(), editor.type,
                                                    nullptr, name.toLatin1().constData(), name);
}

// An element's window shows the element of its id.
QWidget* makeElementWindow(DetailDialogsAddOn& addOn, const TDetailEditor& editor, int id)
{
    QWidget* window = makeWindow<ELDetail>(addOn, editor, id);
    // The static cast holds because makeWindow<ELDetail>() builds a class derived from ELDetail.
    // Id and element number agree only while the element rows take places 1 to 4; id 3 shows
    // element 3.
    static_cast<ELDetail*>(window)->setElement(id);
    return window;
}

using namespace DetailDialogsModule;

// clang-format off
constexpr TDetailEditor kEditors[] = {
    // id                           form                  type     item text                     window name                   order create
    {elementDetailEditor(1),        "ELDetail",            kNormal, "Element %1 detail",          "Element %1 detail",          1, &makeElementWindow},
    {elementDetailEditor(2),        "ELDetail",            kNormal, "Element %1 detail",          "Element %1 detail",          2, &makeElementWindow},
    {elementDetailEditor(3),        "ELDetail",            kNormal, "Element %1 detail",          "Element %1 detail",          3, &makeElementWindow},
    {elementDetailEditor(4),        "ELDetail",            kNormal, "Element %1 detail",          "Element %1 detail",          4, &makeElementWindow},
    {kNormalVoice.insertionEffect1, "InsertionEFA",        kNormal, "Insertion Effect 1",         "Insertion Effect 1",         1, &makeWindow<InsertionEFA>},
    {kNormalVoice.insertionEffect2, "InsertionEFB",        kNormal, "Insertion Effect 2",         "Insertion Effect 2",         1, &makeWindow<InsertionEFB>},
    {kNormalVoice.reverb,           "Reverb",              kNormal, "Reverb",                     "Reverb",                     1, &makeWindow<Reverb>},
    {kNormalVoice.arpeggio,         "Arpeggio",            kNormal, "Arpeggio",                   "Arpeggio",                   1, &makeWindow<Arpeggio>},
    {kNormalVoice.chorus,           "Chorus",              kNormal, "Chorus",                     "Chorus",                     1, &makeWindow<Chorus>},
    {kNormalVoice.controllerSet,    "CtrlSet",             kNormal, "Controller Set",             "Controller Set",             1, &makeWindow<CtrlSet>},
    {kNormalVoice.controllerSetLFO, "CtrlSetComLFO",       kNormal, "Controller Set Common LFO",  "Controller Set Common LFO",  1, &makeWindow<CtrlSetComLFO>},
    {kNormalVoice.own,              "PortamentoDetail",    kNormal, "Portamento",                 "Portamento",                 1, &makeWindow<PortamentoDetail>},
    {kBoardVoice.insertionEffect1,  "InsertionEFA",        kPlugin, "Insertion Effect 1",         "Insertion Effect 1",         1, &makeWindow<InsertionEFA>},
    {kBoardVoice.insertionEffect2,  "InsertionEFB",        kPlugin, "Insertion Effect 2",         "Insertion Effect 2",         1, &makeWindow<InsertionEFB>},
    {kBoardVoice.reverb,            "Reverb",              kPlugin, "Reverb",                     "Reverb",                     1, &makeWindow<Reverb>},
    {kBoardVoice.arpeggio,          "Arpeggio",            kPlugin, "Arpeggio",                   "Arpeggio",                   1, &makeWindow<Arpeggio>},
    {kBoardVoice.chorus,            "Chorus",              kPlugin, "Chorus",                     "Chorus",                     1, &makeWindow<Chorus>},
    {kBoardVoice.controllerSet,     "CtrlSet",             kPlugin, "Controller Set",             "Controller Set",             1, &makeWindow<CtrlSet>},
    {kBoardVoice.controllerSetLFO,  "CtrlSetComLFO",       kPlugin, "Controller Set Common LFO",  "Controller Set Common LFO",  1, &makeWindow<CtrlSetComLFO>},
    {kBoardVoice.own,               "PluginElementDetail", kPlugin, "Plugin Element",             "Plugin Element",             1, &makeWindow<PluginElementDetail>},
    {kDrumVoice.insertionEffect1,   "InsertionEFA",        kDrum,   "Insertion Effect 1",         "Insertion Effect 1",         1, &makeWindow<InsertionEFA>},
    {kDrumVoice.insertionEffect2,   "InsertionEFB",        kDrum,   "Insertion Effect 2",         "Insertion Effect 2",         1, &makeWindow<InsertionEFB>},
    {kDrumVoice.reverb,             "Reverb",              kDrum,   "Reverb",                     "Reverb",                     1, &makeWindow<Reverb>},
    {kDrumVoice.arpeggio,           "Arpeggio",            kDrum,   "Arpeggio",                   "Arpeggio",                   1, &makeWindow<Arpeggio>},
    {kDrumVoice.chorus,             "Chorus",              kDrum,   "Chorus",                     "Chorus",                     1, &makeWindow<Chorus>},
    {kDrumVoice.controllerSet,      "CtrlSet",             kDrum,   "Controller Set",             "Controller Set",             1, &makeWindow<CtrlSet>},
    {kDrumVoice.controllerSetLFO,   "CtrlSetComLFO",       kDrum,   "Controller Set Common LFO",  "Controller Set Common LFO",  1, &makeWindow<CtrlSetComLFO>},
    {kDrumVoice.own,                "DrumKeyDetail",       kDrum,   "Drum Key",                   "Drum Key",                   1, &makeWindow<DrumKeyDetail>},
    {boardNativeEditor(1),          "XPB300B1",            kNative, "Plugin Native Parameter",    "XPB300-B1 Native Parameter", 1, &makeWindow<XPB300B1>},
    {boardNativeEditor(2),          "XPB300B2",            kNative, "Plugin Native Parameter",    "XPB300-B2 Native Parameter", 1, &makeWindow<XPB300B2>},
    {boardNativeEditor(3),          "XPB300B3",            kNative, "Plugin Native Parameter",    "XPB300-B3 Native Parameter", 1, &makeWindow<XPB300B3>},
    {boardNativeEditor(4),          "XPB300B4",            kNative, "Plugin Native Parameter",    "XPB300-B4 Native Parameter", 1, &makeWindow<XPB300B4>},
    {boardNativeEditor(5),          "XPB300B5",            kNative, "Plugin Native Parameter",    "XPB300-B5 Native Parameter", 1, &makeWindow<XPB300B5>},
    {boardNativeEditor(6),          "XPB300B6",            kNative, "Plugin Native Parameter",    "XPB300-B6 Native Parameter", 1, &makeWindow<XPB300B6>},
    {boardNativeEditor(7),          "XPB300B7",            kNative, "Plugin Native Parameter",    "XPB300-B7 Native Parameter", 1, &makeWindow<XPB300B7>},
};
// clang-format on
static_assert(std::size(kEditors) == DetailDialogsAddOn::kEditorCount);

// editorOf() finds a row by its place.
static_assert(editorIdsFollowPlaces(kEditors));

// The table keeps source texts and the lookup happens on each call, so a translator installed
// after start-up still counts. Without a translation Qt returns the text unchanged.
QString translated(const char* text)
{
    return QCoreApplication::translate("@default", text);
}

// The record name's prefix of a voice kind, translated; none for the native parameters.
QString namePrefix(EditorType type)
{
    // The blank that separates prefix and item text is part of the translated string, so a
    // translation has to keep it. Id 17 becomes "Plugin " and "Chorus", joined to "Plugin Chorus".
    switch (type) {
    case kNormal:
        return translated("Normal ");
    case kPlugin:
        return translated("Plugin ");
    case kDrum:
        return translated("Drum ");
    default:
        return QString();
    }
}

} // namespace

// A view of static storage: nothing is copied, and it stays valid as long as the library is
// loaded.
std::span<const TDetailEditor> DetailDialogsAddOn::editors()
{
    return kEditors;
}

const TDetailEditor* DetailDialogsAddOn::editorOf(int id)
{
    // Ids count from 1 and places from 0: id 13 reads kEditors[12], the first plugin row. Zero,
    // negative ids and 36 give null, which callers have to test.
    return id >= 1 && id <= kEditorCount ? &kEditors[id - 1] : nullptr;
}

DetailDialogsPopulationHelper::EditorType DetailDialogsAddOn::editorTypeOf(int id)
{
    const TDetailEditor* editor = editorOf(id);
    return editor ? editor->type : DetailDialogsPopulationHelper::NoEditorType;
}

QString DetailDialogsAddOn::windowNameOf(int id)
{
    const TDetailEditor* editor = editorOf(id);
    if (!editor)
        return QString();
    const QString name = QString::fromLatin1(editor->windowName);
    // Only the element names carry a "%1"; calling arg() on the others would make Qt warn about a
    // missing marker. Id 3 gives "Element 3 detail", id 12 gives "Portamento" as it stands. The
    // name is not translated, so object names do not change with the language.
    return id <= DetailDialogsModule::kLastElementDetailEditor ? name.arg(id) : name;
}

DetailDialogsAddOn::DetailDialogsAddOn(IUnknown* outer, const Z_GUID& factoryId,
                                       bool registerFactory)
    : TAddOnObject("DetailDialogsAddOn", outer, factoryId, registerFactory)
{
}

DetailDialogsAddOn::~DetailDialogsAddOn() = default;

// The console argument is not used here; a window receives its console later, in
// EX_postInitialize().
HRESULT DetailDialogsAddOn::GP_initialize(IMemAPI*, IClientServices* services)
{
    // The pictures must be in place before the first window is built, because the population
    // helper fetches the fader track in its constructor. The library's static object has already
    // asked for them, and a repeated install does nothing.
    qInitImages_kt5_7_pte21_editor_detail_dialogs_addon();
    m_clientServices = services;
    const std::unique_ptr<QSettings> settings = SettingsStore::open();
    // A missing key reads as 0, and any value other than 1 turns the vertical mode off. The mode
    // is set on the class, not on a single dial.
    CDial::setVerticalMode(settings->value(SettingsStore::kVerticalDials, 0).toInt() == 1);
    return 0;
}

int DetailDialogsAddOn::GP_editorCount(long* err)
{
    if (err)
        *err = 0;
    return kEditorCount;
}

TGP_Information* DetailDialogsAddOn::GP_inforamtion(int id, long* err)
{
    if (err)
        *err = 0;
    // The error cleared above is overwritten only for an unknown id, and only if the caller passed
    // a place for it.
    const TDetailEditor* editor = editorOf(id);
    if (!editor) {
        if (err)
            *err = kNoSuchEditor;
        return nullptr;
    }
    // The record and its strings are allocated anew on each call, and the add-on keeps no pointer
    // to them.
    auto* info = new TGP_Information;
    info->module = guid;
    // Added with "or", so flags already set by the record's constructor survive.
    info->flags2 |= TGP_Information::infoKeepAlive;
    info->name = new QString(id <= DetailDialogsModule::kLastElementDetailEditor
                                 ? QString::fromLatin1(editor->itemText).arg(id)
                                 : namePrefix(editor->type) + translated(editor->itemText));
    // A default key sequence is empty, so the editor gets no shortcut.
    info->accelerator = new QKeySequence;
    info->menuOrder = 100;
    // The menu order is the same for all records, so only this value tells them apart in order:
    // the elements carry 1 to 4, the other rows 1.
    info->itemOrder = editor->itemOrder;
    info->menuPath = new QString(QLatin1String(""));
    return info;
}

QWidget* DetailDialogsAddOn::GP_create(int id, long* err)
{
    if (err)
        *err = 0;
    const TDetailEditor* editor = editorOf(id);
    // Unlike GP_inforamtion(), an unknown id leaves *err at 0 here, so callers have to test the
    // returned pointer.
    if (!editor)
        return nullptr;
    // A row may leave its maker null; the id then stays valid and still has a record, but opening
    // it only writes to the log.
    if (!editor->create) {
        qCInfo(lcDetailDialogsShellLog,
               "detail dialogs add-on: editor %d (%s) is not part of this build; nothing opened",
               id, editor->formClass);
        return nullptr;
    }
    return editor->create(*this, *editor, id);
}

IEditorExtensions* DetailDialogsAddOn::GP_extension(QWidget* window, long* err)
{
    if (err)
        *err = 0;
    // Only the add-on's own windows: the detail forms.
    if (!qobject_cast<CDetailForm*>(window))
        return nullptr;
    // QWidget and IEditorExtensions are unrelated bases of the window class, so this cross-cast
    // needs run-time type information. A detail form that was not wrapped by the extension
    // template gives null.
    return dynamic_cast<IEditorExtensions*>(window);
}
