// The host program: a main thread that runs the host's own event loop, without Qt of its own. It
// loads the editor's shell library only through the platform's plug-in factory, connects the
// plug-in, keeps its state in a project file and releases and unloads it again; the plug-in's Qt
// runs inside it, pumped by the main loop. Under an X server it shows the editor in a window of
// its own and runs until that window is closed; an interrupt (Ctrl+C, SIGTERM, SIGQUIT, or
// SIGHUP when the terminal it was started from closes) ends the session in the same orderly way,
// the project saved, and either ends a script at whatever step it is. While it runs the host
// holds its project: a second host on it is refused at start (host/projectlock.h).
//
//   kt5_7_host [--bundle DIR] [--project FILE] [--midi sim[:VOICE]|alsa[:CLIENT:PORT]]
//              [--recall upload|download:FEATURE] [--script FILE]
//
// --script FILE runs a scripted session once the plug-in is connected, one step a line, printing
// what happened at each ("script line N: ...", and the MIDI at the host's ports indented below):
//
//   open MODULE [ID] [W H] [at X Y]
//                                  an editor window through the shell's CS_openEditor (MODULE:
//                                  voiceedit, element, drumkey, library, dialogs, detail, lfo or a
//                                  braced GUID)
//   receive editbuffer             the instrument's edit buffer (total recall of "Current")
//   turn NAME STEPS                wheel notches on the control with that object name; waits
//                                  for the parameter change to reach the instrument
//   click NAME                     a button, hot-spot label or menu item by name
//   set NAME VALUE                 a value field by name
//   resize W H                     the host's window; waits until the page has that size
//   play key                       a click on the on-screen keyboard; waits for note on and off
//   screenshot FILE.png            the host's window; relative names go under <build>/screenshots
//   wait MS                        the main loop runs for MS milliseconds
//   quit                           ends the session
//
// "#" starts a comment; host/hostscript.h has the details. open, turn, click, set, resize and play
// take "within MS" (default 10000); receive is bounded by the console's own recall time-outs. A script that does not quit leaves the window to the person until
// it is closed. A script with a malformed line is not run: each bad line is named and the program
// exits with 2; a failed step ends the session and the program exits with 1.

#include "corefoundation.h"
#include "hostscript.h"
#include "hostsession.h"
#include "regularfile.h"

#include <QByteArray>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kSimulatorModuleName = "libkt5_7_host_simmidi.so";
constexpr const char* kScriptAgentName = "libkt5_7_host_scriptagent.so";

std::atomic<bool> s_interrupted{false};

void onInterrupt(int)
{
    s_interrupted.store(true);
}

// Caught rather than ignored, so that the programs the host starts get the usual default.
void onBrokenPipe(int) {}

// The signals that end a session as the window's close does. A hangup the host was started to
// ignore (nohup) stays ignored. A write to a closed pipe (the tee of a terminal that hung up)
// fails instead of ending the host before it has saved the project.
void catchEndingSignals()
{
    for (const int ending : {SIGINT, SIGTERM, SIGQUIT, SIGHUP}) {
        struct sigaction before {};
        if (ending == SIGHUP && ::sigaction(ending, nullptr, &before) == 0
            && before.sa_handler == SIG_IGN)
            continue;
        std::signal(ending, onInterrupt);
    }
    std::signal(SIGPIPE, onBrokenPipe);
}

int usage(const char* program)
{
    std::fprintf(stderr,
                 "usage: %s [--bundle DIR] [--project FILE] [--midi sim[:VOICE]|alsa[:CLIENT:PORT]]"
                 " [--recall upload|download:FEATURE] [--script FILE]\n",
                 program);
    return 2;
}

// "sim", "sim:normal", "sim:drum", "sim:board=NAME", "alsa" or "alsa:CLIENT:PORT" with decimal
// numbers. The simulator says whether it has the board NAME.
bool validMidiChoice(const std::string& choice)
{
    if (choice == "sim" || choice == "alsa" || choice == "sim:normal" || choice == "sim:drum")
        return true;
    if (choice.rfind("sim:board=", 0) == 0)
        return choice.size() > 10;
    if (choice.rfind("alsa:", 0) != 0)
        return false;
    const std::string address = choice.substr(5);
    const size_t colon = address.find(':');
    const auto decimal = [](const std::string& text) {
        return !text.empty() && text.size() <= 5
            && text.find_first_not_of("0123456789") == std::string::npos;
    };
    return colon != std::string::npos && decimal(address.substr(0, colon))
        && decimal(address.substr(colon + 1));
}

// The build's plug-in bundle beside the program's own bundle folder: <build>/bin/kt5_7_host has
// the bundle folder <build>, which holds KT5_7_PTE.bundle.
std::string defaultBundleFolder()
{
    std::string folder;
    if (CFURLRef resources = CFBundleCopyResourcesDirectoryURL(CFBundleGetMainBundle())) {
        if (CFURLRef absolute = CFURLCopyAbsoluteURL(resources)) {
            if (CFStringRef path = CFURLCopyFileSystemPath(absolute, kCFURLPOSIXPathStyle)) {
                const CFIndex length = CFStringGetLength(path);
                std::string bytes(size_t(length), '\0');
                CFIndex used = 0;
                CFStringGetBytes(path, CFRange{0, length}, kCFStringEncodingASCII, '?', false,
                                 reinterpret_cast<UInt8*>(bytes.data()), length, &used);
                bytes.resize(size_t(used));
                // <bundle folder>/Resources
                folder = bytes.substr(0, bytes.rfind('/'));
                CFRelease(path);
            }
            CFRelease(absolute);
        }
        CFRelease(resources);
    }
    return folder + "/KT5_7_PTE.bundle";
}

// The program's folder, <build>/bin.
std::filesystem::path programFolder()
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path(".") : program.parent_path();
}

// The script's steps; false after naming every malformed line.
bool readScript(const std::string& file, std::vector<KtHost::ScriptStep>* steps)
{
    // As every file of ours: a FIFO or a file whose read would wait is refused, never waited on.
    // The name is the bytes given, as the project's is, also where they are not UTF-8.
    constexpr qint64 kMaxScriptBytes = 1 << 20;
    QByteArray text;
    const KtPlatform::TFileRead read =
        KtPlatform::readRegularFile(QByteArray::fromStdString(file), kMaxScriptBytes, text);
    if (!read) {
        std::fprintf(stderr, "script %s: cannot be read: %s\n", file.c_str(),
                     read.cause.toLocal8Bit().constData());
        return false;
    }
    std::vector<std::string> errors;
    *steps = KtHost::parseScript(text.toStdString(), &errors);
    for (const std::string& error : errors)
        std::fprintf(stderr, "script %s: %s\n", file.c_str(), error.c_str());
    if (errors.empty() && steps->empty()) {
        std::fprintf(stderr, "script %s: holds no step\n", file.c_str());
        return false;
    }
    return errors.empty();
}

} // namespace

int main(int argc, char** argv)
{
    KtHost::CHostSession::Options options;
    std::string midi = "sim";
    std::string script;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--bundle") == 0 && hasValue)
            options.bundleFolder = argv[++i];
        else if (std::strcmp(argv[i], "--project") == 0 && hasValue)
            options.projectPath = argv[++i];
        else if (std::strcmp(argv[i], "--midi") == 0 && hasValue)
            midi = argv[++i];
        else if (std::strcmp(argv[i], "--recall") == 0 && hasValue)
            options.recall = argv[++i];
        else if (std::strcmp(argv[i], "--script") == 0 && hasValue)
            script = argv[++i];
        else
            return usage(argv[0]);
    }
    if (!validMidiChoice(midi))
        return usage(argv[0]);
    if (options.bundleFolder.empty())
        options.bundleFolder = defaultBundleFolder();
    options.midi = midi;
    options.simulatorModule = (programFolder() / kSimulatorModuleName).string();
    options.definitionFolder = options.bundleFolder + "/Contents/KPEDITOR/KT5_7";
    // Tests set how long a display that refuses is tried again (milliseconds, up to ten minutes).
    if (const char* retry = std::getenv("KT_DISPLAY_RETRY_MS")) {
        char* end = nullptr;
        const long milliseconds = std::strtol(retry, &end, 10);
        if (*retry && !*end && milliseconds >= 0 && milliseconds <= 600000)
            options.displayRetryLimit = std::chrono::milliseconds(milliseconds);
    }
    catchEndingSignals();
    options.stopRequested = [] { return s_interrupted.load(); };
    options.alert = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };

    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::unique_ptr<KtHost::CScriptRunner> runner;
    if (!script.empty()) {
        std::vector<KtHost::ScriptStep> steps;
        if (!readScript(script, &steps))
            return 2;
        // <build>/bin/kt5_7_host keeps its pictures in <build>/screenshots.
        runner = std::make_unique<KtHost::CScriptRunner>(
            std::move(steps), (programFolder() / kScriptAgentName).string(),
            (programFolder().parent_path() / "screenshots").string());
        options.script = [&runner](KtHost::CHostSession& session) { return runner->run(session); };
    }
    std::printf("kt5_7_host: bundle %s\n", options.bundleFolder.c_str());
    if (!script.empty())
        std::printf("script: %s\n", script.c_str());

    KtHost::CHostSession session(options,
                                 [](const std::string& line) { std::printf("%s\n", line.c_str()); });
    return session.run() ? 0 : 1;
}
