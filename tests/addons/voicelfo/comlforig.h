#pragma once
// A Common LFO window bound to the real console on a copy of the installed definition set, on
// server channel 0 as the editor window binds it; the window's requests for the user LFO editor
// are counted.

#include "appserver.h"
#include "consolerig.h"
#include "fakeclientservices.h"
#include "ctrlset_comlfo.h"
#include "iquarnvoicedata.h"
#include "memapilocker.h"

#include <functional>

class TBoundComLFO : public CtrlSet_ComLFO {
public:
    IMemAPI* console = nullptr;
    int userLFORequests = 0;

    IMemAPI* memapi() const override { return console; }
    void openUserLFOEditor() override { ++userLFORequests; }

    void bind(IMemAPI* api)
    {
        console = api;
        TMemAPILocker lock(api);
        api->MAPI_assignServer(this, 0);
        CtrlSet_ComLFO::connectMemAPI();
    }
};

struct ComLFORig {
    ConsoleRig rig;
    FakeClientServices services;
    TBoundComLFO window;

    // before runs with the console before the window is bound.
    explicit ComLFORig(const std::function<void(ComLFORig&)>& before = {})
    {
        // Compare mode asks the client services for its editors.
        rig.api()->MAPI_associate(&rig.port, &rig.prefs, 0, &services);
        if (before)
            before(*this);
        window.bind(rig.api());
    }

    IMemAPI* api() const { return rig.api(); }
    IQuarnVoiceData& data() const { return *voiceDataOf(rig.api()); }
    template <class T = QWidget>
    T* member(const char* name) const
    {
        return window.member<T>(QString::fromLatin1(name));
    }
};
