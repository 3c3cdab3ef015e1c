#pragma once
// The import dialog as the voice library add-on's editor 2 ("Import..." in the "&Edit" menu):
// supplies the console and the owning add-on, and routes the dialog's auditions to the add-on's
// monitor voice.

#include "ImportDialog.h"
#include "genericeditorplugin.h"

class IClientServices;

class ImportIEditorExtensions : public ImportDialog, public IEditorExtensions {
    Q_OBJECT
public:
    ImportIEditorExtensions(VoiceLibraryAddOn* addOn, IClientServices* services,
                            QWidget* parent = nullptr, const char* name = nullptr,
                            Qt::WindowFlags flags = {});
    ~ImportIEditorExtensions() override;

    IMemAPI* memapi() const override { return m_memapi; }
    VoiceLibraryAddOn* GetOwnerModule() override { return m_addOn; }

    HRESULT ppd_save(QVariant*) override { return 0; }
    HRESULT ppd_load(const QVariant*) override { return 0; }
    HRESULT EX_postInitialize(IMemAPI* console) override;
    HRESULT EX_module(IGenericEditorPluginInterface** out) override;

public Q_SLOTS:
    void setMonitorVoice(int bank, int voice, ImportFile file) override;

private:
    IMemAPI* m_memapi = nullptr;
    VoiceLibraryAddOn* m_addOn;
    [[maybe_unused]] IClientServices* m_services; // kept for the editor's requests
};
