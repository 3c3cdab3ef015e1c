#pragma once
// The LFO add-on: the common LFO and user LFO windows of a normal voice and the controller-set
// windows of drum and board voices, opened by other editors through the shell with the add-on's
// module identity and an editor id (no menu item). Every window is single-instance and kept
// alive: the shell builds it once, a close hides it.

#include "addonobject.h"
#include "guidconversion.h"
#include "moduleguids.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <span>

class LFOAddOn;

// One row of the editor table.
struct TLFOEditor {
    // Makes the row's window (the wrapped form), or null while the form is not part of this
    // build.
    using TCreate = QWidget* (*)(LFOAddOn& addOn);

    int id;
    const char* name; // the record's name, translated in "@default"
    const char* formClass;
    TCreate create;
};

class LFOAddOn final : public TAddOnObject<LFOAddOn> {
public:
    // The module identity in the record form; Guid2QUuid gives LFOModule::guid.
    static inline const Z_GUID guid{0x4DAE9F6E, 0xEE0C, 0xE741, 0x9D, 0xAE,
                                    0xEB,       0x76,   0x55,   0x0B, 0x2A, 0xA6};
    static constexpr int kEditorCount = LFOModule::kEditorCount;

    explicit LFOAddOn(IUnknown* outer = nullptr,
                      const Z_GUID& factoryId = guidOfBytes(kIID_IUnknown),
                      bool registerFactory = false);

    // The editor table, and the row of an id (null outside 1 to 4).
    static std::span<const TLFOEditor> editors();
    static const TLFOEditor* editorOf(int id);

    // Installs the pictures and keeps the services; the console goes to each window.
    HRESULT GP_initialize(IMemAPI* console, IClientServices* services) override;
    HRESULT GP_terminate() override { return 0; }
    HRESULT GP_uiEvent(unsigned int) override { return 0; }
    int GP_editorCount(long* err) override;
    // Null with *err 0x80000008 outside 1 to 4.
    TGP_Information* GP_inforamtion(int id, long* err) override;
    // A new window on every call, null with *err 0 outside 1 to 4 and for a form not part of
    // this build; the id's guard follows the newest window.
    QWidget* GP_create(int id, long* err) override;
    // The window's editor interface, whatever made it; null for a plain widget.
    IEditorExtensions* GP_extension(QWidget* window, long* err) override;

    IClientServices* clientServices() const { return m_clientServices; }
    // The last window GP_create made for an id, while it lives.
    QWidget* windowOf(int id) const;

private:
    ~LFOAddOn() override;

    std::array<QPointer<QWidget>, kEditorCount> m_windows; // ids 1 to 4; own nothing
    IClientServices* m_clientServices = nullptr;           // not counted
};
