#include "compipropertypage.h"

#include "compihxinitialise.h"
#include "foreignwindowwrapper.h"
#include "imemapi.h"
#include "marshallers.h"
#include "userinterfaceserver.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMenuBar>
#include <QWidget>

const Z_GUID CompIPropertyPage::guid(0x45806605, 0x59E1, 0x7741, 0x9E, 0x37, 0xA0, 0x44, 0xC0, 0x47,
                                     0x45, 0x0D);

CompIPropertyPage::CompIPropertyPage(IUnknown* outer, const Z_GUID& factoryId, bool registerFactory)
    : TComponentObject(outer, factoryId, registerFactory,
                       &answerOwnInterface<CompIPropertyPage, kIID_IPropertyPage>)
{
    NS_Shell::objectCreated();
    COMPRINTF("CompIPropertyPage::CompIPropertyPage() Constructor called - useCount: %ld\n", 1L);
    Init_CompIPropertyPage();
}

void CompIPropertyPage::Init_CompIPropertyPage()
{
    InitializeFramework();
    m_busy = 0;
    InterlockedExchangeAdd(&g_cComponents, 1);
}

HRESULT CompIPropertyPage::SetPageSite(IPropertyPageSite*)
{
    return KtResult::Ok;
}

HRESULT CompIPropertyPage::Activate(void** window, const tagRECT* rectangle, bool)
{
    if (!NS_Utilities::mainThreadRunning()) {
        TSimpleMarshaller::post(new IPropertyPage_Activate_params(this, window, rectangle));
        return KtResult::Ok;
    }
    if (!m_component || m_windowWrapper || !rectangle)
        return KtResult::Ok;
    const TOperationRunning running(m_operationsRunning);

    const QPoint position(rectangle->left, rectangle->top);
    const QSize size(rectangle->right - rectangle->left, rectangle->bottom - rectangle->top);
    auto* wrapper = new CForeignWindowWrapper(WindowRef(window), &position, &size);
    // Inside a native host window the wrapper takes its place from the handle. Without one (no
    // window given, or a window of this process's Qt) it is a window or child widget of its own
    // and takes the rectangle itself.
    if (!wrapper->hostWindow())
        wrapper->setGeometry(QRect(position, size));
    m_windowWrapper = wrapper;

    auto* mainWindow = qobject_cast<QMainWindow*>(m_windowWrapper.data());
    CUserInterfaceServer* server = ui();
    if (!mainWindow || !m_component || !server)
        return KtResult::Ok;
    QMdiArea* workspace = m_component->workspace(mainWindow);
    if (workspace)
        mainWindow->setCentralWidget(workspace);
    server->UI_assignContext(mainWindow->menuBar(), workspace);
    m_component->createUIElements(server);
    mainWindow->show();
    if (workspace)
        workspace->show();
    return KtResult::Ok;
}

HRESULT CompIPropertyPage::Deactivate()
{
    removeUI();
    return KtResult::Ok;
}

HRESULT CompIPropertyPage::GetPageInfo(tagPROPPAGEINFO* info)
{
    if (!info)
        return KtResult::InvalidArgument;
    *info = tagPROPPAGEINFO{};
    info->size = sizeof(tagPROPPAGEINFO);
    info->title = CreateOLEString(QStringLiteral("KT5/KT7 (Voice)"));
    // Without a component the page reports the size every component starts with.
    info->width = m_component ? m_component->pageWidth() : 996;
    info->height = m_component ? m_component->pageHeight() : 716;
    info->documentString = CreateOLEString(QString());
    info->helpFile = CreateOLEString(QString());
    info->helpContext = 0;
    return KtResult::Ok;
}

HRESULT CompIPropertyPage::SetObjects(ULONG count, IUnknown** objects)
{
    if (objects && count == 1)
        m_component = dynamic_cast<CompIHXInitialise*>(objects[0]);
    return KtResult::Ok;
}

HRESULT CompIPropertyPage::Show(uint32_t command)
{
    if (!NS_Utilities::mainThreadRunning()) {
        TSimpleMarshaller::post(new IPropertyPage_Show_params(this, command));
        return KtResult::Ok;
    }
    if (!m_windowWrapper)
        return KtResult::Unexpected;
    const TOperationRunning running(m_operationsRunning);
    switch (command) {
    case 1:
    case 5:
        m_windowWrapper->show();
        if (CUserInterfaceServer* server = ui())
            server->UI_loadUIState();
        return KtResult::Ok;
    case 0:
        m_windowWrapper->hide();
        return KtResult::Ok;
    default:
        return KtResult::InvalidArgument;
    }
}

HRESULT CompIPropertyPage::Move(const tagRECT* rectangle)
{
    if (!NS_Utilities::mainThreadRunning()) {
        TSimpleMarshaller::post(new IPropertyPage_Move_params(this, rectangle));
        return KtResult::Ok;
    }
    if (!rectangle)
        return KtResult::Ok;
    const int width = rectangle->right - rectangle->left;
    const int height = rectangle->bottom - rectangle->top;
    if (m_component)
        m_component->setPageSize(width, height);
    // The wrapper's own resize also resizes the window it sits in inside the host window.
    if (auto* wrapper = qobject_cast<CForeignWindowWrapper*>(m_windowWrapper.data()))
        wrapper->resize(width, height);
    else if (m_windowWrapper)
        m_windowWrapper->resize(width, height);
    return KtResult::Ok;
}

HRESULT CompIPropertyPage::IsPageDirty()
{
    return KtResult::Ok;
}

HRESULT CompIPropertyPage::Apply()
{
    return KtResult::Ok;
}

HRESULT CompIPropertyPage::Help(const char16_t*)
{
    return KtResult::Ok;
}

HRESULT CompIPropertyPage::TranslateAccelerator(void**)
{
    return KtResult::NotImplemented;
}

QWidget* CompIPropertyPage::windowWrapper() const
{
    return m_windowWrapper.data();
}

CUserInterfaceServer* CompIPropertyPage::ui() const
{
    return m_component ? m_component->userInterfaceServer() : nullptr;
}

void CompIPropertyPage::removeUI()
{
    // A removal that reaches the GUI thread while one of the page's own operations is still
    // running there (it came through an event loop that operation runs, such as the first
    // showing's reopening of editors) waits until that operation has ended.
    if (!NS_Utilities::mainThreadRunning() || m_operationsRunning > 0) {
        TSimpleMarshaller::postSelfDeleting(new IPropertyPage_removeUI_params(this));
        return;
    }
    do_removeUI();
    delete m_windowWrapper.data();
    m_component = nullptr;
}

void CompIPropertyPage::do_removeUI()
{
    if (!NS_Utilities::mainThreadRunning())
        return;
    if (m_busy == 0) {
        if (!m_windowWrapper)
            return;
        m_busy = 1;
        IMemAPI* console = m_component ? m_component->console() : nullptr;
        if (console)
            console->MAPI_setIgnoreIntermediateChanges(true);
        m_windowWrapper->hide();
        // Each step asks for the server again: a step may take it away.
        if (ui())
            ui()->destroyHiddenWindows();
        if (ui())
            ui()->UI_saveUIState();
        if (ui())
            ui()->doCloseAllWindows();
        if (ui())
            ui()->UI_assignContext(nullptr, nullptr);
        if (m_component) {
            m_component->doNotifyAboutUIEvent(1);
            m_component->workspace(nullptr);
            // The console may have come or gone meanwhile: ask again.
            if (IMemAPI* now = m_component->console())
                now->MAPI_setIgnoreIntermediateChanges(false);
        }
        m_busy = 0;
    }
    // A nested removal (a widget destroyed during the one above) only detaches.
    auto* wrapper = qobject_cast<CForeignWindowWrapper*>(m_windowWrapper.data());
    if (wrapper && wrapper->hostWindow())
        wrapper->mySetParent(0, nullptr, nullptr, false);
}

void CompIPropertyPage::Destroy_CompIPropertyPage()
{
    // Off the GUI thread the removal is posted, and its record holds a reference: the page goes
    // when that has run, on the GUI thread, which comes back here. The page is not touched
    // after posting, since the GUI thread may already have run the record and deleted it.
    if (!NS_Utilities::mainThreadRunning()) {
        removeUI();
        return;
    }
    removeUI();
    if (referenceCount() != 0)
        return;
    delete this;
    qAddPostRoutine(componentCountPostRoutine);
    TerminateFramework();
    NS_Shell::objectGone();
}
