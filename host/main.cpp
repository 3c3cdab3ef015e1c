// The host program: a main thread that runs the host's own event loop, without Qt of its own. It
// loads the editor's shell library only through the platform's plug-in factory, connects the
// plug-in, keeps its state in a project file and releases and unloads it again; the plug-in's Qt
// runs inside it, pumped by the main loop. Under an X server it shows the editor in a window of
// its own and runs until that window is closed; an interrupt (Ctrl+C, SIGTERM) ends the session
// in the same orderly way.
//
//   kt5_7_host [--bundle DIR] [--project FILE] [--midi sim|alsa[:CLIENT:PORT]]
//              [--recall upload|download:FEATURE] [--script FILE]

#include "corefoundation.h"
#include "hostsession.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

constexpr const char* kSimulatorModuleName = "libkt5_7_host_simmidi.so";

std::atomic<bool> s_interrupted{false};

void onInterrupt(int)
{
    s_interrupted.store(true);
}

int usage(const char* program)
{
    std::fprintf(stderr,
                 "usage: %s [--bundle DIR] [--project FILE] [--midi sim|alsa[:CLIENT:PORT]]"
                 " [--recall upload|download:FEATURE] [--script FILE]\n",
                 program);
    return 2;
}

// "sim", "alsa" or "alsa:CLIENT:PORT" with decimal numbers.
bool validMidiChoice(const std::string& choice)
{
    if (choice == "sim" || choice == "alsa")
        return true;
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

// The simulated instrument's library beside the program.
std::string simulatorModulePath()
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return (error ? std::filesystem::path(".") : program.parent_path()) / kSimulatorModuleName;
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
    options.simulatorModule = simulatorModulePath();
    options.definitionFolder = options.bundleFolder + "/Contents/KPEDITOR/KT5_7";
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
    options.stopRequested = [] { return s_interrupted.load(); };

    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("kt5_7_host: bundle %s\n", options.bundleFolder.c_str());
    if (!script.empty())
        std::printf("script: %s is not run yet; ignored\n", script.c_str());

    KtHost::CHostSession session(options,
                                 [](const std::string& line) { std::printf("%s\n", line.c_str()); });
    return session.run() ? 0 : 1;
}
