#pragma once
// The drum key add-on: one editor, the drum key editor window, which the voice edit window opens
// for drum voices by the module's identity and editor id 1. No menu item.

#include "addonobject.h"
#include "moduleguids.h"

#include <memory>

class CDrumKeyImages;

class DrumKeyAddOn final : public TAddOnObject<DrumKeyAddOn> {
public:
    static inline const QUuid& guid = DrumKeyModule::guid;
    static constexpr int kDrumKeyEditor = DrumKeyModule::kDrumKeyEditor;

    explicit DrumKeyAddOn(IUnknown* outer = nullptr,
                          const Z_GUID& factoryId = guidOfBytes(kIID_IUnknown),
                          bool registerFactory = false);

    // Registers the add-on's pictures with the default image registry (once) and keeps the
    // client services for the window and the editors it opens.
    HRESULT GP_initialize(IMemAPI* memapi, IClientServices* services) override;
    HRESULT GP_terminate() override { return 0; }
    HRESULT GP_uiEvent(unsigned int) override { return 0; }
    int GP_editorCount(long* err) override;
    TGP_Information* GP_inforamtion(int id, long* err) override;
    QWidget* GP_create(int windowIndex, long* err) override;
    IEditorExtensions* GP_extension(QWidget* window, long* err) override;

    IClientServices* clientServices() const { return m_services; }

private:
    // Its pictures leave the default registry with it.
    ~DrumKeyAddOn() override;

    IClientServices* m_services = nullptr;
    std::unique_ptr<CDrumKeyImages> m_images;
};
