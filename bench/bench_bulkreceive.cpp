// Receiving a whole normal user bank (request list 0: 128 voices, each a header, 21 blocks and a
// footer) through the bulk engine. The simulated instrument's replies are made once, outside the
// timing, by one walk against it; the timed loop starts the same walk and hands the engine the
// prepared replies, so only the console's work is measured (the requests it sends go nowhere).
//
// The counter "cable_share_ppm" is the processing (CPU) time in parts per million of the time
// those reply bytes take on a MIDI cable (31,250 baud, 10 bits a byte); 0.1 % is 1000 ppm. The
// library prints an inverted counter with the unit "s"; the number is the ppm.

#include "bulk.h"
#include "bundlebenchmain.h"
#include "prmctrl.h"
#include "recordingport.h"
#include "siminstrument.h"

#include <memory>

namespace {

const QString kDefinitionFolder = QStringLiteral(KT_BUNDLE_DIR "/Contents/KPEDITOR/KT5_7");
constexpr int kBankList = 0;
constexpr double kCableBitsPerSecond = 31250.0;
constexpr double kBitsPerByte = 10.0;

// Requests go to the simulated instrument while the replies are made, and nowhere afterwards.
class BenchPort : public RecordingPort {
public:
    SimInstrument* sim = nullptr;
    int write(int length, const void* bytes) override
    {
        if (sim)
            sim->Write(QByteArray(static_cast<const char*>(bytes), length));
        return 0;
    }
};

struct Bench {
    BenchPort port;
    CPrmCtrl ctrl {nullptr};
    QList<QByteArray> replies;   // every message of the bank, in the order it arrives
    qsizetype replyBytes = 0;

    bool feedAll()
    {
        CBulk& bulk = *ctrl.Bulk();
        for (const QByteArray& message : replies)
            bulk.MidiRecieve(reinterpret_cast<const unsigned char*>(message.constData()),
                             static_cast<int>(message.size()));
        return bulk.GetState() == CBulk::kIdle;
    }

    // Builds the model and records the instrument's replies to one walk over the bank list.
    QString prepare()
    {
        SimInstrument sim;
        if (!sim.Load(kDefinitionFolder))
            return sim.Error();
        if (!ctrl.CreatePrmCtrl(0))
            return QStringLiteral("the definition set did not build");
        ctrl.SetMIDI(&port, 0);
        port.sim = &sim;
        ctrl.Bulk()->BulkReq(kBankList, -1);
        for (QList<QByteArray> out = sim.TakeOutput(); !out.isEmpty(); out = sim.TakeOutput()) {
            for (const QByteArray& message : out) {
                replies.append(message);
                replyBytes += message.size();
                ctrl.Bulk()->MidiRecieve(reinterpret_cast<const unsigned char*>(message.constData()),
                                         static_cast<int>(message.size()));
            }
        }
        port.sim = nullptr;
        if (ctrl.Bulk()->GetState() != CBulk::kIdle)
            return QStringLiteral("the walk did not end");
        const int voices = sim.Map().Banks().at(kBankList).voices;
        if (replies.size() != voices * (sim.Map().BankLayout(kBankList).blocks.size() + 2))
            return QStringLiteral("unexpected number of replies");
        return {};
    }
};

void ReceiveNormalUserBank(benchmark::State& state)
{
    Bench bench;
    const QString error = bench.prepare();
    if (!error.isEmpty()) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    bool ended = true;
    for (auto _ : state) {
        bench.ctrl.Bulk()->BulkReq(kBankList, -1);
        ended = bench.feedAll() && ended;
    }
    if (!ended)
        state.SkipWithError("a timed walk did not end");
    const double cableSeconds = static_cast<double>(bench.replyBytes) * kBitsPerByte
        / kCableBitsPerSecond;
    state.counters["messages"] = static_cast<double>(bench.replies.size());
    state.counters["bytes"] = static_cast<double>(bench.replyBytes);
    state.counters["cable_ms"] = cableSeconds * 1000.0;
    // Inverted iteration-invariant rate: time per iteration / (cableSeconds / 1e6).
    state.counters["cable_share_ppm"] = benchmark::Counter(
        cableSeconds / 1e6,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(ReceiveNormalUserBank)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBundleBenchmarks(argc, argv);
}
