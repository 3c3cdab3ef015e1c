#pragma once
// The voice library add-on: eleven editors, of which the library window (1), the import dialog
// (2) and the monitor transmission (3) are windows and 4 to 11 are menu commands that act and
// create nothing. It also keeps what the library's windows share: the copy target (the bank view
// whose selection "&Copy" copies) and access to the console's monitor voice (the voice sent to
// the instrument for audition).
//
// GUI thread. The services that change something (SetCopyTarget, OnCopy, OnStore, OnCompare,
// SetMonitorVoice, EndAudition) may also be called from another thread: they are carried to the thread the
// add-on was made on and run there, in the order they were called.

#include "addonobject.h"
#include "iquarnvoicedata.h"
#include "moduleguids.h"

#include <QPointer>

#include <memory>

class IQuarnVoiceData;
class IVoiceLibraryWindow;
class IVoiceList;
class QMenu;
class QWidget;
class TCompareModeFollower;
class TGuiThreadQueue;

class VoiceLibraryAddOn final : public TAddOnObject<VoiceLibraryAddOn> {
public:
    static inline const QUuid& guid = VoiceLibraryModule::guid;

    // The ids of the shared application popups and of the items this add-on owns.
    enum MenuIds {
        kEditMenu = 1010,
        kSetupMenu = 1020,
        kWindowsMenu = 80,
        kCopyItem = 1101,
        kPasteItem = 1102,
        kInitializeItem = 1103,
        kEditItem = 1104,
        kStoreItem = 1105,
    };
    static constexpr int kEditorCount = VoiceLibraryModule::kEditorCount;

    explicit VoiceLibraryAddOn(IUnknown* outer = nullptr,
                               const Z_GUID& factoryId = guidOfBytes(kIID_IUnknown),
                               bool registerFactory = false);

    static HRESULT Init_VoiceLibraryAddOn() { return 0; }
    static void Destroy_VoiceLibraryAddOn(VoiceLibraryAddOn* addOn);

    HRESULT GP_initialize(IMemAPI* console, IClientServices* services) override;
    HRESULT GP_terminate() override { return 0; }
    HRESULT GP_uiEvent(unsigned int code) override;
    int GP_editorCount(long* err) override;
    TGP_Information* GP_inforamtion(int id, long* err) override;
    QWidget* GP_create(int id, long* err) override;
    IEditorExtensions* GP_extension(QWidget* window, long* err) override;

    // The copy target: a bank view borrowed from a library window or the import dialog. It reads
    // as null once the view is gone.
    IVoiceList* GetCopyTarget() const;
    void SetCopyTarget(IVoiceList* target);
    // Copies the selected voices of the copy target, and only those, to the clipboard.
    void OnCopy();
    void OnStore();
    void OnCompare();
    // An audition click: the console makes the voice the monitor voice (a non-null file: a voice
    // of an import file) and, when that changed it, sends it by the monitor transmission.
    void SetMonitorVoice(int bank, int voice, void* importFile, bool force);
    void GetMonitorVoice(int& bank, int& voice, void*& importFile);
    // A way out of an audition, by the console's one way out (IQuarnVoiceData::endAudition).
    void EndAudition(AuditionEnd end, void* importFile = nullptr);

    IMemAPI* console() const { return m_console; }
    IClientServices* clientServices() const { return m_services; }

    // The create functions of the editor table, one per editor id; the library window is the
    // open editor 1 when there is one.
    QWidget* createLibraryWindow(IVoiceLibraryWindow* window);
    QWidget* createImportDialog(IVoiceLibraryWindow* window);
    QWidget* createMonitorTransmission(IVoiceLibraryWindow* window);
    QWidget* copyCommand(IVoiceLibraryWindow* window);
    QWidget* pasteCommand(IVoiceLibraryWindow* window);
    QWidget* initVoiceCommand(IVoiceLibraryWindow* window);
    QWidget* monitorCommand(IVoiceLibraryWindow* window);
    QWidget* editCommand(IVoiceLibraryWindow* window);
    QWidget* commonCommand(IVoiceLibraryWindow* window);
    QWidget* storeCommand(IVoiceLibraryWindow* window);
    QWidget* compareCommand(IVoiceLibraryWindow* window);

private:
    ~VoiceLibraryAddOn() override;

    IQuarnVoiceData* voiceData() const;
    QMenu* popup(int menuId) const;
    IVoiceLibraryWindow* libraryWindow() const;
    void setCopyTargetNow(IVoiceList* target);
    // Edit > Store is greyed while comparing (the edit buffer then holds the compared voice).
    void showStoreAvailability();

    IClientServices* m_services = nullptr;
    IMemAPI* m_console = nullptr;
    IVoiceList* m_copyTarget = nullptr;
    QPointer<QWidget> m_copyTargetWidget; // guards m_copyTarget
    std::unique_ptr<TGuiThreadQueue> m_guiThread; // of the add-on's thread
    std::unique_ptr<TCompareModeFollower> m_compareFollower; // keeps Edit > Store in step
};
