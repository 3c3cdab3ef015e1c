#pragma once
// Three small host interfaces the main component carries as aggregated objects: host services
// (the total-recall bridge to the console, error texts, the editor's images, the module folder),
// the notification sink (the host's ports changed: every port pair selects its ports again) and
// the list of property pages. Each reaches the console through its outer object, the main
// component.
//
// Threads: every operation runs on the host's calling thread, except the work of a ports-changed
// message, which always runs on the GUI thread.

#include "componentobject.h"

#include <QObject>
#include <QString>

class CompIHXInitialise;
class IMemAPI;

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

    // The recall features the shell offers when the console cannot answer.
    static constexpr char kShellFeatureSet[] = "All;Current";

protected:
    ~CompIHXServices() override = default;

private:
    CompIHXInitialise* mainComponent() const;
    IMemAPI* console() const;
};

class CompIHXNotificationSink : public TComponentObject<IHXNotificationSink> {
public:
    CompIHXNotificationSink(IUnknown* outer, const Z_GUID& factoryId, bool registerFactory);
    int32_t HXNotify(const tagHXMSG& message) override;

    // Every port pair reads the host's port lists again and selects its ports again by
    // identity: 0 when at least one pair was updated, else 1. GUI thread.
    int32_t doPortsChanged();
    // Runs doPortsChanged for a posted TObjWrapper<CompIHXNotificationSink>, then deletes it.
    static void doPortsChanged_bridge(QObject* wrapper);

protected:
    ~CompIHXNotificationSink() override = default;

private:
    CompIHXInitialise* mainComponent() const;
};

// Carries a sink into the GUI thread. It holds no reference: the sink lives as long as the main
// component, whose disposal is queued behind earlier posted events.
template <class T>
class TObjWrapper : public QObject {
public:
    explicit TObjWrapper(T* object) : m_object(object) {}
    T* object() const { return m_object; }

private:
    T* m_object;
};

class CompISpecifyPropertyPages : public TComponentObject<ISpecifyPropertyPages> {
public:
    CompISpecifyPropertyPages(IUnknown* outer, const Z_GUID& factoryId, bool registerFactory);
    HRESULT GetPages(tagCAUUID* pages) override;

protected:
    ~CompISpecifyPropertyPages() override = default;
};
