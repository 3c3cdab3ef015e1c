#include "hostscript.h"

#include "eventloop.h"
#include "hostsession.h"
#include "hostthreadcall.h"
#include "moduleguids.h"
#include "scriptagent.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>

namespace KtHost {

namespace {

// ---- parsing

// A word of a line. One in double quotes may hold blanks and "#" (a voice name: set
// cNameEditorNormal "Big Pad"); it is never taken for a keyword of the language.
struct Word {
    std::string text;
    bool quoted = false;
    bool is(const char* keyword) const { return !quoted && text == keyword; }
};

// The line's words up to a "#" outside quotes, which begins a comment. A word that begins with
// a double quote ends at the next one (inside, \" stands for a quote and \\ for a backslash)
// and a blank or the line's end follows; a quote inside an unquoted word is its own character.
// False with the reason when a quoted word is not closed so.
bool wordsOf(const std::string& line, std::vector<Word>* words, std::string* why)
{
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    size_t at = 0;
    while (true) {
        while (at < line.size() && blank(line[at]))
            ++at;
        if (at == line.size() || line[at] == '#')
            return true;
        Word word;
        if (line[at] == '"') {
            word.quoted = true;
            bool closed = false;
            for (++at; at < line.size() && !closed; ++at) {
                if (line[at] == '\\' && at + 1 < line.size()
                    && (line[at + 1] == '"' || line[at + 1] == '\\'))
                    word.text += line[++at];
                else if (line[at] == '"')
                    closed = true;
                else
                    word.text += line[at];
            }
            if (!closed || (at < line.size() && !blank(line[at]))) {
                *why = closed ? "a blank must follow the closing quote of \"" + word.text + "\""
                              : "a quote is not closed: \"" + word.text;
                return false;
            }
        } else {
            while (at < line.size() && !blank(line[at]) && line[at] != '#')
                word.text += line[at++];
        }
        words->push_back(std::move(word));
    }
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
bool takeLimit(std::vector<Word>& words, ScriptStep& step, std::string* why)
{
    const auto at = std::find_if(words.begin(), words.end(),
                                 [](const Word& word) { return word.is("within"); });
    if (at == words.end())
        return true;
    int ms = 0;
    if (words.end() - at != 2 || !numberOf((at + 1)->text, &ms, false) || ms <= 0) {
        *why = "\"within\" takes one number of milliseconds above 0, at the end of the step";
        return false;
    }
    step.limit = std::chrono::milliseconds(ms);
    words.erase(at, words.end());
    return true;
}

// The highest editor id a script may give a module whose add-on does not bound it.
constexpr int kAnyEditor = 0x3FFF;

// Sizes a script may give a window (resize, open W H).
constexpr int kSmallestWindow = 100;
constexpr int kLargestWindow = 4000;

// A braced GUID in lower or upper case: "{8-4-4-4-12}" hexadecimal digits.
bool isBracedGuid(const std::string& text)
{
    if (text.size() != 38 || text.front() != '{' || text.back() != '}')
        return false;
    for (size_t i = 1; i + 1 < text.size(); ++i) {
        const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i])))
            return false;
    }
    return true;
}

const ScriptModule* scriptModuleNamed(const std::string& name)
{
    for (const ScriptModule& row : scriptModules()) {
        if (name == row.name)
            return &row;
    }
    return nullptr;
}

// open MODULE [ID] [W H] [at X Y]
bool parseOpen(std::vector<Word> words, ScriptStep& step, std::string* why)
{
    std::string names;
    for (const ScriptModule& row : scriptModules())
        names += std::string(names.empty() ? "" : ", ") + row.name;
    const std::string form = "open takes a module (" + names
        + " or a braced GUID), its editor id, optionally the window's width and height"
          " and \"at X Y\"";
    const auto refuse = [&](const std::string& text) {
        *why = text;
        return false;
    };
    if (words.size() < 2)
        return refuse(form);
    const auto at = std::find_if(words.begin(), words.end(),
                                 [](const Word& word) { return word.is("at"); });
    if (at != words.end()) {
        if (words.end() - at != 3 || !numberOf((at + 1)->text, &step.x, false)
            || !numberOf((at + 2)->text, &step.y, false) || step.x > kLargestWindow
            || step.y > kLargestWindow)
            return refuse("\"at\" takes the frame's place in the workspace, X and Y (0.."
                          + std::to_string(kLargestWindow) + "), after the size");
        step.placed = true;
        words.erase(at, words.end());
    }
    const std::string& module = words[1].text;
    const ScriptModule* row = scriptModuleNamed(module);
    if (!row && !isBracedGuid(module))
        return refuse("open: unknown module \"" + module + "\" (" + names
                      + " or a braced GUID)");
    std::vector<int> numbers;
    for (size_t i = 2; i < words.size(); ++i) {
        int number = 0;
        if (!numberOf(words[i].text, &number, false))
            return refuse(form);
        numbers.push_back(number);
    }
    // The id may be left out only where the table gives one and nothing else follows.
    if (numbers.empty() && row && row->defaultId > 0)
        numbers.push_back(row->defaultId);
    if (numbers.size() != 1 && numbers.size() != 3)
        return refuse(form);
    step.editorId = numbers[0];
    const int highest = row ? row->highestId : kAnyEditor;
    if (step.editorId < 1 || step.editorId > highest)
        return refuse("open " + module + ": the editor id is 1 to " + std::to_string(highest));
    if (numbers.size() == 3) {
        step.width = numbers[1];
        step.height = numbers[2];
        if (step.width < kSmallestWindow || step.height < kSmallestWindow
            || step.width > kLargestWindow || step.height > kLargestWindow)
            return refuse("open: a window's width and height are "
                          + std::to_string(kSmallestWindow) + ".." + std::to_string(kLargestWindow));
    }
    step.kind = ScriptStep::Kind::Open;
    if (row) {
        step.module = row->module;
        std::string title = row->title;
        const size_t mark = title.find("%1");
        if (mark != std::string::npos)
            title.replace(mark, 2, std::to_string(step.editorId));
        step.windowTitle = title;
    } else {
        step.module = module;
        std::transform(step.module.begin(), step.module.end(), step.module.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        step.windowTitle = "window " + std::to_string(step.editorId) + ";" + step.module;
    }
    return true;
}

bool parseLine(std::vector<Word> words, ScriptStep& step, std::string* why)
{
    // A quoted word is no step's name.
    const std::string command =
        words.front().quoted ? "\"" + words.front().text + "\"" : words.front().text;
    const bool waits = command == "open" || command == "receive" || command == "turn"
        || command == "click" || command == "set" || command == "resize" || command == "play";
    if (waits && !takeLimit(words, step, why))
        return false;
    const size_t arguments = words.size() - 1;
    if (command == "open")
        return parseOpen(words, step, why);
    if (command == "receive") {
        if (arguments != 1 || words[1].text != "editbuffer") {
            *why = "receive takes what to receive: \"receive editbuffer\"";
            return false;
        }
        step.kind = ScriptStep::Kind::Receive;
        return true;
    }
    if (command == "turn") {
        if (arguments != 2 || !numberOf(words[2].text, &step.amount, true) || step.amount == 0
            || std::abs(step.amount) > 127) {
            *why = "turn takes a control's object name and a number of steps (-127..127, not 0)";
            return false;
        }
        step.kind = ScriptStep::Kind::Turn;
        step.name = words[1].text;
        return true;
    }
    if (command == "click") {
        if (arguments != 1) {
            *why = "click takes the name of a button, hot-spot label or menu item";
            return false;
        }
        step.kind = ScriptStep::Kind::Click;
        step.name = words[1].text;
        return true;
    }
    if (command == "set") {
        if (arguments != 2) {
            *why = "set takes a value field's name and the value (in double quotes when it holds"
                   " blanks)";
            return false;
        }
        step.kind = ScriptStep::Kind::Set;
        step.name = words[1].text;
        step.value = words[2].text;
        return true;
    }
    if (command == "resize") {
        if (arguments != 2 || !numberOf(words[1].text, &step.width, false)
            || !numberOf(words[2].text, &step.height, false) || step.width < kSmallestWindow
            || step.height < kSmallestWindow || step.width > kLargestWindow
            || step.height > kLargestWindow) {
            *why = "resize takes the window's width and height ("
                + std::to_string(kSmallestWindow) + ".." + std::to_string(kLargestWindow) + ")";
            return false;
        }
        step.kind = ScriptStep::Kind::Resize;
        return true;
    }
    if (command == "play") {
        if (arguments != 1 || words[1].text != "key") {
            *why = "play takes what to play: \"play key\"";
            return false;
        }
        step.kind = ScriptStep::Kind::Play;
        return true;
    }
    if (command == "screenshot") {
        if (arguments != 1 || words[1].text.size() < 5
            || words[1].text.compare(words[1].text.size() - 4, 4, ".png") != 0) {
            *why = "screenshot takes one file name ending in .png";
            return false;
        }
        step.kind = ScriptStep::Kind::Screenshot;
        step.name = words[1].text;
        return true;
    }
    if (command == "wait") {
        if (arguments != 1 || !numberOf(words[1].text, &step.amount, false)
            || step.amount > 600000) {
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
        + "\" (open, receive, turn, click, set, resize, play, screenshot, wait, quit)";
    return false;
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
constexpr const char* kRefusedChange = "instrument: parameter change refused";

bool startsWith(const std::string& line, const char* prefix)
{
    return line.compare(0, std::strlen(prefix), prefix) == 0;
}
const char* verbOf(ScriptStep::Kind kind);
constexpr const char* kKeyboardClass = "CKeyboard";
constexpr const char* kVoiceEditClass = "VoiceEdit";
// How long painting is given before a picture is taken, and after a press before the release.
constexpr std::chrono::milliseconds kSettle{300};
// How often the MIDI is printed while a modal dialog holds a step.
constexpr std::chrono::milliseconds kHeldPrintInterval{20};

class CRun {
public:
    CRun(CHostSession& session, const std::string& agentPath, const std::string& screenshots)
        : m_session(session), m_agentPath(agentPath), m_screenshots(screenshots)
    {
        if (CHostMidi* midi = m_session.midi())
            midi->setMonitor([this](const std::string& line) { m_log.add(line); });
        m_session.setHeldLines([this] { printKept(m_log.take()); });
        m_heldPrinter = KtPlatform::HostMainLoop::main().installTimer(
            kHeldPrintInterval, kHeldPrintInterval, &CRun::printWhileHeld, this);
    }
    // Once the session is done with the plug-in (CHostSession::atEnd): the MIDI sent since the
    // last step is printed as well.
    ~CRun()
    {
        KtPlatform::HostMainLoop::main().removeTimer(m_heldPrinter);
        m_session.setHeldLines({});
        if (CHostMidi* midi = m_session.midi())
            midi->setMonitor(nullptr);
        printLog();
        m_session.setModalCloser({});
        // An input the plug-in's Qt has not taken yet would run the agent's code.
        if (m_library && !m_inputPending)
            dlclose(m_library);
    }

    bool step(const ScriptStep& step);
    bool quitRequested() const { return m_quit; }
    // The script is done and the window is the person's: the agent stops answering the
    // first-use preset offer and makes again one it answered.
    void handOver()
    {
        if (m_agent)
            m_agent->handOver(DialogsModule::kGuidText, DialogsModule::kPresetReceiveEditor);
        // What the person sends is not the script's to print.
        if (CHostMidi* midi = m_session.midi())
            midi->setMonitor(nullptr);
        printLog();
    }

private:
    void say(const ScriptStep& step, const std::string& text)
    {
        m_session.print("script line " + std::to_string(step.line) + ": " + text);
    }
    bool fail(const ScriptStep& step, const std::string& text)
    {
        printLog();
        say(step, "error: " + text);
        return false;
    }
    // A step that the session's end stopped: said, and true (the script then stops).
    bool stopped(const ScriptStep& step, const char* verb)
    {
        printLog();
        say(step, std::string(verb) + ": stopped by " + m_session.stopCause());
        m_stopSaid = true;
        return true;
    }
    // Prints the log's lines, keeping the first refused parameter change of the step; true when
    // one of them, or of those printed while a modal dialog held the step since the last call,
    // fits `found`.
    bool printLog(const std::function<bool(const std::string&)>& found = {})
    {
        std::vector<std::string> lines;
        lines.swap(m_printedWhileHeld);
        for (std::string& line : m_log.take()) {
            printLine(line);
            lines.push_back(std::move(line));
        }
        return found && std::any_of(lines.begin(), lines.end(), found);
    }
    void printLine(const std::string& line)
    {
        m_session.print("  " + line);
        if (m_refused.empty() && startsWith(line, kRefusedChange))
            m_refused = line;
    }
    // A modal loop of the plug-in (a bulk transfer's dialog, a question) holds the step's wait
    // until it ends, and with it the wait's own printing: the lines are printed as they come
    // from inside that loop, where the host's main loop is serviced one level deeper than a
    // wait's own rounds, below a line that says so.
    // A receive's recall waits in rounds of the main loop where the step itself cannot print:
    // its lines are printed as they come from there.
    static void printWhileHeld(EventLoopTimerRef, void* data)
    {
        auto& run = *static_cast<CRun*>(data);
        const bool held = KtPlatform::HostMainLoop::main().depth() > run.m_stepDepth + 1;
        if (!run.m_current || !(held || run.m_current->kind == ScriptStep::Kind::Receive))
            return;
        std::vector<std::string> lines = run.m_log.take();
        if (lines.empty())
            return;
        if (held && !run.m_heldSaid) {
            run.say(*run.m_current, std::string(verbOf(run.m_current->kind))
                                        + ": while a modal dialog of the plug-in is up:");
            run.m_heldSaid = true;
        }
        run.printKept(std::move(lines));
    }
    // Prints the lines, kept for the step's next printLog to look at.
    void printKept(std::vector<std::string> lines)
    {
        for (std::string& line : lines) {
            printLine(line);
            m_printedWhileHeld.push_back(std::move(line));
        }
    }
    // Runs the main loop until `done`, the limit, or the session's end.
    bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
    {
        return runMainLoopUntil([&] { return done() || m_session.stopRequestedNow(); }, limit)
            && !m_session.stopRequestedNow();
    }
    void settle() { runMainLoopUntil([this] { return m_session.stopRequestedNow(); }, kSettle); }
    // Runs the main loop until a logged line fits `found` or the limit passes, printing the lines.
    bool awaitLine(const std::function<bool(const std::string&)>& found,
                   std::chrono::milliseconds limit)
    {
        bool seen = false;
        waitUntil([&] { return seen = printLog(found) || seen; }, limit);
        return seen || printLog(found);
    }
    // Shows the page (once) and waits until it is shown with the windows of its saved layout.
    // Empty when it is; else what the step answers: false when it failed (said), true when the
    // session's end stopped it (said).
    std::optional<bool> ensurePage(const ScriptStep& step);
    // The step itself (step() adds what every step that gives input shares).
    bool perform(const ScriptStep& step);
    // Gives the editor input through the agent (`call` answers the agent's result and fills the
    // report) from the plug-in's own event processing, while the main loop runs for at most
    // `limit`. A modal dialog that the input opens holds the wait: once the limit has passed or
    // an interrupt came, the wait's guard closes it. Empty when the input came back in time, its
    // result in `taken` and `report`; else what the step answers: false when the plug-in held
    // it past the limit (said as the step's error), true when an interrupt stopped it (said).
    std::optional<bool> give(const ScriptStep& step, const char* verb,
                             std::function<bool(std::string*)> call,
                             std::chrono::milliseconds limit, bool* taken, std::string* report);

    bool open(const ScriptStep& step);
    bool receive(const ScriptStep& step);
    bool turn(const ScriptStep& step);
    bool click(const ScriptStep& step);
    bool set(const ScriptStep& step);
    bool resize(const ScriptStep& step);
    bool play(const ScriptStep& step);
    bool screenshot(const ScriptStep& step);

    CHostSession& m_session;
    std::string m_agentPath;
    std::string m_screenshots;
    CTrafficLog m_log;
    void* m_library = nullptr;
    const ScriptAgent* m_agent = nullptr;
    bool m_inputPending = false;
    bool m_quit = false;
    std::string m_refused;   // the step's first refused parameter change
    EventLoopTimerRef m_heldPrinter = nullptr;
    const ScriptStep* m_current = nullptr;   // the step running, and the main loop's depth then
    int m_stepDepth = 0;
    bool m_heldSaid = false;                 // the step said that a modal dialog held it
    std::vector<std::string> m_printedWhileHeld;   // not yet looked at by printLog
    bool m_stopSaid = false; // a step said that the session's end stopped it
};

std::optional<bool> CRun::ensurePage(const ScriptStep& step)
{
    // The agent first: the editor's first-use offer may come as soon as the page is shown, and
    // the agent answers only an offer shown after it is loaded. The plug-in's Qt runs from the
    // session's start.
    if (!m_agent) {
        m_library = dlopen(m_agentPath.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!m_library)
            return fail(step, "cannot load the script agent " + m_agentPath + ": " + dlerror());
        const auto entry =
            reinterpret_cast<ScriptAgentEntry>(dlsym(m_library, kScriptAgentEntryName));
        m_agent = entry ? entry() : nullptr;
        if (!m_agent)
            return fail(step, m_agentPath + " has no " + kScriptAgentEntryName);
        m_session.setModalCloser(m_agent->closeModalWindows);
    }
    if (!m_session.page()) {
        if (!m_session.activatePage())
            return fail(step, "the property page could not be shown");
    }
    // The page's showing reaches the GUI thread later, and reopens the windows of the saved
    // layout there: a step's input goes to the page as it is then.
    if (!waitUntil([this] { return m_agent->workspaceShown(); }, step.limit)) {
        if (m_session.stopRequestedNow())
            return stopped(step, verbOf(step.kind));
        return fail(step, "the page and the windows of its saved layout were not shown within "
                              + std::to_string(step.limit.count()) + " ms");
    }
    return std::nullopt;
}

// A step's target not found within its limit: `none` when nothing had the name, else the
// agent's `why` (the widgets it could not choose between).
std::string notFound(const std::string& none, const std::string& why, const ScriptStep& step)
{
    const std::string limit = std::to_string(step.limit.count()) + " ms";
    return why.empty() ? none + " within " + limit : why + " (waited " + limit + " for one)";
}

std::string heldPastTheLimit(const ScriptStep& step)
{
    return "a modal dialog of the plug-in held the step past its limit of "
        + std::to_string(step.limit.count()) + " ms and was closed";
}

// What a given input leaves for the step, held by the queued call as well: the host may stop
// waiting before the plug-in's Qt takes it.
struct TInput {
    std::function<bool(std::string*)> call;
    bool taken = false;
    std::string report;
    bool done = false;
};

std::optional<bool> CRun::give(const ScriptStep& step, const char* verb,
                               std::function<bool(std::string*)> call,
                               std::chrono::milliseconds limit, bool* taken, std::string* report)
{
    auto input = std::make_shared<TInput>();
    input->call = std::move(call);
    m_agent->deliver(
        [](void* data) {
            const std::unique_ptr<std::shared_ptr<TInput>> held(
                static_cast<std::shared_ptr<TInput>*>(data));
            TInput& input = **held;
            input.taken = input.call(&input.report);
            input.done = true;
        },
        new std::shared_ptr<TInput>(input));
    int escapes = 0;
    runMainLoopUntil([&] { return input->done || m_session.stopRequestedNow(); }, limit, &escapes);
    if (m_session.stopRequestedNow()) {
        m_inputPending = m_inputPending || !input->done;
        return stopped(step, verb);
    }
    if (!input->done) {
        m_inputPending = true;
        return fail(step, "the editor did not take the input within "
                              + std::to_string(limit.count()) + " ms");
    }
    if (escapes > 0) {
        // What the input did before its dialog held the step (which of several it clicked).
        if (input->taken)
            say(step, std::string(verb) + ": " + input->report);
        return fail(step, heldPastTheLimit(step));
    }
    *taken = input->taken;
    *report = input->report;
    return std::nullopt;
}

bool CRun::open(const ScriptStep& step)
{
    const auto start = std::chrono::steady_clock::now();
    if (const auto ended = ensurePage(step))
        return *ended;
    const auto left = std::max(step.limit
                                   - std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::steady_clock::now() - start),
                               std::chrono::milliseconds(1));
    std::string report;
    bool opened = false;
    const ScriptAgent* agent = m_agent;
    if (const auto ended = give(
            step, "open",
            [agent, step](std::string* out) {
                return agent->open(step.module.c_str(), step.editorId, step.width, step.height,
                                   step.placed, step.x, step.y, out);
            },
            left, &opened, &report))
        return *ended;
    if (!opened)
        return fail(step, report.empty() ? "the workspace to open " + step.windowTitle
                                               + " in has gone"
                                         : report);
    say(step, "open: " + step.windowTitle + " is shown");
    say(step, "open: " + report);
    return true;
}

bool CRun::receive(const ScriptStep& step)
{
    printLog();
    // The console bounds the recall's waits itself; the call returns when the recall has ended.
    const bool received = m_session.recall("download:Current");
    printLog();
    if (!received)
        return fail(step, "the edit buffer was not received");
    // The window's controls show the received voice once the GUI thread has refreshed them.
    settle();
    say(step, "receive: the edit buffer came from the instrument");
    return true;
}

bool CRun::turn(const ScriptStep& step)
{
    if (const auto ended = ensurePage(step))
        return *ended;
    // A control of a window that an earlier step's input is still opening comes later.
    const char* name = step.name.c_str();
    std::string why;
    if (!waitUntil([&] { return m_agent->visibleWidgetNamed(name, &why); }, step.limit)) {
        if (m_session.stopRequestedNow())
            return stopped(step, "turn");
        return fail(step, notFound("no visible control named " + step.name, why, step));
    }
    printLog();
    std::string report;
    bool turned = false;
    const ScriptAgent* agent = m_agent;
    if (const auto ended = give(
            step, "turn",
            [agent, step](std::string* out) {
                return agent->turn(step.name.c_str(), step.amount, out);
            },
            step.limit, &turned, &report))
        return *ended;
    if (!turned)
        return fail(step, report);
    say(step, "turn: " + report);
    // The instrument's answer: stored, or refused (which fails the step).
    const auto answered = [](const std::string& line) {
        return startsWith(line, kStoredChange) || startsWith(line, kRefusedChange);
    };
    if (!awaitLine(answered, step.limit)) {
        if (m_session.stopRequestedNow())
            return stopped(step, "turn");
        return fail(step, "no parameter change reached the instrument's memory within "
                              + std::to_string(step.limit.count()) + " ms");
    }
    return true;
}

bool CRun::click(const ScriptStep& step)
{
    if (const auto ended = ensurePage(step))
        return *ended;
    const char* name = step.name.c_str();
    std::string why;
    if (!waitUntil([&] { return m_agent->clickable(name, &why); }, step.limit)) {
        if (m_session.stopRequestedNow())
            return stopped(step, "click");
        return fail(step, notFound("nothing visible to click named " + step.name, why, step));
    }
    printLog();
    std::string report;
    bool clicked = false;
    const ScriptAgent* agent = m_agent;
    if (const auto ended = give(
            step, "click",
            [agent, step](std::string* out) { return agent->click(step.name.c_str(), out); },
            step.limit, &clicked, &report))
        return *ended;
    if (!clicked)
        return fail(step, report);
    say(step, "click: " + report);
    // What the click sent, once the GUI thread has handled it.
    settle();
    printLog();
    return true;
}

bool CRun::set(const ScriptStep& step)
{
    if (const auto ended = ensurePage(step))
        return *ended;
    const char* name = step.name.c_str();
    std::string why;
    if (!waitUntil([&] { return m_agent->visibleWidgetNamed(name, &why); }, step.limit)) {
        if (m_session.stopRequestedNow())
            return stopped(step, "set");
        return fail(step, notFound("no visible value field named " + step.name, why, step));
    }
    printLog();
    std::string report;
    bool entered = false;
    const ScriptAgent* agent = m_agent;
    if (const auto ended = give(
            step, "set",
            [agent, step](std::string* out) {
                return agent->set(step.name.c_str(), step.value.c_str(), out);
            },
            step.limit, &entered, &report))
        return *ended;
    if (!entered)
        return fail(step, report);
    say(step, "set: " + report);
    settle();
    printLog();
    return true;
}

bool CRun::resize(const ScriptStep& step)
{
    if (const auto ended = ensurePage(step))
        return *ended;
    KtPlatform::HostWindow* window = m_session.window();
    std::string why;
    if (!window)
        return fail(step, "the host has no window of its own to resize (no X server)");
    if (!window->resize(step.width, step.height, &why))
        return fail(step, why);
    // The session passes the window's new size on to the page (IPropertyPage::Move).
    int width = 0, height = 0;
    const auto pageHasTheSize = [&] {
        return m_agent->pageSize(&width, &height) && width == step.width && height == step.height;
    };
    if (!waitUntil(pageHasTheSize, step.limit)) {
        if (m_session.stopRequestedNow())
            return stopped(step, "resize");
        return fail(step, "the page is " + std::to_string(width) + " x " + std::to_string(height)
                              + ", not " + std::to_string(step.width) + " x "
                              + std::to_string(step.height) + ", "
                              + std::to_string(step.limit.count()) + " ms after the resize");
    }
    say(step, "resize: the page is " + std::to_string(width) + " x " + std::to_string(height));
    return true;
}

bool CRun::play(const ScriptStep& step)
{
    if (const auto ended = ensurePage(step))
        return *ended;
    // The keyboard lives in the voice edit window, which an earlier step may still be opening.
    if (!waitUntil(
            [this] {
                return m_agent->visibleWidgetOfClass(kKeyboardClass)
                    || m_agent->visibleWidgetOfClass(kVoiceEditClass);
            },
            step.limit)) {
        if (m_session.stopRequestedNow())
            return stopped(step, "play");
        return fail(step, "no voice edit window to play on within "
                              + std::to_string(step.limit.count()) + " ms");
    }
    printLog();
    std::string report;
    bool pressed = false;
    const ScriptAgent* agent = m_agent;
    const auto press = [agent](bool down) {
        return [agent, down](std::string* out) { return agent->press(kKeyboardClass, down, out); };
    };
    if (const auto ended = give(step, "play", press(true), step.limit, &pressed, &report))
        return *ended;
    if (!pressed) {
        if (!report.empty())
            return fail(step, report);
        say(step, "play: no on-screen keyboard (CKeyboard) in the window; no key played");
        return true;
    }
    say(step, "play: " + report);
    const bool on =
        awaitLine([](const std::string& line) { return isNoteOn(outgoingBytes(line)); }, step.limit);
    settle();
    if (const auto ended = give(step, "play", press(false), step.limit, &pressed, &report))
        return *ended;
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
    if (const auto ended = ensurePage(step))
        return *ended;
    settle();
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

const char* verbOf(ScriptStep::Kind kind)
{
    switch (kind) {
    case ScriptStep::Kind::Open:
        return "open";
    case ScriptStep::Kind::Turn:
        return "turn";
    case ScriptStep::Kind::Click:
        return "click";
    case ScriptStep::Kind::Set:
        return "set";
    case ScriptStep::Kind::Play:
        return "play";
    case ScriptStep::Kind::Resize:
        return "resize";
    case ScriptStep::Kind::Screenshot:
        return "screenshot";
    case ScriptStep::Kind::Receive:
        return "receive";
    case ScriptStep::Kind::Wait:
        return "wait";
    default:
        return "step";
    }
}

bool CRun::step(const ScriptStep& step)
{
    struct Running {
        CRun& run;
        Running(CRun& run, const ScriptStep& step) : run(run)
        {
            run.m_current = &step;
            run.m_stepDepth = KtPlatform::HostMainLoop::main().depth();
            run.m_heldSaid = false;
        }
        ~Running() { run.m_current = nullptr; }
    } running(*this, step);
    const bool givesInput = step.kind == ScriptStep::Kind::Open
        || step.kind == ScriptStep::Kind::Turn || step.kind == ScriptStep::Kind::Click
        || step.kind == ScriptStep::Kind::Set || step.kind == ScriptStep::Kind::Play;
    if (!givesInput && step.kind != ScriptStep::Kind::Receive)
        return perform(step);
    // A modal dialog that the step's input (or the receive's recall) opens lives until the
    // step's own limit, whichever of the step's waits it comes up in; one that the limit closed
    // fails the step. A parameter change the instrument refused fails it with the instrument's
    // line.
    printLog();   // what came after the step before
    m_refused.clear();
    const ModalDeadline deadline(step.limit);
    if (!perform(step))
        return false;
    printLog();
    // The end came while the step waited after its input (a dialog it opened was up).
    if (m_session.stopRequestedNow())
        return m_stopSaid || stopped(step, verbOf(step.kind));
    if (deadline.escapes() > 0)
        return fail(step, heldPastTheLimit(step));
    if (!m_refused.empty())
        return fail(step, m_refused);
    return true;
}

bool CRun::perform(const ScriptStep& step)
{
    switch (step.kind) {
    case ScriptStep::Kind::Open:
        return open(step);
    case ScriptStep::Kind::Receive:
        return receive(step);
    case ScriptStep::Kind::Turn:
        return turn(step);
    case ScriptStep::Kind::Click:
        return click(step);
    case ScriptStep::Kind::Set:
        return set(step);
    case ScriptStep::Kind::Resize:
        return resize(step);
    case ScriptStep::Kind::Play:
        return play(step);
    case ScriptStep::Kind::Screenshot:
        return screenshot(step);
    case ScriptStep::Kind::Wait: {
        // The MIDI of input given meanwhile (a session's own clicks) is printed as it comes, so
        // that whoever gives it can wait for it.
        const auto printing = [this] {
            printLog();
            return false;
        };
        if (!waitUntil(printing, std::chrono::milliseconds(step.amount))
            && m_session.stopRequestedNow())
            return stopped(step, "wait");
        printLog();
        say(step, "waited " + std::to_string(step.amount) + " ms");
        return true;
    }
    case ScriptStep::Kind::Quit:
        say(step, "quit");
        m_quit = true;
        return true;
    }
    return false;
}

} // namespace

const std::vector<ScriptModule>& scriptModules()
{
    // Add-ons that come later add their row here.
    static const std::vector<ScriptModule> table{
        {"voiceedit", VoiceEditModule::kGuidText, VoiceEditModule::kVoiceEditEditor,
         VoiceEditModule::kEditorCount, "the voice edit window"},
        {"element", NormalElementModule::kGuidText, 0, NormalElementModule::kEditorCount,
         "the normal element %1 window"},
        {"drumkey", DrumKeyModule::kGuidText, 0, kAnyEditor, "the drum key window %1"},
        {"library", VoiceLibraryModule::kGuidText, 0, kAnyEditor, "the voice library window %1"},
        {"dialogs", DialogsModule::kGuidText, 0, kAnyEditor, "the dialogs window %1"},
        {"detail", DetailDialogsModule::kGuidText, 0, kAnyEditor, "the detail window %1"},
        {"lfo", LFOModule::kGuidText, 0, LFOModule::kEditorCount, "the LFO window %1"},
    };
    return table;
}

std::vector<ScriptStep> parseScript(const std::string& text, std::vector<std::string>* errors)
{
    std::vector<ScriptStep> steps;
    std::istringstream in(text);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        std::vector<Word> words;
        std::string why;
        if (wordsOf(line, &words, &why) && words.empty())
            continue;
        ScriptStep step;
        step.line = number;
        if (why.empty() && parseLine(words, step, &why))
            steps.push_back(step);
        else if (errors)
            errors->push_back("line " + std::to_string(number) + ": " + why);
    }
    return steps;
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
    // The run, and with it the agent and its closer of modal dialogs, stays until the session is
    // done with the plug-in: an input still queued, the page's deactivation or an offer made
    // again for the person may open a dialog until then.
    auto run = std::make_shared<CRun>(session, m_agentPath, m_screenshotFolder);
    session.atEnd([run] {});
    for (const ScriptStep& step : m_steps) {
        if (session.stopRequestedNow())
            break;
        if (!run->step(step)) {
            ok = false;
            break;
        }
        if (run->quitRequested())
            break;
    }
    session.print(!ok                          ? "script: FAILED"
                  : session.stopRequestedNow() ? "script: stopped"
                                               : "script: done");
    // A script that neither failed nor quit leaves the session to the person at the window.
    if (ok && !run->quitRequested() && !session.stopRequestedNow()) {
        if (!session.page())
            session.activatePage();
        run->handOver();
        session.keepRunning();
    }
    return ok;
}

} // namespace KtHost
