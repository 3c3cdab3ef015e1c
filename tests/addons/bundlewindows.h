#pragma once
// The windows of the bundle as the shell makes them: each add-on initialised with the console and
// client services, and the table of every window by its add-on and editor id.

#include "appserver.h"
#include "consolerig.h"
#include "controlutilities.h"
#include "detaildialogsaddon.h"
#include "dialogsaddon.h"
#include "drumkeyaddon.h"
#include "fakeclientservices.h"
#include "genericeditorplugin.h"
#include "lfoaddon.h"
#include "normalelementaddon.h"
#include "userinterfaceserver.h"
#include "VoiceLibrary_addon.h"
#include "voiceeditaddon.h"

#include <QCoreApplication>
#include <QMdiArea>

#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace BundleWindows {

enum class Module { Dialogs, VoiceEdit, DrumKey, NormalElement, VoiceLibrary, DetailDialogs, LFO };

// The windows of the bundle, by the add-on that makes them and their editor id.
struct TWindow {
    const char* name;
    Module module;
    int id;
};

const TWindow kWindows[] = {
    {"voice edit", Module::VoiceEdit, 1},
    {"drum key", Module::DrumKey, 1},
    {"normal element", Module::NormalElement, 1},
    {"voice library", Module::VoiceLibrary, 1},
    {"import", Module::VoiceLibrary, 2},
    {"about", Module::Dialogs, 2},
    {"bulk receive", Module::Dialogs, 3},
    {"setup", Module::Dialogs, 5},
    {"bulk transmit", Module::Dialogs, 6},
    {"voice list", Module::Dialogs, 8},
    {"preset receive", Module::Dialogs, 9},
    {"arpeggio select", Module::Dialogs, 10},
    {"voice select", Module::Dialogs, 17},
    {"store", Module::Dialogs, 37},
    {"wave select", Module::Dialogs, 38},
    {"phrase select", Module::Dialogs, 39},
    {"portamento detail", Module::DetailDialogs, 12},
    {"insertion effect A", Module::DetailDialogs, 5},
    {"insertion effect B", Module::DetailDialogs, 6},
    {"reverb", Module::DetailDialogs, 7},
    {"chorus", Module::DetailDialogs, 9},
    {"board element detail", Module::DetailDialogs, 20},
    {"controller set (board)", Module::DetailDialogs, 18},
    {"controller set and common LFO", Module::DetailDialogs, 11},
    {"element detail", Module::DetailDialogs, 1},
    {"drum key detail", Module::DetailDialogs, 28},
    {"common LFO", Module::LFO, 1},
    {"user LFO", Module::LFO, 4},
    {"drum control set", Module::LFO, 2},
    {"board control set", Module::LFO, 3},
    {"arpeggio detail", Module::DetailDialogs, 8},
    {"board B1 detail", Module::DetailDialogs, 29},
    {"board B2 detail", Module::DetailDialogs, 30},
    {"board B3 detail", Module::DetailDialogs, 31},
    {"board B4 detail", Module::DetailDialogs, 32},
    {"board B5 detail", Module::DetailDialogs, 33},
    {"board B6 detail", Module::DetailDialogs, 34},
    {"board B7 detail", Module::DetailDialogs, 35},
};

// The add-ons as the shell initialises them: with the console and client services.
struct TBundle {
    ConsoleRig rig;
    QMdiArea workspace;
    FakeClientServices services;
    std::vector<std::pair<Module, IGenericEditorPluginInterface*>> addOns;

    TBundle()
    {
        rig.console->MAPI_setWorkspace(&workspace);
        workspace.resize(1000, 700);
        workspace.show();
        rig.api()->MAPI_associate(&rig.port, &rig.prefs, 0, &services);
        addOns = {{Module::Dialogs, new DialogsAddOn},
                  {Module::VoiceEdit, new VoiceEditAddOn},
                  {Module::DrumKey, new DrumKeyAddOn},
                  {Module::NormalElement, new NormalElementAddOn},
                  {Module::VoiceLibrary, new VoiceLibraryAddOn},
                  {Module::DetailDialogs, new DetailDialogsAddOn}, {Module::LFO, new LFOAddOn}};
        for (const auto& [module, addOn] : addOns)
            addOn->GP_initialize(rig.api(), &services);
    }
    ~TBundle()
    {
        for (const auto& [module, addOn] : addOns) {
            addOn->GP_terminate();
            addOn->Release();
        }
    }
    TBundle(const TBundle&) = delete;
    TBundle& operator=(const TBundle&) = delete;

    IGenericEditorPluginInterface* addOn(Module module) const
    {
        for (const auto& [kind, addOn] : addOns)
            if (kind == module)
                return addOn;
        return nullptr;
    }

    // The window made, in the shell's fonts, bound to the console and shown, as the shell opens
    // an editor (a dialog is shown, not run: nothing waits for a person).
    std::unique_ptr<QWidget> open(Module module, int id) const
    {
        IGenericEditorPluginInterface* maker = addOn(module);
        long error = 0;
        std::unique_ptr<QWidget> window(maker ? maker->GP_create(id, &error) : nullptr);
        if (!window)
            return window;
        applyEditorFonts(window.get());
        if (IEditorExtensions* extensions = maker->GP_extension(window.get(), &error))
            extensions->EX_postInitialize(rig.api());
        window->show();
        QCoreApplication::processEvents();
        return window;
    }
};

} // namespace BundleWindows
