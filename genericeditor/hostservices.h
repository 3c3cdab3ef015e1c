#pragma once
// Three small host interfaces the main component carries as aggregated objects: host services
// (recall, error texts, images, the module folder), the notification sink and the list of
// property pages. So far the module folder, the page list and the sink's identity answer; the
// recall bridge and the notifications build on them.

#include "componentobject.h"

#include <QString>

class CompIHXServices : public TComponentObject<IHXServices> {
public:
    CompIHXServices(IUnknown* outer, const Z_GUID& factoryId, bool registerFactory);

    HRESULT HXRecall(bool upload, IHXClientProgressHandler* handler, ULONG value) override;
    HRESULT HXTranslateErrorCode(int32_t code, char16_t** text) override;
    HRESULT HXTerminateRecall() override;
    HRESULT HXImageURL(char16_t** offImage, char16_t** onImage) override;
    HRESULT HXRecallFeatureSet(ULONG* first, char16_t** names, ULONG* third, bool* flag,
                               ULONG* fifth) override;

    // The module folder: the folder that holds the shell bundle's resources folder. Uses no
    // field: the main component asks before the object exists.
    static QString moduleLocation();

protected:
    ~CompIHXServices() override = default;
};

class CompIHXNotificationSink : public TComponentObject<IHXNotificationSink> {
public:
    CompIHXNotificationSink(IUnknown* outer, const Z_GUID& factoryId, bool registerFactory);
    int32_t HXNotify(const tagHXMSG& message) override;

protected:
    ~CompIHXNotificationSink() override = default;
};

class CompISpecifyPropertyPages : public TComponentObject<ISpecifyPropertyPages> {
public:
    CompISpecifyPropertyPages(IUnknown* outer, const Z_GUID& factoryId, bool registerFactory);
    HRESULT GetPages(tagCAUUID* pages) override;

protected:
    ~CompISpecifyPropertyPages() override = default;
};
