#include "hostsession.h"

#include "hostthreadcall.h"

namespace KtHost {

CHostSession::CHostSession(Options options, Printer print)
    : m_options(std::move(options)), m_print(std::move(print)), m_loader(m_options.bundleFolder),
      m_projectFile(m_options.projectPath)
{
}

CHostSession::~CHostSession()
{
    finish();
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
    if (start()) {
        // A project that does not load leaves a session that still runs; only its file is not
        // replaced at the end.
        loadProject();
        if (connect()) {
            awaitProjectLoad();
            keepRunning();
            saveProject();
        }
    }
    finish();
    m_print(failed() ? "session: FAILED: " + m_firstError : std::string("session: OK"));
    return !failed();
}

bool CHostSession::start()
{
    m_print("plug-in library: " + m_loader.libraryPath());
    std::string error;
    IUnknown* object = m_loader.create(kIID_IHXInitialise, &error);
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
    return true;
}

bool CHostSession::loadProject()
{
    if (m_options.projectPath.empty()) {
        m_print("project: none given; nothing is loaded or saved");
        return true;
    }
    if (!m_projectFile.exists()) {
        m_print("project: " + m_projectFile.path() + " does not exist yet; the session starts empty");
        return true;
    }
    std::string error;
    CHostStream* stream = m_projectFile.read(&error);
    if (!stream) {
        m_projectUnreadable = true;
        return fail(error);
    }
    if (!m_persistence) {
        stream->Release();
        return fail("no persistence to load the project into");
    }
    // Before HXConnect the plug-in keeps the stream and reads it on its GUI thread once the
    // connection has made its console.
    const HRESULT result = callOnHostThread([&] { return m_persistence->Load(stream); });
    const std::string detail = m_projectFile.path() + ", " + std::to_string(stream->bytes().size())
        + " bytes";
    if (!report("IPersistStream::Load from a host thread, before HXConnect", result, result == 0,
                detail)) {
        m_projectUnreadable = true;
        stream->Release();
        return false;
    }
    m_loadStream = stream;
    return true;
}

bool CHostSession::connect()
{
    if (!m_component)
        return false;
    ULONG flags = 0;
    const HRESULT result = callOnHostThread([&] {
        return m_component->HXConnect(m_document->unknown(), nullptr, kHXInitialiseDocument, 0,
                                      &flags);
    });
    m_connected = result == 0;
    return report("HXConnect from a host thread", result, m_connected,
                  "flags " + resultText(HRESULT(flags)));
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
    const size_t size = stream->bytes().size();
    const size_t read = stream->position();
    const bool readPastEnd = stream->readPastEnd();
    stream->Release();
    const std::string file = m_projectFile.path();
    if (!ran) {
        m_projectUnreadable = true;
        return fail("the plug-in did not read the project " + file + " within "
                    + std::to_string(m_options.loadLimit.count()) + " ms");
    }
    // The plug-in answers the host nothing about a deferred load; a chunk it could use is read
    // exactly to its end.
    if (read != size || readPastEnd) {
        m_projectUnreadable = true;
        return fail("the plug-in could not load the project " + file + ": it read " + std::to_string(read)
                    + " of " + std::to_string(size) + " bytes"
                    + (readPastEnd ? " and wanted more (a truncated chunk?)"
                                   : " and stopped (a chunk it does not read)"));
    }
    m_print("project loaded: " + std::to_string(size) + " bytes read");
    return true;
}

bool CHostSession::keepRunning()
{
    runMainLoopUntil([] { return false; }, m_options.settle);
    return true;
}

bool CHostSession::saveProject()
{
    if (m_options.projectPath.empty() || !m_persistence)
        return true;
    if (m_projectUnreadable) {
        m_print("project not saved: " + m_projectFile.path()
                + " could not be loaded and would be replaced; the file is left as it was");
        return false;
    }
    if (!m_connected)
        return fail("project not saved: the plug-in is not connected");
    const HRESULT dirty = callOnHostThread([&] { return m_persistence->IsDirty(); });
    report("IsDirty", dirty, true, dirty == 0 ? "changed since the last save" : "no changes");
    auto* stream = new CHostStream;
    const HRESULT result = callOnHostThread([&] { return m_persistence->Save(stream, true); });
    const std::vector<uint8_t> bytes = stream->bytes();
    stream->Release();
    if (!report("IPersistStream::Save from a host thread", result, result == 0,
                std::to_string(bytes.size()) + " bytes"))
        return false;
    std::string error;
    if (!m_projectFile.save(bytes, &error))
        return fail(error);
    m_print("project saved: " + m_projectFile.path() + ", " + std::to_string(bytes.size()) + " bytes");
    return true;
}

bool CHostSession::finish()
{
    if (m_finished)
        return !failed();
    m_finished = true;
    if (m_loadStream) {
        m_loadStream->Release();
        m_loadStream = nullptr;
    }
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
    return !failed();
}

} // namespace KtHost
