#pragma once
// The dialogs add-on: the application dialogs (run once, modally), the actions without a window
// (manual, close, the library file actions) and the main tool bar, 50 editors in all, opened by
// the module's identity and the editor id from the menus, the tool bar and every other part of
// the system.

#include "addonobject.h"
#include "moduleguids.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class DialogsAddOn;

// One row of the editor table: the editors firstId to lastId share it.
struct TDialogsEditor {
    // Makes the editor's widget, or runs an action and answers null. The parent is the main
    // window around the console's workspace (null without one).
    using TCreate = QWidget* (*)(DialogsAddOn& addOn, int id, QWidget* parent);

    int firstId;
    int lastId;
    const char* name;     // null: no name
    const char* menuText; // null: no menu item
    const char* itemText;
    const char* accel;    // null: no accelerator; "": an empty one
    uint16_t menuOrder;
    int menuId;
    uint16_t itemOrder;
    int itemId;
    uint8_t flags;
    // Null: the editor is not part of this build; asking for it opens nothing and says so in
    // the shell's log.
    TCreate create;
};

class DialogsAddOn final : public TAddOnObject<DialogsAddOn> {
public:
    static inline const QUuid& guid = DialogsModule::guid;

    explicit DialogsAddOn(IUnknown* outer = nullptr,
                          const Z_GUID& factoryId = guidOfBytes(kIID_IUnknown),
                          bool registerFactory = false);

    // The editor table, and the row of an id (null for ids outside 1 to 50).
    static const QList<TDialogsEditor>& editors();
    static const TDialogsEditor* editorOf(int id);

    // Installs the pictures, keeps the console and the services, applies the dial mode of the
    // user settings and, with both, refreshes the MIDI ports.
    HRESULT GP_initialize(IMemAPI* console, IClientServices* services) override;
    HRESULT GP_terminate() override { return 0; }
    // 0: opens the tool bar; 1: the tool bar stops filtering the host window's events; 2: offers
    // the preset receive dialog 250 ms later.
    HRESULT GP_uiEvent(unsigned int code) override;
    int GP_editorCount(long* err) override;
    TGP_Information* GP_inforamtion(int id, long* err) override;
    QWidget* GP_create(int id, long* err) override;
    IEditorExtensions* GP_extension(QWidget* editor, long* err) override;

    void do_openPRESETRECEIVEDIALOG() const;

    IMemAPI* console() const { return m_console; }
    IClientServices* clientServices() const { return m_services; }
    QWidget* toolbar() const { return m_toolbar; }

    // The arpeggio parameter of the edit voice's type: the type itself for subFunction 0, else
    // that sub-function (1 to 5). Empty without the console's voice data or for an unknown type.
    QString arpeggioAddress(int subFunction) const;

private:
    // Pending preset receive offers are cancelled; the tool bar is left to its host window.
    ~DialogsAddOn() override;

    IClientServices* m_services = nullptr;
    QPointer<QWidget> m_toolbar;
    IMemAPI* m_console = nullptr;
    QList<QPointer<QObject>> m_pendingOffers;

    friend class DialogsAddOnHelper;
};

// Carries the preset receive offer of UI event 2 to its moment; deletes itself afterwards.
class DialogsAddOnHelper : public QObject {
    Q_OBJECT
public:
    explicit DialogsAddOnHelper(DialogsAddOn* addOn) : m_addOn(addOn) {}

public Q_SLOTS:
    void performAction();

private:
    DialogsAddOn* m_addOn; // not counted
};
