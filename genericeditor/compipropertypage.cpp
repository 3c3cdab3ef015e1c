#include "compipropertypage.h"

#include "compihxinitialise.h"
#include "marshallers.h"
#include "userinterfaceserver.h"

#include <QCoreApplication>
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
    // The window wrapper, the workspace and the menus are not made yet.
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
    switch (command) {
    case 1:
    case 5:
        m_windowWrapper->show();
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
    if (m_windowWrapper)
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

CUserInterfaceServer* CompIPropertyPage::ui() const
{
    return m_component ? m_component->userInterfaceServer() : nullptr;
}

void CompIPropertyPage::removeUI()
{
    if (!NS_Utilities::mainThreadRunning()) {
        TSimpleMarshaller::post(new IPropertyPage_removeUI_params(this));
        return;
    }
    do_removeUI();
    delete m_windowWrapper.data();
    m_component = nullptr;
}

void CompIPropertyPage::do_removeUI()
{
    if (!NS_Utilities::mainThreadRunning() || m_busy || !m_windowWrapper)
        return;
    m_busy = 1;
    m_windowWrapper->hide();
    m_busy = 0;
}

void CompIPropertyPage::Destroy_CompIPropertyPage()
{
    removeUI();
    // A removal posted from a host thread holds a reference: the page goes when it has run.
    if (referenceCount() != 0)
        return;
    delete this;
    qAddPostRoutine(componentCountPostRoutine);
    TerminateFramework();
    NS_Shell::objectGone();
}
