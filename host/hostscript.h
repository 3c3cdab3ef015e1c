#pragma once
// The host's scripted session (--script FILE): a small line-based language of the host's own that
// drives the editor as a person would and prints what happened at each step.
//
//   # a comment; blank lines are skipped
//   open voiceedit                 the voice edit window (module {b40856e5-...}, editor 1)
//   open element N                 the normal element editor of element N (1 to 4)
//   open {GUID} ID WIDTH HEIGHT    any editor window by module and editor id
//   receive editbuffer             total recall of "Current" from the instrument (a bulk request
//                                  of the edit buffer through the console)
//   turn NAME STEPS                wheel notches (+ up, - down) on the control with that object name
//   play key                       a click on the on-screen keyboard (class CKeyboard)
//   screenshot FILE.png            the host's window; a relative name goes under <build>/screenshots
//   wait MS                        the main loop runs for MS milliseconds
//   quit                           the session ends (without waiting for the window to be closed)
//
// open, receive, turn and play wait for their result and take "within MS" at the end (default
// 10000 ms). Editor windows open the way the saved layout opens them: `open` adds the window to
// the layout of the plug-in's project before the property page is first shown, so every open
// comes before the first step that needs the page (receive needs none). A step that fails prints
// "script line N: error: ..." and ends the script.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace KtHost {

class CHostSession;

struct ScriptStep {
    enum class Kind { Open, Receive, Turn, Play, Screenshot, Wait, Quit };
    Kind kind = Kind::Wait;
    int line = 0;
    // Open: the module's braced GUID, the editor id, the window's size, the class the window
    // inherits and what it is called in the report.
    std::string module;
    int editorId = 0;
    int width = 0;
    int height = 0;
    std::string windowClass;
    std::string windowTitle;
    // Turn: the control's object name; Screenshot: the file.
    std::string name;
    // Turn: notches; Wait: milliseconds.
    int amount = 0;
    std::chrono::milliseconds limit{10000};
};

// Parses a script. On errors, `errors` receives one line each ("line N: ..."), and the steps
// parsed are not to be run.
std::vector<ScriptStep> parseScript(const std::string& text, std::vector<std::string>* errors);

// The voice edit window's module and editor id, and its size.
inline constexpr const char* kVoiceEditModule = "{b40856e5-71f8-40a5-8b70-9191dd69d0dc}";
inline constexpr int kVoiceEditId = 1;
inline constexpr int kVoiceEditWidth = 653;
inline constexpr int kVoiceEditHeight = 416;
// The normal element editors' module (editor n: element n) and their size.
inline constexpr const char* kNormalElementModule = "{2ff2debb-c7ad-4ffb-badc-c349ec4078a9}";
inline constexpr int kNormalElementWidth = 487;
inline constexpr int kNormalElementHeight = 359;

// The plug-in's project chunk (the console's current form: "HXZT", "2000", a big-endian body
// length and the body, a Qt 3 data stream ending with the window layout) with one window more
// in its layout: the group of the window key ("INDEX;{GUID}"), its rectangle at (0, 0), no private
// state and window state 0, put before the layout's closing group. False, with the reason, for a
// chunk of another form or one whose layout is not at its end.
bool addWindowToLayout(std::vector<uint8_t>& chunk, const std::string& key, int width, int height,
                       std::string* error);

// Runs the steps against a connected session: activates the property page when the first step
// that needs it comes (after the opens), and leaves the page for the session to deactivate. The
// script agent (a library beside the program that finds the editor's widgets in the plug-in's Qt
// and gives them synthetic input) is loaded once the page is shown. `agentPath` is that library;
// `screenshotFolder` holds relative screenshot names. True when every step succeeded.
class CScriptRunner {
public:
    CScriptRunner(std::vector<ScriptStep> steps, std::string agentPath,
                  std::string screenshotFolder);
    bool run(CHostSession& session);

private:
    std::vector<ScriptStep> m_steps;
    std::string m_agentPath;
    std::string m_screenshotFolder;
};

} // namespace KtHost
