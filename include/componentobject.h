#pragma once
// The common head of the shell's component objects and the rules they share: a reference count
// that starts at 1, an optional outer object to which an aggregated object delegates, the
// class's non-delegating query, and a factory registration (never made in this system).
//
// Aggregated objects send QueryInterface, AddRef and Release to their outer object; Release goes
// to the object's own count instead once the outer object's count is 0, so that the outer
// object's destructor deletes its members by releasing them.

#include "corefoundation.h"
#include "hostinterfaces.h"
#include "resultcodes.h"
#include "utilities.h"

#include <cstring>

// The identifier record of identifier bytes (both hold the bytes in the order of the text form).
inline Z_GUID guidOfBytes(const CFUUIDBytes& bytes)
{
    Z_GUID id;
    static_assert(sizeof id == sizeof bytes);
    std::memcpy(static_cast<void*>(&id), &bytes, sizeof id);
    return id;
}

// The part every component object has, whatever host interface it carries.
class TComponentHead {
public:
    using NonDelegatingQuery = HRESULT (*)(IUnknown* self, CFUUIDBytes iid, void** out);

    int32_t referenceCount() const { return InterlockedExchangeAdd(&m_refCount, 0); }
    IUnknown* outer() const { return m_outer; }
    NonDelegatingQuery nonDelegatingQuery() const { return m_nonDelegatingQuery; }

protected:
    TComponentHead(IUnknown* outer, const Z_GUID& factoryId, bool registerFactory,
                   NonDelegatingQuery query)
        : m_outer(outer), m_nonDelegatingQuery(query)
    {
        if (registerFactory) {
            CFUUIDBytes bytes;
            static_assert(sizeof bytes == sizeof factoryId);
            std::memcpy(&bytes, static_cast<const void*>(&factoryId), sizeof bytes);
            m_factoryId = CFUUIDCreateFromUUIDBytes(kCFAllocatorDefault, bytes);
            CFPlugInAddInstanceForFactory(m_factoryId);
        }
    }
    virtual ~TComponentHead() = default;

    // True when Release must go to the outer object: there is one and its count is not 0.
    bool delegatesRelease() const
    {
        if (!m_outer)
            return false;
        const auto* head = dynamic_cast<const TComponentHead*>(m_outer);
        return !head || head->referenceCount() != 0;
    }

    mutable int32_t m_refCount = 1;
    IUnknown* m_outer = nullptr;
    NonDelegatingQuery m_nonDelegatingQuery = nullptr;
    CFUUIDRef m_factoryId = nullptr;
};

// A component object carrying the host interface `Interface`. The derived class gives its
// non-delegating query and, when its last Release must do more than delete it, overrides
// finalRelease().
template <class Interface>
class TComponentObject : public Interface, public TComponentHead {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        if (m_outer)
            return m_outer->QueryInterface(iid, out);
        return m_nonDelegatingQuery(this, iid, out);
    }

    ULONG AddRef() override
    {
        if (m_outer)
            return m_outer->AddRef();
        return ULONG(InterlockedExchangeAdd(&m_refCount, 1) + 1);
    }

    ULONG Release() override
    {
        if (delegatesRelease())
            return m_outer->Release();
        const int32_t left = InterlockedExchangeAdd(&m_refCount, -1) - 1;
        if (left == 0) {
            const CFUUIDRef factoryId = m_factoryId;
            finalRelease();
            if (factoryId) {
                CFPlugInRemoveInstanceForFactory(factoryId);
                CFRelease(factoryId);
            }
        }
        return ULONG(left);
    }

protected:
    TComponentObject(IUnknown* outer, const Z_GUID& factoryId, bool registerFactory,
                     NonDelegatingQuery query)
        : TComponentHead(outer, factoryId, registerFactory, query)
    {
    }

    // The destruction run when the count reaches 0; the object may be gone afterwards.
    virtual void finalRelease() { delete this; }

    // The non-delegating query of an object that answers IUnknown and one identifier itself.
    template <class Derived, const CFUUIDBytes& Iid>
    static HRESULT answerOwnInterface(IUnknown* self, CFUUIDBytes iid, void** out)
    {
        if (!out)
            return KtResult::NoInterface;
        if (SameIID(iid, kIID_IUnknown) || SameIID(iid, Iid)) {
            auto* object = static_cast<Derived*>(self);
            object->AddRef();
            *out = static_cast<Interface*>(object);
            return KtResult::Ok;
        }
        *out = nullptr;
        return KtResult::NoInterface;
    }
};

// Asks an aggregated object through its own non-delegating query.
template <class Object>
HRESULT ProxyQueryInterface(Object* object, CFUUIDBytes iid, void** out)
{
    if (!object)
        return KtResult::NoInterface;
    return object->nonDelegatingQuery()(object, iid, out);
}

// The shell's reference-holding pointer.
template <class T>
class TCOMPtr {
public:
    TCOMPtr() = default;
    TCOMPtr(const TCOMPtr&) = delete;
    ~TCOMPtr() { reset(); }

    TCOMPtr& operator=(T* object)
    {
        if (object == m_object)
            return *this;
        if (object)
            object->AddRef();
        T* old = m_object;
        m_object = nullptr;
        if (old)
            old->Release();
        m_object = object;
        return *this;
    }
    TCOMPtr& operator=(const TCOMPtr& other) { return *this = other.m_object; }

    void reset() { *this = static_cast<T*>(nullptr); }
    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T* m_object = nullptr;
};
