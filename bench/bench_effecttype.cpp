// An effect type change with the four effect windows of a normal voice open, bound and shown
// (insertion effect A and B, reverb, chorus; offscreen unless a platform is chosen).
//
// TypeChangeThroughSelector: one type written through insertion effect A's type selector (a hall
// and a chorus in turn: every write changes the family), until the events it caused are
// delivered: the type's message and the new defaults at the port, A's refresh (the names, the
// list of every type, every control re-read) and the alerts of the re-initialised parameters.
// The other three windows watch other types and are not refreshed by it.
// TypeChangeInEveryWindow: a type written through each of the four windows' selectors, so that
// all four refresh.
// PlainParameterWrite: beside them, in the same run and with the same windows open, one write of
// a parameter that no open window shows (the portamento time) through the console, its events
// delivered the same way.
// The counters give the messages and each window's refreshes per iteration; the last lines
// printed are the ratios of the type changes to the plain write.

#include "benchconsole.h"
#include "detaildialogsaddon.h"
#include "detaildialogsimages.h"
#include "fakeclientservices.h"
#include "genericeditorplugin.h"
#include "offscreenbenchmain.h"
#include "paramwriteloop.h"
#include "popup.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QLabel>

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

constexpr std::array<int, 4> kEffectEditors = {5, 6, 7, 9};
constexpr std::array<const char*, 4> kTypeSelectors = {"cPullDownMenu2495", "cPullDownMenu2561",
                                                       "cPullDownMenu2627", "cPullDownMenu2699"};
constexpr int kHall1 = 1;
constexpr int kChorus1 = 38;
constexpr int kNameLabels = 16;

// Counts the refreshes of each window: every refresh names the sixteen name labels, each with
// a tool tip.
class RefreshCounter : public QObject {
public:
    std::array<QWidget*, 4> windows{};
    std::array<long, 4> renamed{};

    RefreshCounter() { QCoreApplication::instance()->installEventFilter(this); }
    ~RefreshCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ToolTipChange || !qobject_cast<QLabel*>(watched))
            return false;
        QWidget* window = static_cast<QWidget*>(watched)->window();
        for (size_t i = 0; i < windows.size(); ++i)
            renamed[i] += windows[i] == window ? 1 : 0;
        return false;
    }
};

struct EffectWindows {
    BenchConsole console;
    FakeClientServices services;
    DetailDialogsAddOn* addOn = new DetailDialogsAddOn;
    std::array<std::unique_ptr<QWidget>, 4> windows;
    std::array<CPopup*, 4> selectors{};

    EffectWindows()
    {
        if (!console.api)
            return;
        console.api->MAPI_associate(&console.port, nullptr, 0, &services);
        addOn->GP_initialize(console.api, &services);
        for (size_t i = 0; i < windows.size(); ++i) {
            windows[i].reset(addOn->GP_create(kEffectEditors[i], nullptr));
            if (!windows[i])
                return;
            windows[i]->setFont(QFont(QStringLiteral("Liberation Sans"), 10));
            addOn->GP_extension(windows[i].get(), nullptr)->EX_postInitialize(console.api);
            windows[i]->show();
            QWidget* selector = nullptr;
            QMetaObject::invokeMethod(windows[i].get(), "widget", Q_RETURN_ARG(QWidget*, selector),
                                      Q_ARG(QString, QLatin1String(kTypeSelectors[i])));
            selectors[i] = qobject_cast<CPopup*>(selector);
        }
        QCoreApplication::processEvents();
    }
    ~EffectWindows()
    {
        for (auto& window : windows)
            window.reset();
        addOn->Release();
        qCleanupImages_kt5_7_pte21_editor_detail_dialogs_addon();
    }

    bool ready() const
    {
        for (CPopup* selector : selectors)
            if (!selector)
                return false;
        return true;
    }
};

double g_typeChangeMs = 0;
double g_everyWindowMs = 0;
double g_plainWriteMs = 0;

template <typename Step>
void timeSteps(benchmark::State& state, EffectWindows& open, double& perStepMs, Step step)
{
    RefreshCounter counter;
    for (size_t i = 0; i < open.windows.size(); ++i)
        counter.windows[i] = open.windows[i].get();
    const int messagesBefore = open.console.port.count;
    bool hall = true;
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state) {
        step(hall ? kHall1 : kChorus1);
        hall = !hall;
        QCoreApplication::processEvents();
    }
    const std::chrono::duration<double, std::milli> elapsed =
        std::chrono::steady_clock::now() - started;
    const double iterations = double(state.iterations());
    perStepMs = elapsed.count() / iterations;
    state.counters["messages"] = double(open.console.port.count - messagesBefore) / iterations;
    const char* const names[] = {"refreshes A", "refreshes B", "refreshes reverb",
                                 "refreshes chorus"};
    for (size_t i = 0; i < counter.renamed.size(); ++i)
        state.counters[names[i]] = double(counter.renamed[i]) / kNameLabels / iterations;
}

void TypeChangeThroughSelector(benchmark::State& state)
{
    EffectWindows open;
    if (!open.ready()) {
        state.SkipWithError("the effect windows did not open");
        return;
    }
    timeSteps(state, open, g_typeChangeMs, [&](int type) { open.selectors[0]->setSelection(type); });
}
BENCHMARK(TypeChangeThroughSelector)->Unit(benchmark::kMillisecond);

void TypeChangeInEveryWindow(benchmark::State& state)
{
    EffectWindows open;
    if (!open.ready()) {
        state.SkipWithError("the effect windows did not open");
        return;
    }
    timeSteps(state, open, g_everyWindowMs, [&](int type) {
        for (CPopup* selector : open.selectors)
            selector->setSelection(type);
    });
}
BENCHMARK(TypeChangeInEveryWindow)->Unit(benchmark::kMillisecond);

// The portamento time, 40 00 09.
void PlainParameterWrite(benchmark::State& state)
{
    EffectWindows open;
    if (!open.ready()) {
        state.SkipWithError("the effect windows did not open");
        return;
    }
    timeSteps(state, open, g_plainWriteMs, [&](int type) {
        open.console.api->MAPI_setIndParam(0x40, 9, 0, type == kHall1 ? kWriteValueA : kWriteValueB,
                                           ~0u, IMemAPI::ePostMarkSendDirty);
    });
}
BENCHMARK(PlainParameterWrite)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const int result = RunOffscreenBundleBenchmarks(argc, argv);
    if (g_plainWriteMs > 0) {
        std::printf("type change / plain write: %.4f ms / %.4f ms = %.1f\n", g_typeChangeMs,
                    g_plainWriteMs, g_typeChangeMs / g_plainWriteMs);
        std::printf("type change in every window / plain write: %.4f ms / %.4f ms = %.1f\n",
                    g_everyWindowMs, g_plainWriteMs, g_everyWindowMs / g_plainWriteMs);
    }
    return result;
}
