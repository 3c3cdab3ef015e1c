#pragma once
// A property page made by the factory for the rig's main component, which it is handed with
// SetObjects; the component is connected only when the test asks for it. Its add-on list holds
// one test add-on with a "&Test" menu and an editor opened by default.

#include "addondescriptor.h"
#include "compipropertypage.h"
#include "eventloop.h"
#include "shellrig.h"
#include "testaddon.h"

#include <QDir>

struct PageRig : ShellRig {
    CompIPropertyPage* page = static_cast<CompIPropertyPage*>(
        static_cast<IPropertyPage*>(MyFactoryFunction(nullptr, pageType())));

    TTestAddOn* addOn = new TTestAddOn(QUuid(QStringLiteral("{6b1d2c3e-4f50-4a61-8b72-c3d4e5f60718}")));

    explicit PageRig(bool connected)
    {
        TTestAddOn::Editor editor;
        editor.menuPath = QStringLiteral("&Test[/]Open Editor...");
        editor.name = QStringLiteral("Test Editor");
        editor.flags = TGP_Information::infoSingleInstance | TGP_Information::infoOpenByDefault;
        editor.windowIndex = 1;
        addOn->editors << editor;
        // The list owns the add-on.
        component->modules().append(
            new TAddOnDescriptor(QDir(QStringLiteral("/addons/test")), nullptr, addOn));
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
