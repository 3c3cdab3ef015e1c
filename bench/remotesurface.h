#pragma once
// A console made through its factory on a copy of the installed definition set with the remote
// tests' parameters (tests/console/remote/remoterig.h, strips included), so that the faders of
// our surface template name parameters of the set. The console's messages go to a port that
// keeps the last one, its controller's remote port to a second one, and the console's own
// control-surface manager is started on the template. ready is false when any of it failed.

#include "benchconsole.h"
#include "memapilocker.h"
#include "prmctrl.h"
#include "remoterig.h"
#include "synthmemory.h"

struct RemoteSurfaceBench {
    TInstalledBundle bundle;
    bool edited = (RemoteRigSet::addSurfaceParameters(bundle), true);
    BenchConsole console;
    LastMessagePort surface;
    CPrmCtrl* controller = nullptr;
    CRemoteCtrlMng* manager = nullptr;
    bool ready = false;

    RemoteSurfaceBench()
    {
        if (!console.api || !console.api->synthMemory())
            return;
        controller = console.api->synthMemory()->controller();
        if (!controller)
            return;
        TMemAPILocker lock(console.api);
        controller->SetMIDI(&surface, 1);
        manager = controller->RemoteCtrlMng();
        manager->InitSet(controller, 1, QStringLiteral(KT_REMOTE_FIXTURES));
        ready = manager->IsEnabled();
        console.port.count = 0;
        surface.count = 0;
    }
    ~RemoteSurfaceBench()
    {
        if (controller) {
            TMemAPILocker lock(console.api);
            controller->SetMIDI(nullptr, 1);
        }
    }
    RemoteSurfaceBench(const RemoteSurfaceBench&) = delete;
    RemoteSurfaceBench& operator=(const RemoteSurfaceBench&) = delete;
};
