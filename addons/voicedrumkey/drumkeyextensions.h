#pragma once
// The drum key editor window: the DrumKey form as the add-on's editor. Binds the form to the
// console when the shell hands it over (once: the shell keeps the window between opens) and
// opens the key's detail dialog, voice selector and wave selector of other add-ons through the
// shell's client services.

#include "drumkey.h"
#include "genericeditorplugin.h"

#include <QUuid>

class DrumKeyAddOn;
class IClientServices;

class DrumKeyIEditorExtensions : public DrumKey, public IEditorExtensions {
    Q_OBJECT
public:
    DrumKeyIEditorExtensions(DrumKeyAddOn* addOn, QWidget* parent, const char* name,
                             Qt::WindowFlags flags, IClientServices* services);
    ~DrumKeyIEditorExtensions() override;

    IMemAPI* memapi() const override { return m_memapi; }

    HRESULT ppd_save(QVariant*) override { return 0; }
    HRESULT ppd_load(const QVariant*) override { return 0; }
    HRESULT EX_postInitialize(IMemAPI* memapi) override;
    HRESULT EX_execute() override;
    HRESULT EX_module(IGenericEditorPluginInterface** out) override;
    // Opens an editor hidden through the add-on's client services.
    HRESULT startWidget(const QUuid& module, int id, QWidget** out);

public Q_SLOTS:
    // The form's texts and named addresses are set once, when it is built.
    void languageChange() override {}
    void OnOpenWaveSelect();
    void OnOpenVoiceSelect();
    void OnDetailButtonClicked();

private:
    void openEditor(const QUuid& module, int editorId);

    IClientServices* m_services;
    IMemAPI* m_memapi = nullptr;
    DrumKeyAddOn* m_addOn;
};
