#include "hostsession.h"

#include "hostprogress.h"
#include "hostthreadcall.h"

#include "eventloop.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <sys/stat.h>

namespace KtHost {

namespace {

// The older form of the plug-in's project chunk: four bytes of settings (MIDI channel, device
// number), 232 unused bytes, an unused value, the output port, an unused value, the input port
// and the image flag (0: no library image). The port identities are the host's records.
constexpr size_t kOlderOutputPortAt = 4 + 232 + 4;
constexpr size_t kOlderInputPortAt = kOlderOutputPortAt + 16 + 4;
constexpr size_t kOlderChunkSize = kOlderInputPortAt + 16 + 4;

// Whether the folder the process runs in has been removed: a relative name then leads nowhere,
// and a file made there fails with a cause that does not say so ("Operation not permitted").
bool currentFolderRemoved()
{
    struct stat folder {};
    return ::stat(".", &folder) == 0 ? folder.st_nlink == 0 : errno == ENOENT;
}

std::vector<uint8_t> portChoiceChunk(const Z_GUID& input, const Z_GUID& output)
{
    static_assert(sizeof(Z_GUID) == 16);
    std::vector<uint8_t> chunk(kOlderChunkSize, 0);
    std::memcpy(chunk.data() + kOlderOutputPortAt, &output, sizeof output);
    std::memcpy(chunk.data() + kOlderInputPortAt, &input, sizeof input);
    return chunk;
}

// The host's port table of a direction when it holds exactly one port.
std::optional<PortTableEntry> onlyPort(CHostMidi& midi, bool output, std::string* name)
{
    tagHXPORTDATA table{};
    if (midi.HXPorts(output, &table) != 0)
        return std::nullopt;
    std::optional<PortTableEntry> only;
    if (table.count == 1 && table.entries) {
        only = table.entries[0];
        only->name = nullptr;
        for (size_t i = 0; table.entries[0].name && table.entries[0].name[i]; ++i)
            name->push_back(char(table.entries[0].name[i] < 0x80 ? table.entries[0].name[i] : '?'));
    }
    for (uint32_t i = 0; table.entries && i < table.count; ++i)
        std::free(table.entries[i].name);
    std::free(table.entries);
    return only;
}

// Whether the plug-in's Qt will draw on the X server that DISPLAY names: its platform is xcb,
// chosen by QT_QPA_PLATFORM or by default.
bool pluginDrawsOnX()
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return false;
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    return !platform || !*platform || std::strncmp(platform, "xcb", 3) == 0;
}

std::string asciiOf(const char16_t* text)
{
    std::string ascii;
    for (size_t i = 0; text && text[i]; ++i)
        ascii.push_back(char(text[i] < 0x80 ? text[i] : '?'));
    return ascii;
}

// How long the host waits for the plug-in to leave its window once the page is deactivated.
constexpr std::chrono::milliseconds kWindowLeaveLimit{10000};
// How often the host looks at its window's size while the page is in it.
constexpr std::chrono::milliseconds kWindowWatchInterval{20};

// What a person can do about a project file the session cannot use, by the cause.
std::string projectAdvice(CProjectFile::Problem problem)
{
    const char* remedy = "move it aside";
    switch (problem) {
    case CProjectFile::Problem::Unreadable:
        remedy = "make it readable";
        break;
    case CProjectFile::Problem::UnreadableAndReadOnly:
        remedy = "make it readable and writable";
        break;
    case CProjectFile::Problem::ReadOnly:
        remedy = "make it writable";
        break;
    case CProjectFile::Problem::ReadOnlyFolder:
        remedy = "make its folder writable";
        break;
    case CProjectFile::Problem::ReadOnlyFileSystem:
        remedy = "copy it off its read-only file system";
        break;
    case CProjectFile::Problem::None:
    case CProjectFile::Problem::Other:
        break;
    }
    return std::string("the file is left as it was: ") + remedy + " or give another --project";
}

} // namespace

CHostSession::CHostSession(Options options, Printer print)
    : m_options(std::move(options)), m_print(std::move(print)), m_loader(m_options.bundleFolder),
      m_projectFile(m_options.projectPath), m_projectLock(m_projectFile.place())
{
    // Once the session is ending, a modal dialog that comes up (the preset offer that arrives
    // just as the window closes) is closed at once: nothing would answer it.
    setModalEscape([this] { return stopRequested() || m_ending; },
                   [this] { closeModalDialogs(); });
}

CHostSession::~CHostSession()
{
    finish();
    setModalEscape({}, {});
}

void CHostSession::tellThePlugInTheApplicationQuits()
{
    // The line marks the moment: what went out before it is printed above it, and what the
    // plug-in sends at its end comes below it.
    if (!std::exchange(m_toldApplicationQuits, true)) {
        printHeldLines();
        m_print("the session is ending: the plug-in was told that the application quits");
    }
    KtPlatform::HostMainLoop::main().sendEvent(kEventClassApplication, kEventAppQuit);
}

void CHostSession::printHeldLines() const
{
    if (m_heldLines)
        m_heldLines();
}

void CHostSession::closeModalDialogs()
{
    // The session ends (not only a step's limit passed): the plug-in hears that the application
    // quits, also inside the loop that holds the host, and ends what holds it without a window
    // manager's close reaching it (a voice's send, whose window takes no input).
    if (stopRequested() || m_ending)
        tellThePlugInTheApplicationQuits();
    if (!m_window && !m_modalCloser) {
        m_print("a modal dialog of the plug-in holds the host; without a window of its own on an"
                " X server the host cannot close it");
        return;
    }
    const int asked = m_window ? m_window->closeModalWindowsOfProcess() : m_modalCloser();
    m_print("a modal dialog of the plug-in held the host: " + std::to_string(asked)
            + " modal window(s) of the plug-in asked to close, as a window manager does");
}

std::string CHostSession::stopCause() const
{
    return interrupted() ? "an interrupt" : "a close of the host's window";
}

void CHostSession::windowWatch(EventLoopTimerRef, void* data)
{
    static_cast<CHostSession*>(data)->passOnNewSize();
}

void CHostSession::passOnNewSize()
{
    int width = 0, height = 0;
    // A Move in progress lets the main loop run, which comes back here: the next round takes the
    // size that came meanwhile.
    if (m_passingOnSize || !m_page || !m_window || !m_window->takeNewSize(&width, &height))
        return;
    m_passingOnSize = true;
    IPropertyPage* page = m_page;
    const tagRECT rectangle{0, 0, width, height};
    const HRESULT moved = callOnHostThread([&] { return page->Move(&rectangle); });
    report("IPropertyPage::Move(" + std::to_string(width) + " x " + std::to_string(height)
               + ") from a host thread",
           moved, moved == 0);
    m_passingOnSize = false;
}

bool CHostSession::report(const std::string& step, HRESULT result, bool ok, const std::string& detail)
{
    std::string line = step + ": " + resultText(result);
    if (!detail.empty())
        line += ", " + detail;
    if (!ok) {
        line += " (failed)";
        if (m_firstError.empty())
            m_firstError = line;
    }
    m_print(line);
    return ok;
}

bool CHostSession::fail(const std::string& message)
{
    if (m_firstError.empty())
        m_firstError = message;
    m_print("error: " + message);
    return false;
}

bool CHostSession::run()
{
    // A project that cannot be read, loaded or saved again opens no session: the work done in it
    // could not be kept.
    if (start() && loadProject()) {
        choosePorts();
        if (connect()) {
            if (awaitProjectLoad()) {
                recall();
                if (m_options.script) {
                    if (!m_options.script(*this))
                        fail("the script failed");
                } else {
                    activatePage();
                    keepRunning();
                }
                deactivatePage();
            }
            saveProject();
            m_projectSaveDone = true;
        }
    }
    finish();
    m_print(failed() ? "session: FAILED: " + m_firstError : std::string("session: OK"));
    return !failed();
}

bool CHostSession::start()
{
    m_print("plug-in library: " + m_loader.libraryPath());
    // Qt's platform plug-in for X ends the whole process when its display does not open: the
    // person is told which display, and the session ends before the plug-in's Qt starts. The
    // connection stays until the host's window is made on it, so that a bare X server has a
    // client while Qt connects and does not reset under it.
    std::string error;
    if (pluginDrawsOnX()) {
        m_display =
            KtPlatform::DisplayConnection::open(&error, m_options.displayRetryLimit, m_print);
        if (!m_display)
            return fail(error + " (start an X server there, or run without DISPLAY)");
        KtPlatform::whenDisplayIsLost([this] { endAtDisplayLoss(); });
        m_display->giveTheKeyboardToThePointerIfNowhere();
    }
    // The plug-in's Qt starts here. Nothing is loaded yet: a crash of its start because the X
    // server went meanwhile ends the session with that cause alone.
    std::optional<KtPlatform::DisplayLossGuard> guard;
    if (m_display)
        guard.emplace("error: " + displayLossCause() + "\nsession: FAILED: " + displayLossCause()
                      + '\n');
    IUnknown* object = m_loader.create(kIID_IHXInitialise, &error);
    guard.reset();
    if (!object)
        return fail(error);
    void* asked = nullptr;
    HRESULT result = object->QueryInterface(kIID_IHXInitialise, &asked);
    object->Release();
    if (!report("QueryInterface(IHXInitialise)", result, result == 0 && asked))
        return false;
    m_component = static_cast<IHXInitialise*>(asked);
    asked = nullptr;
    result = m_component->QueryInterface(kIID_IPersistStream, &asked);
    if (!report("QueryInterface(IPersistStream)", result, result == 0 && asked))
        return false;
    m_persistence = static_cast<IPersistStream*>(asked);
    m_document = new CHostDocument;
    return startMidi();
}

bool CHostSession::startMidi()
{
    if (m_options.midi.empty() && !m_options.openBackend)
        return true;
    std::unique_ptr<CPortBackend> backend = m_options.openBackend
        ? m_options.openBackend()
        : openPortBackend(m_options.midi, m_options.simulatorModule, m_options.definitionFolder,
                          m_print);
    if (!backend)
        return fail("no MIDI backend could be opened");
    m_midi = new CHostMidi(std::move(backend));
    m_document->setMidi(m_midi);
    // The backend's thread tells the plug-in; the plug-in carries the news to its GUI thread.
    CHostDocument* document = m_document;
    m_midi->setPortsChangedHandler([document] { document->notifyPortsChanged(); });
    return true;
}

void CHostSession::finishMidi()
{
    if (!m_midi)
        return;
    const CHostMidi::Statistics counts = m_midi->statistics();
    const std::string instrument = m_midi->endReport();
    m_midi->shutdown();
    if (m_document)
        m_document->setMidi(nullptr);
    m_midi->Release();
    m_midi = nullptr;
    m_print("MIDI: " + std::to_string(counts.sent) + " messages sent, "
            + std::to_string(counts.refused) + " refused; " + std::to_string(counts.received)
            + " received, " + std::to_string(counts.delivered) + " taken by the plug-in, "
            + std::to_string(counts.dropped + counts.notTaken) + " dropped");
    if (!instrument.empty())
        m_print(instrument);
}

bool CHostSession::loadProject()
{
    if (m_options.projectPath.empty()) {
        m_print("project: none given; nothing is loaded or saved");
        return true;
    }
    const std::string project = m_projectFile.shownPath();
    if (m_options.projectPath.front() != '/' && currentFolderRemoved())
        return refuseProject("the folder the host was started in has been removed, so the "
                             "project's name " + project + " leads to no folder",
                             "start the host in a folder that exists, or give --project as a "
                             "full path");
    // A name that ends in "/" (or "/" itself) names a folder, which no save could replace.
    if (m_projectFile.place().name().empty())
        return refuseProject("the project's name " + project + " names a folder, not a file",
                             "give a file's name as --project");
    // Held first, so that what is read is no other host's work in progress. A lock file that
    // cannot be made (the folder missing or not writable) is said only when the checks below,
    // which then fail in their own words, pass.
    std::string lockError;
    long holder = 0;
    const CProjectLock::Result locked = m_projectLock.acquire(&lockError, &holder);
    if (locked == CProjectLock::Result::InUse)
        return refuseProject("the project file " + project + " is in use by another host: "
                                 + (holder > 0 ? "process " + std::to_string(holder) + " holds it"
                                               : std::string("it has just taken it"))
                                 + " (" + printedName(m_projectLock.path()) + ")",
                             "end that host's session first or give another --project");
    // What killed hosts left that no one will finish: saves of this project (no other host saves
    // it while this one holds it), and recoveries of any project.
    if (locked == CProjectLock::Result::Held)
        if (const int removed = m_projectFile.removeSaveLeftovers())
            m_print("project: removed " + std::to_string(removed) + " hidden file(s) that saves "
                    "killed before their end left beside it");
    const CProjectFile::Tidied tidied = CProjectFile::tidyRecoveryFolder();
    for (const std::string& linked : tidied.linked)
        m_print("project: " + printedName(linked) + " is the whole recovery file of a session "
                "killed before it was named; named now");
    if (tidied.removed > 0)
        m_print("project: removed " + std::to_string(tidied.removed) + " recovery file(s) that "
                "sessions killed while writing them left cut short");
    // The work of a session before that could not write the file is not lost on the person: it
    // is named at every start for as long as it is there.
    for (const CProjectFile::Recovery& recovery : m_projectFile.recoveries()) {
        using Standing = CProjectFile::Recovery::Standing;
        alert("project: " + printedName(recovery.path) + " is a recovery file of " + project
              + (recovery.standing == Standing::Same ? ", with the same bytes as it"
                 : recovery.standing == Standing::Newer
                     ? ", newer than it"
                     : ", which was saved after it with other bytes (compare them before you"
                       " copy one over the other)")
              + ": the work of a session that could not write it; to go on with it, end this"
                " session and copy it over " + project
              + ", or give it as --project; once it is not needed, remove it");
    }
    const auto refuseUnlocked = [&] {
        return refuseProject(lockError, "the project is left as it was: see to its lock file or"
                                        " give another --project");
    };
    std::string error;
    if (!m_projectFile.exists()) {
        if (!m_projectFile.checkWritable(&error))
            return refuseProject(error, "give a --project in a folder that can be written");
        if (locked != CProjectLock::Result::Held)
            return refuseUnlocked();
        m_print("project: " + project + " does not exist yet; the session starts empty");
        return true;
    }
    const std::string moveAside = projectAdvice(CProjectFile::Problem::Other);
    CProjectFile::Problem problem = CProjectFile::Problem::None;
    CHostStream* stream = m_projectFile.read(&error, &problem);
    if (!stream)
        return refuseProject(error, projectAdvice(problem));
    // The session ends by replacing the file: a file it could not replace opens none.
    if (!m_projectFile.checkWritable(&error, &problem)) {
        stream->Release();
        return refuseProject(error, projectAdvice(problem));
    }
    if (locked != CProjectLock::Result::Held) {
        stream->Release();
        return refuseUnlocked();
    }
    if (!m_persistence) {
        stream->Release();
        return fail("no persistence to load the project into");
    }
    // Before HXConnect the plug-in reads and checks the whole chunk, keeps it and loads it on its
    // GUI thread once the connection has made its console. A chunk it refuses is refused here; a
    // file it reads only in part holds more than a project the host saved.
    const HRESULT result = callOnHostThread([&] { return m_persistence->Load(stream); });
    const size_t size = stream->bytes().size();
    const size_t read = stream->position();
    std::string detail = project + ", " + std::to_string(size) + " bytes";
    if (result != 0)
        detail += ": the plug-in refuses it (a damaged project, or one of a form it does not read)";
    if (!report("IPersistStream::Load from a host thread, before HXConnect", result, result == 0,
                detail)) {
        stream->Release();
        return refuseProject({}, moveAside);
    }
    if (read != size) {
        stream->Release();
        return refuseProject("the plug-in could not load the project " + project
                                 + ": it read " + std::to_string(read) + " of " + std::to_string(size)
                                 + " bytes and stopped (a chunk it does not read)",
                             moveAside);
    }
    m_loadStream = stream;
    return true;
}

bool CHostSession::refuseProject(const std::string& error, const std::string& whatToDo)
{
    releaseProjectLock();
    m_projectUnreadable = true;
    if (!error.empty())
        fail(error);
    m_print("project: no session is opened on " + m_projectFile.shownPath() + "; " + whatToDo);
    return false;
}

void CHostSession::releaseProjectLock()
{
    if (const std::string kept = m_projectLock.release(); !kept.empty())
        alert("project: " + kept);
}

bool CHostSession::connect()
{
    if (!m_component)
        return false;
    ULONG flags = 0;
    IHXAsyncOutput* output = m_midi ? m_midi->output() : nullptr;
    const HRESULT result = callOnHostThread([&] {
        return m_component->HXConnect(m_document->unknown(), output, kHXInitialiseDocument, 0,
                                      &flags);
    });
    m_connected = result == 0;
    if (!report("HXConnect from a host thread", result, m_connected,
                "flags " + resultText(HRESULT(flags))))
        return false;
    if (m_midi) {
        void* filter = nullptr;
        const HRESULT asked = m_component->QueryInterface(kIID_IHXEventFilter, &filter);
        if (report("QueryInterface(IHXEventFilter)", asked, asked == 0 && filter)) {
            m_midi->setEventFilter(static_cast<IHXEventFilter*>(filter));
            static_cast<IHXEventFilter*>(filter)->Release();
        }
    }
    return true;
}

bool CHostSession::awaitProjectLoad()
{
    if (!m_loadStream)
        return true;
    CHostStream* stream = m_loadStream;
    m_loadStream = nullptr;
    // The plug-in holds a reference on the stream until it has read it.
    const bool ran = runMainLoopUntil([stream] { return stream->references() == 1; },
                                      m_options.loadLimit);
    std::vector<uint8_t> loaded = stream->bytes();
    const size_t size = loaded.size();
    const size_t read = stream->position();
    const bool readPastEnd = stream->readPastEnd();
    stream->Release();
    const std::string file = m_projectFile.shownPath();
    if (!ran) {
        m_projectUnreadable = true;
        return fail("the plug-in did not read the project " + file + " within "
                    + std::to_string(m_options.loadLimit.count()) + " ms");
    }
    // The plug-in refused at Load what it could not use; a file it can use is read exactly to its
    // end (bytes after the chunk are no part of a project the host saved).
    if (read != size || readPastEnd) {
        m_projectUnreadable = true;
        return fail("the plug-in could not load the project " + file + ": it read " + std::to_string(read)
                    + " of " + std::to_string(size) + " bytes"
                    + (readPastEnd ? " and wanted more (a truncated chunk?)"
                                   : " and stopped (a chunk it does not read)"));
    }
    const bool portChoice = std::exchange(m_loadingPortChoice, false);
    if (!portChoice)
        m_projectBytes = std::move(loaded);
    m_print(portChoice
                ? "ports chosen: the plug-in read the " + std::to_string(size) + " bytes naming them"
                : "project loaded: " + std::to_string(size) + " bytes read");
    return true;
}

bool CHostSession::choosePorts()
{
    // A project the host loaded (or could not load) keeps its own choice.
    if ((m_options.recall.empty() && !m_options.script) || !m_midi || !m_persistence || m_loadStream
        || m_projectUnreadable)
        return true;
    std::string inputName, outputName;
    const std::optional<PortTableEntry> input = onlyPort(*m_midi, false, &inputName);
    const std::optional<PortTableEntry> output = onlyPort(*m_midi, true, &outputName);
    if (!input || !output) {
        m_print("ports: the plug-in keeps the ports of its own settings (the host has more than"
                " one port a direction)");
        return true;
    }
    auto* stream = new CHostStream(portChoiceChunk(input->id, output->id));
    const HRESULT result = callOnHostThread([&] { return m_persistence->Load(stream); });
    if (!report("IPersistStream::Load of the port choice from a host thread, before HXConnect",
                result, result == 0, "input " + inputName + ", output " + outputName)) {
        stream->Release();
        return false;
    }
    m_loadStream = stream;
    m_loadingPortChoice = true;
    return true;
}

bool CHostSession::recall()
{
    return m_options.recall.empty() || recall(m_options.recall);
}

bool CHostSession::recall(const std::string& what)
{
    const size_t colon = what.find(':');
    const std::string direction = what.substr(0, colon);
    const std::string feature = colon == std::string::npos ? std::string() : what.substr(colon + 1);
    if ((direction != "upload" && direction != "download") || feature.empty())
        return fail("recall: \"" + what + "\" is not upload:FEATURE or download:FEATURE");
    if (!m_connected)
        return fail("recall: the plug-in is not connected");
    void* asked = nullptr;
    const HRESULT askedResult = m_component->QueryInterface(kIID_IHXServices, &asked);
    if (!report("QueryInterface(IHXServices)", askedResult, askedResult == 0 && asked))
        return false;
    auto* services = static_cast<IHXServices*>(asked);

    // The plug-in's features, ";" between names: the first stands for all of them (mask 0),
    // the n-th after it for bit n - 1.
    char16_t* names = nullptr;
    const HRESULT listed = callOnHostThread([&] {
        return services->HXRecallFeatureSet(nullptr, &names, nullptr, nullptr, nullptr);
    });
    std::vector<std::string> features(1);
    for (size_t i = 0; names && names[i]; ++i) {
        if (names[i] == u';')
            features.emplace_back();
        else
            features.back().push_back(char(names[i] < 0x80 ? names[i] : '?'));
    }
    std::free(names);
    std::string offered;
    for (const std::string& name : features)
        offered += (offered.empty() ? "" : ", ") + name;
    if (!report("IHXServices::HXRecallFeatureSet", listed, listed == 0, offered)) {
        services->Release();
        return false;
    }
    size_t index = 0;
    while (index < features.size() && features[index] != feature)
        ++index;
    if (index == features.size()) {
        services->Release();
        return fail("recall: the plug-in offers no feature \"" + feature + "\"");
    }
    const ULONG mask = index == 0 ? 0 : ULONG(1) << (index - 1);

    auto* handler = new CHostProgressHandler(m_print);
    const bool upload = direction == "upload";
    // A host thread's call returns once the recall has ended; the main loop runs meanwhile. The
    // plug-in reports a failure to the handler's completion; a recall that went well ends with
    // its completion text as the last progress.
    const HRESULT result =
        callOnHostThread([&] { return services->HXRecall(upload, handler, mask); });
    services->Release();
    report("IHXServices::HXRecall(" + direction + ", " + feature + ") from a host thread", result,
           result == 0);
    m_recallResult = handler->completion().value_or(result);
    handler->Release();
    return report("recall result", *m_recallResult, *m_recallResult == 0);
}

bool CHostSession::activatePage()
{
    m_ending = false;
    if (!m_options.showPage || !m_connected)
        return true;
    std::string error;
    IUnknown* object = m_loader.create(kIID_IPropertyPage, &error);
    if (!object)
        return fail(error);
    void* asked = nullptr;
    const HRESULT found = object->QueryInterface(kIID_IPropertyPage, &asked);
    object->Release();
    if (!report("QueryInterface(IPropertyPage)", found, found == 0 && asked))
        return false;
    m_page = static_cast<IPropertyPage*>(asked);
    IUnknown* objects[] = {m_component};
    const HRESULT handed = callOnHostThread([&] { return m_page->SetObjects(1, objects); });
    if (!report("IPropertyPage::SetObjects from a host thread", handed, handed == 0))
        return false;
    tagPROPPAGEINFO info{};
    const HRESULT described = m_page->GetPageInfo(&info);
    const std::string title = asciiOf(info.title);
    const int width = info.width;
    const int height = info.height;
    std::free(info.title);
    std::free(info.documentString);
    std::free(info.helpFile);
    if (!report("IPropertyPage::GetPageInfo", described,
                described == 0 && width > 0 && height > 0,
                "\"" + title + "\", " + std::to_string(width) + " x " + std::to_string(height)))
        return false;

    std::string why = "the plug-in does not draw on an X server";
    if (m_display)
        m_window = KtPlatform::HostWindow::open(std::move(m_display), title, width, height, &why);
    if (m_window) {
        m_print("window: " + std::to_string(m_window->id()) + ", " + std::to_string(width) + " x "
                + std::to_string(height) + ", on display " + std::getenv("DISPLAY"));
        // Every new size of the window goes on to the page, also while a script runs.
        m_windowWatch = KtPlatform::HostMainLoop::main().installTimer(
            kWindowWatchInterval, kWindowWatchInterval, &CHostSession::windowWatch, this);
    }
    else
        m_print("window: none (" + why + "); the page makes a window of its own");
    void** handle = reinterpret_cast<void**>(m_window ? m_window->id() : 0);
    const tagRECT rectangle{0, 0, width, height};
    const HRESULT activated =
        callOnHostThread([&] { return m_page->Activate(handle, &rectangle, false); });
    if (!report("IPropertyPage::Activate from a host thread", activated, activated == 0))
        return false;
    const HRESULT shown = callOnHostThread([&] { return m_page->Show(1); });
    return report("IPropertyPage::Show(1) from a host thread", shown, shown == 0);
}

bool CHostSession::keepRunning()
{
    if (!m_window) {
        runMainLoopUntil([this] { return stopRequested(); }, m_options.settle);
        return true;
    }
    m_print("running until the window is closed");
    runMainLoopUntil([this] { return stopRequested(); }, std::chrono::milliseconds::max());
    m_print(windowCloseRequested() ? "window closed" : "stopped");
    return true;
}

bool CHostSession::deactivatePage()
{
    m_ending = true;
    // Every end, whatever its cause, begins so: the plug-in takes no more input, stops a send
    // still running and sends the instrument the edit whole where a send left it on another
    // voice, before its page goes and the project is saved.
    if (m_connected && !m_toldApplicationQuits)
        tellThePlugInTheApplicationQuits();
    if (m_windowWatch) {
        KtPlatform::HostMainLoop::main().removeTimer(std::exchange(m_windowWatch, nullptr));
    }
    if (!m_page)
        return true;
    IPropertyPage* page = std::exchange(m_page, nullptr);
    const HRESULT deactivated = callOnHostThread([page] { return page->Deactivate(); });
    report("IPropertyPage::Deactivate from a host thread", deactivated, deactivated == 0);
    // A call the page posted to its GUI thread holds it until that call has run.
    const ULONG left = callOnHostThread([page] { return page->Release(); });
    m_print("final Release of the property page from a host thread: "
            + (left == 0 ? std::string("no references left")
                         : std::to_string(left) + " held by its posted calls"));
    // The plug-in removes its user interface on its GUI thread, this thread: the main loop runs
    // until it has left the host's window, which goes only then.
    if (m_window) {
        KtPlatform::HostWindow* window = m_window.get();
        if (!runMainLoopUntil([window] { return !window->hasChildren(); }, kWindowLeaveLimit))
            fail("the plug-in did not leave the host's window within "
                 + std::to_string(kWindowLeaveLimit.count()) + " ms");
        m_window.reset();
    }
    return !failed();
}

bool CHostSession::saveProject()
{
    if (m_options.projectPath.empty() || !m_persistence)
        return true;
    if (m_projectUnreadable) {
        m_print("project not saved: " + m_projectFile.shownPath()
                + " could not be loaded and would be replaced; the file is left as it was");
        return false;
    }
    if (!m_connected)
        return fail("project not saved: the plug-in is not connected");
    // Once the X server has gone the plug-in's GUI thread, this one, saves: it cannot run the
    // main loop that a host thread's call waits on.
    const auto onPlugIn = [this](auto call) { return m_displayLost ? call() : callOnHostThread(call); };
    const HRESULT dirty = onPlugIn([&] { return m_persistence->IsDirty(); });
    report("IsDirty", dirty, true,
           dirty == 0 ? "the editor reports changes not yet saved"
                      : "the editor reports no changes since the project was loaded or saved");
    auto* stream = new CHostStream;
    const HRESULT result = onPlugIn([&] { return m_persistence->Save(stream, true); });
    const std::vector<uint8_t> bytes = stream->bytes();
    stream->Release();
    if (!report(m_displayLost ? "IPersistStream::Save on the plug-in's GUI thread"
                              : "IPersistStream::Save from a host thread",
                result, result == 0, std::to_string(bytes.size()) + " bytes"))
        return false;
    // The file is checked again: one made read-only meanwhile is not written over, by root either.
    std::string error;
    if (!m_projectFile.checkWritable(&error) || !m_projectFile.save(bytes, &error)) {
        fail(error);
        return saveRecovery(bytes);
    }
    // Said by the bytes themselves: the editor's own mark leaves out some of what a project
    // keeps (the windows' places, a voice's place in the library).
    m_print(!m_projectBytes ? "project: new, made by this session"
                : *m_projectBytes == bytes
                ? "project: unchanged by this session (the same bytes as it held)"
                : "project: changed by this session");
    m_projectBytes = bytes;
    // Into the file the session loaded, in the folder of its start, wherever that is now.
    const CProjectPlace& place = m_projectFile.place();
    const std::optional<std::string> folderNow = place.currentFolderPath();
    m_print("project saved: "
            + (!folderNow ? printedName(place.name()) + " in its folder, which was "
                       + printedName(place.folderPath())
                       + " at the start and whose path now cannot be told (moved too deep, or"
                         " another folder mounted at that path)"
               : *folderNow == place.folderPath()
                   ? savedFileName()
                   : printedName(*folderNow + '/' + place.name()) + " (its folder was moved from "
                       + printedName(place.folderPath()) + " during the session)")
            + ", " + std::to_string(bytes.size()) + " bytes");
    return true;
}

std::string CHostSession::savedFileName() const
{
    // The name given, while it still leads to the file saved; a link retargeted during the
    // session leads elsewhere.
    const CProjectPlace& place = m_projectFile.place();
    const std::string file = place.folderPath() + '/' + place.name();
    if (resolvedProjectPath(m_projectFile.path()) == file)
        return m_projectFile.shownPath();
    return printedName(file) + " (the name " + m_projectFile.shownPath()
        + " now leads elsewhere)";
}

bool CHostSession::saveRecovery(const std::vector<uint8_t>& bytes)
{
    std::string error;
    const std::string recovery = m_projectFile.saveRecovery(bytes, &error);
    if (recovery.empty()) {
        alert("project: the session's work is lost: " + m_projectFile.shownPath()
              + " could not be written, nor a recovery file: " + error);
        return false;
    }
    m_print("project saved to a recovery file: " + printedName(recovery) + ", "
            + std::to_string(bytes.size()) + " bytes");
    alert("project: " + m_projectFile.shownPath() + " could not be written; the session's work is in "
          + printedName(recovery) + " (give it as --project to go on with it)");
    return false;
}

std::string CHostSession::displayLossCause()
{
    return std::string("the X server of display ") + std::getenv("DISPLAY")
        + " has gone; the session ends as at an interrupt";
}

void CHostSession::endAtDisplayLoss()
{
    m_displayLost = true;
    fail(displayLossCause());
    // The end as at an interrupt, but for what needs the display: the plug-in stops its input
    // and a running send and sends the edit, then the project is saved.
    if (m_connected && !m_toldApplicationQuits)
        tellThePlugInTheApplicationQuits();
    if (!m_projectSaveDone)
        saveProject();
    releaseProjectLock();
    // The edit sent back must reach the instrument before the process goes.
    if (m_midi) {
        m_midi->flushOutput();
        // No later print comes: what the end sent is said here.
        printHeldLines();
        if (const std::string instrument = m_midi->endReport(); !instrument.empty())
            m_print(instrument);
    }
    m_print("session: FAILED: " + m_firstError);
    // Qt would end the process next with plug-in threads still running; nothing else of the
    // session can reach the person now.
    std::fflush(nullptr);
    std::_Exit(1);
}

void CHostSession::alert(const std::string& line) const
{
    if (m_options.alert)
        m_options.alert(line);
    else
        m_print(line);
}

bool CHostSession::finish()
{
    if (m_finished)
        return !failed();
    m_finished = true;
    deactivatePage();
    if (m_loadStream) {
        m_loadStream->Release();
        m_loadStream = nullptr;
    }
    // No event reaches the filter once the plug-in disconnects. The delivery still running may
    // wait for the plug-in's GUI thread, so the main loop runs meanwhile.
    if (m_midi)
        runOnHostThread([this] { m_midi->setEventFilter(nullptr); });
    if (m_connected) {
        const HRESULT result = callOnHostThread([&] { return m_component->HXDisconnect(); });
        m_connected = false;
        report("HXDisconnect from a host thread", result, result == 0);
    }
    if (m_persistence) {
        m_persistence->Release();
        m_persistence = nullptr;
    }
    if (m_component) {
        IHXInitialise* component = m_component;
        m_component = nullptr;
        const ULONG left = callOnHostThread([component] { return component->Release(); });
        if (left == 0)
            m_print("final Release from a host thread: no references left");
        else
            fail("final Release from a host thread left " + std::to_string(left) + " references");
    }
    if (m_atEnd)
        std::exchange(m_atEnd, {})();
    finishMidi();
    if (m_document) {
        m_document->Release();
        m_document = nullptr;
    }
    std::string error;
    if (m_loader.loaded()) {
        if (m_loader.unload(m_options.unloadLimit, &error))
            m_print("unload: the plug-in library is unloaded");
        else
            fail(error);
    }
    KtPlatform::whenDisplayIsLost({});
    // The plug-in's windows have gone: one that had the keyboard may have left it nowhere.
    if (!m_display && pluginDrawsOnX())
        m_display = KtPlatform::DisplayConnection::open(nullptr);
    if (m_display)
        m_display->giveTheKeyboardToThePointerIfNowhere();
    m_display.reset();
    releaseProjectLock();
    return !failed();
}

} // namespace KtHost
