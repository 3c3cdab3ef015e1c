#pragma once
// The voice edit window as the add-on's editor: binds the window to the console when the shell
// hands it over and opens the editors the window asks for through the shell's client services.

#include "genericeditorplugin.h"
#include "voiceedit.h"

#include <QUuid>

class IClientServices;
class VoiceEditAddOn;

class VoiceEditIEditorExtensions : public VoiceEdit, public IEditorExtensions {
    Q_OBJECT
public:
    VoiceEditIEditorExtensions(VoiceEditAddOn* addOn, IClientServices* services,
                               QWidget* parent = nullptr, const char* name = nullptr,
                               Qt::WindowFlags flags = {});
    ~VoiceEditIEditorExtensions() override;

    // A window opened from this one: the add-on's module and the editor's id.
    struct TLaunch {
        void (VoiceEdit::*signal)();
        QUuid module;
        int editorId;
    };
    // The window's requests for other editors, in the order they are connected.
    static const QList<TLaunch>& launches();

    // The expansion boards' native-parameter editors of the detail dialogs add-on; 0: none.
    static int nativeParamsEditorOf(const QString& boardName);

    IMemAPI* memapi() const override { return m_memapi; }
    void UpdateUI() override;
    void MonitorProgress() override {}
    QToolBar* GetAppToolBar() override;

    HRESULT ppd_save(QVariant*) override { return 0; }
    HRESULT ppd_load(const QVariant*) override { return 0; }
    HRESULT EX_postInitialize(IMemAPI* memapi) override;
    HRESULT EX_module(IGenericEditorPluginInterface** out) override;

public Q_SLOTS:
    // The form's texts and named addresses are set once, when it is built.
    void languageChange() override {}

    void OnElementDetails(int element);
    void OnPluginNativeParam(const QString& boardName, int boardIndex);
    void OnPluginBoardChanged(const QString& boardName, int boardIndex);
    void OnPopupEditMenu();

public:
    // Closes the native-parameter editors of other boards; opens the one of boardName when
    // launch is set, or when one was open before.
    void OnPossibleNativeParamsLaunch(const QString& boardName, int boardIndex, bool launch);
    void openPluginNativeParams(const QString& boardName, int boardIndex);

private:
    void openEditor(const QUuid& module, int editorId, QWidget** window = nullptr);

    IMemAPI* m_memapi = nullptr;
    VoiceEditAddOn* m_addOn;
    IClientServices* m_services;
};
