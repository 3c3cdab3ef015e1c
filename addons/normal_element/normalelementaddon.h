#pragma once
// The normal element add-on: four editors, the normal element editor windows of elements 1 to
// 4, which the voice edit window opens by the module's identity and the element number.

#include "addonobject.h"
#include "moduleguids.h"

class NormalElementAddOn final : public TAddOnObject<NormalElementAddOn> {
public:
    static inline const QUuid& guid = NormalElementModule::guid;
    static constexpr int kElements = NormalElementModule::kEditorCount;

    explicit NormalElementAddOn(IUnknown* outer = nullptr,
                                const Z_GUID& factoryId = guidOfBytes(kIID_IUnknown),
                                bool registerFactory = false);

    // Installs the add-on's pictures (once), keeps the client services for its windows and
    // applies the dial mode of the user settings.
    HRESULT GP_initialize(IMemAPI* memapi, IClientServices* services) override;
    HRESULT GP_terminate() override { return 0; }
    HRESULT GP_uiEvent(unsigned int) override { return 0; }
    int GP_editorCount(long* err) override;
    TGP_Information* GP_inforamtion(int id, long* err) override;
    // The editor id is the window's element (the records' window index is 0).
    QWidget* GP_create(int windowIndex, long* err) override;
    IEditorExtensions* GP_extension(QWidget* window, long* err) override;

    IClientServices* clientServices() const { return m_clientServices; }

private:
    ~NormalElementAddOn() override;

    IClientServices* m_clientServices = nullptr;
};
