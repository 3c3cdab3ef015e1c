// The host MIDI input path: the event filter's intake from the host's queue, its ring, the MIDI
// input thread that delivers to the port pairs, and the console receiving the instrument's SysEx.

#include "midirig.h"

#include "appserver.h"
#include "compihxeventfilter.h"
#include "compihxinitialise.h"
#include "guithreadcall.h"
#include "prmctrl.h"
#include "quarnimemapi.h"
#include "siminstrument.h"
#include "synthmemory.h"

#include <QTest>

#include <atomic>
#include <thread>

namespace {

// A port pair that records what the filter hands it.
class RecordingPair : public TInputOutput {
public:
    // One call of read(). The bytes are a copy, because the caller's buffer may be freed once the
    // call returns.
    struct Read {
        QByteArray bytes;
        bool sysEx;
        bool channelMessage;
    };
    using TInputOutput::TInputOutput;

    // Runs on the MIDI input thread, or on the test's own thread when an event is pushed directly,
    // so the list is locked. Returning the full length reports that everything was taken.
    int read(int length, const void* data, bool sysEx, bool channelMessage) override
    {
        std::lock_guard lock(m_mutex);
        m_reads.append({QByteArray(static_cast<const char*>(data), length), sysEx, channelMessage});
        return length;
    }
    // Returns a copy taken under the lock, so a test can go through it while further deliveries
    // arrive.
    QList<Read> reads()
    {
        std::lock_guard lock(m_mutex);
        return m_reads;
    }

private:
    // Guards m_reads.
    std::mutex m_mutex;
    QList<Read> m_reads;
};

// Keeps the GUI thread's events going until `done`; the limit only ends a hung test.
template <class Condition>
bool processUntil(Condition done)
{
    // Returns as soon as the condition holds. Events are processed between the checks, so work
    // posted to the GUI thread gets done meanwhile.
    return QTest::qWaitFor(done, 120000);
}

// A connected shell whose filter delivers to a recording pair listening to input 3 ("In A"),
// with channel messages on.
struct InputRig : MidiRig {
    // Borrowed from the shell's component, not owned here.
    CompIHXEventFilter* filter = nullptr;
    // Stays null when the connection fails, which is why the tests check it before anything else.
    // The rig holds a reference to it.
    RecordingPair* recorder = nullptr;

    InputRig()
    {
        // The counter is shared by the whole program; resetting it first lets each test count from
        // 0.
        DataReleaseCount::instance().reset();
        if (connect() != KtResult::Ok)
            return;
        filter = shell.component->eventFilter();
        recorder = new RecordingPair(shell.component, output, 0);
        recorder->setReceiveChannelMessages(true);
        // The ports are chosen before the pair goes into slot 0, so the filter already finds it
        // listening to input 3.
        select(recorder, kInA, kOutC);
        filter->setPortPair(0, recorder);
    }
    // Runs before the base rig is taken down, so the component can still be reached here.
    ~InputRig()
    {
        // The disconnection empties the filter's slots before the pairs go.
        if (shell.component && shell.component->host())
            shell.component->HXDisconnect();
        if (recorder)
            recorder->Release();
    }
};

} // namespace

class TestHostMidiInput : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        CAppServer::Instance();
        TInputOutput::setPortRefreshPause(std::chrono::milliseconds(0));
        // Routes the freeing of event data through the counter, on which the ownership checks
        // below depend. It is taken out again after the last test.
        NS_Shell::setEventDataRelease(&DataReleaseCount::release);
    }
    void cleanupTestCase() { NS_Shell::setEventDataRelease(nullptr); }

    void ringKeepsOrderAcrossItsEnd();
    void channelEventIsRebuiltAsItsMessage_data();
    void channelEventIsRebuiltAsItsMessage();
    void channelEventsOnlyReachPairsThatTakeThem();
    void sysExReachesThePairWithoutItsF0();
    void unusableEventsAreDroppedAndFreed_data();
    void unusableEventsAreDroppedAndFreed();
    void eventsStayInTheHostsQueue_data();
    void eventsStayInTheHostsQueue();
    void withoutConsoleTheFilterRefusesEvents();
    void fullRingDropsTheNewEvent();
    void switchingOffFreesTheRing();
    void sysExFromTheHostReachesTheBulkEngine();
    void shutDownEndsTheIdleThread();
    void shutDownWaitsForABatchThatOutlastsItsWaits();
    void timeFormats_data();
    void timeFormats();
    void deliveryWhileConnectingAndDisconnecting();
};

void TestHostMidiInput::ringKeepsOrderAcrossItsEnd()
{
    DataReleaseCount::instance().reset();
    HXEventBuffer ring(4);
    // The argument is an exponent: 2 to the power of 4 gives 16 places.
    QCOMPARE(ring.capacity(), 16u);
    // Popping an empty ring is allowed and gives an event marked as released.
    QCOMPARE(ring.popEvent().type, uint32_t(kHXEventReleased));
    // Half a round first, so that the next sixteen wrap around the end of the array.
    for (uint8_t i = 0; i < 8; ++i) {
        tagHXEVENT event = channelEvent(kHXEventNoteOn, 3, 0, {i});
        ring.pushEvent(event);
    }
    for (int i = 0; i < 8; ++i)
        ring.popEvent();
    QCOMPARE(ring.readPoint(), 8u);
    for (uint8_t i = 0; i < 16; ++i) {
        tagHXEVENT event = channelEvent(kHXEventNoteOn, 3, 0, {i});
        ring.pushEvent(event);
    }
    QVERIFY(ring.isFull());
    // 8 + 16 = 24 wraps to 8, the same as the read point. The points were also equal while the
    // ring was empty, so their equality alone does not tell full from empty.
    QCOMPARE(ring.writePoint(), 8u);
    // A full ring refuses the newcomer and frees its data. The caller's own copy is marked
    // released with a null pointer, so it cannot be freed a second time.
    tagHXEVENT late = sysExEvent(3, QByteArray::fromHex("7ef7"));
    ring.pushEvent(late);
    QCOMPARE(late.type, uint32_t(kHXEventReleased));
    QVERIFY(!late.data.pointer);
    QCOMPARE(DataReleaseCount::instance().count.load(), 1);
    for (uint8_t i = 0; i < 16; ++i)
        QCOMPARE(ring.popEvent().data.bytes[0], i);
    QVERIFY(ring.isEmpty());

    // Emptying frees what the events carry.
    for (int i = 0; i < 3; ++i) {
        tagHXEVENT event = sysExEvent(3, QByteArray::fromHex("7ef7"));
        ring.pushEvent(event);
    }
    ring.removeAll();
    QVERIFY(ring.isEmpty());
    // One from the refused event and three from the emptied ring.
    QCOMPARE(DataReleaseCount::instance().count.load(), 4);
}

void TestHostMidiInput::channelEventIsRebuiltAsItsMessage_data()
{
    QTest::addColumn<uint>("type");
    QTest::addColumn<uint>("channel");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("message");

    QTest::newRow("note off") << uint(kHXEventNoteOff) << 0u << QByteArray::fromHex("3c00")
                              << QByteArray::fromHex("803c00");
    // The status byte combines the kind with the channel: 0x90 and 3 give 0x93. Channels count
    // from 0 in the event, so 3 is channel 4.
    QTest::newRow("note on, channel 4") << uint(kHXEventNoteOn) << 3u << QByteArray::fromHex("3c64")
                                        << QByteArray::fromHex("933c64");
    QTest::newRow("key pressure") << uint(kHXEventPolyPressure) << 1u << QByteArray::fromHex("3c10")
                                  << QByteArray::fromHex("a13c10");
    QTest::newRow("control change") << uint(kHXEventControlChange) << 2u
                                    << QByteArray::fromHex("077f") << QByteArray::fromHex("b2077f");
    // One data byte only, so the message must be two bytes long and not padded to three.
    QTest::newRow("program change") << uint(kHXEventProgramChange) << 0u
                                    << QByteArray::fromHex("05") << QByteArray::fromHex("c005");
    QTest::newRow("channel pressure") << uint(kHXEventChannelPressure) << 5u
                                      << QByteArray::fromHex("40") << QByteArray::fromHex("d540");
    // Only the low four bits of the channel count: 0x1F becomes 0x0F, and the status byte 0xEF.
    QTest::newRow("pitch bend, channel beyond 15") << uint(kHXEventPitchBend) << 0x1Fu
                                                   << QByteArray::fromHex("0040")
                                                   << QByteArray::fromHex("ef0040");
}

void TestHostMidiInput::channelEventIsRebuiltAsItsMessage()
{
    QFETCH(uint, type);
    QFETCH(uint, channel);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, message);

    InputRig rig;
    QVERIFY(rig.recorder);
    tagHXEVENT event = channelEvent(type, 3, channel, {});
    std::memcpy(event.data.bytes, data.constData(), size_t(data.size()));
    // A direct push bypasses the ring and its thread and delivers before it returns, so the result
    // can be checked without waiting.
    rig.filter->pushEvent(event);

    const auto reads = rig.recorder->reads();
    QCOMPARE(reads.size(), 1);
    QCOMPARE(reads[0].bytes.toHex(), message.toHex());
    QVERIFY(!reads[0].sysEx);
    QVERIFY(reads[0].channelMessage);
}

void TestHostMidiInput::channelEventsOnlyReachPairsThatTakeThem()
{
    InputRig rig;
    QVERIFY(rig.recorder);
    rig.recorder->setReceiveChannelMessages(false);
    // Fits in port and type, so only the switch on the pair can hold it back.
    rig.filter->pushEvent(channelEvent(kHXEventNoteOn, 3, 0, {0x3C, 0x64}));
    // Another port, and a type outside the channel messages.
    rig.recorder->setReceiveChannelMessages(true);
    // With the switch on again, these two must fail for their own reasons: the wrong port, then
    // the wrong type. One check at the end covers all three pushes.
    rig.filter->pushEvent(channelEvent(kHXEventNoteOn, 5, 0, {0x3C, 0x64}));
    rig.filter->pushEvent(channelEvent(0x1000, 3, 0, {0x3C, 0x64}));
    QVERIFY(rig.recorder->reads().isEmpty());
}

void TestHostMidiInput::sysExReachesThePairWithoutItsF0()
{
    InputRig rig;
    QVERIFY(rig.recorder);
    tagHXEVENT event = sysExEvent(3, QByteArray::fromHex("7e7f060143f7"));
    rig.filter->pushEvent(event);
    // A direct push does not take ownership of the data, so the event has to be released here.
    HXEventBuffer::releaseEvent(event);

    const auto reads = rig.recorder->reads();
    QCOMPARE(reads.size(), 1);
    QCOMPARE(reads[0].bytes.toHex(), QByteArray("7e7f060143f7"));
    QVERIFY(reads[0].sysEx);
    QVERIFY(!reads[0].channelMessage);
}

void TestHostMidiInput::unusableEventsAreDroppedAndFreed_data()
{
    QTest::addColumn<uint>("type");
    QTest::addColumn<uint>("port");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("nullData");

    QTest::newRow("SysEx of a port no pair uses") << uint(kHXEventSysEx) << 4u
                                                  << QByteArray::fromHex("7e7ff7") << false;
    QTest::newRow("SysEx without F7") << uint(kHXEventSysEx) << 3u << QByteArray::fromHex("7e7f06")
                                      << false;
    QTest::newRow("empty SysEx") << uint(kHXEventSysEx) << 3u << QByteArray() << false;
    QTest::newRow("SysEx without data") << uint(kHXEventSysEx) << 3u << QByteArray() << true;
    // Carries data under a type the filter does not know; the data must still be freed.
    QTest::newRow("unknown heap-data type") << 0x20000u << 3u << QByteArray::fromHex("f7") << false;
    QTest::newRow("unknown type") << 0x2u << 3u << QByteArray() << true;
    QTest::newRow("released event") << uint(kHXEventReleased) << 3u << QByteArray() << true;
    // The type is a bit value, and two bits together name no single kind.
    QTest::newRow("two kinds at once") << uint(kHXEventNoteOn | kHXEventNoteOff) << 3u
                                       << QByteArray() << true;
}

void TestHostMidiInput::unusableEventsAreDroppedAndFreed()
{
    QFETCH(uint, type);
    QFETCH(uint, port);
    QFETCH(QByteArray, data);
    QFETCH(bool, nullData);

    InputRig rig;
    QVERIFY(rig.recorder);
    // Built as SysEx so that it carries a heap block, then given the type of the row.
    tagHXEVENT event = sysExEvent(port, data);
    event.type = type;
    // Freed directly, without passing through the release counter, so this block does not show up
    // in the counts.
    if (nullData) {
        std::free(event.data.pointer);
        event.data.pointer = nullptr;
    }
    // Kept only to look the address up in the counter; the block itself is gone by then and must
    // not be read.
    const void* block = event.data.pointer;
    FakeEventQueue queue;
    queue.add(event);
    // An unusable event is no error for the host: it is taken from the queue, freed, and the call
    // still answers Ok.
    QCOMPARE(rig.filter->HXOnEvents(&queue, midiWaiting()), KtResult::Ok);

    QCOMPARE(queue.waiting(), size_t(0));
    // The ring may not exist yet when no event was accepted, so a missing ring passes too.
    QVERIFY(!rig.filter->ring() || rig.filter->ring()->isEmpty());
    if (block)
        QVERIFY(DataReleaseCount::instance().wasFreed(block));
    QVERIFY(rig.recorder->reads().isEmpty());
}

void TestHostMidiInput::eventsStayInTheHostsQueue_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("statusFlags");
    QTest::newRow("filter switched off") << false << int(kHXQStatusMidiWaiting);
    QTest::newRow("no MIDI waiting") << true << 0;
    // 0xBF sets every bit except 0x40, so the filter must test the MIDI bit itself and not merely
    // a non-zero status.
    QTest::newRow("other status bits") << true << 0xBF;
}

void TestHostMidiInput::eventsStayInTheHostsQueue()
{
    QFETCH(bool, enabled);
    QFETCH(int, statusFlags);

    InputRig rig;
    QVERIFY(rig.recorder);
    rig.filter->setEnable(enabled);
    FakeEventQueue queue;
    queue.add(sysExEvent(3, QByteArray::fromHex("7e7ff7")));
    tagHXQSTATUS status{};
    status.flags = uint8_t(statusFlags);
    // Leaving the event where it is also counts as success. It remains the queue's property.
    QCOMPARE(rig.filter->HXOnEvents(&queue, status), KtResult::Ok);
    QCOMPARE(queue.waiting(), size_t(1));
    // A null queue is tolerated with the same answer.
    QCOMPARE(rig.filter->HXOnEvents(nullptr, midiWaiting()), KtResult::Ok);
}

void TestHostMidiInput::withoutConsoleTheFilterRefusesEvents()
{
    // Not connected, so there is no console behind the filter, although the interface can be
    // queried already.
    MidiRig rig;
    void* object = nullptr;
    QCOMPARE(rig.shell.component->QueryInterface(kIID_IHXEventFilter, &object), KtResult::Ok);
    auto* filter = static_cast<IHXEventFilter*>(object);
    FakeEventQueue queue;
    queue.add(sysExEvent(3, QByteArray::fromHex("7e7ff7")));
    // Failure here, unlike the switched-off filter's Ok; in both cases the event stays in the
    // host's queue.
    QCOMPARE(filter->HXOnEvents(&queue, midiWaiting()), KtResult::Failure);
    QCOMPARE(queue.waiting(), size_t(1));
    filter->Release();
}

void TestHostMidiInput::fullRingDropsTheNewEvent()
{
    InputRig rig;
    QVERIFY(rig.recorder);
    FakeEventQueue queue;
    QList<const void*> blocks;
    // The bound is inclusive: one event more than the ring holds, so that exactly one must be
    // dropped.
    for (uint32_t i = 0; i <= CompIHXEventFilter::kRingCapacity; ++i) {
        tagHXEVENT event = sysExEvent(3, QByteArray::fromHex("7e00f7"));
        // Numbers the events so their order can be checked; the mask keeps the byte a valid 7-bit
        // data value.
        event.data.pointer[1] = uint8_t(i & 0x7F);
        blocks.append(event.data.pointer);
        queue.add(event);
    }
    {
        // The MIDI input thread cannot deliver while the memory-API lock is held here.
        TMemAPILocker lock(rig.console());
        QCOMPARE(rig.filter->HXOnEvents(&queue, midiWaiting()), KtResult::Ok);
        QVERIFY(rig.filter->ring()->isFull());
        // The one freed block must be the last one queued: a full ring gives up the newcomer, not
        // its oldest event.
        QCOMPARE(DataReleaseCount::instance().count.load(), 1);
        QVERIFY(DataReleaseCount::instance().wasFreed(blocks.last()));
    }
    // Waits for the frees as well as the reads, because a block is freed after its delivery. The
    // free count includes the dropped event, so it reaches the capacity plus one.
    QVERIFY(processUntil([&] {
        return rig.recorder->reads().size() >= int(CompIHXEventFilter::kRingCapacity)
            && DataReleaseCount::instance().count.load() == int(blocks.size());
    }));
    const auto reads = rig.recorder->reads();
    QCOMPARE(reads.size(), int(CompIHXEventFilter::kRingCapacity));
    // In the order the host gave them.
    QCOMPARE(reads.first().bytes.toHex(), QByteArray("7e00f7"));
    // The last event kept has the index capacity - 1, whose low seven bits are 0x7F. The dropped
    // one would have started again at 00.
    QCOMPARE(reads.last().bytes.toHex(), QByteArray("7e7ff7"));
}

void TestHostMidiInput::switchingOffFreesTheRing()
{
    InputRig rig;
    QVERIFY(rig.recorder);
    FakeEventQueue queue;
    for (int i = 0; i < 10; ++i)
        queue.add(sysExEvent(3, QByteArray::fromHex("7e01f7")));
    {
        // Holding the lock keeps the input thread from delivering, so the ten events are certain
        // to be in the ring when the filter is switched off.
        TMemAPILocker lock(rig.console());
        QCOMPARE(rig.filter->HXOnEvents(&queue, midiWaiting()), KtResult::Ok);
        QVERIFY(!rig.filter->ring()->isEmpty());
        rig.filter->setEnable(false);
        QVERIFY(rig.filter->ring()->isEmpty());
        QCOMPARE(DataReleaseCount::instance().count.load(), 10);
    }
    // The thread finds nothing left once it gets the lock.
    rig.filter->setEnable(true);
    // Marked 02 where the discarded ones carry 01, so a single read with 02 proves that none of
    // the ten came through late.
    queue.add(sysExEvent(3, QByteArray::fromHex("7e02f7")));
    QCOMPARE(rig.filter->HXOnEvents(&queue, midiWaiting()), KtResult::Ok);
    QVERIFY(processUntil([&] { return !rig.recorder->reads().isEmpty(); }));
    const auto reads = rig.recorder->reads();
    QCOMPARE(reads.size(), 1);
    QCOMPARE(reads[0].bytes.toHex(), QByteArray("7e02f7"));
}

// The console asks the simulated instrument for a bank through the host's output; the
// instrument's dumps come back as host events on input 3 and reach the console's bulk engine
// through the filter and its thread.
void TestHostMidiInput::sysExFromTheHostReachesTheBulkEngine()
{
    MidiRig rig;
    QCOMPARE(rig.connect(), KtResult::Ok);
    rig.select(rig.pair(), kInA, kOutC);
    // Discards what the connection itself sent, so that the counts below cover just the bank
    // request.
    rig.output->take();
    auto* console = dynamic_cast<QuarnIMemAPI*>(rig.console());
    QVERIFY(console && console->synthMemory());
    CSynthMemory& memory = *console->synthMemory();

    SimInstrument sim;
    QVERIFY2(sim.Load(rig.shell.bundle.folder), qPrintable(sim.Error()));
    QByteArray data = sim.VoiceData(0, 127);
    // Fills the voice with a recognisable 7-bit pattern: 1, 6, 11 and so on up to 126 at index 25,
    // then 131 & 0x7F = 3.
    for (qsizetype i = 0; i < data.size(); ++i)
        data[i] = char((i * 5 + 1) & 0x7F);
    QVERIFY(sim.SetVoiceData(0, 127, data));

    {
        // The input thread works on the same synth memory, so the request is made under the
        // console's lock.
        TMemAPILocker lock(console);
        QVERIFY(memory.requestUserVoiceBulk(0, nullptr, -1) >= 0);
    }
    FakeEventQueue queue;
    // Reads and compares under the lock, since a dump may be written into this memory at the same
    // moment.
    const auto voiceArrived = [&] {
        TMemAPILocker lock(console);
        int size = 0;
        const unsigned char* voice = memory.controller()->GetVoiceMem(0, 127, &size);
        return QByteArray(reinterpret_cast<const char*>(voice), size) == data;
    };
    int dumps = 0;
    int requests = 0;
    int strayEvents = 0;
    // Each check also turns the wheel once: the console's output goes to the instrument, its
    // replies into the host's queue, and the queue to the filter. The order lets a reply travel on
    // in the round in which it was produced.
    QVERIFY(processUntil([&] {
        for (const RecordingOutput::Sent& sent : rig.output->take()) {
            // Traffic that is not SysEx for port 7 is counted and not passed on; the test ends by
            // expecting none.
            if (sent.event.type != kHXEventSysEx || sent.event.port != 7) {
                ++strayEvents;
                continue;
            }
            ++requests;
            // Host events carry SysEx without the leading F0 but the instrument takes whole
            // messages, so the byte is put back here and cut off from the replies below.
            sim.Write(QByteArray(1, char(0xF0)) + sent.sysEx);
        }
        for (const QByteArray& reply : sim.TakeOutput()) {
            queue.add(sysExEvent(3, reply.mid(1)));
            ++dumps;
        }
        if (queue.waiting() > 0)
            rig.shell.component->eventFilter()->HXOnEvents(&queue, midiWaiting());
        return voiceArrived();
    }));
    QVERIFY(requests > 0);
    QVERIFY(dumps > 0);
    QCOMPARE(strayEvents, 0);
    // Shows that the dumps went by way of the input thread.
    QVERIFY(rig.shell.component->eventFilter()->pusher());
}

void TestHostMidiInput::shutDownEndsTheIdleThread()
{
    InputRig rig;
    QVERIFY(rig.recorder);
    FakeEventQueue queue;
    queue.add(sysExEvent(3, QByteArray::fromHex("7e03f7")));
    QCOMPARE(rig.filter->HXOnEvents(&queue, midiWaiting()), KtResult::Ok);
    // Once the event is delivered the thread has nothing left to do, which is the idle state the
    // shutdown is to end.
    QVERIFY(processUntil([&] { return !rig.recorder->reads().isEmpty(); }));
    // Kept across shutDown(): the filter still holds the finished thread object, so asking it
    // afterwards is valid.
    EventPusher* pusher = rig.filter->pusher();
    QVERIFY(pusher && pusher->isRunning());

    // The thread waits for events; the request to end wakes it.
    rig.filter->shutDown();
    QVERIFY(pusher->isFinished());
    // Switched off for good: neither events nor a new thread.
    rig.filter->setEnable(true);
    QVERIFY(!rig.filter->isEnable());
    queue.add(sysExEvent(3, QByteArray::fromHex("7e04f7")));
    // After a shutdown events are refused with Failure, whereas a filter merely switched off
    // answers Ok.
    QCOMPARE(rig.filter->HXOnEvents(&queue, midiWaiting()), KtResult::Failure);
    QCOMPARE(rig.filter->pusher(), pusher);
    QCOMPARE(rig.recorder->reads().size(), 1);
}

// A batch stuck behind the memory-API lock, which another thread holds longer than shutDown()
// waits in its two steps: the thread is still waited for, never deleted while it runs, and the
// batch ends without delivering once it gets the lock.
void TestHostMidiInput::shutDownWaitsForABatchThatOutlastsItsWaits()
{
    InputRig rig;
    QVERIFY(rig.recorder);
    // Two waits of 1 ms run out long before the lock is let go after 50 ms.
    CompIHXEventFilter::setPusherStopWait(std::chrono::milliseconds(1));
    std::atomic<bool> locked{false};
    std::atomic<bool> release{false};
    std::thread holder([&] {
        TMemAPILocker lock(rig.console());
        // Set once the lock is held, so the event below cannot slip through before the thread is
        // blocked.
        locked = true;
        while (!release)
            std::this_thread::yield();
    });
    while (!locked)
        std::this_thread::yield();
    FakeEventQueue queue;
    queue.add(sysExEvent(3, QByteArray::fromHex("7e05f7")));
    // Returns although another thread holds the lock: the intake itself does not wait for it, only
    // the delivery does.
    QCOMPARE(rig.filter->HXOnEvents(&queue, midiWaiting()), KtResult::Ok);
    EventPusher* pusher = rig.filter->pusher();

    // Has to be started before shutDown(), which blocks this thread until the batch has ended.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        release = true;
    });
    rig.filter->shutDown();
    QVERIFY(pusher->isFinished());
    QCOMPARE(rig.filter->pusher(), pusher);
    releaser.join();
    holder.join();
    // The wait is a static setting, so the long value is put back for the tests that follow.
    CompIHXEventFilter::setPusherStopWait(std::chrono::milliseconds(5000));
    QVERIFY(rig.recorder->reads().isEmpty());
    // The undelivered event is still freed, and just once.
    QCOMPARE(DataReleaseCount::instance().count.load(), 1);
}

void TestHostMidiInput::timeFormats_data()
{
    QTest::addColumn<uint>("format");
    QTest::addColumn<HRESULT>("answer");
    QTest::newRow("samples") << 1u << KtResult::Ok;
    QTest::newRow("milliseconds") << 2u << KtResult::Ok;
    // 0xC is 8 + 4: the known bit 4 is enough, while 8 alone is refused in the next row.
    QTest::newRow("ticks with an unknown bit") << 0xCu << KtResult::Ok;
    QTest::newRow("unknown") << 8u << KtResult::Failure;
    QTest::newRow("none") << 0u << KtResult::Failure;
}

void TestHostMidiInput::timeFormats()
{
    QFETCH(uint, format);
    QFETCH(HRESULT, answer);
    MidiRig rig;
    CompIHXEventFilter* filter = rig.shell.component->eventFilter();
    QCOMPARE(filter->HXSetTimeFormat(_HXTIME_FORMAT(format)), answer);
    // Both start as samples, so an answer of milliseconds proves that they were written.
    _HXTIME_FORMAT first = kHXTimeSamples;
    _HXTIME_FORMAT second = kHXTimeSamples;
    ULONG flags = 0;
    QCOMPARE(filter->HXGetSupportedTimeFormats(&first, &second, &flags), KtResult::Ok);
    QCOMPARE(first, kHXTimeMilliseconds);
    QCOMPARE(second, kHXTimeMilliseconds);
    // 7 is 1 + 2 + 4, the three formats accepted above.
    QCOMPARE(flags, ULONG(7));
}

// A host thread hands events over without pause while the MIDI input thread delivers them to the
// console and another host thread connects and disconnects. Every event's data is given back
// exactly once, whether delivered, dropped or left in the host's queue.
void TestHostMidiInput::deliveryWhileConnectingAndDisconnecting()
{
    MidiRig rig;
    QCOMPARE(rig.connect(), KtResult::Ok);
    rig.select(rig.pair(), kInA, kOutC);
    DataReleaseCount::instance().reset();
    // Fetched once and used through all the rounds, so the filter has to stay in place while
    // connections come and go.
    CompIHXEventFilter* filter = rig.shell.component->eventFilter();

    std::atomic<bool> stop{false};
    // Counts the SysEx events alone, as the notes carry no heap data to free.
    std::atomic<int> allocated{0};
    FakeEventQueue queue;
    std::thread events([&] {
        uint8_t n = 0;
        while (!stop) {
            for (int i = 0; i < 8; ++i) {
                // A parameter change of the edit buffer, and a stray note.
                queue.add(sysExEvent(3, QByteArray::fromHex("43104c000000") + char(n++ & 0x7F)
                                            + QByteArray::fromHex("f7")));
                queue.add(channelEvent(kHXEventNoteOn, 3, 0, {0x3C, 0x40}));
                ++allocated;
            }
            // The result is ignored on purpose: while disconnected the filter refuses, and the
            // events wait in the queue for a later call.
            filter->HXOnEvents(&queue, midiWaiting());
            std::this_thread::yield();
        }
    });
    std::atomic<int> rounds{0};
    std::thread connections([&] {
        for (int i = 0; i < 20; ++i) {
            rig.shell.component->HXDisconnect();
            ULONG flags = 0;
            rig.shell.component->HXConnect(rig.host->unknown(), rig.output, kHXInitialiseDocument,
                                           0, &flags);
            // Ports are selected on the GUI thread, which the main thread serves in processUntil()
            // below. The pair is fetched anew in each round and may be missing.
            NS_Shell::runOnGuiThread(
                [&] {
                    if (TInputOutput* pair = rig.pair())
                        rig.select(pair, kInA, kOutC);
                },
                std::chrono::seconds(60));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            ++rounds;
        }
    });
    const bool finished = processUntil([&] { return rounds.load() == 20; });
    stop = true;
    // If the time limit struck, the connecting thread may still wait for the GUI thread. Events
    // are processed until it is through, or the join below would block.
    while (!finished && rounds.load() < 20)
        QCoreApplication::processEvents();
    connections.join();
    events.join();
    // Checked after the joins: leaving the function earlier would destroy running std::thread
    // objects, which ends the program.
    QVERIFY(finished);

    // Whatever is still queued goes with the filter's shut-down and the host's queue.
    filter->shutDown();
    // The feeding thread has ended, so this number is final. What the filter did not take is drawn
    // from the queue and released here.
    const int leftInQueue = int(queue.waiting());
    for (int i = 0; i < leftInQueue; ++i) {
        bool given = false;
        bool more = false;
        tagHXEVENT event;
        queue.HXNextEvent(&given, &event, &more, kHXEventAllMidi);
        HXEventBuffer::releaseEvent(event);
    }
    // Too low would mean a leaked block, too high one freed twice.
    QCOMPARE(DataReleaseCount::instance().count.load(), allocated.load());
}

QTEST_MAIN(TestHostMidiInput)
#include "tst_hostmidiinput.moc"
