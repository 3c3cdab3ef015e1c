#pragma once
// The drum key editor window bound to the real console on the installed definition set, with
// a drum voice in the edit buffer (unless asked otherwise), fake client services and the
// add-on's pictures in the default image registry, as the shell and the add-on set it up.

#include "consolerig.h"
#include "drumkeyextensions.h"
#include "drumkeyimages.h"
#include "fakeclientservices.h"
#include "iquarnvoicedata.h"

#include <functional>

// The add-on's pictures, joining the default registry for the life of the object.
class TDrumKeyPictures : public CDrumKeyImages {
public:
    TDrumKeyPictures() { defaultRegistry()->addRegistry(this); }
};

// Voice banks of the installed set.
constexpr short kNormalUserBank = 0;
constexpr short kDrumUserBank = 2;

struct DrumKeyRig {
    TDrumKeyPictures pictures;
    ConsoleRig rig;
    FakeClientServices services;
    DrumKeyIEditorExtensions window{nullptr, nullptr, nullptr, {}, &services};

    // bank: the voice bank whose first voice is in the edit buffer when the window is bound;
    // beforeBinding runs just before.
    explicit DrumKeyRig(short bank = kDrumUserBank,
                        const std::function<void(IQuarnVoiceData&)>& beforeBinding = {})
    {
        rig.api()->MAPI_associate(&rig.port, &rig.prefs, 0, &services);
        data().loadToEditBuffer(bank, 0, false);
        if (beforeBinding)
            beforeBinding(data());
        window.EX_postInitialize(rig.api());
        rig.instrumentTakesTheEditBuffer();
    }

    IMemAPI* api() const { return rig.api(); }
    IQuarnVoiceData& data() const { return *voiceDataOf(rig.api()); }
    template <class T = QWidget> T* member(const char* name) const
    {
        T* widget = window.member<T>(QString::fromLatin1(name));
        if (!widget)
            qFatal("the drum key form has no %s", name);
        return widget;
    }
};
