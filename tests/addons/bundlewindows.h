/*
 * Sets up seven add-ons on one console and opens their editors on request. A caller takes a row of
 * the window table and passes its module and id to the bundle, which looks up the add-on, has it
 * create the widget, applies the fonts, binds the widget to the console and shows it. The console,
 * workspace and client services are shared by all the add-ons, so what one window changes in the
 * console is there for the next one opened from the same bundle.
 */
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
#include "moduleguids.h"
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

// Joins a table row to the add-on that makes its window. A new value also needs an entry in the
// list TBundle's constructor fills; without one addOn() finds nothing and open() returns null.
enum class Module { Dialogs, VoiceEdit, DrumKey, NormalElement, VoiceLibrary, DetailDialogs, LFO };

// The windows of the bundle, by the add-on that makes them and their editor id.
struct TWindow {
    const char* name;
    Module module;
    // Passed to GP_create of the module's add-on, so it has a meaning only together with the
    // module.
    int id;
};

namespace Detail = DetailDialogsModule;
// Being const at namespace scope, the table has internal linkage, so several sources can include
// this header without clashing definitions. The normal element and element detail windows are
// listed for element 1 only, while the seven board forms have a row each.
const TWindow kWindows[] = {
    {"voice edit", Module::VoiceEdit, VoiceEditModule::kVoiceEditEditor},
    {"drum key", Module::DrumKey, DrumKeyModule::kDrumKeyEditor},
    {"normal element", Module::NormalElement, NormalElementModule::elementEditor(1)},
    {"voice library", Module::VoiceLibrary, VoiceLibraryModule::kLibraryWindowEditor},
    {"import", Module::VoiceLibrary, VoiceLibraryModule::kImportDialogEditor},
    {"about", Module::Dialogs, DialogsModule::kAboutEditor},
    {"bulk receive", Module::Dialogs, DialogsModule::kReceiveDialogEditor},
    {"setup", Module::Dialogs, DialogsModule::kSetupDialogEditor},
    {"bulk transmit", Module::Dialogs, DialogsModule::kTransmitDialogEditor},
    {"voice list", Module::Dialogs, DialogsModule::kVoiceListEditor},
    {"preset receive", Module::Dialogs, DialogsModule::kPresetReceiveEditor},
    {"arpeggio select", Module::Dialogs, DialogsModule::kArpeggioTypeEditor},
    {"voice select", Module::Dialogs, DialogsModule::kFirstVoiceSelectEditor},
    {"store", Module::Dialogs, DialogsModule::kStoreDialogEditor},
    {"wave select", Module::Dialogs, DialogsModule::kDrumKeyWaveEditor},
    {"phrase select", Module::Dialogs, DialogsModule::kNormalPhraseEditor},
    {"portamento detail", Module::DetailDialogs, Detail::kNormalVoice.own},
    {"insertion effect A", Module::DetailDialogs, Detail::kNormalVoice.insertionEffect1},
    {"insertion effect B", Module::DetailDialogs, Detail::kNormalVoice.insertionEffect2},
    {"reverb", Module::DetailDialogs, Detail::kNormalVoice.reverb},
    {"chorus", Module::DetailDialogs, Detail::kNormalVoice.chorus},
    {"board element detail", Module::DetailDialogs, Detail::kBoardVoice.own},
    {"controller set (board)", Module::DetailDialogs, Detail::kBoardVoice.controllerSet},
    {"controller set and common LFO", Module::DetailDialogs, Detail::kNormalVoice.controllerSetLFO},
    {"element detail", Module::DetailDialogs, Detail::elementDetailEditor(1)},
    {"drum key detail", Module::DetailDialogs, Detail::kDrumVoice.own},
    {"common LFO", Module::LFO, LFOModule::kCommonLFOEditor},
    {"user LFO", Module::LFO, LFOModule::kUserLFOEditor},
    {"drum control set", Module::LFO, LFOModule::kDrumControlSetEditor},
    {"board control set", Module::LFO, LFOModule::kBoardControlSetEditor},
    {"arpeggio detail", Module::DetailDialogs, Detail::kNormalVoice.arpeggio},
    {"board B1 detail", Module::DetailDialogs, Detail::boardNativeEditor(1)},
    {"board B2 detail", Module::DetailDialogs, Detail::boardNativeEditor(2)},
    {"board B3 detail", Module::DetailDialogs, Detail::boardNativeEditor(3)},
    {"board B4 detail", Module::DetailDialogs, Detail::boardNativeEditor(4)},
    {"board B5 detail", Module::DetailDialogs, Detail::boardNativeEditor(5)},
    {"board B6 detail", Module::DetailDialogs, Detail::boardNativeEditor(6)},
    {"board B7 detail", Module::DetailDialogs, Detail::boardNativeEditor(7)},
};

// The add-ons as the shell initialises them: with the console and client services.
struct TBundle {
    // Declared first and therefore destroyed last, so the console is still there while the
    // services and the workspace go.
    ConsoleRig rig;
    QMdiArea workspace;
    FakeClientServices services;
    // Plain pointers that the bundle owns: the destructor gives them back through Release, and
    // nothing else here frees them.
    std::vector<std::pair<Module, IGenericEditorPluginInterface*>> addOns;

    // The order matters: the console has its workspace, port, preferences and client services
    // before the first GP_initialize, so an add-on starts on a console that is already associated.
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
        // A separate pass, so that all seven add-ons exist before the first is initialised.
        for (const auto& [module, addOn] : addOns)
            addOn->GP_initialize(rig.api(), &services);
    }
    // Runs before the members are destroyed, so the add-ons end while the console and services
    // they were given still exist. Windows from open() belong to the caller and are bound to this
    // console, so destroy them before the bundle, for example by declaring them after it.
    ~TBundle()
    {
        for (const auto& [module, addOn] : addOns) {
            // Terminate comes first because the pointer must not be used once its reference is
            // released.
            addOn->GP_terminate();
            addOn->Release();
        }
    }
    // A copy would hold the same add-on pointers and release them a second time.
    TBundle(const TBundle&) = delete;
    TBundle& operator=(const TBundle&) = delete;

    // The bundle keeps ownership of the result. Null means that the module has no entry, which
    // open() turns into a null window.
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
        // Both a missing add-on and an id the add-on makes nothing for end as a null window; the
        // error code is not looked at, so callers must test the result.
        std::unique_ptr<QWidget> window(maker ? maker->GP_create(id, &error) : nullptr);
        if (!window)
            return window;
        applyEditorFonts(window.get());
        // An add-on that returns no extension for the window leaves it unbound, and it is still
        // shown.
        if (IEditorExtensions* extensions = maker->GP_extension(window.get(), &error))
            extensions->EX_postInitialize(rig.api());
        window->show();
        // Handles the events already queued by binding and showing, so the caller gets a window
        // that has had its first chance to lay out and paint.
        QCoreApplication::processEvents();
        return window;
    }
};

} // namespace BundleWindows
