#pragma once
// The property page through which the host shows the editor inside a window of its own: it wraps
// the host window in a Qt main window whose central widget is the workspace of the editor
// windows, with the menu bar built from the add-ons; deactivation keeps the window layout in
// memory and detaches from the host window. Operations that touch the user interface run on the
// GUI thread: from a host thread they are posted there and answer 0 at once.

#include "componentobject.h"

#include <QPointer>

class CompIHXInitialise;
class CUserInterfaceServer;
class QWidget;

class CompIPropertyPage : public TComponentObject<IPropertyPage> {
public:
    // 05668045-E159-4177-9E37-A044C047450D, the class of the property page.
    static const Z_GUID guid;

    CompIPropertyPage(IUnknown* outer, const Z_GUID& factoryId, bool registerFactory);

    HRESULT SetPageSite(IPropertyPageSite* site) override;
    HRESULT Activate(void** window, const tagRECT* rectangle, bool modal) override;
    HRESULT Deactivate() override;
    HRESULT GetPageInfo(tagPROPPAGEINFO* info) override;
    HRESULT SetObjects(ULONG count, IUnknown** objects) override;
    HRESULT Show(uint32_t command) override;
    HRESULT Move(const tagRECT* rectangle) override;
    HRESULT IsPageDirty() override;
    HRESULT Apply() override;
    HRESULT Help(const char16_t* directory) override;
    HRESULT TranslateAccelerator(void** message) override;

    CUserInterfaceServer* ui() const;
    CompIHXInitialise* component() const { return m_component; }
    // The CForeignWindowWrapper while the page is active, else null.
    QWidget* windowWrapper() const;
    void removeUI();
    void do_removeUI();

    void Init_CompIPropertyPage();
    void Destroy_CompIPropertyPage();

protected:
    ~CompIPropertyPage() override = default;
    void finalRelease() override { Destroy_CompIPropertyPage(); }

private:
    QPointer<QWidget> m_windowWrapper;
    CompIHXInitialise* m_component = nullptr;
    uint8_t m_busy = 0;
    // Activations and showings running on the GUI thread (nested ones count each).
    int m_operationsRunning = 0;

    struct TOperationRunning {
        explicit TOperationRunning(int& count) : m_count(count) { ++m_count; }
        ~TOperationRunning() { --m_count; }
        int& m_count;
    };
};
