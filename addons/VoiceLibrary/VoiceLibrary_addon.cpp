/*
 * Offers the voice library's windows and menu commands to the shell as numbered editors, described
 * by one table. GP_inforamtion turns a row into the menu entry and flags, and GP_create calls the
 * row's handler: some handlers return a new window, the others carry out a command and return
 * null. GP_initialize has to come first, because it supplies the console and the services the rest
 * works through. Paste, Initialize and Edit go to the open library window, while Copy works on the
 * copy target registered through SetCopyTarget. Copy, Store, Compare and the audition calls run
 * through m_guiThread.
 */
#include "VoiceLibrary_addon.h"

#include "LibraryDragObjects.h"
#include "comparemode.h"
#include "comparemodefollower.h"
#include "iclientservices.h"
#include "guithreadqueue.h"
#include "importextensions.h"
#include "imemapi.h"
#include "iquarnvoicedata.h"
#include "ivoicelibrarywindow.h"
#include "menuitems.h"
#include "monitorextensions.h"
#include "voiceclipboard.h"
#include "voicelibraryextensions.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMenu>
#include <QPointer>
#include <QToolButton>

namespace {

// Reported through err for an id outside the table. The cast makes the value negative where long
// has 32 bits.
constexpr long kNoSuchEditor = static_cast<long>(0x80000008u);

using CreateFunction = QWidget* (VoiceLibraryAddOn::*)(IVoiceLibraryWindow*);

// One editor of the add-on. A null popup means no menu item (and then no accelerator); a null
// accelerator none, an empty one an empty key sequence.
struct EditorRow {
    // One more than the row's index, because lookups read kEditors[id - 1]; a new row needs the id
    // that matches its place.
    int id;
    const char* name;
    const char* popup;
    const char* item;
    const char* accelerator;
    // True sends the accelerator through the translator, so a language can have its own key; false
    // takes the text as written.
    bool translateAccelerator;
    uint16_t menuOrder;
    uint16_t itemOrder;
    uint8_t flags;
    // Menu and item ids are -1 in the row that has no menu item.
    int32_t menuId;
    int32_t itemId;
    // Gets the open library window, or null when there is none, so a handler that uses the window
    // has to check it.
    CreateFunction create;
};

// Flags are combined in a brace initializer, so a combination that does not fit the eight bits of
// the flags field fails to compile.
constexpr uint8_t kSingle = TGP_Information::infoSingleInstance;

// clang-format off
constexpr EditorRow kEditors[VoiceLibraryAddOn::kEditorCount] = {
    {VoiceLibraryModule::kLibraryWindowEditor,       "Library",        "&Windows", "Library",    "Ctrl+1", true,  4,    3, kSingle | TGP_Information::infoOpenByDefault, 80,   1111, &VoiceLibraryAddOn::createLibraryWindow},
    {VoiceLibraryModule::kImportDialogEditor,        "Import",         "&Edit",    "Import...",  "Ctrl+I", true,  2,    6, 0,                                          1010, 1106, &VoiceLibraryAddOn::createImportDialog},
    {VoiceLibraryModule::kMonitorTransmissionEditor, "Monitor Dialog", nullptr,    nullptr,      nullptr,  false, 2100, 0, TGP_Information::infoExecute,               -1,   -1,   &VoiceLibraryAddOn::createMonitorTransmission},
    {VoiceLibraryModule::kCopyEditor,                "Copy",           "&Edit",    "&Copy",      "Ctrl+C", true,  2,    0, kSingle,                                    1010, 1101, &VoiceLibraryAddOn::copyCommand},
    {VoiceLibraryModule::kPasteEditor,               "Paste",          "&Edit",    "&Paste",     "Ctrl+V", true,  2,    1, kSingle,                                    1010, 1102, &VoiceLibraryAddOn::pasteCommand},
    {VoiceLibraryModule::kInitializeEditor,          "Init Voice",     "&Edit",    "&Initialize","Del",    true,  2,    2, kSingle,                                    1010, 1103, &VoiceLibraryAddOn::initVoiceCommand},
    {VoiceLibraryModule::kMonitorEditor,             "Monitor",        "&Setup",   "&Monitor",   nullptr,  false, 3,    3, 0,                                          1020, 1110, &VoiceLibraryAddOn::monitorCommand},
    {VoiceLibraryModule::kEditSelectedVoiceEditor,   "Edit",           "&Edit",    "Edit...",    "Ctrl+E", false, 2,    4, kSingle,                                    1010, 1104, &VoiceLibraryAddOn::editCommand},
    {VoiceLibraryModule::kCommonEditor,              "Common",         "&Windows", "Common",     "Ctrl+2", true,  4,    4, kSingle,                                    80,   1112, &VoiceLibraryAddOn::commonCommand},
    {VoiceLibraryModule::kStoreEditor,               "Store",          "&Edit",    "Store",      "",       false, 2,    5, kSingle | TGP_Information::infoNoLock,      1010, 1105, &VoiceLibraryAddOn::storeCommand},
    {VoiceLibraryModule::kCompareEditor,             "Compare",        "&Edit",    "Compare",    "Ctrl+Z", false, 2,    7, kSingle,                                    1010, 1107, &VoiceLibraryAddOn::compareCommand},
};
// clang-format on
// A row is found by its place.
static_assert(editorIdsFollowPlaces(kEditors));

// Text without a translation in this context comes back unchanged, so the table's English strings
// serve as the fallback.
QString translatedInMenus(const char* text)
{
    return QApplication::translate("@MacOSX", text);
}


} // namespace

VoiceLibraryAddOn::VoiceLibraryAddOn(IUnknown* outer, const Z_GUID& factoryId,
                                     bool registerFactory)
    : TAddOnObject("VoiceLibraryAddOn", outer, factoryId, registerFactory),
      m_guiThread(std::make_unique<TGuiThreadQueue>())
{
}

// Defined here, where the includes above make the owned queue and follower complete types, as
// their deletion requires.
VoiceLibraryAddOn::~VoiceLibraryAddOn() = default;

void VoiceLibraryAddOn::Destroy_VoiceLibraryAddOn(VoiceLibraryAddOn* addOn)
{
    if (addOn)
        delete addOn;
}

// Dropping the copy target and the follower along with the old console keeps a view or connection
// of the previous user interface from being used with the new one.
HRESULT VoiceLibraryAddOn::GP_initialize(IMemAPI* console, IClientServices* services)
{
    m_console = console;
    m_services = services;
    m_copyTarget = nullptr;
    m_copyTargetWidget = nullptr;
    m_compareFollower.reset(); // follows the console of the next user interface
    return 0;
}

int VoiceLibraryAddOn::GP_editorCount(long* err)
{
    if (err)
        *err = 0;
    return kEditorCount;
}

// Builds a fresh description on each call and keeps no pointer to it, so releasing it falls to the
// receiver.
TGP_Information* VoiceLibraryAddOn::GP_inforamtion(int id, long* err)
{
    if (err)
        *err = 0;
    // Ids start at 1; the check has to precede the table access, since id 0 would read index -1.
    if (id < 1 || id > GP_editorCount(nullptr)) {
        if (err)
            *err = kNoSuchEditor;
        return nullptr;
    }
    const EditorRow& row = kEditors[id - 1];
    auto* info = new TGP_Information;
    // Or-ed in so that bits set by the constructor survive; every editor gets this flag, the plain
    // commands included.
    info->flags2 |= TGP_Information::infoKeepAlive;
    info->module = guid;
    info->name = new QString(QLatin1String(row.name));
    if (row.accelerator) {
        const QString keys = QLatin1String(row.accelerator);
        info->accelerator = new QKeySequence(
            row.translateAccelerator ? translatedInMenus(row.accelerator) : keys);
    }
    // Popup and item are translated separately and then joined by the separator. Untranslated, the
    // Copy row gives "&Edit[/]&Copy".
    if (row.popup) {
        info->menuPath = new QString(translatedInMenus(row.popup) + QStringLiteral("[/]")
                                     + translatedInMenus(row.item));
    }
    info->menuOrder = row.menuOrder;
    info->itemOrder = row.itemOrder;
    info->flags = row.flags;
    info->menuId = row.menuId;
    info->itemId = row.itemId;
    return info;
}

// Null does not by itself mean failure: the command handlers do their work and return null too.
// The workspace check comes before the dispatch, which is why createLibraryWindow can use
// m_console unchecked.
QWidget* VoiceLibraryAddOn::GP_create(int id, long* err)
{
    IVoiceLibraryWindow* window = libraryWindow();
    if (!m_console || !m_console->MAPI_workspace(nullptr))
        return nullptr;
    if (err)
        *err = 0;
    if (id < 1 || id > kEditorCount)
        return nullptr;
    // Id 5, for example, takes kEditors[4] and so calls pasteCommand.
    return (this->*kEditors[id - 1].create)(window);
}

// Gives null for a widget that does not implement IEditorExtensions, and for a null widget.
IEditorExtensions* VoiceLibraryAddOn::GP_extension(QWidget* window, long* err)
{
    if (err)
        *err = 0;
    return dynamic_cast<IEditorExtensions*>(window);
}

// Code 0 puts the Edit menu into its starting state and begins following compare mode; code 2 is
// handed to the library window if it is open. Other codes do nothing, and the result is 0 in each
// case.
HRESULT VoiceLibraryAddOn::GP_uiEvent(unsigned int code)
{
    if (code == 0) {
        QMenu* edit = popup(kEditMenu);
        if (edit && m_console) {
            // These start disabled because nothing is selected yet; setCopyTargetNow enables Copy
            // once a view registers.
            for (int item : {kCopyItem, kPasteItem, kInitializeItem, kEditItem})
                NS_MenuItems::setItemEnabled(edit, item, false);
            showStoreAvailability();
            // Made once per GP_initialize, so a repeated code 0 does not connect a second time.
            // The callback captures this, which holds because the follower belongs to the add-on
            // and goes with it.
            if (!m_compareFollower) {
                m_compareFollower =
                    std::make_unique<TCompareModeFollower>([this] { showStoreAvailability(); });
                m_console->MAPI_signalSlot(SIGNAL(enterCompareMode(bool)), m_compareFollower.get(),
                                           SLOT(OnEnterCompareMode(bool)), true);
            }
        }
    } else if (code == 2) {
        if (IVoiceLibraryWindow* window = libraryWindow())
            window->connectFromMenu();
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Editors and commands

QWidget* VoiceLibraryAddOn::createLibraryWindow(IVoiceLibraryWindow*)
{
    auto* window = new VoiceLibraryIEditorExtensions(this, m_console->MAPI_workspace(nullptr),
                                                     m_services);
    // Closing deletes the window unless the shell keeps it alive (it does: infoKeepAlive).
    window->setAttribute(Qt::WA_DeleteOnClose);
    return window;
}

QWidget* VoiceLibraryAddOn::createImportDialog(IVoiceLibraryWindow*)
{
    auto* dialog = new ImportIEditorExtensions(this, m_services);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    return dialog;
}

QWidget* VoiceLibraryAddOn::createMonitorTransmission(IVoiceLibraryWindow*)
{
    // A titled dialog with a system menu and a fixed border.
    const Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
        | Qt::WindowSystemMenuHint | Qt::MSWindowsFixedSizeDialogHint;
    return new MonitorIEditorExtensions(this, m_services, nullptr, nullptr, flags);
}

// Ignores the window argument: the source is the registered copy target, whichever view that is.
QWidget* VoiceLibraryAddOn::copyCommand(IVoiceLibraryWindow*)
{
    OnCopy();
    return nullptr;
}

// Does nothing while the library window is closed, as the window holds the paste logic.
QWidget* VoiceLibraryAddOn::pasteCommand(IVoiceLibraryWindow* window)
{
    if (window)
        window->OnPaste();
    return nullptr;
}

QWidget* VoiceLibraryAddOn::initVoiceCommand(IVoiceLibraryWindow* window)
{
    if (window)
        window->OnInitVoice();
    return nullptr;
}

// Toggles monitor mode and brings the toolbar button into line with it.
QWidget* VoiceLibraryAddOn::monitorCommand(IVoiceLibraryWindow* window)
{
    IQuarnVoiceData* data = voiceData();
    if (!window || !data)
        return nullptr;
    // Found before the switch: its send's loop may see the library window go, and the bar too.
    const QPointer<QWidget> toolBar = window->GetAppToolBar();
    data->setMonitorMode(!data->monitorMode());
    if (toolBar) {
        // The mode is read back instead of reusing the requested value, so the button shows what
        // the data really holds after the switch.
        if (auto* button = toolBar->findChild<QToolButton*>(QStringLiteral("MonitorButton")))
            button->setChecked(data->monitorMode());
    }
    return nullptr;
}

QWidget* VoiceLibraryAddOn::editCommand(IVoiceLibraryWindow* window)
{
    if (!window)
        return nullptr;
    // With the library window's own context menu open, this is the voice that menu was opened for,
    // otherwise the first selected voice of the current tab.
    if (ZVoiceItem* item = window->getFirstSelVoiceItem())
        window->OnOpenVoiceEditor(item->bank(), item->voice());
    return nullptr;
}

QWidget* VoiceLibraryAddOn::commonCommand(IVoiceLibraryWindow*)
{
    if (m_services) {
        // Only receives the opened editor's widget; nothing is done with it here.
        QWidget* widget = nullptr;
        m_services->CS_openEditor(VoiceEditModule::guid, VoiceEditModule::kVoiceEditEditor, &widget,
                                  nullptr, true);
    }
    return nullptr;
}

QWidget* VoiceLibraryAddOn::storeCommand(IVoiceLibraryWindow*)
{
    OnStore();
    return nullptr;
}

QWidget* VoiceLibraryAddOn::compareCommand(IVoiceLibraryWindow*)
{
    OnCompare();
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Services of the library's windows

IVoiceList* VoiceLibraryAddOn::GetCopyTarget() const
{
    // The target counts only while the widget recorded beside it is non-null. Read the target
    // through this method instead of using m_copyTarget directly.
    return m_copyTargetWidget ? m_copyTarget : nullptr;
}

// Goes through the queue because the change also updates a menu, which belongs to the GUI thread.
void VoiceLibraryAddOn::SetCopyTarget(IVoiceList* target)
{
    m_guiThread->run([this, target] { setCopyTargetNow(target); });
}

void VoiceLibraryAddOn::setCopyTargetNow(IVoiceList* target)
{
    // Target and widget are set as a pair, and null clears both. A target whose listWidget() is
    // null therefore counts as no target, and Copy is disabled for it.
    m_copyTarget = target;
    m_copyTargetWidget = target ? target->listWidget() : nullptr;
    QMenu* edit = popup(kEditMenu);
    // Without a menu or voice data the target is still recorded; only the menu item is left as it
    // was.
    if (edit && voiceData())
        NS_MenuItems::setItemEnabled(edit, kCopyItem, GetCopyTarget() != nullptr);
}

void VoiceLibraryAddOn::OnCopy()
{
    m_guiThread->run([this] {
        IQuarnVoiceData* data = voiceData();
        // Read inside the job, so the copy uses the target registered when the job runs, not the
        // one at the time of the call.
        IVoiceList* target = GetCopyTarget();
        if (data && target)
            copySelectionToClipboard(*data, *target);
    });
}

void VoiceLibraryAddOn::OnStore()
{
    m_guiThread->run([this] {
        if (!m_services)
            return;
        QWidget* widget = nullptr;
        m_services->CS_openEditor(DialogsModule::guid, DialogsModule::kStoreDialogEditor, &widget, nullptr, true);
    });
}

// Store is available only outside compare mode. Called when the Edit menu is set up and again by
// the follower, so the item keeps up with later switches.
void VoiceLibraryAddOn::showStoreAvailability()
{
    QMenu* edit = popup(kEditMenu);
    IQuarnVoiceData* data = voiceData();
    if (edit && data)
        NS_MenuItems::setItemEnabled(edit, kStoreItem, !data->compareMode());
}

void VoiceLibraryAddOn::OnCompare()
{
    m_guiThread->run([this] {
        IQuarnVoiceData* data = voiceData();
        if (!data)
            return;
        QMdiArea* workspace = m_console->MAPI_workspace(nullptr);
        // Passes the top-level window that contains the workspace, or null when there is no
        // workspace.
        switchCompareMode(*data, workspace ? workspace->window() : nullptr);
    });
}

// The job holds copies of the arguments, but of importFile only the pointer, so what it points to
// has to exist until the job has run.
void VoiceLibraryAddOn::SetMonitorVoice(int bank, int voice, void* importFile, bool force)
{
    m_guiThread->run([=, this] {
        if (IQuarnVoiceData* data = voiceData())
            data->transmitMonitorVoice(bank, voice, importFile, force);
    });
}

void VoiceLibraryAddOn::EndAudition(AuditionEnd end, void* importFile)
{
    m_guiThread->run([=, this] {
        if (IQuarnVoiceData* data = voiceData())
            data->endAudition(end, importFile);
    });
}

// Answers directly instead of through the queue, since the caller needs the results on return.
// Without voice data the arguments stay untouched, so callers should set them beforehand.
void VoiceLibraryAddOn::GetMonitorVoice(int& bank, int& voice, void*& importFile)
{
    if (IQuarnVoiceData* data = voiceData())
        data->getMonitorVoice(bank, voice, importFile);
}

// ---------------------------------------------------------------------------------------------

IQuarnVoiceData* VoiceLibraryAddOn::voiceData() const
{
    // Looked up from the current console on each call instead of being cached, so a new
    // GP_initialize takes effect at once. Callers check for null.
    return voiceDataOf(m_console);
}

QMenu* VoiceLibraryAddOn::popup(int menuId) const
{
    QMenu* menu = nullptr;
    // A result of 0 means the menu was found; with any other result, or without services, callers
    // get null and skip their menu update.
    if (!m_services || m_services->CS_menuObjectFromID(menuId, &menu) != 0)
        return nullptr;
    return menu;
}

// Asks the services each time, so no pointer to a closed window is kept here. The dynamic_cast is
// needed to get from the QWidget to the separate window interface, and gives null if the widget
// lacks it.
IVoiceLibraryWindow* VoiceLibraryAddOn::libraryWindow() const
{
    QWidget* widget = nullptr;
    if (!m_services
        || m_services->CS_isEditorOpened(guid, VoiceLibraryModule::kLibraryWindowEditor, &widget)
            != 0)
        return nullptr;
    return dynamic_cast<IVoiceLibraryWindow*>(widget);
}
