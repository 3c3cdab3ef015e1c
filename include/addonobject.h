#pragma once
// The add-on object as every add-on library builds it: the shared component pattern
// (componentobject.h) carrying the add-on interface, answering IUnknown and the add-on
// interface itself, with its reference counting traced, and the standard release of editor
// descriptions.

#include "componentobject.h"
#include "genericeditorplugin.h"

// What every add-on's GP_releaseInformation does: a null record answers 0x80000008; otherwise
// the record's owned objects and the record are deleted and the answer is 0.
inline HRESULT releaseAddOnInformation(TGP_Information* info)
{
    if (!info)
        return static_cast<HRESULT>(0x80000008u);
    safe_delete1(info->name);
    safe_delete1(info->accelerator);
    safe_delete1(info->menuPath);
    delete info;
    return 0;
}

// Base of an add-on class `Derived`. The factory makes it with no outer object, the IUnknown
// identifier as factory id and no factory registration; the derived class supplies the add-on
// operations. `className` is the text of the traces.
template <class Derived>
class TAddOnObject : public TComponentObject<IGenericEditorPluginInterface> {
public:
    ULONG AddRef() override
    {
        const ULONG count = TComponentObject::AddRef();
        COMPRINTF("%s::AddRef() - useCount: %lu\n", m_className, static_cast<unsigned long>(count));
        return count;
    }
    ULONG Release() override
    {
        // The object may be gone after the release.
        const char* className = m_className;
        const ULONG count = TComponentObject::Release();
        COMPRINTF("%s::Release() - useCount: %lu\n", className, static_cast<unsigned long>(count));
        return count;
    }

    HRESULT GP_releaseInformation(TGP_Information* info) override
    {
        return releaseAddOnInformation(info);
    }

protected:
    explicit TAddOnObject(const char* className, IUnknown* outer = nullptr,
                          const Z_GUID& factoryId = guidOfBytes(kIID_IUnknown),
                          bool registerFactory = false)
        : TComponentObject(outer, factoryId, registerFactory,
                           &answerOwnInterface<Derived, kIID_IGenericEditorPluginInterface>),
          m_className(className)
    {
        COMPRINTF("%s::%s() Constructor called - useCount: %ld\n", className, className, 1L);
    }

private:
    const char* m_className;
};
