// The rotary knob on the build's bundle, offscreen unless a platform is chosen.
//
// One step: a key press (Up/Down alternating) or a vertical-mode mouse move (one pixel up/down
// alternating) sent to a bound knob, through its change handling and the console's write, to
// the message bytes at the port. Beside it, in the same run, the console's write alone
// (MAPI_setIndParam, as bench_paramwrite measures it).
//
// Refresh: 150 knobs in a shown window, bound to one parameter; one write changes it, the
// console alerts the 150 knobs, each refreshes (range, value, value text) and requests its
// repaint. Beside it 150 QWidget::update calls on 150 shown widgets of the knob's size. Both
// paint what they requested between iterations, outside the timing.

#include "benchconsole.h"
#include "dial.h"
#include "offscreenbenchmain.h"
#include "paramwriteloop.h"
#include "quarnimemapi.h"
#include "resultcodes.h"
#include "windowbench.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

namespace {

// "00kNormalAudition/kNrmAudVeloShift" in server channel 40: 40 07 03, range 0 to 127.
const QString kVeloShift = QStringLiteral("00kNormalAudition/kNrmAudVeloShift");
constexpr int kServerChannel = 40;
constexpr short kElement = 0x40, kChannel = 0x07, kParam = 0x03;
constexpr int kKnobs = 150;

using Console = BenchConsole;

// Knobs of 26 x 26 pixels in a row of rows in a shown window, each bound to the velocity shift.
struct KnobWindow {
    QWidget window;
    std::vector<CDial*> knobs;

    KnobWindow(IMemAPI* api, int count)
    {
        for (int i = 0; i < count; ++i) {
            auto* dial = new CDial(&window);
            dial->setGeometry(26 * (i % 25), 26 * (i / 25), 26, 26);
            dial->setNumberToolTip(true);
            dial->setNamedAddress(kVeloShift);
            api->MAPI_assignServerChannel(dial, kServerChannel);
            knobs.push_back(dial);
        }
        window.resize(26 * 25, 26 * ((count + 24) / 25));
        window.show();
        QCoreApplication::processEvents();
    }
    bool allConnected() const
    {
        for (CDial* dial : knobs)
            if (!dial->isConnected())
                return false;
        return true;
    }
};

// Sends the two events alternately to a knob bound in a console of its own; each must send one
// message.
void runSteps(benchmark::State& state, QEvent& raise, QEvent& lower,
              const std::function<void(CDial*)>& prepare = {})
{
    Console console;
    if (!console.ready(state))
        return;
    KnobWindow window(console.api, 1);
    CDial* dial = window.knobs.front();
    if (!window.allConnected()) {
        state.SkipWithError("the knob did not bind");
        return;
    }
    if (prepare)
        prepare(dial);
    const int before = console.port.count;
    bool up = true;
    for (auto _ : state) {
        QCoreApplication::sendEvent(dial, up ? &raise : &lower);
        up = !up;
    }
    if (console.port.count - before != int(state.iterations()))
        state.SkipWithError("a step did not send its message");
}

void KnobKeyStep(benchmark::State& state)
{
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    runSteps(state, up, down);
}
BENCHMARK(KnobKeyStep);

// Vertical mode, the button held: one pixel up, one pixel down.
void KnobMouseStep(benchmark::State& state)
{
    CDial::setVerticalMode(true);
    const QPointF centre(13, 13);
    const QPointF above(13, 12);
    QMouseEvent up(QEvent::MouseMove, above, above, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent down(QEvent::MouseMove, centre, centre, Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    runSteps(state, up, down, [&](CDial* dial) {
        QMouseEvent press(QEvent::MouseButtonPress, centre, centre, Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(dial, &press);
        QCoreApplication::sendEvent(dial, &down); // starts the drag at the centre
    });
    CDial::setVerticalMode(false);
}
BENCHMARK(KnobMouseStep);

// The reference of the steps: the console's write alone.
void ConsoleSetIndParam(benchmark::State& state)
{
    ConsoleWriteReference(state, kElement, kParam, kChannel);
}
BENCHMARK(ConsoleSetIndParam);

void RefreshBoundKnobs(benchmark::State& state)
{
    Console console;
    if (!console.ready(state))
        return;
    KnobWindow window(console.api, kKnobs);
    if (!window.allConnected()) {
        state.SkipWithError("a knob did not bind");
        return;
    }
    int value = kWriteValueA;
    for (auto _ : state) {
        console.api->MAPI_setIndParam(kElement, kParam, kChannel, value, ~0u,
                                      IMemAPI::ePostMarkSendDirty);
        state.PauseTiming();
        QCoreApplication::processEvents();
        value = otherWriteValue(value);
        state.ResumeTiming();
    }
    for (CDial* dial : window.knobs)
        if (dial->value() != otherWriteValue(value)) {
            state.SkipWithError("a knob did not follow its parameter");
            break;
        }
    state.counters["knobs"] = kKnobs;
}
BENCHMARK(RefreshBoundKnobs);

// The reference of the refresh: 150 update calls on 150 shown widgets of the knob's size.
void UpdateWidgets(benchmark::State& state)
{
    std::vector<QRect> places;
    for (int i = 0; i < kKnobs; ++i)
        places.emplace_back(26 * (i % 25), 26 * (i / 25), 26, 26);
    UpdateWidgetsAt(state, places, QSize(26 * 25, 26 * 6), Painting::Untimed);
}
BENCHMARK(UpdateWidgets);

} // namespace

int main(int argc, char** argv)
{
    return RunOffscreenBundleBenchmarks(argc, argv);
}
