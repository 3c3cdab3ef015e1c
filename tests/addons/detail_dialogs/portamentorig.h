#pragma once
// The portamento dialog (editor 12) as the add-on builds it and the shell completes it: the
// add-on's pictures, fake client services, and the real console on a copy of the installed
// definition set whose port reaches the simulated instrument.

#include "appserver.h"
#include "consolerig.h"
#include "detaildialogsaddon.h"
#include "detaildialogsextensions.h"
#include "detaildialogsimages.h"
#include "fakeclientservices.h"
#include "portamentodetail.h"
#include "simport.h"

#include <QFont>

#include <memory>

using PortamentoWindow = DetailDialogsIEditorExtensions<PortamentoDetail>;

struct PortamentoRig {
    ConsoleRig rig;
    SimInstrument sim;
    SimPort port{sim};
    FakeClientServices services;
    DetailDialogsAddOn* addOn = new DetailDialogsAddOn;
    std::unique_ptr<PortamentoWindow> window;

    explicit PortamentoRig(bool bind = true)
    {
        if (!sim.Load(rig.bundle.folder))
            qFatal("the simulated instrument cannot read the definition set");
        rig.api()->MAPI_associate(&port, &rig.prefs, 0, &services);
        addOn->GP_initialize(rig.api(), &services);
        window.reset(dynamic_cast<PortamentoWindow*>(addOn->GP_create(12, nullptr)));
        if (!window)
            qFatal("editor 12 made no portamento window");
        // As the shell completes a window: its font, then the console.
        window->setFont(QFont(QStringLiteral("Liberation Sans"), 8));
        if (bind)
            window->EX_postInitialize(rig.api());
    }
    ~PortamentoRig()
    {
        window.reset();
        addOn->Release();
        qCleanupImages_kt5_7_pte21_editor_detail_dialogs_addon();
    }
    PortamentoRig(const PortamentoRig&) = delete;
    PortamentoRig& operator=(const PortamentoRig&) = delete;

    QWidget* member(const char* row) const { return window->widget(QString::fromLatin1(row)); }
    QWidget* page() const { return member("tab0"); }
};
