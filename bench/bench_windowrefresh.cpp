// The refresh that ends an edit-buffer receive, with the voice edit window and the four element
// editors of a normal voice open and painted (offscreen unless a platform is chosen).
//
// RefreshOpenWindows: the console's refresh of every observer (notifyAllObservers, as the end of
// the receive runs it) and the paints it asks for, delivered before the iteration ends: the
// whole time until the screen shows the received voice.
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
    FakeClientServices services;
    std::unique_ptr<VoiceEditIEditorExtensions> voiceEdit;
    std::vector<std::unique_ptr<NormalElementIEditorExtensions>> elements;

    OpenWindows()
    {
        NS_Utilities::CImageRegistry::defaultRegistry()->addRegistry(&voiceEditPictures);
        qInitImages_kt5_7_pte21_editor_normal_element_addon();
        if (!console.api)
            return;
        console.api->MAPI_associate(&console.port, nullptr, 0, &services);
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

template <typename Step>
void timeRefresh(benchmark::State& state, double& perRefreshMs, Step step)
{
    PaintCounter counter;
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state) {
        step();
        QCoreApplication::processEvents();
    }
    const std::chrono::duration<double, std::milli> elapsed =
        std::chrono::steady_clock::now() - started;
    perRefreshMs = elapsed.count() / double(state.iterations());
    state.counters["paints"] = double(counter.paints) / double(state.iterations());
}

void RefreshOpenWindows(benchmark::State& state)
{
    OpenWindows open;
    if (!open.console.api) {
        state.SkipWithError("no console");
        return;
    }
    size_t controls = 0;
    for (QWidget* window : open.windows())
        controls += refreshedControls(*window).size();
    timeRefresh(state, g_refreshMs, [&] { open.console.api->notifyAllObservers(); });
    state.counters["controls"] = double(controls);
}
BENCHMARK(RefreshOpenWindows)->Unit(benchmark::kMillisecond);

void UpdateAsManyWidgets(benchmark::State& state)
{
    std::vector<std::unique_ptr<QWidget>> windows;
    std::vector<QWidget*> widgets;
    {
        OpenWindows open;
        if (!open.console.api) {
            state.SkipWithError("no console");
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
    timeRefresh(state, g_updateMs, [&] {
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
