// Activating the property page: the window wrapper, the workspace and the menus of an add-on
// built, shown and painted once, then the user interface removed again (Deactivate, and the
// component handed over anew for the next round). Beside it, in the same run, an empty main
// window of the page's size shown and painted once and deleted; the page's round also reports
// its time over that reference as the counter "vsEmptyWindow".
//
// The shell is linked directly, as in its tests: the plug-in's application object is made by the
// main component, which is connected on this thread, the GUI thread. Offscreen unless a platform
// is chosen.

#include "addondescriptor.h"
#include "compihxinitialise.h"
#include "compipropertypage.h"
#include "consolepreferences.h"
#include "editoriprefsquery.h"
#include "hostdocument.h"
#include "offscreenbenchmain.h"
#include "testaddon.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr tagRECT kPageRectangle{0, 0, 996, 716};

// An object of the type through the shell's factory.
void* made(const CFUUIDBytes& type)
{
    CFUUIDRef id = CFUUIDCreateFromUUIDBytes(kCFAllocatorDefault, type);
    void* object = MyFactoryFunction(nullptr, id);
    CFRelease(id);
    return object;
}

// A connected main component with one add-on that has a menu of two editors, and its page.
struct Page {
    KtHost::CHostDocument* document = new KtHost::CHostDocument;
    CompIHXInitialise* component =
        static_cast<CompIHXInitialise*>(static_cast<IHXInitialise*>(made(kIID_IHXInitialise)));
    CompIPropertyPage* page =
        static_cast<CompIPropertyPage*>(static_cast<IPropertyPage*>(made(kIID_IPropertyPage)));
    HRESULT connected = -1;

    Page()
    {
        auto* addOn = new TTestAddOn(QUuid(QStringLiteral("{6b1d2c3e-4f50-4a61-8b72-c3d4e5f60719}")));
        for (int i = 1; i <= 2; ++i) {
            TTestAddOn::Editor editor;
            editor.menuPath = QStringLiteral("&Test[/]Editor %1...").arg(i);
            editor.windowIndex = i;
            addOn->editors << editor;
        }
        component->modules().append(
            new TAddOnDescriptor(QDir(QStringLiteral("/addons/bench")), nullptr, addOn));
        ULONG flags = 0;
        connected = component->HXConnect(document->unknown(), nullptr, kHXInitialiseDocument, 0,
                                         &flags);
        // The instrument's preset voices count as received, as after the editor's first use:
        // else the first showing offers to receive them in a modal dialog that nobody answers.
        if (connected == 0)
            component->preferences()->setProperty(ConsolePref::kPresetVoicesStored, 1);
    }
    ~Page()
    {
        page->Deactivate();
        page->Release();
        component->HXDisconnect();
        component->Release();
        document->Release();
        QCoreApplication::processEvents();
    }
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;

    // Handed the component, activated, shown and painted.
    bool activate()
    {
        IUnknown* objects[] = {static_cast<IHXInitialise*>(component)};
        page->SetObjects(1, objects);
        page->Activate(nullptr, &kPageRectangle, false);
        const bool shown = page->Show(1) == 0;
        QCoreApplication::processEvents();
        return shown;
    }
};

using Clock = std::chrono::steady_clock;

// An empty main window of the page's size, shown and painted once, then deleted.
void showEmptyMainWindow()
{
    auto* window = new QMainWindow;
    window->resize(996, 716);
    window->show();
    QCoreApplication::processEvents();
    delete window;
}

void EmptyMainWindowShown(benchmark::State& state)
{
    for (auto _ : state)
        showEmptyMainWindow();
}
BENCHMARK(EmptyMainWindowShown)->Unit(benchmark::kMillisecond);

void PageActivatedAndRemoved(benchmark::State& state)
{
    Page page;
    if (page.connected != 0) {
        state.SkipWithError("the main component did not connect");
        return;
    }
    Clock::duration pageTime{};
    Clock::duration referenceTime{};
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        const bool shown = page.activate();
        page.page->Deactivate();
        pageTime += Clock::now() - start;
        state.PauseTiming();
        const Clock::time_point reference = Clock::now();
        showEmptyMainWindow();
        referenceTime += Clock::now() - reference;
        state.ResumeTiming();
        if (!shown) {
            state.SkipWithError("the page did not show");
            break;
        }
    }
    if (referenceTime.count() > 0)
        state.counters["vsEmptyWindow"] = double(pageTime.count()) / double(referenceTime.count());
}
BENCHMARK(PageActivatedAndRemoved)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunOffscreenBundleBenchmarks(argc, argv);
}
