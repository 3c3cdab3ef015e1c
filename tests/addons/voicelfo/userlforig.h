#pragma once
// The User LFO window bound to the real console on the installed definition set, with a normal
// voice in the edit buffer and the add-on's pictures in the default image registry, bound as
// the editor window wrapper binds it: the controls on server channel 0, then connectMemAPI().

#include "consolerig.h"
#include "fakeclientservices.h"
#include "iquarnvoicedata.h"
#include "userlfo.h"
#include "userwave.h"

#include <functional>

// The form with a console of its own, bound as the wrapper binds it.
class TBoundUserLFO : public userLFO {
public:
    IMemAPI* console = nullptr;
    IMemAPI* memapi() const override { return console; }
    void bind(IMemAPI* api)
    {
        console = api;
        api->MAPI_assignServer(this, 0);
        userLFO::connectMemAPI();
    }
};

struct UserLFORig {
    ConsoleRig rig;
    FakeClientServices services;
    TBoundUserLFO window;
    TUserWave wave{rig.api()};

    // beforeBinding runs with a normal voice in the edit buffer, just before the window binds.
    explicit UserLFORig(const std::function<void(UserLFORig&)>& beforeBinding = {})
    {
        // Compare mode asks the shell for the dialogs' send action.
        api()->MAPI_associate(&rig.port, &rig.prefs, 0, &services);
        data().loadToEditBuffer(0, 0, false);
        if (beforeBinding)
            beforeBinding(*this);
        window.bind(api());
        rig.port.messages.clear();
    }

    IMemAPI* api() const { return rig.api(); }
    IQuarnVoiceData& data() const { return *voiceDataOf(rig.api()); }
};
