#pragma once
// The shell's services to the add-ons, the console and the controls: windows opened and closed by
// module and editor id, popup menus, the workspace, help and the window layout. Operations keep
// their slot order; results are 0 on success and 0x80000008 on failure.

#include "cfplugincom.h"

class QDataStream;
class QMenu;
class QPoint;
class QRect;
class QString;
class QUuid;
class QWidget;

// The shell's workspace names the IClientServices of its user-interface server (a QObject) in
// this property, for tools that find the editor's widgets from outside (the host's script agent).
inline constexpr const char* kClientServicesProperty = "clientServices";
// Set (true) on the workspace once the page's showing has reopened the windows of the saved
// layout (or found none to reopen): those tools wait for it before they open windows themselves.
inline constexpr const char* kSavedLayoutAppliedProperty = "savedLayoutApplied";

class IClientServices {
public:
    virtual HRESULT CS_mainWidget(QWidget** out) = 0;                                    // 0
    virtual HRESULT CS_modulePath(IUnknown* addOn, QString& path) = 0;                   // 1
    virtual HRESULT CS_iUnk(const QUuid& module, IUnknown** out) = 0;                    // 2
    // The open window of a module's editor; *out null (and 0) when it is not open.
    virtual HRESULT CS_isEditorOpened(const QUuid& module, int index, QWidget** out) = 0; // 3
    virtual HRESULT CS_reparent(QWidget* window, QWidget* parent, const QPoint& position,
                                bool show) = 0;                                          // 4
    virtual HRESULT CS_openEditor(const QUuid& module, int id, QWidget** out,
                                  const QRect* rect, bool show) = 0;                     // 5
    // One window, or every window when `window` is null.
    virtual HRESULT CS_closeEditor(QWidget* window) = 0;                                 // 6
    virtual HRESULT CS_reopenDefaultEditors(bool fromMemory) = 0;                        // 7
    virtual HRESULT CS_menuObject(const QString& name, QMenu** out) = 0;                 // 8
    virtual HRESULT CS_menuObjectFromID(int menuId, QMenu** out) = 0;                    // 9
    virtual HRESULT CS_activeWindow(QWidget** out) = 0;                                  // 10
    virtual HRESULT CS_updatePortInformation() = 0;                                      // 11
    virtual HRESULT CS_closeParent() = 0;                                                // 12
    virtual HRESULT CS_showHelp(const QString& name) = 0;                                // 13
    virtual HRESULT CS_saveViaStream(QDataStream& stream) = 0;                           // 14
    virtual HRESULT CS_loadViaStream(QDataStream& stream) = 0;                           // 15
    // The main component, without a reference added.
    virtual IUnknown* CS_compInitialize() = 0;                                           // 16

protected:
    ~IClientServices() = default; // not deleted through the interface: no destructor slot
};
