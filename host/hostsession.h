#pragma once
// One session of the host with the plug-in, in the order the host uses the component: the shell
// library loaded through the plug-in factory, the main component made and asked for its
// persistence, the project held against other hosts (projectlock.h) and its file loaded from a
// host thread before the connection (the plug-in applies it once connected; a project another
// host holds, a file that cannot be read, that the plug-in refuses or that could not be saved
// again ends the session there, the file as it was), HXConnect from a host thread, the session's
// work, the project saved from a host thread into the file (where that fails, into a recovery
// file that the person is told of), HXDisconnect, the final release from a host thread, the
// library unloaded and the project let go. Each step is printed with its result code.
//
// The property page: once connected, the host makes the page through the factory, hands it the
// main component and activates and shows it from host threads. Under an X server that the
// plug-in's Qt draws on, the page lives in a window of the host's own, every new size of which
// goes on to the page (Move), and the session runs until that window is closed; elsewhere the
// page makes a window of its own and the session runs for the settle time. A close of the
// host's window ends the session as an interrupt does, also while a script runs. The page is
// deactivated and released before the project is saved.
//
// A modal dialog of the plug-in that holds one of the session's waits past its limit, or past
// an interrupt or a close of the host's window, or that comes up while the session ends, is closed as a window manager closes a
// window (hostthreadcall.h): through the X server when the host has a window there, else through
// the closer a script gives (its agent inside the plug-in's Qt). While the session ends, the
// plug-in is first told that the application quits (a Carbon application event): that ends a
// loop of its that takes no input (a voice's send, whose window no close of a window manager
// reaches) and stops what it showed.
//
// Total recall: the host asks the plug-in for its recall features, calls HXRecall from a host
// thread with its progress handler and prints the progress and the result. The plug-in selects
// its ports from its project; without a project and with one port each way, the session gives it
// a small project that names those ports (the older chunk form: ports, device 0, channel 1, no
// image), as a host that has just connected its only ports would.

#include "hostdocument.h"
#include "hostmidi.h"
#include "hoststream.h"
#include "pluginloader.h"
#include "projectfile.h"
#include "projectlock.h"

#include "hostwindow.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace KtHost {

class CHostSession {
public:
    struct Options {
        std::string bundleFolder;
        // Empty: no project file; nothing is loaded or saved.
        std::string projectPath;
        // How long the session keeps running once the project is loaded.
        std::chrono::milliseconds settle{200};
        // Limits of the waits for the plug-in's GUI thread: the deferred load, the unload.
        std::chrono::milliseconds loadLimit{10000};
        std::chrono::milliseconds unloadLimit{10000};
        // MIDI: empty for none, else "sim", "alsa" or "alsa:CLIENT:PORT" (portbackend.h); the
        // simulator's library and the definition set it reads.
        std::string midi;
        std::string simulatorModule;
        std::string definitionFolder;
        // Tests: the port backend to use instead of the one `midi` names.
        std::function<std::unique_ptr<CPortBackend>()> openBackend;
        // Empty for none, else "upload:FEATURE" or "download:FEATURE" with a feature name the
        // plug-in offers ("All", "Current", ...).
        std::string recall;
        // How long the start tries again a display whose socket is there but whose X server
        // refuses (a bare server resets when its last client leaves).
        std::chrono::milliseconds displayRetryLimit{5000};
        // Whether the session shows the plug-in's property page.
        bool showPage = true;
        // Asked while the session runs: true ends it early, as a close of the host's window
        // does (the program's interrupt).
        std::function<bool()> stopRequested;
        // Runs, once connected (and after the recall), in place of showing the page and running
        // until the window is closed (hostscript.h); false when it failed.
        std::function<bool(CHostSession&)> script;
        // Lines the person must see even where the session's report goes elsewhere (the
        // program: its standard error): where the work went when the project could not be
        // written. None: they go with the report.
        std::function<void(const std::string&)> alert;
    };
    using Printer = std::function<void(const std::string&)>;

    CHostSession(Options options, Printer print);
    // Ends what is still open (finish()).
    ~CHostSession();
    CHostSession(const CHostSession&) = delete;
    CHostSession& operator=(const CHostSession&) = delete;

    // The whole session; true when every step succeeded.
    bool run();

    // The steps of run(), in this order; each answers whether it succeeded.
    bool start();             // main component through the factory, its IPersistStream, MIDI
    bool loadProject();       // the project held (no other host has it), the file read, loaded
                              // from a host thread before HXConnect and checked to be writable;
                              // a new file's folder checked
    bool connect();           // HXConnect from a host thread, incoming MIDI to the event filter
    bool awaitProjectLoad();  // the main loop runs until the plug-in has read the project
    bool choosePorts();       // without a project: the backend's only ports, before HXConnect
    bool recall();            // total recall from a host thread, progress and result printed
    bool recall(const std::string& what);   // the same for "upload:FEATURE" or "download:FEATURE"
    bool activatePage();      // the page made, handed the component, activated and shown
    bool keepRunning();       // the main loop runs until the window is closed, else for the settle time
    bool deactivatePage();    // Deactivate and final release of the page from host threads
    bool saveProject();       // IsDirty, Save from a host thread, the file replaced atomically;
                              // where it cannot be, a recovery file written (false all the same)
    bool finish();            // HXDisconnect, final release from a host thread, unload

    // A line of the session's report.
    void print(const std::string& line) const { m_print(line); }
    // Whether the session is to end early: the program was interrupted, or the host's window was
    // asked to close (as a window manager asks). Main thread only.
    bool stopRequestedNow() const { return stopRequested(); }
    // What asked it to end: "an interrupt" or "a close of the host's window".
    std::string stopCause() const;
    // Asks the plug-in's modal windows to close and answers how many it asked, where the host
    // has no window on an X server; empty: none.
    void setModalCloser(std::function<int()> closer) { m_modalCloser = std::move(closer); }
    // Runs `ending`, and lets it go, once the session is done with the plug-in: after the page's
    // deactivation, the project's save and the component's final release, before the MIDI ends
    // and the library is unloaded. What a script keeps for the whole session (the closer of
    // modal dialogs, its agent, its MIDI monitor) goes there.
    void atEnd(std::function<void()> ending) { m_atEnd = std::move(ending); }
    // Prints what the session's report holds back (a script's MIDI monitor prints its lines in
    // rounds of the main loop), so that a line of the session's own comes after what came before
    // it: the mark of the session's end, and an end at a display loss, which no later print
    // follows. Empty: nothing is held back.
    void setHeldLines(std::function<void()> print) { m_heldLines = std::move(print); }

    // Whether a step failed so far; the message of the first failure.
    bool failed() const { return !m_firstError.empty(); }
    const std::string& firstError() const { return m_firstError; }

    IHXInitialise* component() const { return m_component; }
    IPersistStream* persistence() const { return m_persistence; }
    CHostDocument* document() const { return m_document; }
    CHostMidi* midi() const { return m_midi; }
    IPropertyPage* page() const { return m_page; }
    // The host's own window while the page is shown in it, else null.
    KtPlatform::HostWindow* window() const { return m_window.get(); }
    CPlugInLoader& loader() { return m_loader; }
    // The result the plug-in reported at the end of the recall, once it has.
    std::optional<HRESULT> recallResult() const { return m_recallResult; }

private:
    // Prints "<step>: <result code>[, <detail>]"; a failure is remembered.
    bool report(const std::string& step, HRESULT result, bool ok, const std::string& detail = {});
    bool fail(const std::string& message);
    // A project file the session cannot use: the error (none when already reported) and what the
    // person can do; false.
    bool refuseProject(const std::string& error, const std::string& whatToDo);
    // The saved project's file as the output names it, when its folder is where it was.
    std::string savedFileName() const;
    // Lets go of the project's lock, saying so when its file cannot be removed.
    void releaseProjectLock();
    // The project's bytes written to a recovery file, which the person is told of; false when
    // that fails too.
    bool saveRecovery(const std::vector<uint8_t>& bytes);
    // The X server has gone and the plug-in's Qt is about to end the process: the project is
    // saved (or a recovery file written) on this thread, the GUI thread, unless the session
    // saved it already, the lock is removed and the process ends with status 1.
    [[noreturn]] void endAtDisplayLoss();
    static std::string displayLossCause();
    void alert(const std::string& line) const;
    bool startMidi();
    bool interrupted() const { return m_options.stopRequested && m_options.stopRequested(); }
    bool windowCloseRequested() const { return m_window && m_window->closeRequested(); }
    bool stopRequested() const { return interrupted() || windowCloseRequested(); }
    void finishMidi();
    // The modal escape of the main loop's waits (hostthreadcall.h).
    void closeModalDialogs();
    // The plug-in hears that the application quits (a Carbon application event): its end of the
    // session. Said once; sent again at every modal escape while the session ends.
    void tellThePlugInTheApplicationQuits();
    void printHeldLines() const;
    // The timer that passes each new size of the host's window on to the page.
    static void windowWatch(EventLoopTimerRef timer, void* session);
    void passOnNewSize();

    Options m_options;
    Printer m_print;
    CPlugInLoader m_loader;
    CProjectFile m_projectFile;
    CProjectLock m_projectLock;             // held from the project's load to the session's end
    CHostDocument* m_document = nullptr;
    CHostMidi* m_midi = nullptr;
    IHXInitialise* m_component = nullptr;
    IPersistStream* m_persistence = nullptr;
    IPropertyPage* m_page = nullptr;
    // The display's connection from the start until the window is made on it.
    std::unique_ptr<KtPlatform::DisplayConnection> m_display;
    std::unique_ptr<KtPlatform::HostWindow> m_window;
    EventLoopTimerRef m_windowWatch = nullptr;
    std::function<int()> m_modalCloser;
    std::function<void()> m_heldLines;
    std::function<void()> m_atEnd;
    bool m_passingOnSize = false;
    bool m_ending = false;                   // the page is being deactivated: the session ends
    CHostStream* m_loadStream = nullptr;     // the project being loaded, until it has been read
    bool m_loadingPortChoice = false;        // m_loadStream only names the ports
    std::optional<HRESULT> m_recallResult;
    bool m_connected = false;
    // The project's bytes as the session loaded or last saved them; none for a new project.
    std::optional<std::vector<uint8_t>> m_projectBytes;
    bool m_projectUnreadable = false;        // the file cannot be loaded or saved: kept as it was
    bool m_finished = false;
    bool m_projectSaveDone = false;          // the session's end saved the project (or tried to)
    bool m_displayLost = false;              // the plug-in's GUI thread is ending the session
    bool m_toldApplicationQuits = false;
    std::string m_firstError;
};

} // namespace KtHost
