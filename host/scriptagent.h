#pragma once
// The script agent: a library the host loads at run time (libkt5_7_host_scriptagent.so, beside
// the program) once the plug-in's Qt runs, so that the host itself links no Qt. It finds the
// editor's widgets by class and object name and gives them synthetic input through Qt's event
// delivery, as the window system would. Every function is called on the host's main thread, the
// plug-in's GUI thread; the host calls those that give input (turn, press, open, click, set)
// through `deliver`, the others outside the main loop's rounds. Texts come back through `out`: a
// report on success, the reason on failure.

#include <string>

namespace KtHost {

struct ScriptAgent {
    // Whether a visible widget of the class exists.
    bool (*visibleWidgetOfClass)(const char* className);
    // Whether one visible widget has the name (object name, or the name of the form row that
    // made it). Of several, the one inside the active modal dialog is taken, else the one inside
    // the workspace's active window, else the one inside the active top-level window; when that
    // leaves more than one, none is, and `why` names them (else `why` is empty). turn, click and
    // set find their widget so and fail with that text.
    bool (*visibleWidgetNamed)(const char* objectName, std::string* why);
    // Wheel notches, one event each, at the centre of the visible widget with the object name.
    bool (*turn)(const char* objectName, int notches, std::string* out);
    // Presses (true) or releases the left button in the lower middle of the first visible widget
    // of the class. Answers false with an empty `out` when there is no such widget.
    bool (*press)(const char* className, bool down, std::string* out);
    // The host's X window (0: none; then the top-level window that holds the editor's workspace)
    // into a PNG file.
    bool (*grab)(unsigned long window, const char* path, std::string* out);
    // Opens the editor `id` of the module (braced GUID) through the shell's CS_openEditor; then
    // gives the window the size when `width` is above 0 and puts its frame at (x, y) of the
    // workspace when `placed`. `out` gets the window's class, its frame's place and its size.
    // False with an empty `out` while there is no workspace to open it in (the page is not
    // shown yet).
    bool (*open)(const char* module, int id, int width, int height, bool placed, int x, int y,
                 std::string* out);
    // Whether there is a workspace to open an editor in: the page is shown and the windows of its
    // saved layout are open (the workspace's kSavedLayoutAppliedProperty).
    bool (*workspaceShown)();
    // Whether a visible button, hot-spot label or menu item has the name (as visibleWidgetNamed
    // finds it, `why` the same; a menu item also by its text without "&" and "...").
    bool (*clickable)(const char* name, std::string* why);
    // Clicks it as a person does: a button is pressed and released, a hot-spot label pressed in
    // its hot spot, a menu item (an enabled one first) triggered. turn, click and set fail at
    // once on a disabled widget or menu item ("... is disabled").
    bool (*click)(const char* name, std::string* out);
    // Sets the value field with the name (as click finds it) to the text as a person enters it.
    bool (*set)(const char* name, const char* value, std::string* out);
    // The size of the page: the window that holds the editor's workspace. False without one.
    bool (*pageSize)(int* width, int* height);
    // The script hands the window to the person: the first-use preset offer is no longer
    // answered, and an offer the script answered is made again (the editor `offerId` of the
    // module), from the next round of the main loop.
    void (*handOver)(const char* offerModule, int offerId);
    // Runs `call(data)` from the plug-in's own event processing, in a later round of the host's
    // main loop, where a person's input arrives: a modal dialog that the call opens then runs its
    // loop where the plug-in services the host's main loop meanwhile, as it does for a dialog a
    // person opens, so that the host's time limits and signals still reach it.
    void (*deliver)(void (*call)(void* data), void* data);
    // Asks every visible modal window of the plug-in to close, as a window manager asks (a close
    // event, which the window may refuse); answers how many were asked. For a platform without a
    // window manager the host can reach (offscreen).
    int (*closeModalWindows)();
};


// The library's entry point.
inline constexpr const char* kScriptAgentEntryName = "ktHostScriptAgent";
using ScriptAgentEntry = const ScriptAgent* (*)();

} // namespace KtHost
