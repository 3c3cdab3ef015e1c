// The refresh that ends an edit-buffer receive, with the voice edit window and the four element
// editors of a normal voice open and painted (offscreen unless a platform is chosen).
//
// RefreshOpenWindows: a voice of the simulated instrument's first user bank (received once,
// beforehand) copied into the edit buffer, another one each iteration so that the controls and
// graphs have new values to show, then the console's refresh of every observer
// (notifyAllObservers, as the end of an edit-buffer receive runs it) and the paints it asks for,
// delivered before the iteration ends: the whole time until the screen shows the new voice.
// UpdateAsManyWidgets: beside it, in the same run, one QWidget::update on as many shown plain
// widgets as the windows have bound controls and graphs, at their places in windows of the same
// sizes, and the paints delivered the same way.
// Each reports the paint events it caused per iteration; the last line printed is the ratio of
// the two times.

#include "benchconsole.h"
#include "fakeclientservices.h"
#include "graphedit.h"
#include "memproxy.h"
#include "normalelementextensions.h"
#include "normalelementimages.h"
#include "offscreenbenchmain.h"
#include "simulatedbank.h"
#include "synthmemory.h"
#include "voiceeditextensions.h"
#include "voiceeditimages.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kElements = 4;
constexpr int kUserBank = 0;
constexpr int kVoicesShown = 8;   // the voices the iterations go through, in turn
const QString kDefinitionFolder = QStringLiteral(KT_BUNDLE_DIR "/Contents/KPEDITOR/KT5_7");

// Counts the paint events of every widget while it is installed on the application.
class PaintCounter : public QObject {
public:
    long paints = 0;
    PaintCounter() { QCoreApplication::instance()->installEventFilter(this); }
    ~PaintCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// The five windows bound to one console, with the add-ons' pictures and the client services the
// shell would give them, shown and painted once.
struct OpenWindows {
    CVoiceEditImages voiceEditPictures;
    BenchConsole console;
    BenchPrefs prefs;
    FakeClientServices services;
    QString error;
    std::unique_ptr<VoiceEditIEditorExtensions> voiceEdit;
    std::vector<std::unique_ptr<NormalElementIEditorExtensions>> elements;

    OpenWindows()
    {
        NS_Utilities::CImageRegistry::defaultRegistry()->addRegistry(&voiceEditPictures);
        qInitImages_kt5_7_pte21_editor_normal_element_addon();
        if (!console.api) {
            error = QStringLiteral("no console");
            return;
        }
        error = receiveSimulatedUserBank(console.api, kDefinitionFolder, kUserBank,
                                         &console.port, &prefs);
        if (!error.isEmpty())
            return;
        console.api->MAPI_associate(&console.port, &prefs, 0, &services);
        voiceEdit = std::make_unique<VoiceEditIEditorExtensions>(nullptr, nullptr);
        voiceEdit->EX_postInitialize(console.api);
        voiceEdit->show();
        for (int element = 0; element < kElements; ++element) {
            auto window = std::make_unique<NormalElementIEditorExtensions>(
                nullptr, nullptr, nullptr, Qt::WindowFlags(), QString(), &services);
            window->setElementIndex(static_cast<unsigned short>(element));
            window->EX_postInitialize(console.api);
            window->show();
            elements.push_back(std::move(window));
        }
        QCoreApplication::processEvents();
    }
    ~OpenWindows()
    {
        elements.clear();
        voiceEdit.reset();
        qCleanupImages_kt5_7_pte21_editor_normal_element_addon();
    }

    std::vector<QWidget*> windows() const
    {
        std::vector<QWidget*> all{voiceEdit.get()};
        for (const auto& element : elements)
            all.push_back(element.get());
        return all;
    }
};

// The controls of a window that the console refreshes: bound proxies and the graphs (whose
// points watch the console through notifiers of their own).
std::vector<QWidget*> refreshedControls(const QWidget& window)
{
    std::vector<QWidget*> controls;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        const auto* proxy = dynamic_cast<const TMemProxy*>(widget);
        if ((proxy && proxy->isConnected()) || qobject_cast<CGraphEdit*>(widget))
            controls.push_back(widget);
    }
    return controls;
}

double g_refreshMs = 0;
double g_updateMs = 0;

// Times `step` and the events it posts, once an iteration; `prepare` runs before each step,
// outside the time.
template <typename Prepare, typename Step>
void timeRefresh(benchmark::State& state, double& perRefreshMs, Prepare prepare, Step step)
{
    PaintCounter counter;
    std::chrono::duration<double, std::milli> elapsed{0};
    for (auto _ : state) {
        prepare();
        const auto started = std::chrono::steady_clock::now();
        step();
        QCoreApplication::processEvents();
        elapsed += std::chrono::steady_clock::now() - started;
    }
    perRefreshMs = elapsed.count() / double(state.iterations());
    state.counters["paints"] = double(counter.paints) / double(state.iterations());
}

void RefreshOpenWindows(benchmark::State& state)
{
    OpenWindows open;
    if (!open.error.isEmpty()) {
        state.SkipWithError(qPrintable(open.error));
        return;
    }
    size_t controls = 0;
    for (QWidget* window : open.windows())
        controls += refreshedControls(*window).size();
    CSynthMemory* memory = open.console.api->synthMemory();
    int voice = 0;
    bool loaded = true;
    timeRefresh(
        state, g_refreshMs,
        [&] {
            loaded = memory->CopyVoiceToEditBuffer(kUserBank, voice) && loaded;
            voice = (voice + 1) % kVoicesShown;
        },
        [&] { open.console.api->notifyAllObservers(); });
    state.counters["controls"] = double(controls);
    if (!loaded)
        state.SkipWithError("a voice was not copied into the edit buffer");
}
BENCHMARK(RefreshOpenWindows)->Unit(benchmark::kMillisecond);

void UpdateAsManyWidgets(benchmark::State& state)
{
    std::vector<std::unique_ptr<QWidget>> windows;
    std::vector<QWidget*> widgets;
    {
        OpenWindows open;
        if (!open.error.isEmpty()) {
            state.SkipWithError(qPrintable(open.error));
            return;
        }
        for (QWidget* model : open.windows()) {
            auto window = std::make_unique<QWidget>();
            window->setFixedSize(model->size());
            for (QWidget* control : refreshedControls(*model)) {
                auto* widget = new QWidget(window.get());
                widget->setGeometry(QRect(control->mapTo(model, QPoint()), control->size()));
                widgets.push_back(widget);
            }
            window->show();
            windows.push_back(std::move(window));
        }
    }
    QCoreApplication::processEvents();
    timeRefresh(state, g_updateMs, [] {}, [&] {
        for (QWidget* widget : widgets)
            widget->update();
    });
    state.counters["controls"] = double(widgets.size());
}
BENCHMARK(UpdateAsManyWidgets)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const int result = RunOffscreenBundleBenchmarks(argc, argv);
    if (g_refreshMs > 0 && g_updateMs > 0)
        std::printf("refresh / update: %.3f ms / %.3f ms = %.2f\n", g_refreshMs, g_updateMs,
                    g_refreshMs / g_updateMs);
    return result;
}
