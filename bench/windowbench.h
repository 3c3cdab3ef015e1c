#pragma once
// What the window benchmarks share: the controls of a window that the console has bound, the
// timing of a window's opening, and the plain-Qt update of as many widgets that a window's
// refresh is set beside.

#include "memproxy.h"

#include <QCoreApplication>
#include <QRect>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

inline std::vector<QWidget*> boundControls(const QWidget& window)
{
    std::vector<QWidget*> bound;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        const auto* proxy = dynamic_cast<const TMemProxy*>(widget);
        if (proxy && proxy->isConnected())
            bound.push_back(widget);
    }
    return bound;
}

inline std::vector<QRect> placesOf(const std::vector<QWidget*>& widgets)
{
    std::vector<QRect> places;
    for (const QWidget* widget : widgets)
        places.push_back(widget->geometry());
    return places;
}

// Times open(), which makes a window, shows it and paints it once and returns it as a
// std::unique_ptr (null when it made none). Deleting the window is outside the timing. Returns
// how many controls the last window had bound; 0 skips the benchmark.
template <class Open>
std::size_t TimeOpening(benchmark::State& state, Open open)
{
    std::size_t bound = 0;
    for (auto _ : state) {
        auto window = open();
        state.PauseTiming();
        if (!window) {
            state.SkipWithError("no window was made");
            return 0;
        }
        bound = boundControls(*window).size();
        window.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    return bound;
}

enum class Painting { Timed, Untimed };

// One QWidget::update on each of the shown widgets at places in a window of the given size;
// what they requested is painted between iterations, inside or outside the timing.
inline void UpdateWidgetsAt(benchmark::State& state, const std::vector<QRect>& places,
                            QSize windowSize, Painting painting)
{
    QWidget window;
    window.setFixedSize(windowSize);
    std::vector<QWidget*> widgets;
    for (const QRect& place : places) {
        auto* widget = new QWidget(&window);
        widget->setGeometry(place);
        widgets.push_back(widget);
    }
    window.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        for (QWidget* widget : widgets)
            widget->update();
        if (painting == Painting::Untimed)
            state.PauseTiming();
        QCoreApplication::processEvents();
        if (painting == Painting::Untimed)
            state.ResumeTiming();
    }
    state.counters["widgets"] = double(widgets.size());
}
