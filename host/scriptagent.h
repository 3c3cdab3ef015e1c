#pragma once
// The script agent: a library the host loads at run time (libkt5_7_host_scriptagent.so, beside
// the program) once the plug-in's Qt runs, so that the host itself links no Qt. It finds the
// editor's widgets by class and object name and gives them synthetic input through Qt's event
// delivery, as the window system would. Every function is called on the host's main thread, the
// plug-in's GUI thread, outside the main loop's rounds. Texts come back through `out`: a report
// on success, the reason on failure.

#include <string>

namespace KtHost {

struct ScriptAgent {
    // Whether a visible widget of the class exists.
    bool (*visibleWidgetOfClass)(const char* className);
    // Whether a visible widget with the object name exists.
    bool (*visibleWidgetNamed)(const char* objectName);
    // Wheel notches, one event each, at the centre of the visible widget with the object name.
    bool (*turn)(const char* objectName, int notches, std::string* out);
    // Presses (true) or releases the left button in the lower middle of the first visible widget
    // of the class. Answers false with an empty `out` when there is no such widget.
    bool (*press)(const char* className, bool down, std::string* out);
    // The host's X window (0: none; then the top-level window that holds the editor's workspace)
    // into a PNG file.
    bool (*grab)(unsigned long window, const char* path, std::string* out);
};

// The library's entry point.
inline constexpr const char* kScriptAgentEntryName = "ktHostScriptAgent";
using ScriptAgentEntry = const ScriptAgent* (*)();

} // namespace KtHost
