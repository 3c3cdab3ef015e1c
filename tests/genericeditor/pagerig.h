#pragma once
// A property page made by the factory for the rig's main component, which it is handed with
// SetObjects; the component is connected only when the test asks for it.

#include "compipropertypage.h"
#include "eventloop.h"
#include "shellrig.h"

struct PageRig : ShellRig {
    CompIPropertyPage* page = static_cast<CompIPropertyPage*>(
        static_cast<IPropertyPage*>(MyFactoryFunction(nullptr, pageType())));

    explicit PageRig(bool connected)
    {
        if (connected)
            connect();
        setObjects();
    }
    ~PageRig()
    {
        if (page) {
            page->Deactivate();
            page->Release();
        }
        QCoreApplication::processEvents();
    }
    PageRig(const PageRig&) = delete;
    PageRig& operator=(const PageRig&) = delete;

    void setObjects()
    {
        IUnknown* objects[] = {static_cast<IHXInitialise*>(component)};
        page->SetObjects(1, objects);
    }
    HRESULT activate(WindowRef window, const tagRECT& rectangle)
    {
        return page->Activate(reinterpret_cast<void**>(window), &rectangle, false);
    }
};
