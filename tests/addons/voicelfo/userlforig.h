#pragma once
// The User LFO window bound to the real console on the installed definition set, with a normal
// voice in the edit buffer and the add-on's pictures in the default image registry, bound as
// the shell binds an editor window: the controls on server channel 0, then connectMemAPI().

#include "ctrlsetrig.h"
#include "userlfo.h"
#include "userwave.h"

#include <functional>

using UserLFOWindow = CommonLFOIEditorExtensions<userLFO>;

struct UserLFORig {
    TLFOPictures pictures;
    ConsoleRig rig;
    FakeClientServices services;
    UserLFOWindow window{nullptr, nullptr, nullptr, {}, &services};
    TUserWave wave{rig.api()};

    // beforeBinding runs with a normal voice in the edit buffer, just before the window binds.
    explicit UserLFORig(const std::function<void(UserLFORig&)>& beforeBinding = {})
    {
        // Compare mode asks the shell for the dialogs' send action.
        api()->MAPI_associate(&rig.port, &rig.prefs, 0, &services);
        data().loadToEditBuffer(0, 0, false);
        // As the shell completes a window: its font, then the console.
        window.setFont(QFont(QStringLiteral("Liberation Sans"), 8));
        if (beforeBinding)
            beforeBinding(*this);
        window.EX_postInitialize(api());
        rig.instrumentTakesTheEditBuffer();
    }

    IMemAPI* api() const { return rig.api(); }
    IQuarnVoiceData& data() const { return *voiceDataOf(rig.api()); }
};
