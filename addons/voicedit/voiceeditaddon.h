#pragma once
// The voice edit add-on: one editor, the voice edit window, which other add-ons and the saved
// layout open by the module's identity and editor id 1.

#include "addonobject.h"
#include "moduleguids.h"

#include <memory>

class CVoiceEditImages;

class VoiceEditAddOn final : public TAddOnObject<VoiceEditAddOn> {
public:
    static inline const QUuid& guid = VoiceEditModule::guid;

    explicit VoiceEditAddOn(IUnknown* outer = nullptr,
                            const Z_GUID& factoryId = guidOfBytes(kIID_IUnknown),
                            bool registerFactory = false);

    // Registers the add-on's pictures with the default image registry (once) and keeps the
    // client services for the windows it creates.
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
    ~VoiceEditAddOn() override;

    IClientServices* m_services = nullptr;
    std::unique_ptr<CVoiceEditImages> m_images;
};
