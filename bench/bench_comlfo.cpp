// The Common LFO window on the build's bundle, offscreen unless a platform is chosen.
//
// One element switch toggled: a mouse press and release on element 3's switch of controller
// set 5, through the switch's change handling, the window's write of element 3's switch field
// (which reads all four fields and the 24 switches) and the console's write, to the message
// bytes at the port; the console's report refreshes the 24 switches inside the write. The
// switch's tracking look ends between iterations, outside the timing. Beside it, in the same
// run, the console's write of that field alone.

#include "benchconsole.h"
#include "ctrlset_comlfo.h"
#include "memapilocker.h"
#include "offscreenbenchmain.h"
#include "onoffbutton.h"
#include "paramwriteloop.h"

#include <QMouseEvent>

#include <benchmark/benchmark.h>

namespace {

// Element 3's controller-set switch field: 41 02 18.
constexpr short kElement = 0x41, kChannel = 0x02, kParam = 0x18;

using Console = BenchConsole;

// The window bound as the editor window binds it.
class BoundWindow : public CtrlSet_ComLFO {
public:
    explicit BoundWindow(IMemAPI* api) : m_api(api)
    {
        TMemAPILocker lock(api);
        api->MAPI_assignServer(this, 0);
        CtrlSet_ComLFO::connectMemAPI();
    }
    IMemAPI* memapi() const override { return m_api; }

private:
    IMemAPI* m_api;
};

void ElementSwitchToggle(benchmark::State& state)
{
    Console console;
    if (!console.ready(state))
        return;
    BoundWindow window(console.api);
    window.show();
    QCoreApplication::processEvents();
    auto* button = window.member<COnOffButton>(QStringLiteral("CSetEl3_5"));
    if (!button || !window.acceptsSwitchChanges()) {
        state.SkipWithError("the window did not bind");
        return;
    }
    button->setClickDelay(0);
    const QPointF centre(10, 6);
    QMouseEvent press(QEvent::MouseButtonPress, centre, centre, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, centre, Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    const int before = console.port.count;
    for (auto _ : state) {
        QCoreApplication::sendEvent(button, &press);
        QCoreApplication::sendEvent(button, &release);
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    if (console.port.count - before != int(state.iterations()))
        state.SkipWithError("a toggle did not send its message");
}
BENCHMARK(ElementSwitchToggle);

// The reference: the console's write of the switch field alone.
void ConsoleSetIndParam(benchmark::State& state)
{
    ConsoleWriteReference(state, kElement, kParam, kChannel);
}
BENCHMARK(ConsoleSetIndParam);

} // namespace

int main(int argc, char** argv)
{
    return RunOffscreenBundleBenchmarks(argc, argv);
}
