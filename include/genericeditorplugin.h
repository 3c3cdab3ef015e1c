#pragma once
// The contract between the shell and an add-on library: the add-on interface with its defaults,
// the editor-window interfaces, the editor description record and the records it is filled
// from. Every add-on compiles this header in; the shell walks the add-ons through it.

#include "cfplugincom.h"

#include <QKeySequence>
#include <QString>
#include <QUuid>

#include <cstdint>

class IClientServices;
class IMemAPI;
class QVariant;
class QWidget;

// Deletes the object a pointer points to and clears the pointer (nothing when it is null).
template <class T>
void safe_delete1(T*& pointer)
{
    if (pointer) {
        T* object = pointer;
        pointer = nullptr;
        delete object;
    }
}

// A popup menu of the host window's menu bar, as an add-on names it.
struct Menu {
    Menu(QString name, int position, int id) : name(std::move(name)), position(position), id(id) {}
    Menu(const Menu&) = default;

    QString name; // translated in the context "@MacOSX"
    int position;
    int id;
};

// One item of a popup menu.
struct MenuEntry {
    MenuEntry(Menu menu, int position, int id, QString name, QString text, QString accel)
        : menu(std::move(menu)), position(position), id(id), name(std::move(name)),
          text(std::move(text)), accel(std::move(accel))
    {
    }

    Menu menu;
    int position;
    int id;
    QString name;
    QString text; // translated in the context "@MacOSX"
    QString accel;
};

// The description of one editor of an add-on. The add-on allocates it and its three owned
// objects; whoever received it hands it back to that add-on's GP_releaseInformation.
struct TGP_Information {
    enum Flags : uint8_t {
        infoSingleInstance = 0x01,  // opening again raises the existing window
        infoSeparatorBefore = 0x02, // a separator before the item when its popup has items
        infoExecute = 0x08,         // run-once editor: executed, then deleted
        infoNoLock = 0x10,          // created without the memory-API lock and busy cursor
        infoReturnWidget = 0x20,    // with infoExecute: handed to a caller that asked for it
        infoOpenByDefault = 0x40,   // opened when there is no saved window layout
        infoToolWindow = 0x80,      // a window that is not run-once becomes a tool window
    };
    enum Flags2 : uint8_t {
        infoKeepAlive = 0x01, // closing hides the window; the next opening shows it again
        infoExclusive = 0x02, // opening closes the other open editors of the same add-on
    };

    TGP_Information() = default;
    TGP_Information(const TGP_Information&) = delete;
    TGP_Information& operator=(const TGP_Information&) = delete;
    ~TGP_Information()
    {
        safe_delete1(name);
        safe_delete1(accelerator);
        safe_delete1(menuPath);
    }

    // Fills the name, accelerator, menu path, orders and ids from a menu item, replacing what
    // the description held.
    void setMenuEntry(const MenuEntry& entry)
    {
        safe_delete1(name);
        safe_delete1(accelerator);
        safe_delete1(menuPath);
        name = new QString(entry.name);
        accelerator = new QKeySequence(entry.accel);
        menuPath = new QString(entry.menu.name + QStringLiteral("[/]") + entry.text);
        menuOrder = uint16_t(entry.menu.position);
        itemOrder = uint16_t(entry.position);
        menuId = entry.menu.id;
        itemId = entry.id;
    }

    QUuid module;
    class IGenericEditorPluginInterface* creator = nullptr; // null: the describing add-on
    int subId = 0;
    QString* name = nullptr;
    QKeySequence* accelerator = nullptr;
    QString* menuPath = nullptr; // popup titles and item text joined by "[/]"
    uint16_t menuOrder = 2100;
    uint16_t itemOrder = 2100;
    uint8_t flags = infoSingleInstance;
    uint8_t flags2 = 0;
    char windowControl[10] = {};
    int32_t windowControlArg = 0;
    int32_t windowIndex = 0;
    int32_t menuId = -1;
    int32_t itemId = -1;
};

// The window state an editor keeps in the saved layout.
class IPersistPrivateData {
public:
    virtual HRESULT ppd_save(QVariant* state) = 0;
    virtual HRESULT ppd_load(const QVariant* state) = 0;

protected:
    ~IPersistPrivateData() = default;
};

class IGenericEditorPluginInterface;

class IEditorExtensionsBase : public IPersistPrivateData {
public:
    virtual HRESULT EX_postInitialize(IMemAPI* console) = 0;
    virtual HRESULT EX_execute() = 0;
    virtual HRESULT EX_module(IGenericEditorPluginInterface** addOn) = 0;

protected:
    ~IEditorExtensionsBase() = default;
};

// What an editor window offers the shell besides being a widget.
class IEditorExtensions : public IEditorExtensionsBase {
public:
    HRESULT EX_execute() override { return static_cast<HRESULT>(0x80000001u); }

protected:
    ~IEditorExtensions() = default;
};

class IGenericEditorPluginInterfaceBase : public IUnknown {
public:
    virtual HRESULT GP_initialize(IMemAPI* console, IClientServices* services) = 0;  // 3
    virtual HRESULT GP_terminate() = 0;                                              // 4
    virtual HRESULT GP_uiEvent(unsigned int code) = 0;                               // 5
    virtual int GP_editorCount(long* err) = 0;                                       // 6
    virtual TGP_Information* GP_inforamtion(int id, long* err) = 0;                  // 7
    virtual TGP_Information* GP_rawInformation(int id, long* err) = 0;               // 8
    virtual HRESULT GP_releaseInformation(TGP_Information* info) = 0;                // 9
    virtual QWidget* GP_create(int windowIndex, long* err) = 0;                      // 10
    virtual IEditorExtensions* GP_extension(QWidget* window, long* err) = 0;         // 11
    virtual HRESULT GP_selectSubId(QWidget* window, int subId) = 0;                  // 12

protected:
    ~IGenericEditorPluginInterfaceBase() = default;
};

// 6E5CB24E-A0BB-400D-9B75-042334A0C76A
inline constexpr CFUUIDBytes kIID_IGenericEditorPluginInterface = {
    0x6E, 0x5C, 0xB2, 0x4E, 0xA0, 0xBB, 0x40, 0x0D, 0x9B, 0x75, 0x04, 0x23, 0x34, 0xA0, 0xC7, 0x6A};

class IGenericEditorPluginInterface : public IGenericEditorPluginInterfaceBase {
public:
    HRESULT GP_uiEvent(unsigned int) override { return static_cast<HRESULT>(0x80000001u); }
    TGP_Information* GP_rawInformation(int id, long* err) override
    {
        return GP_inforamtion(id, err);
    }
    HRESULT GP_selectSubId(QWidget*, int) override { return static_cast<HRESULT>(0x80000001u); }

protected:
    ~IGenericEditorPluginInterface() = default;
};

// The C symbol every add-on library exports: a new add-on object holding one reference, or null.
using TAddOnFactory = IGenericEditorPluginInterface* (*)();
inline constexpr const char* kAddOnFactorySymbol = "kt5_7_pte_factory";
