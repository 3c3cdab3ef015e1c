/*
 * Stands between the library window and three partners: the console with the voices, the services
 * that know the application's menus and editors, and the add-on that auditions. The constructor
 * wires the window's requests to slots; the console comes later through EX_postInitialize(), and
 * until then the slots that need it do nothing. Opening a voice waits its turn, may ask a
 * question, then loads the edit buffer and shows its editor. The popups belong to the application,
 * so their items are set each time one is about to show, and once more when the window goes.
 */
#include "voicelibraryextensions.h"

#include "VoiceLibrary_addon.h"
#include "iclientservices.h"
#include "imemapi.h"
#include "iquarnvoicedata.h"
#include "menuitems.h"
#include "moduleguids.h"
#include "storemodifiedvoice.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QToolBar>

namespace {

constexpr HRESULT kNoModule = static_cast<HRESULT>(0x80000008u);

// The action is made checkable first, since one that is not shows no tick. An id the popup does
// not have is passed over.
void setItemChecked(QMenu* popup, int id, bool checked)
{
    if (QAction* action = NS_MenuItems::itemById(popup, id)) {
        action->setCheckable(true);
        action->setChecked(checked);
    }
}

} // namespace

VoiceLibraryIEditorExtensions::VoiceLibraryIEditorExtensions(VoiceLibraryAddOn* addOn,
                                                             QMdiArea* workspace,
                                                             IClientServices* services,
                                                             QWidget* parent, const char* name,
                                                             Qt::WindowFlags flags)
    : VoiceLibrary(parent, name, flags), m_addOn(addOn), m_services(services)
{
    connect(this, &VoiceLibrary::OpenVoiceEditor, this,
            &VoiceLibraryIEditorExtensions::OnOpenVoiceEditor);
    connect(this, &VoiceLibrary::MonitorVoice, this,
            &VoiceLibraryIEditorExtensions::OnMonitorVoice);
    // The area reports frames, so the slot gets the widget inside, or null when no frame is active
    // any more. With `this` as the context the connection ends with the window.
    if (workspace) {
        connect(workspace, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* frame) {
            OnWindowChanged(frame ? frame->widget() : nullptr);
        });
    }
    connect(this, &VoiceLibrary::saveLibrary, this, &VoiceLibraryIEditorExtensions::OnSaveLibrary);
    connect(this, &VoiceLibrary::resetLibrary, this,
            &VoiceLibraryIEditorExtensions::OnResetLibrary);
    connect(this, &VoiceLibrary::launchStoreDialog, this,
            &VoiceLibraryIEditorExtensions::OnLaunchStoreDialog);
    connect(this, &VoiceLibrary::closeAllMDI, this, &VoiceLibraryIEditorExtensions::OnCloseAllMDI);
}

// The library's commands need the window: without it they are left disabled.
VoiceLibraryIEditorExtensions::~VoiceLibraryIEditorExtensions()
{
    if (!m_services)
        return;
    QWidget* voiceEdit = nullptr;
    const bool voiceEditOpen =
        m_services->CS_isEditorOpened(VoiceEditModule::guid, VoiceEditModule::kVoiceEditEditor,
                                      &voiceEdit)
            == 0
        && voiceEdit;
    // The slots that refresh this popup end with the window, so its items get a lasting state
    // here.
    if (QMenu* edit = popup(kEditMenu)) {
        for (const int item : {kCopyItem, kPasteItem, kInitializeItem})
            NS_MenuItems::setItemEnabled(edit, item, false);
        // Store stays greyed while comparing (an open voice edit window has its console).
        IQuarnVoiceData* data = voiceEditOpen ? voiceDataOf(m_memapi) : nullptr;
        NS_MenuItems::setItemEnabled(edit, kStoreItem,
                                     voiceEditOpen && !(data && data->compareMode()));
        NS_MenuItems::setItemEnabled(edit, kCompareItem, voiceEditOpen);
        NS_MenuItems::setItemEnabled(edit, kImportItem, !isHidden());
        NS_MenuItems::setItemEnabled(edit, kEditItem, false);
    }
    if (QMenu* setup = popup(kSetupMenu))
        NS_MenuItems::setItemEnabled(setup, kMonitorItem, false);
    if (m_addOn) {
        // The add-on would keep a dangling pointer to a copy target inside this window; one that
        // another window owns stays.
        IVoiceList* target = m_addOn->GetCopyTarget();
        if (target && target->owner() == this)
            m_addOn->SetCopyTarget(nullptr);
    }
}

// CS_isEditorOpened() answers 0 for an open editor. An open window that is not a QToolBar gives
// null too.
QWidget* VoiceLibraryIEditorExtensions::GetAppToolBar()
{
    QWidget* window = nullptr;
    if (!m_services
        || m_services->CS_isEditorOpened(DialogsModule::guid, DialogsModule::kToolbarEditor,
                                         &window)
            != 0)
        return nullptr;
    return qobject_cast<QToolBar*>(window);
}

bool VoiceLibraryIEditorExtensions::IsVoiceEditorOpen() const
{
    QWidget* window = nullptr;
    return m_services
        && m_services->CS_isEditorOpened(VoiceEditModule::guid, VoiceEditModule::kVoiceEditEditor,
                                         &window)
            == 0
        && window;
}

HRESULT VoiceLibraryIEditorExtensions::EX_postInitialize(IMemAPI* console)
{
    if (console == m_memapi)
        return 0;
    // Set before connectMemAPI(), so that whatever asks memapi() there finds the new console. The
    // test above keeps the same console from being bound twice; null lets go of the old one.
    m_memapi = console;
    if (m_memapi)
        m_memapi->MAPI_assignServer(this, 0);
    connectMemAPI();
    return 0;
}

// Without an add-on `out` still gets null along with kNoModule; a null `out` is refused before
// anything is written.
HRESULT VoiceLibraryIEditorExtensions::EX_module(IGenericEditorPluginInterface** out)
{
    if (!out)
        return kNoModule;
    *out = m_addOn;
    return m_addOn ? 0 : kNoModule;
}

// To be called once: a second call would connect the slots again, and each would run twice per
// opening. A popup that cannot be found is skipped.
void VoiceLibraryIEditorExtensions::connectFromMenu()
{
    if (QMenu* setup = popup(kSetupMenu))
        connect(setup, &QMenu::aboutToShow, this, &VoiceLibraryIEditorExtensions::OnPopupSetupMenu);
    if (QMenu* windows = popup(kWindowsMenu))
        connect(windows, &QMenu::aboutToShow, this,
                &VoiceLibraryIEditorExtensions::OnPopupWindowsMenu);
    if (QMenu* edit = popup(kEditMenu))
        connect(edit, &QMenu::aboutToShow, this, &VoiceLibraryIEditorExtensions::OnPopupEditMenu);
    if (QMenu* file = popup(kFileMenu))
        connect(file, &QMenu::aboutToShow, this, &VoiceLibraryIEditorExtensions::OnPopupFileMenu);
}

// ---------------------------------------------------------------------------------------------
// Opening and auditioning voices

// In its turn: a double click that comes while another voice is being opened asks (or not)
// once that one is open.
void VoiceLibraryIEditorExtensions::OnOpenVoiceEditor(int iBank, int iVoice)
{
    if (m_memapi)
        replaceEditBufferInTurn(*m_memapi, this,
                                [this, iBank, iVoice] { openVoiceEditorNow(iBank, iVoice); });
}

void VoiceLibraryIEditorExtensions::openVoiceEditorNow(int iBank, int iVoice)
{
    IQuarnVoiceData* data = voiceDataOf(m_memapi);
    if (!data)
        return;
    // While the user answers the question, the window or the console can be destroyed. These
    // pointers turn null then, and the checks return before a dead member or `data` is used.
    const QPointer<QWidget> self(this);
    const QPointer<QObject> document(m_memapi->MAPI_qself());
    if (!editBufferMayBeReplaced(*m_memapi, m_services, this) || !self || !document)
        return;
    data->initPluginBoardData();
    data->loadToEditBuffer(short(iBank), short(iVoice), true);
    // The guards are read again after loading; `!self` stands first, so m_services is not read
    // from a dead window.
    if (!self || !document || !m_services)
        return;
    QWidget* window = nullptr;
    openEditor(VoiceEditModule::guid, VoiceEditModule::kVoiceEditEditor, &window);
    if (window)
        window->showNormal();
}

void VoiceLibraryIEditorExtensions::OnMonitorVoice(int iBank, int iVoice)
{
    IQuarnVoiceData* data = voiceDataOf(m_memapi);
    if (data && data->monitorMode() && m_services && m_addOn)
        m_addOn->SetMonitorVoice(iBank, iVoice, nullptr, false);
}

// After an audition from the library the instrument plays that voice; turning to any other
// editor window (the import dialog auditions its own voices) makes it play the edit buffer again.
void VoiceLibraryIEditorExtensions::OnWindowChanged(QWidget* w)
{
    // Null means that no window is active, which is no turn to another editor, so the audition
    // goes on.
    if (!w || w == this || w->inherits("ImportDialog") || !m_addOn)
        return;
    m_addOn->EndAudition(AuditionEnd::Any);
}

// ---------------------------------------------------------------------------------------------
// The application popups

QMenu* VoiceLibraryIEditorExtensions::popup(int menuId) const
{
    // Null stands for no services, a failed lookup and a lookup that found no menu alike; callers
    // test for it.
    QMenu* menu = nullptr;
    if (!m_services || m_services->CS_menuObjectFromID(menuId, &menu) != 0)
        return nullptr;
    return menu;
}

void VoiceLibraryIEditorExtensions::OnPopupFileMenu()
{
    // Save needs a changed library, Save As only a visible window. Without the popup or the voice
    // data the items keep their last state.
    QMenu* file = popup(kFileMenu);
    IQuarnVoiceData* data = voiceDataOf(m_memapi);
    if (!file || !data)
        return;
    NS_MenuItems::setItemEnabled(file, kSaveLibraryItem, !isHidden() && data->isVoiceLibraryDirty());
    NS_MenuItems::setItemEnabled(file, kSaveLibraryAsItem, !isHidden());
}

void VoiceLibraryIEditorExtensions::OnPopupEditMenu()
{
    QMenu* edit = popup(kEditMenu);
    IQuarnVoiceData* data = voiceDataOf(m_memapi);
    if (!edit || !data)
        return;
    // The first selected voice alone decides about Paste and Initialize; without a selection both
    // are off.
    ZVoiceItem* item = getFirstSelVoiceItem();
    NS_MenuItems::setItemEnabled(edit, kCopyItem, m_addOn && m_addOn->GetCopyTarget());
    NS_MenuItems::setItemEnabled(edit, kPasteItem,
                                 item && data->canPasteFromClipboard(item->bank(), item->voice()));
    NS_MenuItems::setItemEnabled(edit, kInitializeItem, item && data->isBankEditable(item->bank()));
    NS_MenuItems::setItemEnabled(edit, kStoreItem, !data->compareMode());
    NS_MenuItems::setItemEnabled(edit, kCompareItem, true);
    NS_MenuItems::setItemEnabled(edit, kImportItem, true);
    NS_MenuItems::setItemEnabled(edit, kEditItem, CanEditSelectedVoice());
    setItemChecked(edit, kCompareItem, data->compareMode());
}

void VoiceLibraryIEditorExtensions::OnPopupSetupMenu()
{
    QMenu* setup = popup(kSetupMenu);
    IQuarnVoiceData* data = voiceDataOf(m_memapi);
    if (setup && data)
        setItemChecked(setup, kMonitorItem, data->monitorMode());
}

void VoiceLibraryIEditorExtensions::OnPopupWindowsMenu()
{
    QMenu* windows = popup(kWindowsMenu);
    QMdiArea* workspace = m_memapi ? m_memapi->MAPI_workspace(nullptr) : nullptr;
    if (!windows || !voiceDataOf(m_memapi))
        return;
    // A copy of the list, so removing actions does not shift the places still to visit: of eight
    // actions, those at 5, 6 and 7 go. removeAction() only takes an action out, so those the menu
    // owns are deleted as well; one with another parent is left to its owner.
    const QList<QAction*> items = windows->actions();
    for (int index = kFixedWindowsItems; index < items.size(); ++index) {
        windows->removeAction(items.at(index));
        if (items.at(index)->parent() == windows)
            delete items.at(index);
    }
    windows->addSeparator();
    if (!workspace)
        return;
    const QList<QMdiSubWindow*> frames = workspace->subWindowList();
    for (int index = 0; index < frames.size(); ++index) {
        QMdiSubWindow* frame = frames.at(index);
        QWidget* window = frame->widget() ? frame->widget() : frame;
        const QString caption = window->windowTitle();
        if (caption.contains(QLatin1String("Voice Library"))
            || caption.contains(QLatin1String("Common")))
            continue;
        if (frame->isHidden() || window->isHidden())
            continue;
        // The entry keeps the frame's place in the whole list, skipped frames included: with the
        // library at 0 and a voice edit window at 1, the first entry added carries 1, and
        // OnWindowsMenuActivated() looks it up in the same list.
        QAction* item = windows->addAction(caption, this,
                                           [this, index] { OnWindowsMenuActivated(index); });
        item->setCheckable(true);
        item->setChecked(workspace->activeSubWindow() == frame);
    }
}

void VoiceLibraryIEditorExtensions::OnWindowsMenuActivated(int id)
{
    QMdiArea* workspace = m_memapi ? m_memapi->MAPI_workspace(nullptr) : nullptr;
    if (!workspace)
        return;
    const QList<QMdiSubWindow*> frames = workspace->subWindowList();
    // The list is read anew, so a place noted when the menu opened may lie past the end once
    // windows have closed.
    if (id < 0 || id >= frames.size())
        return;
    QMdiSubWindow* frame = frames.at(id);
    frame->showNormal();
    frame->setFocus();
}

// ---------------------------------------------------------------------------------------------
// Other add-ons' editors

void VoiceLibraryIEditorExtensions::openEditor(const QUuid& module, int id, QWidget** window)
{
    // Starts as null and is handed back in every case, so without services the caller reads null
    // and no stale pointer.
    QWidget* opened = nullptr;
    if (m_services)
        m_services->CS_openEditor(module, id, &opened, nullptr, true);
    if (window)
        *window = opened;
}

// This slot and the two below only open an editor of the dialogs module; they do not touch the
// library's data themselves.
void VoiceLibraryIEditorExtensions::OnSaveLibrary()
{
    openEditor(DialogsModule::guid, DialogsModule::kSaveActionEditor);
}

void VoiceLibraryIEditorExtensions::OnResetLibrary()
{
    openEditor(DialogsModule::guid, DialogsModule::kNewActionEditor);
}

void VoiceLibraryIEditorExtensions::OnLaunchStoreDialog()
{
    openEditor(DialogsModule::guid, DialogsModule::kStoreDialogEditor);
}

void VoiceLibraryIEditorExtensions::OnCloseAllMDI()
{
    if (m_services)
        m_services->CS_closeEditor(nullptr);
}
