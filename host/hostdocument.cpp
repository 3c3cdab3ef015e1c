/*
 * Implements a reference-counted document object that keeps a table of advised sinks and passes
 * notifications on to them. FindConnectionPoint() answers with the document itself, so Advise()
 * and Unadvise() work on the same object and share its count. The table holds one reference per
 * sink, taken in Advise() and given back in Unadvise() or the destructor. notify() works on a copy
 * of the table, so no sink is called while the mutex is held.
 */
#include "hostdocument.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace KtHost {

namespace {
constexpr HRESULT kNoInterface = static_cast<HRESULT>(0x80000004u);
constexpr HRESULT kInvalidArgument = static_cast<HRESULT>(0x80000003u);
// The host's "no such connection" answer of Unadvise.
constexpr HRESULT kNotConnected = static_cast<HRESULT>(0x80040200u);
constexpr char16_t kHostName[] = u"kt5_7_host";
} // namespace

CHostDocument::CHostDocument() = default;

CHostDocument::~CHostDocument()
{
    for (auto& [cookie, sink] : m_sinks)
        sink->Release();
}

HRESULT CHostDocument::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return kNoInterface;
    if (SameIID(iid, kIID_IUnknown) || SameIID(iid, kIID_IConnectionPointContainer))
        *object = static_cast<IConnectionPointContainer*>(this);
    else if (SameIID(iid, kIID_IHXClientInfo))
        *object = static_cast<IHXClientInfo*>(this);
    else {
        *object = nullptr;
        return kNoInterface;
    }
    AddRef();
    return 0;
}

ULONG CHostDocument::AddRef()
{
    return ULONG(++m_references);
}

ULONG CHostDocument::Release()
{
    // Kept in a local because the member is gone after the delete.
    const int left = --m_references;
    if (left == 0)
        delete this;
    return ULONG(left);
}

HRESULT CHostDocument::FindConnectionPoint(REFIID iid, IConnectionPoint** point)
{
    if (!point)
        return kInvalidArgument;
    if (!SameIID(iid, kIID_IHXNotificationSink)) {
        *point = nullptr;
        return kNoInterface;
    }
    AddRef();
    *point = this;
    return 0;
}

HRESULT CHostDocument::Advise(IUnknown* sink, ULONG* cookie)
{
    if (!sink || !cookie)
        return kInvalidArgument;
    sink->AddRef();
    std::lock_guard lock(m_mutex);
    *cookie = m_nextCookie++;
    m_sinks.emplace(*cookie, sink);
    return 0;
}

HRESULT CHostDocument::Unadvise(ULONG cookie)
{
    IUnknown* sink = nullptr;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_sinks.find(cookie);
        if (it == m_sinks.end())
            return kNotConnected;
        sink = it->second;
        m_sinks.erase(it);
    }
    // Released outside the lock, since the last release may run the sink's destructor, which may
    // call back into the document.
    sink->Release();
    return 0;
}

HRESULT CHostDocument::HXClientName(char16_t** name)
{
    if (!name)
        return kInvalidArgument;
    *name = static_cast<char16_t*>(std::malloc(sizeof kHostName));
    if (!*name)
        return static_cast<HRESULT>(0x80000002u);
    // The size includes the terminating zero: 10 characters and the zero make 22 bytes.
    std::memcpy(*name, kHostName, sizeof kHostName);
    return 0;
}

int CHostDocument::notify(const tagHXMSG& message)
{
    std::vector<IUnknown*> sinks;
    {
        std::lock_guard lock(m_mutex);
        for (auto& [cookie, sink] : m_sinks) {
            // This extra reference keeps the sink alive if Unadvise() drops the table's own before
            // the loop below reaches it.
            sink->AddRef();
            sinks.push_back(sink);
        }
    }
    int reached = 0;
    for (IUnknown* sink : sinks) {
        void* object = nullptr;
        // A sink without the notification interface is skipped and not counted.
        if (sink->QueryInterface(kIID_IHXNotificationSink, &object) == 0 && object) {
            auto* notificationSink = static_cast<IHXNotificationSink*>(object);
            notificationSink->HXNotify(message);
            notificationSink->Release();
            ++reached;
        }
        sink->Release();
    }
    return reached;
}

int CHostDocument::advisedSinks() const
{
    std::lock_guard lock(m_mutex);
    return int(m_sinks.size());
}

} // namespace KtHost
