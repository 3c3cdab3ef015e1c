#include "hostservices.h"

#include "compipropertypage.h"
#include "utilities.h"

#include <QDir>

#include <cstdlib>

// ---------------------------------------------------------------------------------------------
// Host services

CompIHXServices::CompIHXServices(IUnknown* outer, const Z_GUID& factoryId, bool registerFactory)
    : TComponentObject(outer, factoryId, registerFactory,
                       &answerOwnInterface<CompIHXServices, kIID_IHXServices>)
{
}

HRESULT CompIHXServices::HXRecall(bool, IHXClientProgressHandler*, ULONG)
{
    return KtResult::NotImplemented;
}

HRESULT CompIHXServices::HXTranslateErrorCode(int32_t, char16_t**)
{
    return KtResult::NotImplemented;
}

HRESULT CompIHXServices::HXTerminateRecall()
{
    return KtResult::NotImplemented;
}

HRESULT CompIHXServices::HXImageURL(char16_t**, char16_t**)
{
    return KtResult::NotImplemented;
}

HRESULT CompIHXServices::HXRecallFeatureSet(ULONG*, char16_t**, ULONG*, bool*, ULONG*)
{
    return KtResult::NotImplemented;
}

QString CompIHXServices::moduleLocation()
{
    const QString resources = NS_Utilities::moduleLocation(&NS_Utilities::kPluginBundleIdentifier);
    if (resources.isEmpty())
        return QString();
    return QDir::cleanPath(resources + QStringLiteral("/.."));
}

// ---------------------------------------------------------------------------------------------
// Notification sink

CompIHXNotificationSink::CompIHXNotificationSink(IUnknown* outer, const Z_GUID& factoryId,
                                                 bool registerFactory)
    : TComponentObject(outer, factoryId, registerFactory,
                       &answerOwnInterface<CompIHXNotificationSink, kIID_IHXNotificationSink>)
{
}

int32_t CompIHXNotificationSink::HXNotify(const tagHXMSG&)
{
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Property-page list

CompISpecifyPropertyPages::CompISpecifyPropertyPages(IUnknown* outer, const Z_GUID& factoryId,
                                                     bool registerFactory)
    : TComponentObject(outer, factoryId, registerFactory,
                       &answerOwnInterface<CompISpecifyPropertyPages, kIID_ISpecifyPropertyPages>)
{
}

HRESULT CompISpecifyPropertyPages::GetPages(tagCAUUID* pages)
{
    if (!pages)
        return KtResult::OutOfMemory;
    pages->count = 1;
    pages->elements = static_cast<CFUUIDBytes*>(std::malloc(sizeof(CFUUIDBytes)));
    if (!pages->elements)
        return KtResult::OutOfMemory;
    std::memcpy(pages->elements, &CompIPropertyPage::guid, sizeof(CFUUIDBytes));
    return KtResult::Ok;
}
