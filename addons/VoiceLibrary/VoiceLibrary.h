#pragma once
// The voice library window: one tab per user bank of the console (banks named "Current ..." and
// "Plug-in ..." are left out), each a bank view in the "Details" (list) or "List" (icon) mode.
// It follows the console's library signals, reports selections (audition, the add-on's copy
// target), opens the voice editor on a double click and carries the voice commands Copy, Paste,
// Initialize and Edit of the "&Edit" menu and of its context menu.
//
// The editor extension (VoiceLibraryIEditorExtensions) derives from it and supplies the console,
// the owning add-on and the main toolbar.
//
// Threads: widgets are touched on the GUI thread only. UpdateUI, UpdateLibrary and
// OnLibraryChanged may be called on any thread: off the GUI thread they record the request and
// post one event (3300 for the UI state, 3301 for the library) that carries it out on the GUI
// thread. Library requests made while one is pending are merged into it, never dropped: the same
// voice stays that voice, two voices of one bank become that whole bank, two banks become a
// refresh of every tab. A change reported from inside a running change (a rename that a refresh
// sets off) is merged the same way.

#include "LibraryDragObjects.h"
#include "ivoicelibrarywindow.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <mutex>

class QListWidgetItem;
class QMenu;
class QTabWidget;
class QTreeWidgetItem;
class QVBoxLayout;
class VoiceLibraryAddOn;

// Posted to the window for a deferred UI refresh.
class UpdateUIMessage : public QEvent {
public:
    static constexpr QEvent::Type kType = QEvent::Type(3300);
    UpdateUIMessage() : QEvent(kType) {}
};

// Posted to the window for a deferred library refresh; the window keeps what is to be refreshed
// (all requests made until the event is handled, merged).
class UpdateLibraryMessage : public QEvent {
public:
    static constexpr QEvent::Type kType = QEvent::Type(3301);
    UpdateLibraryMessage() : QEvent(kType) {}
};

class VoiceLibrary;

// Opens the voice editor a little after a double click, unless the window is gone by then.
class OpenWrapper : public QObject {
    Q_OBJECT
public:
    OpenWrapper(VoiceLibrary* window, int bank, int voice);

public Q_SLOTS:
    void openVoiceEditor();

private:
    QPointer<VoiceLibrary> m_window;
    int m_bank;
    int m_voice;
};

class VoiceLibrary : public QWidget, public IVoiceListOwner, public IVoiceLibraryWindow {
    Q_OBJECT
public:
    explicit VoiceLibrary(QWidget* parent = nullptr, const char* name = nullptr,
                          Qt::WindowFlags flags = {});

    // Supplied by the editor extension.
    IMemAPI* memapi() const override = 0;
    QWidget* GetAppToolBar() override { return nullptr; }
    virtual bool IsVoiceEditorOpen() const { return false; }
    virtual VoiceLibraryAddOn* GetOwnerModule() { return nullptr; }

    QWidget* ownerWindow() override { return this; }

    // The voice the commands act on: the context menu's voice while that menu is open, else the
    // first selected voice of the current tab; null when there is none.
    ZVoiceItem* getFirstSelVoiceItem() const override;
    virtual bool CanEditSelectedVoice() const { return getFirstSelVoiceItem() != nullptr; }

    // Refreshes; any thread (see the top of this file).
    virtual void UpdateUI(bool direct);
    virtual void UpdateLibrary(int bank, int voice);

    void EnableToolBarButton(const QString& name, bool enable);
    bool detailsView() const { return m_detailsView; }
    QTabWidget* tabWidget() const { return voiceBankTabWidget; }
    // The view of a bank's tab, or null when the bank has none.
    IVoiceList* viewOfBank(int bank) const;
    IVoiceList* currentView() const;

    // The context menu for a voice (null: beside the voices); the caller runs and deletes it.
    QMenu* createContextMenu(ZVoiceItem* item);

Q_SIGNALS:
    void OpenVoiceEditor(int bank, int voice);
    void MonitorVoice(int bank, int voice);
    // Declared for the editor extension, which connects them; nothing here emits them.
    void saveLibrary();
    void resetLibrary();
    void launchStoreDialog();
    void closeAllMDI();

public Q_SLOTS:
    virtual void connectMemAPI();
    void openVoiceEditor(QTreeWidgetItem* item, int column);
    void openVoiceEditor(QListWidgetItem* item);
    void voiceSelected();
    void voiceSelectedIcon();
    void voiceSelected(QTreeWidgetItem* item);
    void voiceSelected(QListWidgetItem* item);
    void launchContextMenu(const QPoint& position);
    void OnEdit();
    void OnViewModeDetails();
    void OnViewModeList();
    void OnCopy();
    void OnPaste() override;
    void OnInitVoice() override;
    // Refreshes the voice (voice -1: the bank, bank -1: every tab) after a change; the console
    // has marked the library with it. Any thread.
    void OnLibraryChanged(int bank, int voice) override;
    void OnTabPageChanged(int index);
    virtual void OnPopupEditMenu() {}
    void OnDirtyEditVoice(bool dirty);
    void OnVoiceLibraryModified();
    void OnDocumentRestored();
    void OnVoiceStored(int bank, int voice);
    void OnLibrarySaved();
    void OnLibraryNew();
    void OnLibraryOpened();
    virtual void languageChange();

public:
    virtual void emit_OpenVoiceEditor(int bank, int voice) { emit OpenVoiceEditor(bank, voice); }
    // Runs the context menu for a voice (null: beside the voices) at the mouse pointer.
    virtual void launchContextMenuImpl(ZVoiceItem* item, const QPoint& position);
    // Rebuilds every tab; each bank keeps its selected voices and the current tab stays.
    void CreateVoiceLists();

protected:
    virtual void voiceSelectedImpl(ZVoiceItem* item, bool single);
    virtual QWidget* CreateVoiceList(int bank);
    void InitTabs();

    void customEvent(QEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    // A library refresh waiting for the GUI thread: bank -1 is every tab, voice -1 a whole bank.
    struct PendingChange {
        int bank = 0;
        int voice = 0;
    };

    IQuarnVoiceData* voiceData() const;
    bool onGuiThread() const;
    void setCopyTarget(IVoiceList* view);
    // Records a library request for the GUI thread, merged with the one pending.
    void deferLibraryChange(int bank, int voice);
    // The views and the window's state show the change (GUI thread).
    void runLibraryChange(int bank, int voice);
    void refreshUi();
    // The voices Initialize acts on: the selected voices of the item's view.
    QList<int> voicesToInitialize(ZVoiceItem* item) const;
    void selectOnly(ZVoiceItem* item);
    void clearSelections();
    void openVoiceEditorLater(ZVoiceItem* item);
    bool isCurrentKindOfView(QWidget* page) const;

    QVBoxLayout* VoiceLibraryLayout = nullptr;
    QTabWidget* voiceBankTabWidget = nullptr;
    QWidget* tab = nullptr;
    QWidget* tab_2 = nullptr;

    bool m_detailsView = true;
    ZVoiceItem* contextItem = nullptr;
    bool m_connected = false; // the console's signals and the tabs are set up
    bool m_changeRunning = false; // GUI thread: a library change is being carried out

    std::atomic<bool> m_uiUpdatePending{false};
    std::mutex m_pendingMutex;
    bool m_libraryUpdatePending = false; // guarded by m_pendingMutex
    PendingChange m_pendingChange;       // guarded by m_pendingMutex
};
