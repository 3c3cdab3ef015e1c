#include "hostscript.h"

#include "hostsession.h"
#include "hoststream.h"
#include "hostthreadcall.h"
#include "scriptagent.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <sstream>

namespace KtHost {

namespace {

// ---- parsing

std::vector<std::string> wordsOf(const std::string& line)
{
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// A whole decimal number with an optional sign, in int range.
bool numberOf(const std::string& text, int* value, bool allowSign)
{
    size_t at = 0;
    if (allowSign && !text.empty() && (text[0] == '+' || text[0] == '-'))
        at = 1;
    if (at == text.size() || text.size() - at > 9
        || text.find_first_not_of("0123456789", at) != std::string::npos)
        return false;
    *value = std::stoi(text);
    return true;
}

// "within MS" at the end of a waiting step: taken off `words`. False with the reason when it is
// malformed.
bool takeLimit(std::vector<std::string>& words, ScriptStep& step, std::string* why)
{
    const auto at = std::find(words.begin(), words.end(), "within");
    if (at == words.end())
        return true;
    int ms = 0;
    if (words.end() - at != 2 || !numberOf(*(at + 1), &ms, false) || ms <= 0) {
        *why = "\"within\" takes one number of milliseconds above 0, at the end of the step";
        return false;
    }
    step.limit = std::chrono::milliseconds(ms);
    words.erase(at, words.end());
    return true;
}

bool parseLine(std::vector<std::string> words, ScriptStep& step, std::string* why)
{
    const std::string command = words.front();
    const bool waits =
        command == "open" || command == "receive" || command == "turn" || command == "play";
    if (waits && !takeLimit(words, step, why))
        return false;
    const size_t arguments = words.size() - 1;
    if (command == "open") {
        int element = 0;
        if (arguments == 1 && words[1] == "voiceedit") {
            step.module = kVoiceEditModule;
            step.editorId = kVoiceEditId;
            step.width = kVoiceEditWidth;
            step.height = kVoiceEditHeight;
            step.windowClass = "VoiceEdit";
            step.windowTitle = "the voice edit window";
        } else if (arguments == 2 && words[1] == "element" && numberOf(words[2], &element, false)
                   && element >= 1 && element <= 4) {
            step.module = kNormalElementModule;
            step.editorId = element;
            step.width = kNormalElementWidth;
            step.height = kNormalElementHeight;
            step.windowClass = "NormalElement";
            step.windowTitle = "the normal element " + words[2] + " window";
        } else {
            *why = "open takes the window to open: \"open voiceedit\" or \"open element N\" "
                   "(N 1 to 4)";
            return false;
        }
        step.kind = ScriptStep::Kind::Open;
        return true;
    }
    if (command == "receive") {
        if (arguments != 1 || words[1] != "editbuffer") {
            *why = "receive takes what to receive: \"receive editbuffer\"";
            return false;
        }
        step.kind = ScriptStep::Kind::Receive;
        return true;
    }
    if (command == "turn") {
        if (arguments != 2 || !numberOf(words[2], &step.amount, true) || step.amount == 0
            || std::abs(step.amount) > 127) {
            *why = "turn takes a control's object name and a number of steps (-127..127, not 0)";
            return false;
        }
        step.kind = ScriptStep::Kind::Turn;
        step.name = words[1];
        return true;
    }
    if (command == "play") {
        if (arguments != 1 || words[1] != "key") {
            *why = "play takes what to play: \"play key\"";
            return false;
        }
        step.kind = ScriptStep::Kind::Play;
        return true;
    }
    if (command == "screenshot") {
        if (arguments != 1 || words[1].size() < 5
            || words[1].compare(words[1].size() - 4, 4, ".png") != 0) {
            *why = "screenshot takes one file name ending in .png";
            return false;
        }
        step.kind = ScriptStep::Kind::Screenshot;
        step.name = words[1];
        return true;
    }
    if (command == "wait") {
        if (arguments != 1 || !numberOf(words[1], &step.amount, false) || step.amount > 600000) {
            *why = "wait takes a number of milliseconds (0..600000)";
            return false;
        }
        step.kind = ScriptStep::Kind::Wait;
        return true;
    }
    if (command == "quit") {
        if (arguments != 0) {
            *why = "quit takes nothing";
            return false;
        }
        step.kind = ScriptStep::Kind::Quit;
        return true;
    }
    *why = "unknown step \"" + command
        + "\" (open, receive, turn, play, screenshot, wait, quit)";
    return false;
}

// ---- the layout in the project chunk

constexpr size_t kChunkHeadSize = 12;   // "HXZT", "2000", the body length
constexpr size_t kLayoutEndSize = 32;   // four null values

void putU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(value >> shift));
}

uint32_t u32At(const std::vector<uint8_t>& bytes, size_t at)
{
    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16
        | uint32_t(bytes[at + 2]) << 8 | uint32_t(bytes[at + 3]);
}

// A null value as a Qt 3 data stream holds it: the invalid type and an empty string.
void putNullValue(std::vector<uint8_t>& out)
{
    putU32(out, 0);
    putU32(out, 0xFFFFFFFF);
}

// ---- what the session prints while a step waits

// Lines from the MIDI side (the plug-in's threads and the backend's), taken on the main thread.
class CTrafficLog {
public:
    void add(const std::string& line)
    {
        std::lock_guard lock(m_mutex);
        m_lines.push_back(line);
    }
    std::vector<std::string> take()
    {
        std::lock_guard lock(m_mutex);
        std::vector<std::string> lines(m_lines.begin(), m_lines.end());
        m_lines.clear();
        return lines;
    }

private:
    std::mutex m_mutex;
    std::deque<std::string> m_lines;
};

// The bytes of a "MIDI out: 90 3C 64" line; empty for other lines.
std::vector<int> outgoingBytes(const std::string& line)
{
    static const std::string prefix = "MIDI out: ";
    std::vector<int> bytes;
    if (line.compare(0, prefix.size(), prefix) != 0)
        return bytes;
    std::istringstream in(line.substr(prefix.size()));
    for (std::string word; in >> word && word.size() == 2;)
        bytes.push_back(std::stoi(word, nullptr, 16));
    return bytes;
}

bool isNoteOn(const std::vector<int>& bytes)
{
    return bytes.size() == 3 && (bytes[0] & 0xF0) == 0x90 && bytes[2] != 0;
}

bool isNoteOff(const std::vector<int>& bytes)
{
    return bytes.size() == 3
        && ((bytes[0] & 0xF0) == 0x80 || ((bytes[0] & 0xF0) == 0x90 && bytes[2] == 0));
}

constexpr const char* kStoredChange = "instrument: parameter change stored";
constexpr const char* kKeyboardClass = "CKeyboard";
constexpr const char* kVoiceEditClass = "VoiceEdit";
// How long painting is given before a picture is taken, and after a press before the release.
constexpr std::chrono::milliseconds kSettle{300};

class CRun {
public:
    CRun(CHostSession& session, const std::string& agentPath, const std::string& screenshots)
        : m_session(session), m_agentPath(agentPath), m_screenshots(screenshots)
    {
        if (CHostMidi* midi = m_session.midi())
            midi->setMonitor([this](const std::string& line) { m_log.add(line); });
    }
    ~CRun()
    {
        if (CHostMidi* midi = m_session.midi())
            midi->setMonitor(nullptr);
        if (m_library)
            dlclose(m_library);
    }

    bool step(const ScriptStep& step);
    bool quitRequested() const { return m_quit; }

private:
    void say(const ScriptStep& step, const std::string& text)
    {
        m_session.print("script line " + std::to_string(step.line) + ": " + text);
    }
    bool fail(const ScriptStep& step, const std::string& text)
    {
        say(step, "error: " + text);
        return false;
    }
    // Prints the log's lines; true when one of them fits `found`.
    bool printLog(const std::function<bool(const std::string&)>& found = {})
    {
        bool any = false;
        for (const std::string& line : m_log.take()) {
            m_session.print("  " + line);
            any = any || (found && found(line));
        }
        return any;
    }
    // Runs the main loop until a logged line fits `found` or the limit passes, printing the lines.
    bool awaitLine(const std::function<bool(const std::string&)>& found,
                   std::chrono::milliseconds limit)
    {
        bool seen = false;
        runMainLoopUntil([&] { return (seen = printLog(found) || seen) || m_session.stopRequestedNow(); },
                         limit);
        return seen || printLog(found);
    }
    bool ensurePage(const ScriptStep& step);

    bool open(const ScriptStep& step);
    bool receive(const ScriptStep& step);
    bool turn(const ScriptStep& step);
    bool play(const ScriptStep& step);
    bool screenshot(const ScriptStep& step);

    CHostSession& m_session;
    std::string m_agentPath;
    std::string m_screenshots;
    CTrafficLog m_log;
    void* m_library = nullptr;
    const ScriptAgent* m_agent = nullptr;
    bool m_quit = false;
};

bool CRun::ensurePage(const ScriptStep& step)
{
    if (!m_session.page()) {
        if (!m_session.activatePage())
            return fail(step, "the property page could not be shown");
    }
    if (m_agent)
        return true;
    m_library = dlopen(m_agentPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_library)
        return fail(step, "cannot load the script agent " + m_agentPath + ": " + dlerror());
    const auto entry = reinterpret_cast<ScriptAgentEntry>(dlsym(m_library, kScriptAgentEntryName));
    m_agent = entry ? entry() : nullptr;
    if (!m_agent)
        return fail(step, m_agentPath + " has no " + kScriptAgentEntryName);
    return true;
}

bool CRun::open(const ScriptStep& step)
{
    if (m_session.page())
        return fail(step, "the page is shown already: editor windows open from the saved layout,"
                          " so every open comes before the steps that show the page");
    IPersistStream* persistence = m_session.persistence();
    if (!persistence)
        return fail(step, "the plug-in has no persistence");
    auto* saved = new CHostStream;
    const HRESULT savedResult = callOnHostThread([&] { return persistence->Save(saved, false); });
    std::vector<uint8_t> chunk = saved->bytes();
    saved->Release();
    if (savedResult != 0)
        return fail(step, "IPersistStream::Save: " + resultText(savedResult));
    const std::string key = std::to_string(step.editorId) + ";" + step.module;
    std::string why;
    if (!addWindowToLayout(chunk, key, step.width, step.height, &why))
        return fail(step, why);
    auto* changed = new CHostStream(chunk);
    const HRESULT loaded = callOnHostThread([&] { return persistence->Load(changed); });
    changed->Release();
    if (loaded != 0)
        return fail(step, "IPersistStream::Load: " + resultText(loaded));
    say(step, "open: window " + key + " put into the saved window layout ("
                  + std::to_string(chunk.size()) + " bytes of project)");
    if (!ensurePage(step))
        return false;
    const char* windowClass = step.windowClass.c_str();
    if (!runMainLoopUntil([&] { return m_agent->visibleWidgetOfClass(windowClass); },
                          step.limit))
        return fail(step, step.windowTitle + " did not open within "
                              + std::to_string(step.limit.count()) + " ms");
    say(step, "open: " + step.windowTitle + " is shown");
    return true;
}

bool CRun::receive(const ScriptStep& step)
{
    m_log.take();
    // The console bounds the recall's waits itself; the call returns when the recall has ended.
    const bool received = m_session.recall("download:Current");
    printLog();
    if (!received)
        return fail(step, "the edit buffer was not received");
    // The window's controls show the received voice once the GUI thread has refreshed them.
    runMainLoopUntil([] { return false; }, kSettle);
    say(step, "receive: the edit buffer came from the instrument");
    return true;
}

bool CRun::turn(const ScriptStep& step)
{
    if (!ensurePage(step))
        return false;
    // Windows of the saved layout open after the page is shown.
    const char* name = step.name.c_str();
    if (!runMainLoopUntil([&] { return m_agent->visibleWidgetNamed(name); }, step.limit))
        return fail(step, "no visible control named " + step.name + " within "
                              + std::to_string(step.limit.count()) + " ms");
    m_log.take();
    std::string report;
    if (!m_agent->turn(name, step.amount, &report))
        return fail(step, report);
    say(step, "turn: " + report);
    const auto stored = [](const std::string& line) {
        return line.compare(0, std::strlen(kStoredChange), kStoredChange) == 0;
    };
    if (!awaitLine(stored, step.limit))
        return fail(step, "no parameter change reached the instrument's memory within "
                              + std::to_string(step.limit.count()) + " ms");
    return true;
}

bool CRun::play(const ScriptStep& step)
{
    if (!ensurePage(step))
        return false;
    // The keyboard lives in the voice edit window, which the saved layout may still be opening.
    if (!runMainLoopUntil(
            [this] {
                return m_agent->visibleWidgetOfClass(kKeyboardClass)
                    || m_agent->visibleWidgetOfClass(kVoiceEditClass);
            },
            step.limit))
        return fail(step, "no voice edit window to play on within "
                              + std::to_string(step.limit.count()) + " ms");
    m_log.take();
    std::string report;
    if (!m_agent->press(kKeyboardClass, true, &report)) {
        if (!report.empty())
            return fail(step, report);
        say(step, "play: no on-screen keyboard (CKeyboard) in the window; no key played");
        return true;
    }
    say(step, "play: " + report);
    const bool on =
        awaitLine([](const std::string& line) { return isNoteOn(outgoingBytes(line)); }, step.limit);
    runMainLoopUntil([] { return false; }, kSettle);
    m_agent->press(kKeyboardClass, false, &report);
    say(step, "play: " + report);
    const bool off = awaitLine(
        [](const std::string& line) { return isNoteOff(outgoingBytes(line)); }, step.limit);
    if (!on)
        return fail(step, "no note on (9n) at the host's MIDI output within "
                              + std::to_string(step.limit.count()) + " ms");
    if (!off)
        return fail(step, "no note off (8n) at the host's MIDI output within "
                              + std::to_string(step.limit.count()) + " ms");
    return true;
}

bool CRun::screenshot(const ScriptStep& step)
{
    if (!ensurePage(step))
        return false;
    runMainLoopUntil([] { return false; }, kSettle);
    std::filesystem::path file(step.name);
    if (file.is_relative())
        file = std::filesystem::path(m_screenshots) / file;
    const KtPlatform::HostWindow* window = m_session.window();
    std::string report;
    if (!m_agent->grab(window ? (unsigned long)window->id() : 0UL, file.c_str(), &report))
        return fail(step, report);
    say(step, "screenshot: " + report);
    return true;
}

bool CRun::step(const ScriptStep& step)
{
    switch (step.kind) {
    case ScriptStep::Kind::Open:
        return open(step);
    case ScriptStep::Kind::Receive:
        return receive(step);
    case ScriptStep::Kind::Turn:
        return turn(step);
    case ScriptStep::Kind::Play:
        return play(step);
    case ScriptStep::Kind::Screenshot:
        return screenshot(step);
    case ScriptStep::Kind::Wait:
        runMainLoopUntil([this] { return m_session.stopRequestedNow(); },
                         std::chrono::milliseconds(step.amount));
        printLog();
        say(step, "waited " + std::to_string(step.amount) + " ms");
        return true;
    case ScriptStep::Kind::Quit:
        say(step, "quit");
        m_quit = true;
        return true;
    }
    return false;
}

} // namespace

std::vector<ScriptStep> parseScript(const std::string& text, std::vector<std::string>* errors)
{
    std::vector<ScriptStep> steps;
    std::istringstream in(text);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        const size_t comment = line.find('#');
        if (comment != std::string::npos)
            line.erase(comment);
        const std::vector<std::string> words = wordsOf(line);
        if (words.empty())
            continue;
        ScriptStep step;
        step.line = number;
        std::string why;
        if (parseLine(words, step, &why))
            steps.push_back(step);
        else if (errors)
            errors->push_back("line " + std::to_string(number) + ": " + why);
    }
    return steps;
}

bool addWindowToLayout(std::vector<uint8_t>& chunk, const std::string& key, int width, int height,
                       std::string* error)
{
    const auto refuse = [error](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    if (chunk.size() < kChunkHeadSize || std::memcmp(chunk.data(), "HXZT2000", 8) != 0)
        return refuse("the plug-in's project is not of the form HXZT 2000");
    const uint32_t bodyLength = u32At(chunk, 8);
    if (bodyLength != chunk.size() - kChunkHeadSize || bodyLength < kLayoutEndSize)
        return refuse("the plug-in's project names a body of " + std::to_string(bodyLength)
                      + " bytes but holds " + std::to_string(chunk.size() - kChunkHeadSize));
    std::vector<uint8_t> end;
    for (int i = 0; i < 4; ++i)
        putNullValue(end);
    if (!std::equal(end.begin(), end.end(), chunk.end() - kLayoutEndSize))
        return refuse("the plug-in's project does not end with a window layout");
    if (width <= 0 || height <= 0)
        return refuse("a window needs a size");

    // Qt 3 type numbers: string 3, rectangle 8, unsigned integer 17.
    std::vector<uint8_t> group;
    putU32(group, 3);
    putU32(group, uint32_t(key.size() * 2));
    for (const char c : key) {
        group.push_back(0);
        group.push_back(uint8_t(c));
    }
    putU32(group, 8);
    for (const int edge : {0, 0, width - 1, height - 1})
        putU32(group, uint32_t(edge));
    putNullValue(group);
    putU32(group, 17);
    putU32(group, 0);

    chunk.insert(chunk.end() - kLayoutEndSize, group.begin(), group.end());
    const uint32_t length = uint32_t(chunk.size() - kChunkHeadSize);
    for (int i = 0; i < 4; ++i)
        chunk[8 + size_t(i)] = uint8_t(length >> (24 - 8 * i));
    return true;
}

CScriptRunner::CScriptRunner(std::vector<ScriptStep> steps, std::string agentPath,
                             std::string screenshotFolder)
    : m_steps(std::move(steps)), m_agentPath(std::move(agentPath)),
      m_screenshotFolder(std::move(screenshotFolder))
{
}

bool CScriptRunner::run(CHostSession& session)
{
    bool ok = true;
    bool quit = false;
    {
        CRun run(session, m_agentPath, m_screenshotFolder);
        for (const ScriptStep& step : m_steps) {
            if (session.stopRequestedNow()) {
                session.print("script: stopped");
                break;
            }
            if (!run.step(step)) {
                ok = false;
                break;
            }
            if (run.quitRequested())
                break;
        }
        quit = run.quitRequested();
    }
    session.print(ok ? "script: done" : "script: FAILED");
    // A script that neither failed nor quit leaves the session to the person at the window.
    if (ok && !quit && session.stopRequestedNow() == false) {
        if (!session.page())
            session.activatePage();
        session.keepRunning();
    }
    return ok;
}

} // namespace KtHost
