#pragma once
// The host's document object: what the host hands a plug-in's HXConnect. It offers the
// connection point with which the plug-in advises its notification sink, and the host's client
// information. Reference counted; created with one reference.

#include "hostinterfaces.h"

#include <atomic>
#include <map>
#include <mutex>

namespace KtHost {

class CHostDocument final : public IConnectionPointContainer, public IConnectionPoint,
                            public IHXClientInfo {
public:
    CHostDocument();

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;
    HRESULT Advise(IUnknown* sink, ULONG* cookie) override;
    HRESULT Unadvise(ULONG cookie) override;
    HRESULT HXClientName(char16_t** name) override;

    // The object as the plug-in receives it.
    IUnknown* unknown() { return static_cast<IConnectionPointContainer*>(this); }

    // Sends a notification to every advised sink; answers the number of sinks reached.
    int notify(const tagHXMSG& message);
    int advisedSinks() const;
    int references() const { return m_references.load(); }

private:
    ~CHostDocument();

    std::atomic<int> m_references{1};
    mutable std::mutex m_mutex;
    std::map<ULONG, IUnknown*> m_sinks;
    ULONG m_nextCookie = 1;
};

} // namespace KtHost
