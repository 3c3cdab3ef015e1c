/*
 * Tells the shell which editors the add-on offers and makes the one asked for by id. One table
 * maps ranges of ids to names, menu places, flags and a maker function: editorOf() finds the row,
 * GP_inforamtion() turns it into a description and GP_create() calls its maker. A maker returns a
 * widget, or null when it has only acted or has refused. GP_initialize() supplies the console and
 * services that makers and events use, so it comes before them. GP_uiEvent() opens the tool bar,
 * detaches it from the host window and schedules the preset receive offer, which a helper object
 * brings back through a timer.
 */
#include "dialogsaddon.h"

#include "aboutdialog.h"
#include "arpselectdialog.h"
#include "comparemode.h"
#include "dialogsaddonimages.h"
#include "dialogsextensions.h"
#include "fileactions.h"
#include "dial.h"
#include "imemapi.h"
#include "iquarnvoicedata.h"
#include "moduleguids.h"
#include "monitoractions.h"
#include "presetreceivedialog.h"
#include "receivedialog.h"
#include "settingsstore.h"
#include "setupdialog.h"
#include "storedialog.h"
#include "toolbar.h"
#include "transmitdialog.h"
#include "utilities.h"
#include "voicelist.h"
#include "voicelistcategory.h"
#include "waveselectdialog.h"

#include <QCoreApplication>
#include <QHash>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QMdiArea>
#include <QSettings>
#include <QTimer>

#include <new>

// Editors that are not part of this build are reported where the shell reports what it skipped.
Q_LOGGING_CATEGORY(lcDialogsAddOnShellLog, "kt.shell")

namespace {

// Handed out through err when GP_inforamtion() cannot allocate a description.
constexpr HRESULT kFailure = static_cast<HRESULT>(0x80000008u);
// The wait between event 2 in GP_uiEvent() and the moment the preset receive dialog is offered.
constexpr int kPresetReceiveOfferMs = 250;

// Description flags of the table.
constexpr uint8_t kRunOnce = TGP_Information::infoSingleInstance | TGP_Information::infoExecute;
constexpr uint8_t kRunOnceAfterSeparator = kRunOnce | TGP_Information::infoSeparatorBefore;
// The one set here without infoExecute; all the others are built on kRunOnce, which includes it.
constexpr uint8_t kToolbar = TGP_Information::infoSingleInstance;
constexpr uint8_t kFileAction = kRunOnce | TGP_Information::infoNoLock;
constexpr uint8_t kWindowClose = kRunOnceAfterSeparator | TGP_Information::infoNoLock;

// Translates menu titles, item texts and menu accelerators, and returns the text unchanged when
// there is no translation. Editor names do not pass through here, so they stay the same in every
// language.
QString menuText(const char* text)
{
    return QCoreApplication::translate("@MacOSX", text);
}

// ---- what GP_create makes

QWidget* openManual(DialogsAddOn&, int, QWidget*)
{
    // The manual is shown as a side effect of the request. Null tells GP_create() that there is no
    // widget to hand to the shell.
    NS_Utilities::ShowHelpDocumentation(
        QCoreApplication::translate("@default", "KT5/KT7 Multi Part Editor"), nullptr,
        QCoreApplication::translate("@default", "Manual.pdf"),
        &NS_Utilities::kPluginBundleIdentifier);
    return nullptr;
}

QWidget* makeAboutBox(DialogsAddOn& addOn, int, QWidget* parent)
{
    return new DialogsIEditorExtensions<AboutDialog>(&addOn, addOn.clientServices(), parent,
                                                     "About box");
}

QWidget* closeHostWindow(DialogsAddOn& addOn, int, QWidget*)
{
    // The close request is made during creation itself, and nothing happens when no services were
    // supplied.
    if (addOn.clientServices())
        addOn.clientServices()->CS_closeParent();
    return nullptr;
}

// Fills the create column for an id that deliberately opens nothing. A null pointer there would
// make GP_create() log the editor as absent from the build instead.
QWidget* noEditor(DialogsAddOn&, int, QWidget*) { return nullptr; }

// The add-on keeps the one bar (GP_create refuses a second while it lives).
QWidget* makeToolbar(DialogsAddOn& addOn, int, QWidget* parent)
{
    // The cast gives null when the parent is not a main window, so the bar's constructor receives
    // either a main window or null.
    auto* toolbar = new ToolbarIEditorExtensions(&addOn, addOn.clientServices(),
                                                 qobject_cast<QMainWindow*>(parent));
    toolbar->ConnectToConsole(addOn.console());
    return toolbar;
}

// A file action runs 50 ms later, after the shell's request has returned; it has no window.
QWidget* startFileAction(DialogsAddOn& addOn, int id, QWidget* parent)
{
    // Every id whose table row names startFileAction needs an entry here. For a missing id value()
    // would return a default SaveType rather than report an error.
    static const QHash<int, FileIEditorExtensions::SaveType> types = {
        {DialogsModule::kNewActionEditor, FileIEditorExtensions::New},
        {DialogsModule::kOpenActionEditor, FileIEditorExtensions::Open},
        {DialogsModule::kImportActionEditor, FileIEditorExtensions::Import},
        {DialogsModule::kSaveActionEditor, FileIEditorExtensions::Save},
        {DialogsModule::kSaveAsActionEditor, FileIEditorExtensions::SaveAs}};
    auto* action = new FileIEditorExtensions(types.value(id), &addOn, parent);
    // The action gets its console before the timer is started, so it is ready when EX_execute()
    // runs.
    action->EX_postInitialize(addOn.console());
    // The timer is bound to the action: if the action is destroyed within the 50 ms, the slot is
    // not called.
    QTimer::singleShot(50, action, SLOT(EX_execute()));
    return nullptr;
}

// ---- the bulk receive and transmit dialogs

QWidget* makeReceiveDialog(DialogsAddOn& addOn, int, QWidget* parent)
{
    return new DialogsIEditorExtensions<ReceiveDialog>(&addOn, addOn.clientServices(), parent,
                                                       "ReceiveDialog");
}

QWidget* makeReceivingDialog(DialogsAddOn& addOn, int, QWidget* parent)
{
    return new DialogsIEditorExtensions<ReceivingDialog>(&addOn, addOn.clientServices(), parent,
                                                         "ReceivingDialog");
}

QWidget* makeTransmitDialog(DialogsAddOn& addOn, int, QWidget* parent)
{
    return new DialogsIEditorExtensions<TransmitDialog>(&addOn, addOn.clientServices(), parent,
                                                        "TransmitDialog");
}

QWidget* makeTransmittingDialog(DialogsAddOn& addOn, int, QWidget* parent)
{
    return new DialogsIEditorExtensions<TransmittingDialog>(&addOn, addOn.clientServices(),
                                                            parent, "TransmittingDialog");
}

// Compare mode's transmissions: the edit buffer back when it ends, the stored voice when it
// starts.
QWidget* makeMonitorTransmit(DialogsAddOn& addOn, int id, QWidget* parent)
{
    // The casts give both branches of the conditional one common type; two pointers to different
    // action classes would not compile there. Any id other than kSendStoredSourceEditor gets the
    // edit buffer action.
    ITransmitAction* action = id == DialogsModule::kSendStoredSourceEditor
        ? static_cast<ITransmitAction*>(new MonitorVoiceAction)
        : static_cast<ITransmitAction*>(new MonitorEditVoiceAction);
    return new TTransmitProgressExtensions<TransmittingDialog>(&addOn, addOn.clientServices(),
                                                               action, parent,
                                                               "TransmittingDialog");
}

// The setup dialog and the preset receive dialog.
QWidget* makeSetupDialog(DialogsAddOn& addOn, int, QWidget* parent)
{
    return new DialogsIEditorExtensions<SetupDialog>(&addOn, addOn.clientServices(), parent,
                                                     "SetupDialog");
}

QWidget* makePresetReceiveDialog(DialogsAddOn& addOn, int, QWidget* parent)
{
    return new DialogsIEditorExtensions<PresetReceiveDialog>(&addOn, addOn.clientServices(),
                                                             parent, "PresetReceiveDialog");
}

// ---- the voice select dialog, the store dialog and the voice list by category form

QWidget* makeVoiceListCategory(DialogsAddOn& addOn, int, QWidget* parent)
{
    return new DialogsIEditorExtensions<VoiceListCategory>(&addOn, addOn.clientServices(),
                                                           parent, nullptr);
}

// The voice select editors choose the voice of a drum key; the channel is the editor's place in
// them.
QWidget* makeVoiceSelect(DialogsAddOn& addOn, int id, QWidget* parent)
{
    auto* dialog = new DialogsIEditorExtensions<VoiceList>(&addOn, addOn.clientServices(), parent,
                                                           nullptr);
    // The ids of the range stand for consecutive channels counted from 0: the first voice select
    // id gives channel 0 and the one after it channel 1. The channel is set before the dialog is
    // handed out.
    dialog->setChannel(id - DialogsModule::kFirstVoiceSelectEditor);
    return dialog;
}

// The store dialog opens only when storing is available (not while comparing); the tool bar and
// the library's Edit menu grey their Store, every other way gets the notice.
QWidget* makeStoreDialog(DialogsAddOn& addOn, int id, QWidget* parent)
{
    // This maker refuses any id but the store dialog's, although its caller has already sorted out
    // the other id of the shared row.
    if (id != DialogsModule::kStoreDialogEditor)
        return nullptr;
    // Without voice data there is no compare state to ask about, so the check is skipped and the
    // dialog is made.
    if (IQuarnVoiceData* data = voiceDataOf(addOn.console())) {
        // The availability check gets the top-level window around the workspace, or the plain
        // parent when there is no workspace.
        QMdiArea* workspace = addOn.console()->MAPI_workspace(nullptr);
        // Returning null here means that no dialog is created at all, so a refused store leaves
        // nothing to clean up.
        if (!storeAvailable(*data, workspace ? workspace->window() : parent))
            return nullptr;
    }
    return new DialogsIEditorExtensions<StoreDialog>(&addOn, addOn.clientServices(), parent,
                                                     nullptr);
}

// The row of compare mode's stored voice transmission and the store dialog.
QWidget* makeMonitorTransmitOrStore(DialogsAddOn& addOn, int id, QWidget* parent)
{
    // One table row covers both ids, so the choice between the two makers has to be made here
    // rather than in the table.
    return id == DialogsModule::kStoreDialogEditor ? makeStoreDialog(addOn, id, parent)
                                                   : makeMonitorTransmit(addOn, id, parent);
}

// ---- the arpeggio, phrase and wave selectors

// The arpeggio type or sub-function (1 to 5) of the edit voice's type.
QWidget* makeArpSelector(DialogsAddOn& addOn, int id, QWidget* parent)
{
    using namespace DialogsModule;
    // Zero stands for the arpeggio type itself, and the sub-function ids count from 1: the first
    // of them gives 0 + 1 = 1, the fifth gives 5. arpeggioAddress() relies on this numbering.
    const int subFunction =
        id == kArpeggioTypeEditor ? 0 : id - kFirstArpeggioSubFunctionEditor + 1;
    // The address is worked out once, when the selector is made, from the type of voice being
    // edited at that moment. It is empty when there is no voice data or the type is unknown.
    return new TListSelectExtensions<ArpSelectDialog>(
        &addOn, addOn.clientServices(), addOn.arpeggioAddress(subFunction), false, parent,
        nullptr, QCoreApplication::translate("@default", "Arp Select Dialog"));
}

// The audition phrase of the normal, drum and board voice.
QWidget* makePhraseSelector(DialogsAddOn& addOn, int id, QWidget* parent)
{
    // The ids of the phrase row must all be listed here. An id without an entry yields a null
    // pointer, from which fromLatin1() makes an empty address.
    static const QHash<int, const char*> addresses = {
        {DialogsModule::kNormalPhraseEditor, "00kNormalAudition/kNrmAudPhraseNumber"},
        {DialogsModule::kDrumPhraseEditor, "00kDrumAudition/kDrmAudPhraseNumber"},
        {DialogsModule::kBoardPhraseEditor, "00kPluginAudition/kPlgAudPhraseNumber"}};
    return new TListSelectExtensions<ArpSelectDialog>(
        &addOn, addOn.clientServices(), QString::fromLatin1(addresses.value(id)), true, parent,
        nullptr, QCoreApplication::translate("@default", "Audition Phrase List"));
}

// The wave of the current drum key, or of a normal element.
QWidget* makeWaveSelector(DialogsAddOn& addOn, int id, QWidget* parent)
{
    // The drum key needs no number, because its address alone names the parameter. The element ids
    // share one address and are told apart by setNormalElement() below.
    if (id == DialogsModule::kDrumKeyWaveEditor)
        return new TWaveListExtensions<WaveSelectDialog>(
            &addOn, addOn.clientServices(), QStringLiteral("FEkDrumKey/kDrmKeyWaveNumber"),
            parent, nullptr);
    auto* selector = new TWaveListExtensions<WaveSelectDialog>(
        &addOn, addOn.clientServices(), QStringLiteral("FEkNormalElement/kNrmElmWaveNumber"),
        parent, nullptr);
    // Elements are numbered from 1, so the first id of the range selects element 1 and the next
    // one element 2. The selector is told its element before it is returned.
    selector->setNormalElement(id - DialogsModule::kFirstElementWaveEditor + 1);
    return selector;
}

} // namespace

// The table is built on the first call and shared from then on. A row covers firstId to lastId
// inclusive, and its maker must cope with every id in that range. Ranges must not overlap, since
// editorOf() stops at the first match and a later row would never be reached for the shared id.
// Rows without a menu text are described by name, accelerator and order numbers alone; their two
// menu ids are not read.
const QList<TDialogsEditor>& DialogsAddOn::editors()
{
    // The create column is where each editor's code is wired in. Null: not in this build.
    using namespace DialogsModule;
    // clang-format off
    static const QList<TDialogsEditor> table = {
        // ids                                                               name                     menu      item                      accel     menu       item       flags                   create
        {kManualEditor, kManualEditor,                                       "Manual",                "&Help",  "&Manual...",             "F1",     100, 1050, 0, 1150,   kRunOnce,               &openManual},
        {kAboutEditor, kAboutEditor,                                         "About",                 "&Help",  "&About...",              "",       100, 1050, 1, 1151,   kRunOnceAfterSeparator, &makeAboutBox},
        {kReceiveDialogEditor, kReceiveDialogEditor,                         "ReceiveVoice",          "&Setup", "Receive Voice Bulk",     "Ctrl+R", 3, 1020, 2, 1109,     kRunOnce,               &makeReceiveDialog},
        {kReceivingDialogEditor, kReceivingDialogEditor,                     nullptr,                 nullptr,  nullptr,                  nullptr,  2100, -1, 2100, -1,   kRunOnce,               &makeReceivingDialog},
        {kSetupDialogEditor, kSetupDialogEditor,                             "Setup",                 "&Setup", "Set&up...",              "",       3, 1020, 0, 1107,     kRunOnce,               &makeSetupDialog},
        {kTransmitDialogEditor, kTransmitDialogEditor,                       "TransmitVoice",         "&Setup", "Transmit Voice Bulk...", "Ctrl+T", 3, 1020, 1, 1108,     kRunOnce,               &makeTransmitDialog},
        {kTransmittingDialogEditor, kTransmittingDialogEditor,               nullptr,                 nullptr,  nullptr,                  nullptr,  2100, -1, 2100, -1,   kRunOnce,               &makeTransmittingDialog},
        {kVoiceListEditor, kVoiceListEditor,                                 "Voice List",            nullptr,  nullptr,                  nullptr,  2100, -1, 2100, -1,   kRunOnce,               &makeVoiceListCategory},
        {kPresetReceiveEditor, kPresetReceiveEditor,                         "Receive Preset Voices", nullptr,  nullptr,                  nullptr,  2100, -1, 2100, -1,   kRunOnce,               &makePresetReceiveDialog},
        {kArpeggioTypeEditor, kArpeggioTypeEditor,                           "Arp Select",            nullptr,  nullptr,                  nullptr,  2100, -1, 2100, -1,   kRunOnce,               &makeArpSelector},
        {kToolbarEditor, kToolbarEditor,                                     "Toolbar",               nullptr,  nullptr,                  nullptr,  2100, -1, 2100, -1,   kToolbar,               makeToolbar},
        {kNewActionEditor, kNewActionEditor,                                 "New",                   "&File",  "&New",                   "Ctrl+N", 1, 1040, 0, 1113,     kFileAction,            startFileAction},
        {kOpenActionEditor, kOpenActionEditor,                               "Open",                  "&File",  "&Open Library...",       "Ctrl+O", 1, 1040, 1, 1114,     kFileAction,            startFileAction},
        {kImportActionEditor, kImportActionEditor,                           nullptr,                 nullptr,  nullptr,                  nullptr,  2100, -1, 2100, -1,   kRunOnce,               startFileAction},
        {kSaveActionEditor, kSaveActionEditor,                               "Save",                  "&File",  "&Save Library",          "Ctrl+S", 1, 1040, 2, 1115,     kFileAction,            startFileAction},
        {kCloseEditor, kCloseEditor,                                         "Close",                 nullptr,  nullptr,                  nullptr,  2100, -1, 100, -1,    kWindowClose,           &closeHostWindow},
        {kFirstVoiceSelectEditor, kLastVoiceSelectEditor,                    "Part Voice",            nullptr,  nullptr,                  "",       2100, -1, 2100, -1,   kRunOnce,               &makeVoiceSelect},
        {kSaveAsActionEditor, kSaveAsActionEditor,                           "SaveAs",                "&File",  "Save Library &As...",    "",       1, 1040, 3, 1116,     kFileAction,            startFileAction},
        {kSendEditBufferEditor, kSendEditBufferEditor,                       nullptr,                 nullptr,  nullptr,                  nullptr,  2100, -1, 2100, -1,   kRunOnce,               &makeMonitorTransmit},
        {kEmptyEditor, kEmptyEditor,                                         nullptr,                 nullptr,  nullptr,                  nullptr,  2100, -1, 2100, -1,   kRunOnce,               &noEditor},
        {kSendStoredSourceEditor, kStoreDialogEditor,                        nullptr,                 nullptr,  nullptr,                  nullptr,  2100, -1, 2100, -1,   kRunOnce,               &makeMonitorTransmitOrStore},
        {kDrumKeyWaveEditor, kDrumKeyWaveEditor,                             "Wave Select",           nullptr,  nullptr,                  nullptr,  2100, -1, 2100, -1,   kRunOnce,               &makeWaveSelector},
        {kNormalPhraseEditor, kBoardPhraseEditor,                            "Phrase Select",         nullptr,  nullptr,                  nullptr,  2100, -1, 2100, -1,   kRunOnce,               &makePhraseSelector},
        {kFirstElementWaveEditor, kLastElementWaveEditor,                    "Wave Select",           nullptr,  nullptr,                  nullptr,  2100, -1, 2100, -1,   kRunOnce,               &makeWaveSelector},
        {kFirstArpeggioSubFunctionEditor, kLastArpeggioSubFunctionEditor,    nullptr,                 nullptr,  nullptr,                  nullptr,  2100, -1, 2100, -1,   kRunOnce,               &makeArpSelector},
    };
    // clang-format on
    return table;
}

// Both ends of a range count as hits. An id that no row covers gives null, which GP_inforamtion()
// and GP_create() treat differently: the first still returns a bare description, the second makes
// nothing.
const TDialogsEditor* DialogsAddOn::editorOf(int id)
{
    for (const TDialogsEditor& editor : editors()) {
        if (id >= editor.firstId && id <= editor.lastId)
            return &editor;
    }
    return nullptr;
}

DialogsAddOn::DialogsAddOn(IUnknown* outer, const Z_GUID& factoryId, bool registerFactory)
    : TAddOnObject("DialogsAddOn", outer, factoryId, registerFactory)
{
}

// Helpers that have finished delete themselves and leave null pointers in the list, and deleting
// null does nothing. Deleting a waiting helper also cancels its timer call.
DialogsAddOn::~DialogsAddOn()
{
    // An offer still waiting for its moment would reach a deleted add-on.
    for (const QPointer<QObject>& offer : std::as_const(m_pendingOffers))
        delete offer.data();
}

HRESULT DialogsAddOn::GP_initialize(IMemAPI* console, IClientServices* services)
{
    qInitImages_kt5_7_pte21_editor_dialogs_addon();
    // Either pointer may be null. The code here that calls through them tests them first, so the
    // add-on can be initialised without a console or services.
    m_console = console;
    m_services = services;
    const std::unique_ptr<QSettings> settings = SettingsStore::open();
    // Only a stored value of 1 turns vertical mode on. A missing setting reads as 0 and any other
    // number also leaves it off.
    CDial::setVerticalMode(settings->value(SettingsStore::kVerticalDials, 0).toInt() == 1);
    // Setting the ports takes both parts: the services refresh the port information first, and the
    // console then applies the preferences. With either one absent the step is left out.
    if (services && console) {
        services->CS_updatePortInformation();
        console->MAPI_setPortsFromPreferences();
    }
    return 0;
}

// Code 0 opens the tool bar, 1 detaches it from the host window and 2 schedules the preset receive
// offer. Other codes are ignored, and the result is 0 in every case.
HRESULT DialogsAddOn::GP_uiEvent(unsigned int code)
{
    switch (code) {
    case 0:
        if (m_services) {
            QWidget* widget = nullptr;
            m_services->CS_openEditor(guid, DialogsModule::kToolbarEditor, &widget, nullptr, true);
        }
        break;
    case 1: {
        // The tool bar watches the host window's events; it goes with that window itself.
        if (!m_console)
            break;
        QWidget* toolbar = nullptr;
        // The pointer starts as null, so without services, or without a tool bar reported back,
        // the filter removal below is skipped.
        if (m_services)
            m_services->CS_isEditorOpened(guid, DialogsModule::kToolbarEditor, &toolbar);
        const QMdiArea* workspace = m_console->MAPI_workspace(nullptr);
        QWidget* host = workspace ? workspace->parentWidget() : nullptr;
        if (host && toolbar)
            host->removeEventFilter(toolbar);
        break;
    }
    case 2: {
        // Drops the entries of helpers that have already deleted themselves; otherwise the list
        // would grow with each event of this kind.
        m_pendingOffers.removeAll(QPointer<QObject>());
        auto* helper = new DialogsAddOnHelper(this);
        // The helper is recorded before its timer starts, so the destructor can find and delete it
        // for as long as the offer is waiting.
        m_pendingOffers.append(helper);
        QTimer::singleShot(kPresetReceiveOfferMs, helper, SLOT(performAction()));
        break;
    }
    default:
        break;
    }
    return 0;
}

int DialogsAddOn::GP_editorCount(long* err)
{
    if (err)
        *err = 0;
    // The count comes from the constant and not from the length of the table, whose rows can each
    // cover several ids. Whoever adds an editor has to look at both.
    return DialogsModule::kEditorCount;
}

TGP_Information* DialogsAddOn::GP_inforamtion(int id, long* err)
{
    if (err)
        *err = 0;
    // The caller receives a new object on each call, and the add-on keeps no pointer to it. The
    // non-throwing form of new lets a failed allocation be reported through err instead of as an
    // exception.
    auto* info = new (std::nothrow) TGP_Information;
    if (!info) {
        if (err)
            *err = kFailure;
        return nullptr;
    }
    info->module = guid;
    // This flag counts only for an id without a row, whose description is returned with just the
    // module and this flag filled in. For a known id the row's flags replace it at the end.
    info->flags |= TGP_Information::infoExecute;
    const TDialogsEditor* editor = editorOf(id);
    if (!editor)
        return info;
    if (editor->menuText) {
        // A null and an empty accelerator both become an empty string here. The empty text is kept
        // away from translate(), as a translation catalogue can hold an entry for it.
        const QString accel = editor->accel && *editor->accel ? menuText(editor->accel) : QString();
        info->setMenuEntry(MenuEntry(Menu(menuText(editor->menuText), editor->menuOrder, editor->menuId),
                                     editor->itemOrder, editor->itemId,
                                     QString::fromLatin1(editor->name), menuText(editor->itemText),
                                     accel));
    } else {
        // Name and accelerator are set only when the row has them. An accelerator of "" is not
        // null, so the "Part Voice" row gets an empty key sequence object, while rows with nullptr
        // keep the member as it was constructed.
        if (editor->name)
            info->name = new QString(QString::fromLatin1(editor->name));
        if (editor->accel)
            info->accelerator = new QKeySequence(QString::fromLatin1(editor->accel));
        info->menuOrder = editor->menuOrder;
        info->itemOrder = editor->itemOrder;
    }
    // An assignment and not an "or": the row has the last word, so the infoExecute set above does
    // not stick to the tool bar, whose row leaves it out.
    info->flags = editor->flags;
    return info;
}

// A null result is not reported as an error. Whether the id is unknown, the tool bar is already
// there, the row has no maker or the maker itself declines, err is still 0.
QWidget* DialogsAddOn::GP_create(int id, long* err)
{
    if (err)
        *err = 0;
    const TDialogsEditor* editor = editorOf(id);
    if (!editor)
        return nullptr;
    // The tool bar exists at most once.
    if (id == DialogsModule::kToolbarEditor && m_toolbar)
        return nullptr;
    if (!editor->create) {
        qCInfo(lcDialogsAddOnShellLog, "dialogs add-on: editor %d is not part of this build; nothing opened",
               id);
        return nullptr;
    }
    // New editors get the widget around the workspace as their parent, not the workspace itself.
    // Without a console or workspace the makers receive null and must accept it.
    const QMdiArea* workspace = m_console ? m_console->MAPI_workspace(nullptr) : nullptr;
    QWidget* made = editor->create(*this, id, workspace ? workspace->parentWidget() : nullptr);
    // Remembering the bar is what makes the check above refuse the next request for one.
    if (id == DialogsModule::kToolbarEditor)
        m_toolbar = made;
    return made;
}

IEditorExtensions* DialogsAddOn::GP_extension(QWidget* editor, long* err)
{
    if (err)
        *err = 0;
    // This casts sideways, from the widget to an interface that QWidget does not derive from. It
    // has to be a dynamic cast, and it gives null for a widget without that interface.
    return editor ? dynamic_cast<IEditorExtensions*>(editor) : nullptr;
}

void DialogsAddOn::do_openPRESETRECEIVEDIALOG() const
{
    if (!m_services)
        return;
    // The offer belongs to the shown page. A page the host has hidden before the offer's moment
    // (deactivated, or being taken down, whose teardown lets due timers run) drops it: a modal
    // dialog then would hold a host that has no page to show it over.
    const QMdiArea* workspace = m_console ? m_console->MAPI_workspace(nullptr) : nullptr;
    // A missing workspace does not stop the offer; only one that exists and is hidden does.
    if (workspace && !workspace->isVisible())
        return;
    QWidget* widget = nullptr;
    // The dialog is requested through the shell's services instead of being made here directly.
    // The returned widget pointer is not used.
    m_services->CS_openEditor(guid, DialogsModule::kPresetReceiveEditor, &widget, nullptr, true);
}

QString DialogsAddOn::arpeggioAddress(int subFunction) const
{
    IQuarnVoiceData* data = voiceDataOf(m_console);
    if (!data)
        return {};
    // Starts as an invalid type, so if the call below leaves it untouched the range check returns
    // an empty address.
    int type = -1;
    QString typeName;
    data->getEditVoiceType(type, typeName);
    static const char* const kTypeAddresses[] = {"00kNormalCommonExtra/kNrmComARPType",
                                                 "00kDrumCommonExtra/kDrmComARPType",
                                                 "00kPluginCommonExtra/kPlgComARPType"};
    // The %1 takes the sub-function number: for type 1 and sub-function 3 the result is
    // "00kDrumCommonExtra/kDrmComARPSF3".
    static const char* const kSubFunctionAddresses[] = {"00kNormalCommonExtra/kNrmComARPSF%1",
                                                        "00kDrumCommonExtra/kDrmComARPSF%1",
                                                        "00kPluginCommonExtra/kPlgComARPSF%1"};
    // The type indexes the two tables above, each with three entries for the normal, drum and
    // plug-in voice, so this check must come before either is used.
    if (type < 0 || type > 2)
        return {};
    if (subFunction == 0)
        return QString::fromLatin1(kTypeAddresses[type]);
    return QString::fromLatin1(kSubFunctionAddresses[type]).arg(subFunction);
}

void DialogsAddOnHelper::performAction()
{
    if (m_addOn)
        m_addOn->do_openPRESETRECEIVEDIALOG();
    // The helper serves one offer and removes itself even when nothing was opened. Deletion is
    // deferred because its own slot is still running; once it is gone, the add-on's list entry
    // turns null.
    deleteLater();
}
