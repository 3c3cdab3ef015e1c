#pragma once
// The host's scripted session (--script FILE): a small line-based language of the host's own that
// drives the editor as a person would and prints what happened at each step.
//
//   # a comment; blank lines are skipped
//   "a word"                       a word in double quotes keeps its blanks and a "#" (inside,
//                                  \" stands for a quote and \\ for a backslash) and is never a
//                                  keyword, e.g. set cNameEditorNormal "Big Pad"
//   open MODULE [ID] [W H] [at X Y]
//                                  an editor window through the shell's CS_openEditor, at any
//                                  time (the page is shown first when it is not yet). MODULE is
//                                  a name of the module table (voiceedit, element, drumkey,
//                                  library, dialogs, detail, lfo) or a module's braced GUID; ID the
//                                  editor id (voiceedit: 1 when left out; element N: element N,
//                                  1 to 4).
//                                  W H resizes the window, at X Y puts its frame there in the
//                                  workspace, as a person's drag would (the editor keeps a frame
//                                  out of reach inside). Reports the window's place and size.
//   receive editbuffer             total recall of "Current" from the instrument (a bulk request
//                                  of the edit buffer through the console)
//   turn NAME STEPS                wheel notches (+ up, - down) on the control with that object
//                                  name; waits for the instrument's answer to the change
//   click NAME                     a click on a button, hot-spot label or menu item, found by
//                                  object name or by the form row that made it (a menu item
//                                  also by its one-word text, e.g. "Common"). Of several visible
//                                  widgets with the name, the one in the active modal dialog,
//                                  else in the workspace's active window, else in the active
//                                  top-level window; the step fails naming those that tie.
//   set NAME VALUE                 a value field (spin box, line edit, combo box text, a
//                                  selector's entry text, or a control's value) set as the
//                                  user sets it; in a list (e.g. voiceList, the voice library's
//                                  shown bank) row VALUE, counted from 1, opened by a double click;
//                                  a VALUE with blanks in double quotes; the field found as click
//                                  finds its widget
//   resize W H                     the host's window resized on the X server, as a person drags
//                                  its corner; waits until the page has that size
//   play key                       a click on the on-screen keyboard (class CKeyboard)
//   screenshot FILE.png            the host's window; a relative name goes under <build>/screenshots
//   wait MS                        the main loop runs for MS milliseconds; the MIDI of input
//                                  given meanwhile is printed as it comes
//   quit                           the session ends (without waiting for the window to be closed)
//
// open, receive, turn, click, set, resize and play wait for their result and take "within MS" at
// the end (default 10000 ms); one that cannot go on fails within it, naming what it waited for.
// A step that fails prints "script line N: error: ..." and ends the script. A turn, click or set on a disabled widget fails at once; a step whose parameter change
// the instrument refused fails with the instrument's line. A modal dialog of the plug-in that a
// step's input opens lives until that step's limit, in whichever of the step's waits it comes
// up; one that holds the host past the limit (or past an interrupt or a close of the host's
// window) is closed as a window manager closes a window, and the step fails (or, after an
// interrupt or a close, stops the script and the session ends). The MIDI at the host's ports is
// printed below the step it came in, and what came after the last step when the session ends;
// while a modal dialog holds a step, and during a receive, as it comes.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace KtHost {

class CHostSession;

struct ScriptStep {
    enum class Kind { Open, Receive, Turn, Click, Set, Resize, Play, Screenshot, Wait, Quit };
    Kind kind = Kind::Wait;
    int line = 0;
    // Open: the module's braced GUID, the editor id and what the window is called in the report;
    // the size to give it (0: its own) and the place of its frame (when `placed`).
    std::string module;
    int editorId = 0;
    std::string windowTitle;
    int width = 0;
    int height = 0;
    bool placed = false;
    int x = 0;
    int y = 0;
    // Turn, click, set: the widget's name; Screenshot: the file. Set: the value as written.
    std::string name;
    std::string value;
    // Turn: notches; Wait: milliseconds.
    int amount = 0;
    std::chrono::milliseconds limit{10000};
};

// Parses a script. On errors, `errors` receives one line each ("line N: ..."), and the steps
// parsed are not to be run.
std::vector<ScriptStep> parseScript(const std::string& text, std::vector<std::string>* errors);

// One row of the module table of `open`: the name a script uses, the module, the editor id when
// the script leaves it out (0: it must be given), the highest id a script may give, and the
// window's name in the report ("%1" stands for the id).
struct ScriptModule {
    const char* name;
    const char* module;
    int defaultId;
    int highestId;
    const char* title;
};
// The table; a module's braced GUID opens any other editor.
const std::vector<ScriptModule>& scriptModules();

// Runs the steps against a connected session: activates the property page when the first step
// that needs it comes, and leaves the page for the session to deactivate. What the run needs
// until the session ends (the agent, its closer of modal dialogs, the MIDI printed) it leaves
// with the session (CHostSession::atEnd). The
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
