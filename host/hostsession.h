#pragma once
// One session of the host with the plug-in, in the order the host uses the component: the shell
// library loaded through the plug-in factory, the main component made and asked for its
// persistence, the project file loaded from a host thread before the connection (the plug-in
// applies it once connected), HXConnect from a host thread, the session's work, the project saved
// from a host thread into the file, HXDisconnect, the final release from a host thread and the
// library unloaded. Each step is printed with its result code.

#include "hostdocument.h"
#include "hoststream.h"
#include "pluginloader.h"
#include "projectfile.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>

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
    bool start();             // main component through the factory, its IPersistStream
    bool loadProject();       // the file read and loaded from a host thread before HXConnect
    bool connect();           // HXConnect from a host thread
    bool awaitProjectLoad();  // the main loop runs until the plug-in has read the project
    bool keepRunning();       // the main loop runs for the settle time
    bool saveProject();       // IsDirty, Save from a host thread, the file replaced atomically
    bool finish();            // HXDisconnect, final release from a host thread, unload

    // Whether a step failed so far; the message of the first failure.
    bool failed() const { return !m_firstError.empty(); }
    const std::string& firstError() const { return m_firstError; }

    IHXInitialise* component() const { return m_component; }
    IPersistStream* persistence() const { return m_persistence; }
    CHostDocument* document() const { return m_document; }
    CPlugInLoader& loader() { return m_loader; }

private:
    // Prints "<step>: <result code>[, <detail>]"; a failure is remembered.
    bool report(const std::string& step, HRESULT result, bool ok, const std::string& detail = {});
    bool fail(const std::string& message);

    Options m_options;
    Printer m_print;
    CPlugInLoader m_loader;
    CProjectFile m_projectFile;
    CHostDocument* m_document = nullptr;
    IHXInitialise* m_component = nullptr;
    IPersistStream* m_persistence = nullptr;
    CHostStream* m_loadStream = nullptr;     // the project being loaded, until it has been read
    bool m_connected = false;
    bool m_projectUnreadable = false;        // the file exists but could not be loaded
    bool m_finished = false;
    std::string m_firstError;
};

} // namespace KtHost
