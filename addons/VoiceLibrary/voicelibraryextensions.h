#pragma once
// The voice library window as the add-on's editor 1: binds the window to the console when the
// shell hands it over, opens a voice in the voice edit window (asking first whether a modified
// edit buffer is to be stored), auditions voices, sends the edit buffer again when the user turns
// to another editor window, and keeps the items of the "&File", "&Edit", "&Setup" and
// "&Windows" popups in step with the library. GUI thread only.

#include "VoiceLibrary.h"
#include "genericeditorplugin.h"

class IClientServices;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class VoiceLibraryAddOn;

class VoiceLibraryIEditorExtensions : public VoiceLibrary, public IEditorExtensions {
    Q_OBJECT
public:
    // The ids of the popups and of the items touched here.
    enum MenuIds {
        kFileMenu = 1040,
        kEditMenu = 1010,
        kSetupMenu = 1020,
        kWindowsMenu = 80,
        kSaveLibraryItem = 1115,
        kSaveLibraryAsItem = 1116,
        kCopyItem = 1101,
        kPasteItem = 1102,
        kInitializeItem = 1103,
        kEditItem = 1104,
        kStoreItem = 1105,
        kImportItem = 1106,
        kCompareItem = 1107,
        kMonitorItem = 1110,
    };
    // The shell's items that stay at the top of "&Windows": Close, Close All, a separator,
    // "Library" and "Common".
    static constexpr int kFixedWindowsItems = 5;

    VoiceLibraryIEditorExtensions(VoiceLibraryAddOn* addOn, QMdiArea* workspace,
                                  IClientServices* services, QWidget* parent = nullptr,
                                  const char* name = nullptr, Qt::WindowFlags flags = {});
    ~VoiceLibraryIEditorExtensions() override;

    IMemAPI* memapi() const override { return m_memapi; }
    QWidget* GetAppToolBar() override;
    bool IsVoiceEditorOpen() const override;
    VoiceLibraryAddOn* GetOwnerModule() override { return m_addOn; }

    HRESULT ppd_save(QVariant*) override { return 0; }
    HRESULT ppd_load(const QVariant*) override { return 0; }
    HRESULT EX_postInitialize(IMemAPI* console) override;
    HRESULT EX_module(IGenericEditorPluginInterface** out) override;

    void connectFromMenu() override;
    void OnOpenVoiceEditor(int iBank, int iVoice) override;

public Q_SLOTS:
    void OnMonitorVoice(int iBank, int iVoice);
    void OnWindowChanged(QWidget* w);
    void OnPopupSetupMenu();
    void OnPopupWindowsMenu();
    void OnPopupEditMenu() override;
    void OnPopupFileMenu();
    void OnSaveLibrary();
    void OnResetLibrary();
    void OnLaunchStoreDialog();
    void OnCloseAllMDI();
    void OnWindowsMenuActivated(int id);

private:
    // Asks to store an unstored edit, then loads the voice, sends it and shows the voice edit
    // window.
    void openVoiceEditorNow(int iBank, int iVoice);
    QMenu* popup(int menuId) const;
    void openEditor(const QUuid& module, int id, QWidget** window = nullptr);

    IMemAPI* m_memapi = nullptr;
    VoiceLibraryAddOn* m_addOn;
    IClientServices* m_services;
};
