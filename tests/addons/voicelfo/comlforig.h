#pragma once
// The Common LFO window (editor 1) as the LFO add-on builds it and the shell completes it: the
// add-on's pictures, fake client services, and the real console on a copy of the installed
// definition set, its MIDI recorded, bound on server channel 0.

#include "ctrlset_comlfo.h"
#include "ctrlsetrig.h"

#include <functional>
#include <memory>

struct ComLFORig {
    using TWindow = CommonLFOIEditorExtensions<CtrlSet_ComLFO>;

    TLFOPictures pictures;
    ConsoleRig rig;
    FakeClientServices services;
    LFOAddOn* addOn = new LFOAddOn;
    std::unique_ptr<TWindow> owned;
    TWindow& window;

    // before runs with the console before the window is bound.
    explicit ComLFORig(const std::function<void(ComLFORig&)>& before = {})
        : owned(makeWindow()), window(*owned)
    {
        window.setFont(QFont(QStringLiteral("Liberation Sans"), 8));
        if (before)
            before(*this);
        window.EX_postInitialize(rig.api());
    }
    ~ComLFORig()
    {
        owned.reset();
        addOn->Release();
    }
    ComLFORig(const ComLFORig&) = delete;
    ComLFORig& operator=(const ComLFORig&) = delete;

    IMemAPI* api() const { return rig.api(); }
    IQuarnVoiceData& data() const { return *voiceDataOf(rig.api()); }
    template <class T = QWidget>
    T* member(const char* name) const
    {
        return window.member<T>(QString::fromLatin1(name));
    }

private:
    TWindow* makeWindow()
    {
        // Compare mode asks the client services for its editors.
        rig.api()->MAPI_associate(&rig.port, &rig.prefs, 0, &services);
        addOn->GP_initialize(rig.api(), &services);
        auto* made = dynamic_cast<TWindow*>(addOn->GP_create(LFOModule::kCommonLFOEditor, nullptr));
        if (!made)
            qFatal("the LFO add-on made no common LFO window");
        return made;
    }
};
