/*
 * Builds and runs the voice library window: one tab per shown bank, each holding a list or icon
 * view made from the console's voice data. Changes reported by the console or the views go through
 * OnLibraryChanged, which either carries them out at once or merges them into one pending change
 * that an event brings back through customEvent. A change to the whole library deletes and
 * rebuilds the views, so item and view pointers do not outlive it. Title, tool bar and edit menu
 * are refreshed by a separate posted event, one for any burst of requests. connectMemAPI must run
 * before the window shows any banks.
 */
#include "VoiceLibrary.h"

#include "VoiceLibrary_addon.h"
#include "dialogs.h"
#include "imemapi.h"
#include "iquarnvoicedata.h"
#include "voiceclipboard.h"
#include "voicesleftout.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMap>
#include <QMenu>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kOpenDelay = 100;         // ms from a double click to the voice editor
constexpr int kTabWidgetWidth = 600;    // when the tabs are first built
constexpr int kTabWidgetMargin = 30;    // window width minus tab widget width
constexpr QSize kInitialSize(616, 399);

QString translated(const char* context, const char* text)
{
    return QCoreApplication::translate(context, text);
}

// Tests prefixes, case-sensitively, so any name that starts with one of these words gets no tab. A
// bank left out still uses up its number: if bank 0 is left out, bank 1 sits in tab 0.
bool isShownBank(const QString& name)
{
    return !name.startsWith(QLatin1String("Current")) && !name.startsWith(QLatin1String("Plug-in"));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Opening a voice after a double click

OpenWrapper::OpenWrapper(VoiceLibrary* window, int bank, int voice)
    : m_window(window), m_bank(bank), m_voice(voice)
{
}

// Runs from the timer that openVoiceEditorLater starts. Nothing else holds the wrapper, so it must
// delete itself whether or not the window is still there.
void OpenWrapper::openVoiceEditor()
{
    if (m_window)
        m_window->emit_OpenVoiceEditor(m_bank, m_voice);
    deleteLater();
}

// ---------------------------------------------------------------------------------------------
// Construction

VoiceLibrary::VoiceLibrary(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    setObjectName(name ? QString::fromLatin1(name) : QStringLiteral("VoiceLibrary"));
    VoiceLibraryLayout = new QVBoxLayout(this);
    VoiceLibraryLayout->setObjectName(QStringLiteral("VoiceLibraryLayout"));
    VoiceLibraryLayout->setContentsMargins(11, 11, 11, 11);
    VoiceLibraryLayout->setSpacing(6);
    voiceBankTabWidget = new QTabWidget(this);
    voiceBankTabWidget->setObjectName(QStringLiteral("voiceBankTabWidget"));
    voiceBankTabWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    voiceBankTabWidget->setFocusPolicy(Qt::StrongFocus);
    tab = new QWidget(voiceBankTabWidget);
    tab->setObjectName(QStringLiteral("tab"));
    voiceBankTabWidget->addTab(tab, QString());
    tab_2 = new QWidget(voiceBankTabWidget);
    tab_2->setObjectName(QStringLiteral("tab_2"));
    voiceBankTabWidget->addTab(tab_2, QString());
    VoiceLibraryLayout->addWidget(voiceBankTabWidget);
    languageChange();
    resize(minimumSizeHint().expandedTo(kInitialSize));
}

// The two designer tabs exist only until InitTabs deletes them and clears their pointers, so each
// pointer is tested before use.
void VoiceLibrary::languageChange()
{
    setWindowTitle(tr("Voice Library"));
    if (tab)
        voiceBankTabWidget->setTabText(voiceBankTabWidget->indexOf(tab), tr("Tab 1"));
    if (tab_2)
        voiceBankTabWidget->setTabText(voiceBankTabWidget->indexOf(tab_2), tr("Tab 2"));
}

// Works only once: a second call would connect every slot again, and each console signal would
// then be handled twice. Without a console it still clears the designer tabs, and the window stays
// without banks.
void VoiceLibrary::connectMemAPI()
{
    if (m_connected)
        return;
    m_connected = true;
    CreateVoiceLists();
    voiceBankTabWidget->setFixedWidth(kTabWidgetWidth);
    if (IMemAPI* console = memapi()) {
        console->MAPI_signalSlot(SIGNAL(voiceLibraryOpened()), this, SLOT(OnLibraryOpened()), true);
        console->MAPI_signalSlot(SIGNAL(newDoc()), this, SLOT(OnLibraryNew()), true);
        console->MAPI_signalSlot(SIGNAL(voiceLibrarySaved()), this, SLOT(OnLibrarySaved()), true);
        console->MAPI_signalSlot(SIGNAL(voiceLibraryModified()), this,
                                 SLOT(OnVoiceLibraryModified()), true);
        console->MAPI_signalSlot(SIGNAL(documentRestored()), this, SLOT(OnDocumentRestored()),
                                 true);
        console->MAPI_signalSlot(SIGNAL(voiceStored(int,int)), this,
                                 SLOT(OnVoiceStored(int,int)), true);
        console->MAPI_signalSlot(SIGNAL(onDirty(bool)), this, SLOT(OnDirtyEditVoice(bool)), true);
    }
}

IQuarnVoiceData* VoiceLibrary::voiceData() const { return voiceDataOf(memapi()); }

bool VoiceLibrary::onGuiThread() const { return QThread::currentThread() == thread(); }

void VoiceLibrary::setCopyTarget(IVoiceList* view)
{
    if (VoiceLibraryAddOn* addOn = GetOwnerModule())
        addOn->SetCopyTarget(view);
}

// ---------------------------------------------------------------------------------------------
// The bank tabs

void VoiceLibrary::InitTabs()
{
    // Walks backwards so that removing a tab does not shift those still to come. removeTab only
    // takes the page out of the tab widget; the page has to be deleted separately.
    for (int index = voiceBankTabWidget->count() - 1; index >= 0; --index) {
        QWidget* page = voiceBankTabWidget->widget(index);
        voiceBankTabWidget->removeTab(index);
        delete page;
    }
    tab = nullptr;
    tab_2 = nullptr;
}

// Rebuilds all bank views while keeping what the user sees: the current tab, the selections and
// the copy target. The order matters: everything to be kept is read before InitTabs deletes the
// views, and put back once the new tabs exist.
void VoiceLibrary::CreateVoiceLists()
{
    voiceBankTabWidget->hide();
    const int current = voiceBankTabWidget->currentIndex();
    // The view shown may be of the other kind already (a view switch): any view counts here.
    auto* shown = dynamic_cast<IVoiceList*>(voiceBankTabWidget->currentWidget());
    const bool copyTargetWasHere = shown && !shown->selectedVoices().isEmpty();
    // Keyed by the console's bank number rather than by tab index, so a selection finds its bank
    // again even if the set of shown banks has changed.
    QMap<int, QList<int>> selections;
    for (int index = 0; index < voiceBankTabWidget->count(); ++index)
        if (auto* view = dynamic_cast<IVoiceList*>(voiceBankTabWidget->widget(index)))
            selections.insert(view->bank(), view->selectedVoices());
    // Removing and adding tabs changes the current page. Were the signal still connected,
    // OnTabPageChanged would clear selections and the copy target in the middle of the rebuild.
    disconnect(voiceBankTabWidget, &QTabWidget::currentChanged, this,
               &VoiceLibrary::OnTabPageChanged);
    // Both may name a view that goes now.
    contextItem = nullptr;
    setCopyTarget(nullptr);
    InitTabs();

    if (IQuarnVoiceData* data = voiceData()) {
        // The bank count is not asked for: the first empty bank name ends the walk. Skipped banks
        // still advance the number, so each view gets the console's own bank number.
        for (short bank = 0;; ++bank) {
            const QString name = data->bankName(bank);
            if (name.isEmpty())
                break;
            if (!isShownBank(name))
                continue;
            QWidget* page = CreateVoiceList(bank);
            if (!page)
                continue;
            voiceBankTabWidget->addTab(page, name);
            QWidget::setTabOrder(page, voiceBankTabWidget);
        }
    }
    // The old index may be -1 (no tabs) or past the end when fewer banks are shown now; the tab
    // widget's own choice then stands.
    if (current >= 0 && current < voiceBankTabWidget->count())
        voiceBankTabWidget->setCurrentIndex(current);
    // A bank with no stored selection yields an empty list and so selects nothing. When details
    // give way to icons, a selection of voices 2 and 7 shrinks to voice 2, as the icon view takes
    // only the first.
    for (int index = 0; index < voiceBankTabWidget->count(); ++index)
        if (auto* view = dynamic_cast<IVoiceList*>(voiceBankTabWidget->widget(index)))
            view->selectVoices(selections.value(view->bank()));
    voiceBankTabWidget->show();
    connect(voiceBankTabWidget, &QTabWidget::currentChanged, this,
            &VoiceLibrary::OnTabPageChanged);
    // The copy target was cleared above because its view was deleted. It is set again only if the
    // page shown had a selection before and the new one still has some of it.
    IVoiceList* view = currentView();
    if (copyTargetWasHere && view && !view->selectedVoices().isEmpty())
        setCopyTarget(view);
}

// Makes the view of the kind m_detailsView asks for and wires it to this window; null without
// voice data. The view has no parent yet: the caller hands it over by adding it as a tab.
QWidget* VoiceLibrary::CreateVoiceList(int bank)
{
    IQuarnVoiceData* data = voiceData();
    if (!data)
        return nullptr;
    // Each bank's list has the same name: a script opens a row of the bank shown.
    const QString listName = QStringLiteral("voiceList");
    if (m_detailsView) {
        auto* view = new ZListView(this, bank);
        view->setObjectName(listName);
        connect(view, &QTreeWidget::itemDoubleClicked, this,
                qOverload<QTreeWidgetItem*, int>(&VoiceLibrary::openVoiceEditor));
        // A click names its item and auditions it, while a possible selection change names none,
        // so that slot looks through the selection itself and auditions only a lone voice.
        connect(view, &ZListView::voiceClicked, this,
                qOverload<QTreeWidgetItem*>(&VoiceLibrary::voiceSelected));
        connect(view, &ZListView::signalPossibleSelectionChange, this,
                qOverload<>(&VoiceLibrary::voiceSelected));
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QWidget::customContextMenuRequested, this, &VoiceLibrary::launchContextMenu);
        view->fillBank(*data);
        return view;
    }
    auto* view = new ZIconView(this, bank);
    view->setObjectName(listName);
    connect(view, &QListWidget::itemDoubleClicked, this,
            qOverload<QListWidgetItem*>(&VoiceLibrary::openVoiceEditor));
    connect(view, &ZIconView::voiceClicked, this,
            qOverload<QListWidgetItem*>(&VoiceLibrary::voiceSelected));
    connect(view, &ZIconView::signalPossibleSelectionChange, this,
            &VoiceLibrary::voiceSelectedIcon);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this, &VoiceLibrary::launchContextMenu);
    view->fillBank(*data);
    return view;
}

// A tab's index says nothing about its bank, since some banks have no tab, so the views are
// searched by the number they carry. Null when the bank has no tab.
IVoiceList* VoiceLibrary::viewOfBank(int bank) const
{
    for (int index = 0; index < voiceBankTabWidget->count(); ++index) {
        auto* view = dynamic_cast<IVoiceList*>(voiceBankTabWidget->widget(index));
        if (view && view->bank() == bank)
            return view;
    }
    return nullptr;
}

// Null also for a page of the other kind, as between the change of m_detailsView and the rebuild,
// and for the designer tabs, which are no voice views.
IVoiceList* VoiceLibrary::currentView() const
{
    QWidget* page = voiceBankTabWidget->currentWidget();
    return isCurrentKindOfView(page) ? dynamic_cast<IVoiceList*>(page) : nullptr;
}

bool VoiceLibrary::isCurrentKindOfView(QWidget* page) const
{
    return m_detailsView ? qobject_cast<ZListView*>(page) != nullptr
                         : qobject_cast<ZIconView*>(page) != nullptr;
}

// ---------------------------------------------------------------------------------------------
// Refreshes and changes

void VoiceLibrary::UpdateLibrary(int bank, int voice)
{
    // Widgets may be touched only on the GUI thread, so a call from elsewhere is turned into a
    // posted change.
    if (!onGuiThread()) {
        deferLibraryChange(bank, voice);
        return;
    }
    // Bank -1 stands for the whole library. The rebuild deletes every view and item, so callers
    // must not use such pointers after this call.
    if (bank == -1) {
        CreateVoiceLists();
        return;
    }
    IQuarnVoiceData* data = voiceData();
    IVoiceList* view = data ? viewOfBank(bank) : nullptr;
    if (!view)
        return;
    // A voice stored or copied where the list ends has no item to take its texts: the views
    // are built again, so that the list still ends at the first voice without a name. Later,
    // from the event queue: this may run inside an event of the view that the rebuild deletes.
    if (!view->listsToTheFirstUnnamedVoice(*data))
        deferLibraryChange(-1, -1);
    // Voice -1 refreshes every row of the bank, otherwise only the matching one. The view holds a
    // single iteration position, so nothing in this loop may start another iteration on the same
    // view. Column 1, the number, does not change with the voice's content.
    for (ZVoiceItem* item = view->begin(); item; item = view->next()) {
        if (voice != -1 && voice != item->voice())
            continue;
        QString category;
        const QString name = data->voiceNameCategory(short(bank), item->voice(), category);
        item->SetText(0, name);
        item->SetText(2, category);
    }
}

// The console has marked the library with the voices it changed, under the lock a host's
// capture takes: the window only shows them.
void VoiceLibrary::OnLibraryChanged(int bank, int voice)
{
    // Off the GUI thread, and from inside a change being carried out, the change waits for the
    // GUI thread's event queue, merged with any other that waits.
    if (!onGuiThread() || m_changeRunning) {
        // A change reported while another is being carried out could rebuild the lists under the
        // loop that is walking them; waiting in the event queue avoids that.
        deferLibraryChange(bank, voice);
        return;
    }
    runLibraryChange(bank, voice);
}

// m_changeRunning is a plain flag because it is only touched on the GUI thread: OnLibraryChanged
// tests the thread first and reads the flag only there.
void VoiceLibrary::runLibraryChange(int bank, int voice)
{
    if (!voiceData())
        return;
    m_changeRunning = true;
    UpdateLibrary(bank, voice);
    m_changeRunning = false;
    UpdateUI(false);
}

// Keeps at most one event in the queue and widens the waiting change to cover each new one. With
// (2, 5) waiting, a report of (2, 7) makes it (2, -1), the whole of bank 2; a further (3, 0) makes
// it (-1, -1), the whole library. Merging may refresh too much but never too little.
void VoiceLibrary::deferLibraryChange(int bank, int voice)
{
    const std::lock_guard<std::mutex> lock(m_pendingMutex);
    if (!m_libraryUpdatePending) {
        m_libraryUpdatePending = true;
        m_pendingChange = {bank, voice};
        QCoreApplication::postEvent(this, new UpdateLibraryMessage);
        return;
    }
    PendingChange& pending = m_pendingChange;
    if (pending.bank != bank) {
        pending.bank = -1;
        pending.voice = -1;
    } else if (pending.voice != voice) {
        pending.voice = -1;
    }
}

// A direct refresh is granted only on the GUI thread; a direct request from another thread is
// posted like the rest.
void VoiceLibrary::UpdateUI(bool direct)
{
    if (direct && onGuiThread()) {
        refreshUi();
        return;
    }
    // One refresh for any burst of requests: it reads the state when it runs.
    if (!m_uiUpdatePending.exchange(true)) {
        const std::lock_guard<std::mutex> lock(m_pendingMutex); // see customEvent
        QCoreApplication::postEvent(this, new UpdateUIMessage);
    }
}

void VoiceLibrary::customEvent(QEvent* e)
{
    // The events are made and posted under the pending lock, on whatever thread asked: taking
    // it here hands them over visibly (to thread checkers too) before they are read.
    QEvent::Type type = QEvent::None;
    {
        const std::lock_guard<std::mutex> lock(m_pendingMutex);
        type = e->type();
    }
    if (type == UpdateUIMessage::kType) {
        // Cleared before the refresh, so that a request arriving while it runs posts a new event
        // instead of being lost.
        m_uiUpdatePending = false;
        UpdateUI(true);
    } else if (type == UpdateLibraryMessage::kType) {
        PendingChange change;
        {
            // The change is copied and the flag cleared under one lock, so a report from another
            // thread either joins this change or posts its own event.
            const std::lock_guard<std::mutex> lock(m_pendingMutex);
            change = m_pendingChange;
            m_libraryUpdatePending = false;
        }
        // Must run with the lock released: UpdateLibrary may call deferLibraryChange, which locks
        // the same mutex, and a std::mutex locked twice by one thread deadlocks.
        runLibraryChange(change.bank, change.voice);
    }
}

// Reads all state afresh instead of being told what changed, which is why many requests can share
// one call. The document name label follows the window's visibility even when there is no voice
// data.
void VoiceLibrary::refreshUi()
{
    if (QWidget* toolBar = GetAppToolBar()) {
        if (auto* label = toolBar->findChild<QLabel*>(QStringLiteral("DocumentNameLabel")))
            label->setVisible(!isHidden());
    }
    IQuarnVoiceData* data = voiceData();
    if (!data)
        return;
    setWindowTitle(data->isVoiceLibraryDirty() ? QStringLiteral("Voice Library*")
                                               : QStringLiteral("Voice Library"));
    EnableToolBarButton(QStringLiteral("EditButton"), CanEditSelectedVoice());
    data->setCurrentFileName(QString(data->getCurrentFileName()));
    OnPopupEditMenu();
}

void VoiceLibrary::EnableToolBarButton(const QString& name, bool enable)
{
    if (QWidget* toolBar = GetAppToolBar())
        if (auto* button = toolBar->findChild<QToolButton*>(name))
            button->setEnabled(enable);
}

// The flag passed in is not needed, as the refresh asks the console for the current state.
void VoiceLibrary::OnDirtyEditVoice(bool) { UpdateUI(false); }

void VoiceLibrary::OnVoiceLibraryModified() { OnLibraryChanged(-1, -1); }

void VoiceLibrary::OnDocumentRestored() { OnLibraryChanged(-1, -1); }

void VoiceLibrary::OnVoiceStored(int bank, int voice) { OnLibraryChanged(bank, voice); }

void VoiceLibrary::OnLibrarySaved() { UpdateUI(false); }

// Another library (or another tab): voices selected before mean nothing now.
void VoiceLibrary::clearSelections()
{
    for (int index = 0; index < voiceBankTabWidget->count(); ++index)
        if (auto* view = dynamic_cast<IVoiceList*>(voiceBankTabWidget->widget(index)))
            view->clearSelection();
}

// From another thread only the rebuild is carried over; showing the window, clearing the
// selections and going to the first tab happen only for a call on the GUI thread.
void VoiceLibrary::OnLibraryNew()
{
    if (!onGuiThread()) {
        deferLibraryChange(-1, -1);
        return;
    }
    show();
    // Must come before UpdateLibrary: the rebuild restores the selections it finds and would
    // otherwise select the old library's voice numbers in the new one.
    clearSelections();
    voiceBankTabWidget->setCurrentIndex(0);
    UpdateLibrary(-1, -1);
    UpdateUI(false);
}

// Unlike a new library, an opened one leaves the current tab as it is.
void VoiceLibrary::OnLibraryOpened()
{
    if (!onGuiThread()) {
        deferLibraryChange(-1, -1);
        return;
    }
    show();
    clearSelections();
    UpdateLibrary(-1, -1);
    UpdateUI(false);
}

// ---------------------------------------------------------------------------------------------
// Selection, audition and the copy target

// The last selected item of a view and whether it is the only one.
static ZVoiceItem* lastSelected(IVoiceList* view, bool& single)
{
    ZVoiceItem* last = nullptr;
    int count = 0;
    // Goes in view order, so "last" is the lowest selected row, not the voice selected most
    // recently. With nothing selected the result is null and single is false.
    for (ZVoiceItem* item = view->begin(IVoiceList::Items::Selected); item; item = view->next()) {
        last = item;
        ++count;
    }
    single = count == 1;
    return last;
}

// Several selected voices make the view the copy target without an audition; an empty selection
// clears the target.
void VoiceLibrary::voiceSelected()
{
    auto* view = qobject_cast<ZListView*>(voiceBankTabWidget->currentWidget());
    if (!view)
        return;
    bool single = false;
    ZVoiceItem* last = lastSelected(view, single);
    voiceSelectedImpl(last, single);
}

// The icon view reports nothing when nothing is selected: the copy target stays.
void VoiceLibrary::voiceSelectedIcon()
{
    auto* view = qobject_cast<ZIconView*>(voiceBankTabWidget->currentWidget());
    if (!view)
        return;
    bool single = false;
    if (ZVoiceItem* last = lastSelected(view, single))
        voiceSelectedImpl(last, single);
}

void VoiceLibrary::voiceSelected(QTreeWidgetItem* item)
{
    voiceSelectedImpl(dynamic_cast<ZVoiceItem*>(item), true);
}

void VoiceLibrary::voiceSelected(QListWidgetItem* item)
{
    voiceSelectedImpl(dynamic_cast<ZVoiceItem*>(item), true);
}

// The audition's send runs a loop in which the window or its lists may go (the lists built anew
// for a library a host loaded, the windows closed down): the item's list is taken before it, and
// only a list still there becomes the copy target.
void VoiceLibrary::voiceSelectedImpl(ZVoiceItem* item, bool single)
{
    const QPointer<VoiceLibrary> self(this);
    IVoiceList* list = item ? item->GetOwner() : nullptr;
    const QPointer<QWidget> listThere(list ? list->listWidget() : nullptr);
    if (item && single)
        emit MonitorVoice(item->bank(), item->voice());
    if (!self)
        return;
    // The item may have been deleted during the audition and is not touched again. The list
    // pointer is handed on only while the guard on its widget still holds.
    setCopyTarget(listThere ? list : nullptr);
    UpdateUI(false);
}

// Focus coming back to the window makes the view with the selection the copy target again, or
// clears the target when nothing is selected.
void VoiceLibrary::focusInEvent(QFocusEvent* e)
{
    QWidget::focusInEvent(e);
    ZVoiceItem* item = getFirstSelVoiceItem();
    setCopyTarget(item ? item->GetOwner() : nullptr);
    UpdateUI(false);
}

// Selections are cleared in all tabs, not only the one left, so no hidden tab keeps a selection.
void VoiceLibrary::OnTabPageChanged(int)
{
    clearSelections();
    setCopyTarget(nullptr);
    UpdateUI(false);
}

// While the context menu is open its item takes precedence; otherwise this is the topmost selected
// item of the current tab. The lookup restarts the view's iteration, so it must not be called
// inside a begin/next loop on that view.
ZVoiceItem* VoiceLibrary::getFirstSelVoiceItem() const
{
    if (contextItem)
        return contextItem;
    IVoiceList* view = currentView();
    return view ? view->begin(IVoiceList::Items::Selected) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Opening a voice

void VoiceLibrary::openVoiceEditor(QTreeWidgetItem* item, int)
{
    openVoiceEditorLater(dynamic_cast<ZVoiceItem*>(item));
}

void VoiceLibrary::openVoiceEditor(QListWidgetItem* item)
{
    openVoiceEditorLater(dynamic_cast<ZVoiceItem*>(item));
}

void VoiceLibrary::openVoiceEditorLater(ZVoiceItem* item)
{
    if (!item)
        return;
    // The wrapper gets the numbers, not the item, because the lists may be rebuilt during the
    // delay and the item deleted with them.
    auto* wrapper = new OpenWrapper(this, item->bank(), item->voice());
    QTimer::singleShot(kOpenDelay, wrapper, &OpenWrapper::openVoiceEditor);
}

void VoiceLibrary::OnEdit()
{
    // The slots that open the editor run inside the emit, and the window may be gone when it
    // returns.
    const QPointer<VoiceLibrary> self(this);
    ZVoiceItem* item = getFirstSelVoiceItem();
    if (!item)
        return;
    emit OpenVoiceEditor(item->bank(), item->voice());
    if (self)
        UpdateUI(false);
}

// ---------------------------------------------------------------------------------------------
// Voice commands

void VoiceLibrary::OnCopy()
{
    if (VoiceLibraryAddOn* addOn = GetOwnerModule())
        addOn->OnCopy();
}

void VoiceLibrary::OnPaste()
{
    ZVoiceItem* item = getFirstSelVoiceItem();
    IQuarnVoiceData* data = voiceData();
    if (!item || !data)
        return;
    // Bank, voice and clipboard count are read before the paste: a rebuild of the lists would
    // delete the item, and the count is needed afterwards to tell how many voices found no room.
    const short bank = item->bank();
    const short voice = item->voice();
    const int voices = clipboardVoiceCount();
    if (data->pasteFromClipboard(bank, voice)) {
        // A paste can fill several voices from the target on, so the whole bank is reported as
        // changed.
        OnLibraryChanged(bank, -1);
        tellVoicesLeftOut(this, voices, voice, bankVoiceCount(*data, bank));
        return;
    }
    const QPointer<VoiceLibrary> self(this);
    NS_Utilities::CDialogs::current().message(
        QMessageBox::Warning, this, translated("@default", "KT5/KT7 Editor"),
        tr("The clipboard holds no voices that fit this bank."), QMessageBox::Ok,
        QMessageBox::Ok);
    if (self)
        UpdateLibrary(bank, -1);
}

// Takes the whole selection of the item's view, gaps included: with voices 2 and 7 selected it
// returns just those two. An item without a view stands for itself.
QList<int> VoiceLibrary::voicesToInitialize(ZVoiceItem* item) const
{
    IVoiceList* view = item->GetOwner();
    if (!view)
        return {item->voice()};
    return view->selectedVoices();
}

void VoiceLibrary::OnInitVoice()
{
    IQuarnVoiceData* data = voiceData();
    ZVoiceItem* item = getFirstSelVoiceItem();
    if (!data || !item || !data->isBankEditable(item->bank()))
        return;
    const int bank = item->bank();
    // Collected before the question is shown. The message box runs an event loop in which the
    // lists may be rebuilt, so from there on only the numbers are used, not the item.
    const QList<int> voices = voicesToInitialize(item);
    if (voices.isEmpty())
        return;
    // Initialising destroys the voices: the user confirms first.
    const QString question = voices.size() == 1
        ? tr("Initialize voice %1? Its sound and name are lost.").arg(voices.first() + 1)
        : tr("Initialize the %1 selected voices? Their sounds and names are lost.")
              .arg(voices.size());
    const QPointer<VoiceLibrary> self(this);
    if (NS_Utilities::CDialogs::current().message(
            QMessageBox::Warning, this, translated("@default", "KT5/KT7 Editor"), question,
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    if (!self)
        return;
    // Voice numbers count from 0 here, while the question shows them from 1: voice 0 is asked
    // about as "voice 1".
    for (const int voice : voices)
        data->initVoice(short(bank), short(voice));
    OnLibraryChanged(bank, voices.size() == 1 ? voices.first() : -1);
}

// ---------------------------------------------------------------------------------------------
// The context menu and the view mode

void VoiceLibrary::launchContextMenu(const QPoint& position)
{
    ZVoiceItem* item = nullptr;
    // sender() is only set while a signal from the view is being handled, so this slot must not be
    // called directly. The itemAt calls name the Qt base class because the views' own itemAt takes
    // a row and hides the one that takes a point. A click on empty space gives a null item.
    QObject* view = sender();
    if (auto* list = qobject_cast<ZListView*>(view))
        item = dynamic_cast<ZVoiceItem*>(list->QTreeWidget::itemAt(position));
    else if (auto* icons = qobject_cast<ZIconView*>(view))
        item = dynamic_cast<ZVoiceItem*>(icons->QListWidget::itemAt(position));
    launchContextMenuImpl(item, position);
}

// With voices 2 and 7 selected, a click on 7 keeps both, while a click on 4 leaves only 4
// selected. Copy goes through the add-on without naming an item, so the copy target has to follow
// the new selection.
void VoiceLibrary::selectOnly(ZVoiceItem* item)
{
    IVoiceList* view = item->GetOwner();
    if (!view || view->selectedVoices().contains(item->voice()))
        return;
    view->selectVoices({item->voice()});
    setCopyTarget(view);
}

// The caller deletes the menu. Without an item only the two view modes can be chosen; paste and
// initialize also depend on what the console allows for that bank.
QMenu* VoiceLibrary::createContextMenu(ZVoiceItem* item)
{
    IQuarnVoiceData* data = voiceData();
    auto* menu = new QMenu(this);
    NS_Utilities::tieToHostWindow(menu);
    QAction* details = menu->addAction(translated("@default", "Details"), this,
                                       &VoiceLibrary::OnViewModeDetails);
    QAction* list = menu->addAction(translated("@default", "List"), this,
                                    &VoiceLibrary::OnViewModeList);
    details->setCheckable(true);
    details->setChecked(m_detailsView);
    list->setCheckable(true);
    list->setChecked(!m_detailsView);
    menu->addSeparator();
    QAction* copy = menu->addAction(translated("@MacOSX", "&Copy"), this, &VoiceLibrary::OnCopy);
    QAction* paste = menu->addAction(translated("@MacOSX", "&Paste"), this,
                                     &VoiceLibrary::OnPaste);
    QAction* initialize = menu->addAction(translated("@MacOSX", "&Initialize"), this,
                                          &VoiceLibrary::OnInitVoice);
    menu->addSeparator();
    QAction* edit = menu->addAction(translated("@MacOSX", "Edit..."), this, &VoiceLibrary::OnEdit);
    edit->setObjectName(QStringLiteral("Edit"));
    copy->setEnabled(item != nullptr);
    paste->setEnabled(item && data && data->canPasteFromClipboard(item->bank(), item->voice()));
    initialize->setEnabled(item && data && data->isBankEditable(item->bank()));
    edit->setEnabled(item != nullptr);
    return menu;
}

void VoiceLibrary::launchContextMenuImpl(ZVoiceItem* item, const QPoint&)
{
    // The commands act on what the user sees selected: a click on a voice outside the selection
    // selects that voice alone first.
    if (item)
        selectOnly(item);
    const QPointer<VoiceLibrary> self(this);
    QPointer<QMenu> menu = createContextMenu(item);
    // exec runs the chosen command before it returns, so contextItem must be set first for the
    // command to find its voice, and cleared afterwards because the item may be deleted later.
    contextItem = item;
    QAction* chosen = menu->exec(QCursor::pos());
    if (!self)
        return;
    contextItem = nullptr;
    // Read before the menu is deleted, as the action belongs to the menu. After Edit the focus is
    // not pulled back to this window.
    const bool edited = chosen && chosen->objectName() == QLatin1String("Edit");
    delete menu;
    if (!edited)
        setFocus();
}

void VoiceLibrary::OnViewModeDetails()
{
    if (m_detailsView)
        return;
    // This slot runs from the context menu, whose item is about to be deleted by the rebuild. The
    // mode must change before CreateVoiceLists, which picks the kind of view by it.
    contextItem = nullptr;
    m_detailsView = true;
    CreateVoiceLists();
}

void VoiceLibrary::OnViewModeList()
{
    if (!m_detailsView)
        return;
    contextItem = nullptr;
    m_detailsView = false;
    CreateVoiceLists();
}

// ---------------------------------------------------------------------------------------------
// Showing and closing

void VoiceLibrary::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    UpdateUI(false);
}

void VoiceLibrary::resizeEvent(QResizeEvent* e)
{
    // Until connectMemAPI has run, the layout sizes the tab widget. Afterwards its width is fixed
    // and must follow the window: a width of 616 gives 586.
    QWidget::resizeEvent(e);
    if (m_connected)
        voiceBankTabWidget->setFixedWidth(width() - kTabWidgetMargin);
}

// The window may live on after closing, so what depends on it is withdrawn here: the edit button
// is disabled, the copy target cleared and a library voice's audition ended.
void VoiceLibrary::closeEvent(QCloseEvent* e)
{
    EnableToolBarButton(QStringLiteral("EditButton"), false);
    e->accept();
    setCopyTarget(nullptr);
    if (VoiceLibraryAddOn* addOn = GetOwnerModule())
        addOn->EndAudition(AuditionEnd::LibraryVoice);
}
