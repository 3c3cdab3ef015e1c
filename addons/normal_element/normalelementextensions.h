#pragma once
// The normal element editor window: the form of one element as the add-on's editor. It binds
// the form to the console when the shell hands it over and opens the element's detail dialog
// and wave selector in other add-ons through the shell's client services.

#include "genericeditorplugin.h"
#include "normalelement.h"

#include <QUuid>

class IClientServices;
class NormalElementAddOn;

class NormalElementIEditorExtensions : public NormalElement, public IEditorExtensions {
    Q_OBJECT
public:
    // The caption argument is not used: the element index gives the caption.
    NormalElementIEditorExtensions(NormalElementAddOn* addOn, QWidget* parent = nullptr,
                                   const char* name = nullptr, Qt::WindowFlags flags = {},
                                   const QString& caption = QString(),
                                   IClientServices* services = nullptr);
    ~NormalElementIEditorExtensions() override;

    IMemAPI* memapi() const override { return m_memAPI; }

    HRESULT ppd_save(QVariant*) override { return 0; }
    HRESULT ppd_load(const QVariant*) override { return 0; }
    HRESULT EX_postInitialize(IMemAPI* memapi) override;
    HRESULT EX_module(IGenericEditorPluginInterface** out) override;
    // Opens an editor of another add-on without showing it; no part of the editor calls it.
    HRESULT startWidget(const QUuid& module, int id, QWidget** out);

public Q_SLOTS:
    // The form's texts and named addresses are set once, when it is built.
    void languageChange() override {}
    // Opens the element's detail dialog of the detail dialogs add-on.
    void detailButtonClicked() override;
    void OnOpenWaveSelect(int element);

private:
    void openEditor(const QUuid& module, int editorId);

    IClientServices* m_clientServices;
    IMemAPI* m_memAPI = nullptr;
    NormalElementAddOn* m_addOn;
};
