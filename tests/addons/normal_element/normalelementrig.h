#pragma once
// A normal element editor window of one element, with the add-on's pictures installed, fake
// client services and the real console on a copy of the installed definition set.

#include "appserver.h"
#include "consolerig.h"
#include "fakeclientservices.h"
#include "iquarnvoicedata.h"
#include "normalelementextensions.h"
#include "normalelementimages.h"

// The add-on's pictures for the life of the object, as the add-on's initialisation installs them.
struct TNormalElementPictures {
    TNormalElementPictures() { qInitImages_kt5_7_pte21_editor_normal_element_addon(); }
    ~TNormalElementPictures() { qCleanupImages_kt5_7_pte21_editor_normal_element_addon(); }
    TNormalElementPictures(const TNormalElementPictures&) = delete;
    TNormalElementPictures& operator=(const TNormalElementPictures&) = delete;
};

struct ElementRig {
    TNormalElementPictures pictures;
    ConsoleRig rig;
    FakeClientServices services;
    NormalElementIEditorExtensions window{nullptr, nullptr, nullptr, {}, QString(), &services};

    // As the add-on creates the window and the shell completes it. before runs with the
    // console before the window is bound.
    explicit ElementRig(int element, const std::function<void(ElementRig&)>& before = {})
    {
        // The console's editor requests (compare mode, loading a voice) reach the fakes.
        rig.api()->MAPI_associate(&rig.port, &rig.prefs, 0, &services);
        window.setElementIndex(static_cast<unsigned short>(element));
        if (before)
            before(*this);
        window.EX_postInitialize(rig.api());
        rig.instrumentTakesTheEditBuffer();
    }

    IQuarnVoiceData& data() const { return *voiceDataOf(rig.api()); }
};
