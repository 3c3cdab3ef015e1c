#pragma once
// The shell's user-interface server: everything the user sees inside the host window. It owns
// the workspace's editor windows (opened, raised, closed and forgotten through it), the popups
// of the menu bar built from the add-ons' editor descriptions, the Windows menu and the window
// layout kept between two showings of the page or saved with the host project. It is also the
// IClientServices that the shell hands to the add-ons, the console and the controls.
//
// Widget work runs on the GUI thread only. The memory-API lock (MAPI_lock of the console) is
// taken around creating, placing and closing windows and around the layout.

#include "iclientservices.h"

#include <QMap>
#include <QMdiArea>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QVariant>

#include <cstdint>

class CompIHXInitialise;
class EditorIPrefsQuery;
class IMemAPI;
class QBuffer;
class QMdiArea;
class QMenu;
class QWidget;
class TInputOutput;
class TModalDialogObserver;
struct TAddOnDescriptor;

// One popup of the menu map, found by its title.
struct TMenuMapInfo {
    TMenuMapInfo(QMenu* popup, bool inserted, int id);
    // Deletes the popup when it has no parent (made while there was no workspace).
    ~TMenuMapInfo();
    TMenuMapInfo(const TMenuMapInfo&) = delete;
    TMenuMapInfo& operator=(const TMenuMapInfo&) = delete;

    QPointer<QMenu> popup;
    int id;        // menu id used when the popup is inserted into its parent menu
    bool inserted; // the popup sits in a parent menu
};

// The receiver of one menu item: opens its editor with the modifier state of the moment.
class TSlotRouter : public QObject {
    Q_OBJECT
public:
    TSlotRouter(unsigned editorId, TAddOnDescriptor* descriptor, class CUserInterfaceServer* server);

    TAddOnDescriptor* descriptor() const { return m_descriptor; }
    unsigned editorId() const { return m_editorId; }

Q_SIGNALS:
    void trigger_editor_helper(quint32 id, TAddOnDescriptor* desc, quint32 modifierFlags);

public Q_SLOTS:
    void menuActionRouter();

private:
    TAddOnDescriptor* m_descriptor;
    unsigned m_editorId;
};

class CUserInterfaceServer : public QObject, public IClientServices {
    Q_OBJECT
public:
    explicit CUserInterfaceServer(CompIHXInitialise* owner);
    ~CUserInterfaceServer() override;

    // IClientServices, in slot order.
    HRESULT CS_mainWidget(QWidget** out) override;
    HRESULT CS_modulePath(IUnknown* addOn, QString& path) override;
    HRESULT CS_iUnk(const QUuid& module, IUnknown** out) override;
    HRESULT CS_isEditorOpened(const QUuid& module, int index, QWidget** out) override;
    HRESULT CS_reparent(QWidget* window, QWidget* parent, const QPoint& position,
                        bool show) override;
    HRESULT CS_openEditor(const QUuid& module, int id, QWidget** out, const QRect* rect,
                          bool show) override;
    HRESULT CS_closeEditor(QWidget* window) override;
    HRESULT CS_reopenDefaultEditors(bool fromMemory) override;
    HRESULT CS_menuObject(const QString& name, QMenu** out) override;
    HRESULT CS_menuObjectFromID(int menuId, QMenu** out) override;
    HRESULT CS_activeWindow(QWidget** out) override;
    HRESULT CS_updatePortInformation() override;
    HRESULT CS_closeParent() override;
    HRESULT CS_showHelp(const QString& name) override;
    HRESULT CS_saveViaStream(QDataStream& stream) override;
    HRESULT CS_loadViaStream(QDataStream& stream) override;
    IUnknown* CS_compInitialize() override;

    // The window layout.
    long UI_saveLoadUIstate(bool load, QDataStream& stream);
    long UI_saveUIState();
    long UI_loadUIState();
    bool UI_triggerSavedUILoading(bool force);

    // The workspace and menu bar of the current activation (two nulls on removal).
    void UI_assignContext(QWidget* menuBar, QMdiArea* workspace);
    void UI_setupDefaultMenus();
    TMenuMapInfo* UI_menuObject(const QString& name);
    TMenuMapInfo* UI_menuObjectFromID(const QString& name, int id);

    // The worker of every opening: editor id 0 is the default-open pass of the add-on.
    void editor_helper(bool show, unsigned editorId, TAddOnDescriptor* descriptor, QWidget** out,
                       const QRect* rect, unsigned flags);
    // Opens the editor a window key names; called by the layout reopening under the lock.
    QWidget* open_any_editor(const QString& key, const QRect* rect, unsigned flags);

    void doCloseWindow(QWidget* window);
    QWidget* stepParent(bool create);

    CompIHXInitialise* owner() const { return m_owner; }
    QMdiArea* workspace() const { return m_workspace.data(); }
    QWidget* menuData() const { return m_menuData.data(); }
    TModalDialogObserver* modalDialogObserver() const { return m_modalObserver; }
    IMemAPI* memapi() const;
    EditorIPrefsQuery* prefs() const;
    TInputOutput* transport() const;
    bool checkSystemResources() const { return true; }

    // The layout read last, in reading order, waiting to be reopened.
    QList<QVariant> savedLayout() const;
    // The layout kept in memory while there is no workspace, in reading order: the one the
    // page's removal buffered, else the one read last and not reopened yet.
    QList<QVariant> keptLayout() const;
    // Whether the workspace shows the layout kept for it: nothing waits to be reopened on it, or
    // its showing has reopened it. Only with a workspace.
    bool layoutShownOnWorkspace() const;
    bool reopening() const { return m_reopening; }
    bool hasLayoutBuffer() const { return m_layoutBuffer != nullptr; }
    // The window registered under a key; the geometry a window had at its last close.
    QWidget* openEditor(const QString& key) const;
    QRect closedGeometry(const QString& key) const { return m_closedGeometry.value(key); }
    // The window index a window was created with (negative while reparented), 0 when unknown.
    int windowIndexOf(const QObject* window) const;

    // "%1;%2": the window index in decimal and the module in braced form.
    static QString editorWindowKey(int windowIndex, const QUuid& module);
    // The bytes of a layout without windows, as a stream like `like` writes them.
    static QByteArray emptyLayout(const QDataStream& like);

    bool eventFilter(QObject* watched, QEvent* event) override;

public Q_SLOTS:
    void editor_helper(quint32 editorId, TAddOnDescriptor* descriptor, quint32 modifierFlags);
    void doCloseWindow();
    void window_close(int);
    void doCloseAllWindows();
    void window_closeAll(int);
    void layerMenuAboutToShow();
    void createdEditorsDestroyedHandler(QObject* object);
    void doCascadeWindows();
    void doTileWindows();
    bool UI_reopenSavedEditorWindows();
    void windowsMenuAboutToShow();
    void destroyHiddenWindows();

private:
    IMemAPI* console() const;
    void lockConsole(bool lock) const;

    CompIHXInitialise* m_owner;
    QPointer<QMdiArea> m_workspace;
    // Clears m_workspace when the workspace's destruction starts (UI_assignContext).
    QMetaObject::Connection m_workspaceGone;
    QPointer<QWidget> m_menuData;
    QWidget* m_stepParentWidget = nullptr;
    QList<QVariant> m_savedLayout; // the next value to pop is at the end
    QBuffer* m_layoutBuffer = nullptr;
    QMap<QString, QObject*> m_openEditors;
    QMap<QString, QRect> m_closedGeometry;
    QMap<const QObject*, int> m_windowIndexes;
    QMap<QString, TMenuMapInfo*> m_menuMap;
    bool m_reopening = false;
    QList<QVariant> m_reopenedLayout; // the layout the running reopening shows, whole
    TModalDialogObserver* m_modalObserver;
    int32_t m_pendingReopen = 0; // changed with InterlockedExchangeAdd only
    int m_closeAllItemId = 0;
    int m_closeItemId = 0;
    bool m_destroying = false;
    // Windows whose deferred deletion took the memory-API lock, until their destruction.
    QMap<const QObject*, int> m_deferredDeleteLocks;
};

// The marshalled callback of a reopen request.
void reopenSavedEditorsCallback(QObject* server);

// Font enlargement of a new editor window: every widget with a font of its own grows by a quarter.
void enlargeOwnFonts(QWidget* widget);
// The fonts a new editor window gets from the shell: Liberation Sans 8 pt for the window, then
// every font of its own enlarged.
void applyEditorFonts(QWidget* window);

namespace THack {
// Adds the tool-window style, and stays-on-top when asked.
void makeItToolWindow(QWidget* widget, bool staysOnTop);
}

// The workspace's parent widget, through the client services; null without a workspace.
QWidget* getParentWindowWidget(IClientServices* services);
