// The host MIDI port pair: the host events it writes, its port tables and the connections it
// asks the host for.

#include "editoriprefsquery.h"
#include "midirig.h"
#include "userinterfaceserver.h"

#include "appserver.h"
#include "compihxinitialise.h"

#include <QTest>

#include <algorithm>
#include <thread>

namespace {

// Copies the half-open byte range [from, to) out of the record's memory. There is no range check,
// so callers must stay within the size of the record. The expected hex strings therefore depend on
// the record's layout and on little-endian integers: a handle of 7 reads as 07000000.
QByteArray recordBytes(const tagHXEVENT& event, int from, int to)
{
    return QByteArray(reinterpret_cast<const char*>(&event) + from, to - from);
}

} // namespace

// Tests build their own rig, connect it, select an input and an output port, act, and then compare
// what the fake host or the recording output collected. Both recorders are emptied by taking from
// them, so a test takes once before the step it measures and once after. That way connecting and
// selecting do not blur the counts.
class TestHostMidiPort : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this slot once before the test slots, so the settings made here hold for the
    // whole run.
    void initTestCase()
    {
        CAppServer::Instance();
        // A static setting shared by the pairs created later. With a zero pause, the port
        // refreshes in these tests do not wait.
        TInputOutput::setPortRefreshPause(std::chrono::milliseconds(0));
    }

    // Qt Test pairs a slot with its data slot by name plus the suffix _data, so the two must be
    // renamed together.
    void writeSendsOneChannelEvent_data();
    void writeSendsOneChannelEvent();
    void writeSendsSysExAfterItsF0();
    void writeDropsWhatTheHostCannotCarry_data();
    void writeDropsWhatTheHostCannotCarry();
    void writeWithoutOutputPortAnswersFalse();
    void writeAnswersTheHostsRefusal();
    void eventsCarryConsecutiveSequenceValues();
    void threadsSendingTogetherNeverShareASequenceValue();

    void firstSelectionConnectsOutputThenInput();
    void laterSelectionAsksTheHostOnlyForChanges_data();
    void laterSelectionAsksTheHostOnlyForChanges();
    void refusedConnectionLeavesTheInputDeaf();
    void readingAWindowLayoutReselectsThePreferredPorts();
    void portTablesNameThePorts();
    void vanishedPortIsForgottenAndDisconnected();
    void disconnectReleasesOutputThenInput();
    void hostWithoutPortInterfacesLeavesTheTablesEmpty();
};

// Bytes 0..23 and 32..55 of the record (24..31 hold the sequence, checked on its own).
void TestHostMidiPort::writeSendsOneChannelEvent_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("tail");

    // Bytes 32..39: the integer 1, then a zero length. A SysEx event carries its byte count in
    // that second integer, and a channel event leaves it zero.
    const QByteArray tailStart = QByteArray::fromHex("0100000000000000");
    const QByteArray reserved = QByteArray::fromHex("0000000000000000");
    // Head: the event type, eight zero bytes, the port handle (7 for kOutC), the channel and four
    // zero bytes. The type is one bit chosen by the upper half of the status: 0x80 gives 0x20,
    // 0x90 gives 0x40, and so on up to 0xE0 with 0x800. The data bytes follow from byte 40 without
    // the status.
    QTest::newRow("note on") << QByteArray::fromHex("903c64")
                             << QByteArray::fromHex("40000000" "0000000000000000" "07000000"
                                                    "00000000" "00000000")
                             << tailStart + QByteArray::fromHex("3c64000000000000") + reserved;
    // The channel is the lower half of the status byte and counts from zero: 0x81 gives 1, which
    // musicians call channel 2.
    QTest::newRow("note off, channel 2") << QByteArray::fromHex("813c00")
                                         << QByteArray::fromHex("20000000" "0000000000000000"
                                                                "07000000" "01000000" "00000000")
                                         << tailStart + QByteArray::fromHex("3c00000000000000")
            + reserved;
    QTest::newRow("key pressure") << QByteArray::fromHex("a23c10")
                                  << QByteArray::fromHex("80000000" "0000000000000000" "07000000"
                                                         "02000000" "00000000")
                                  << tailStart + QByteArray::fromHex("3c10000000000000") + reserved;
    // Four data bytes after the status still go out as one event. Six bytes in total are too many,
    // as the dropping test shows.
    QTest::newRow("control change of five bytes")
        << QByteArray::fromHex("bf01020304")
        << QByteArray::fromHex("00010000" "0000000000000000" "07000000" "0f000000" "00000000")
        << tailStart + QByteArray::fromHex("0102030400000000") + reserved;
    QTest::newRow("program change") << QByteArray::fromHex("c305")
                                    << QByteArray::fromHex("00020000" "0000000000000000"
                                                           "07000000" "03000000" "00000000")
                                    << tailStart + QByteArray::fromHex("0500000000000000")
            + reserved;
    QTest::newRow("channel pressure") << QByteArray::fromHex("d440")
                                      << QByteArray::fromHex("00040000" "0000000000000000"
                                                             "07000000" "04000000" "00000000")
                                      << tailStart + QByteArray::fromHex("4000000000000000")
            + reserved;
    // The two data bytes keep their order in the message and are not merged into one 14-bit value.
    QTest::newRow("pitch bend") << QByteArray::fromHex("ee0040")
                                << QByteArray::fromHex("00080000" "0000000000000000" "07000000"
                                                       "0e000000" "00000000")
                                << tailStart + QByteArray::fromHex("0040000000000000") + reserved;
    // A missing data byte is no reason to drop the message: the event goes out with its data area
    // zeroed.
    QTest::newRow("status byte alone") << QByteArray::fromHex("90")
                                       << QByteArray::fromHex("40000000" "0000000000000000"
                                                              "07000000" "00000000" "00000000")
                                       << tailStart + reserved + reserved;
}

void TestHostMidiPort::writeSendsOneChannelEvent()
{
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, tail);

    MidiRig rig;
    QCOMPARE(rig.connect(), KtResult::Ok);
    rig.select(rig.pair(), kInA, kOutC);
    // Empties the recorder, so the count below covers the write alone.
    rig.output->take();

    QCOMPARE(rig.pair()->write(int(message.size()), message.constData()), int(true));
    const auto sent = rig.output->take();
    QCOMPARE(sent.size(), size_t(1));
    // Comparing as hex text makes a failing row print readable bytes.
    QCOMPARE(recordBytes(sent[0].event, 0, 24).toHex(), head.toHex());
    QCOMPARE(recordBytes(sent[0].event, 32, 56).toHex(), tail.toHex());
}

// A SysEx message goes out as a pointer and a length, not as bytes inside the record. Both leave
// out the leading F0 but keep the closing F7: the 11 bytes here give a length of 10, seen as
// 0a000000 in bytes 36..39. Port handle 9 belongs to kOutD.
void TestHostMidiPort::writeSendsSysExAfterItsF0()
{
    MidiRig rig;
    QCOMPARE(rig.connect(), KtResult::Ok);
    rig.select(rig.pair(), kInA, kOutD);
    rig.output->take();

    const QByteArray message = QByteArray::fromHex("f043104c00007e000000f7");
    QCOMPARE(rig.pair()->write(int(message.size()), message.constData()), int(true));
    const auto sent = rig.output->take();
    QCOMPARE(sent.size(), size_t(1));
    const tagHXEVENT& event = sent[0].event;
    QCOMPARE(recordBytes(event, 0, 24).toHex(),
             QByteArray::fromHex("00000100" "0000000000000000" "09000000" "00000000" "00000000")
                 .toHex());
    // Bytes 40..47 are skipped because they hold an address, which differs from run to run. The
    // pointer is compared by itself below.
    QCOMPARE(recordBytes(event, 32, 40).toHex(), QByteArray::fromHex("010000000a000000").toHex());
    QCOMPARE(recordBytes(event, 48, 56).toHex(), QByteArray::fromHex("0000000000000000").toHex());
    // The event points into the caller's own buffer, one byte past F0, and no copy is made. The
    // buffer must therefore stay alive and unchanged while the host reads it.
    QCOMPARE(static_cast<const void*>(event.data.pointer),
             static_cast<const void*>(message.constData() + 1));
    QCOMPARE(sent[0].sysEx.toHex(), QByteArray::fromHex("43104c00007e000000f7").toHex());
}

void TestHostMidiPort::writeDropsWhatTheHostCannotCarry_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("data byte first") << QByteArray::fromHex("3c0102");
    QTest::newRow("real-time byte") << QByteArray::fromHex("f8");
    QTest::newRow("system common") << QByteArray::fromHex("f20000");
    QTest::newRow("lone end of SysEx") << QByteArray::fromHex("f7");
    // One byte more than the longest channel message that is sent.
    QTest::newRow("channel message of six bytes") << QByteArray::fromHex("b00102030405");
    // A SysEx message has to arrive whole in a single write; a piece without its end is not kept
    // for later or sent on.
    QTest::newRow("SysEx without F7") << QByteArray::fromHex("f043104c00");
    QTest::newRow("F0 alone") << QByteArray::fromHex("f0");
    QTest::newRow("nothing") << QByteArray();
}

void TestHostMidiPort::writeDropsWhatTheHostCannotCarry()
{
    QFETCH(QByteArray, message);
    MidiRig rig;
    QCOMPARE(rig.connect(), KtResult::Ok);
    rig.select(rig.pair(), kInA, kOutC);
    rig.output->take();

    // Dropping a message counts as success: the answer is true although no event reaches the host.
    // False is the answer when there is no output port or the host refuses.
    QCOMPARE(rig.pair()->write(int(message.size()), message.constData()), int(true));
    QVERIFY(rig.output->take().empty());
}

void TestHostMidiPort::writeWithoutOutputPortAnswersFalse()
{
    MidiRig rig;
    QCOMPARE(rig.connect(), KtResult::Ok);
    const QByteArray noteOn = QByteArray::fromHex("903c64");
    const QByteArray sysEx = QByteArray::fromHex("f043104c00007e000000f7");
    // Nothing selected yet.
    QCOMPARE(rig.pair()->write(3, noteOn.constData()), int(false));
    // A port the host does not list.
    rig.select(rig.pair(), kInA, kMissing);
    // Selecting an id that is missing from the host's list leaves the pair without an output, so
    // both kinds of message fail just as they do before a selection.
    QCOMPARE(rig.pair()->write(3, noteOn.constData()), int(false));
    QCOMPARE(rig.pair()->write(int(sysEx.size()), sysEx.constData()), int(false));
    QVERIFY(rig.output->take().empty());
}

void TestHostMidiPort::writeAnswersTheHostsRefusal()
{
    MidiRig rig;
    QCOMPARE(rig.connect(), KtResult::Ok);
    rig.select(rig.pair(), kInA, kOutC);
    // Set after the selection, so the refusal meets the write and not the setup.
    rig.output->answer = KtResult::Failure;
    const QByteArray noteOn = QByteArray::fromHex("903c64");
    QCOMPARE(rig.pair()->write(3, noteOn.constData()), int(false));
}

void TestHostMidiPort::eventsCarryConsecutiveSequenceValues()
{
    MidiRig rig;
    QCOMPARE(rig.connect(), KtResult::Ok);
    rig.select(rig.pair(), kInA, kOutC);
    rig.output->take();
    const QByteArray noteOn = QByteArray::fromHex("903c64");
    const QByteArray sysEx = QByteArray::fromHex("f07ef7");
    rig.pair()->write(3, noteOn.constData());
    rig.pair()->write(3, sysEx.constData());
    const auto sent = rig.output->take();
    QCOMPARE(sent.size(), size_t(2));
    // Channel and SysEx events draw on the same counter. The check is relative, so the value the
    // counter starts from does not matter.
    QCOMPARE(sent[1].event.sequence, sent[0].event.sequence + 1);
}

// The GUI thread sends edits while the MIDI input thread answers the instrument: both advance
// the one sequence counter, without a lock.
void TestHostMidiPort::threadsSendingTogetherNeverShareASequenceValue()
{
    MidiRig rig;
    QCOMPARE(rig.connect(), KtResult::Ok);
    rig.select(rig.pair(), kInA, kOutC);
    rig.output->take();
    constexpr int kEach = 2000;
    // Captures the rig by reference, so the thread must be joined before the rig goes out of
    // scope. It also makes no test checks itself; those run on the main thread after the join.
    const auto send = [&rig](uint8_t status) {
        const uint8_t message[3] = {status, 0x3C, 0x40};
        for (int i = 0; i < kEach; ++i)
            rig.pair()->write(3, message);
    };
    // Between here and the join there must be no QCOMPARE or QVERIFY: a failing one returns at
    // once, and destroying a thread that is still joinable ends the program.
    std::thread other(send, uint8_t(0x91));
    send(0x90);
    other.join();

    const auto sent = rig.output->take();
    QCOMPARE(sent.size(), size_t(2 * kEach));
    std::vector<uint64_t> sequences;
    for (const RecordingOutput::Sent& event : sent)
        sequences.push_back(event.event.sequence);
    // Events may be recorded in another order than their numbers were drawn, so they are sorted
    // before neighbours are compared.
    std::sort(sequences.begin(), sequences.end());
    QVERIFY(std::adjacent_find(sequences.begin(), sequences.end()) == sequences.end());
    // With 4000 distinct values, a distance of 3999 between lowest and highest proves that no
    // number was skipped either.
    QCOMPARE(sequences.back() - sequences.front(), uint64_t(2 * kEach - 1));
}

void TestHostMidiPort::firstSelectionConnectsOutputThenInput()
{
    MidiRig rig;
    QCOMPARE(rig.connect(), KtResult::Ok);
    // Drops the calls made while connecting, leaving those of the selection.
    rig.host->takeCalls();
    rig.select(rig.pair(), kInA, kOutC);

    const QList<PortCall> calls = rig.host->takeCalls();
    QCOMPARE(calls.size(), 2);
    QCOMPARE(calls[0].action, kHXPortConnect);
    QCOMPARE(calls[0].port, kOutC);
    QCOMPARE(calls[1].action, kHXPortConnect);
    QCOMPARE(calls[1].port, kInA);
    for (const PortCall& call : calls) {
        // The main pair connects without a name, as pair -1 of the host.
        QVERIFY(call.name.isEmpty());
        QCOMPARE(call.pairIndex, -1);
    }
    // Index 0 is the input and 1 the output; an index beyond these gives a null id.
    QCOMPARE(rig.pair()->portIdentity(0), kInA);
    QCOMPARE(rig.pair()->portIdentity(1), kOutC);
    QVERIFY(rig.pair()->portIdentity(2).isNull());
    // The argument is the host's handle, not an id or index: 3 is kInA and 5 is kInB.
    QVERIFY(rig.pair()->listensTo(3));
    QVERIFY(!rig.pair()->listensTo(5));
}

void TestHostMidiPort::readingAWindowLayoutReselectsThePreferredPorts()
{
    MidiRig rig;
    QCOMPARE(rig.connect(), KtResult::Ok);
    rig.select(rig.pair(), kInA, kOutC);
    EditorIPrefsQuery* preferences = rig.shell.component->preferences();
    // Property 8 holds the input id and 9 the output id, both as text.
    preferences->setProperty(8, kInB.toString());
    preferences->setProperty(9, kOutD.toString());
    // Taken after the properties are set, so the two calls counted at the end come from reading
    // the layout.
    rig.host->takeCalls();

    QByteArray layout = CUserInterfaceServer::emptyLayout(QDataStream());
    QDataStream in(layout);
    // The layout is an empty one, so the ports selected afterwards come from the preferences and
    // not from the stream.
    rig.shell.component->userInterfaceServer()->CS_loadViaStream(in);
    QCOMPARE(rig.pair()->portIdentity(0), kInB);
    QCOMPARE(rig.pair()->portIdentity(1), kOutD);
    QCOMPARE(rig.host->takeCalls().size(), 2);
}

void TestHostMidiPort::laterSelectionAsksTheHostOnlyForChanges_data()
{
    QTest::addColumn<QUuid>("input");
    QTest::addColumn<QUuid>("output");
    QTest::addColumn<QList<int>>("actions");
    QTest::addColumn<QList<QUuid>>("ports");
    QTest::addColumn<bool>("listensToA");

    QTest::newRow("the same ports") << kInA << kOutC << QList<int>{} << QList<QUuid>{} << true;
    // A connected direction moves with one change call that names the new port, the output before
    // the input. A disconnect, as in the next row, names the old port instead.
    QTest::newRow("other ports") << kInB << kOutD << QList<int>{kHXPortChange, kHXPortChange}
                                 << QList<QUuid>{kOutD, kInB} << false;
    QTest::newRow("ports the host lacks")
        << kMissing << kMissing << QList<int>{kHXPortDisconnect, kHXPortDisconnect}
        << QList<QUuid>{kOutC, kInA} << false;
    QTest::newRow("only the output changes") << kInA << kOutD << QList<int>{kHXPortChange}
                                             << QList<QUuid>{kOutD} << true;
}

void TestHostMidiPort::laterSelectionAsksTheHostOnlyForChanges()
{
    QFETCH(QUuid, input);
    QFETCH(QUuid, output);
    QFETCH(QList<int>, actions);
    QFETCH(QList<QUuid>, ports);
    QFETCH(bool, listensToA);

    MidiRig rig;
    QCOMPARE(rig.connect(), KtResult::Ok);
    rig.select(rig.pair(), kInA, kOutC);
    rig.host->takeCalls();
    // The first selection has set up the connections; this second one is what the rows describe.
    rig.select(rig.pair(), input, output);

    const QList<PortCall> calls = rig.host->takeCalls();
    // A mismatch ends the test here, which keeps the index below within the actions. The ports
    // list of a row must have the same length as its actions.
    QCOMPARE(calls.size(), actions.size());
    for (qsizetype i = 0; i < calls.size(); ++i) {
        QCOMPARE(calls[i].action, actions[i]);
        QCOMPARE(calls[i].port, ports[i]);
    }
    QCOMPARE(rig.pair()->listensTo(3), listensToA);
}

void TestHostMidiPort::refusedConnectionLeavesTheInputDeaf()
{
    MidiRig rig;
    QCOMPARE(rig.connect(), KtResult::Ok);
    rig.host->connectAnswer = KtResult::Failure;
    rig.select(rig.pair(), kInA, kOutC);
    QVERIFY(!rig.pair()->listensTo(3));
    // Discards the refused requests, so the list below holds the second attempt alone.
    rig.host->takeCalls();

    // Not connected, so the next selection asks again.
    rig.host->connectAnswer = KtResult::Ok;
    rig.select(rig.pair(), kInA, kOutC);
    const QList<PortCall> calls = rig.host->takeCalls();
    QCOMPARE(calls.size(), 2);
    // A connect and not a change: a refused port is not remembered as connected, although the same
    // ids were selected before.
    QCOMPARE(calls[0].action, kHXPortConnect);
    QCOMPARE(calls[1].action, kHXPortConnect);
    QVERIFY(rig.pair()->listensTo(3));
}

void TestHostMidiPort::portTablesNameThePorts()
{
    MidiRig rig;
    QCOMPARE(rig.connect(), KtResult::Ok);
    TInputOutput* pair = rig.pair();
    // The text is the host's handle, a semicolon and the port's name. The lookup by text further
    // down needs this exact form.
    QCOMPARE(pair->portName(kInB), QStringLiteral("5;In B"));
    QCOMPARE(pair->portName(kOutC), QStringLiteral("7;Out C"));
    QCOMPARE(pair->portName(kMissing), QStringLiteral("<unknown port name>"));
    QCOMPARE(pair->portIdentity(QStringLiteral("5;In B"), false), kInB);
    QCOMPARE(pair->portIdentity(QStringLiteral("9;Out D"), true), kOutD);
    // The whole text of the direction asked for.
    QVERIFY(pair->portIdentity(QStringLiteral("In B"), false).isNull());
    QVERIFY(pair->portIdentity(QStringLiteral("5;In B"), true).isNull());
    QCOMPARE(pair->numberOfPlugs(false), 2);
    QCOMPARE(pair->plugs(true).value(kOutD), QStringLiteral("9;Out D"));

    // Starts at a value that no port here uses, so the final check shows that a failed lookup
    // writes 0 instead of leaving the variable alone.
    unsigned long handle = 99;
    QVERIFY(pair->referPort(kOutD, 1, &handle));
    QCOMPARE(handle, 9ul);
    // The id exists, but as an output; lookups stay within the direction asked for.
    QVERIFY(!pair->referPort(kOutD, 0, &handle));
    QCOMPARE(handle, 0ul);
}

void TestHostMidiPort::vanishedPortIsForgottenAndDisconnected()
{
    MidiRig rig;
    QCOMPARE(rig.connect(), KtResult::Ok);
    rig.select(rig.pair(), kInA, kOutC);
    rig.host->takeCalls();
    rig.output->take();

    // Takes kInA out of the fake host's list. The pair learns of it through the refresh in the
    // next line.
    rig.host->inputs.removeFirst();
    rig.shell.component->forceUpdatePortInformationForAll();
    // The refresh forgets the handles: nothing goes in or out until the ports are selected again.
    QVERIFY(!rig.pair()->listensTo(3));
    const QByteArray noteOn = QByteArray::fromHex("903c64");
    QCOMPARE(rig.pair()->write(3, noteOn.constData()), int(false));
    QCOMPARE(rig.pair()->portName(kInA), QStringLiteral("<unknown port name>"));

    rig.select(rig.pair(), kInA, kOutC);
    const QList<PortCall> calls = rig.host->takeCalls();
    // The refresh drops the handles but not the record of what is connected. The output is still
    // connected and gets its handle back without a host call, while the input is no longer listed
    // and is disconnected.
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0].action, kHXPortDisconnect);
    QCOMPARE(calls[0].port, kInA);
    QVERIFY(!rig.pair()->listensTo(3));
    QCOMPARE(rig.pair()->write(3, noteOn.constData()), int(true));
    QCOMPARE(rig.output->take().size(), size_t(1));
}

void TestHostMidiPort::disconnectReleasesOutputThenInput()
{
    MidiRig rig;
    QCOMPARE(rig.connect(), KtResult::Ok);
    rig.select(rig.pair(), kInB, kOutD);
    rig.host->takeCalls();

    QCOMPARE(rig.shell.component->HXDisconnect(), KtResult::Ok);
    const QList<PortCall> calls = rig.host->takeCalls();
    QCOMPARE(calls.size(), 2);
    QCOMPARE(calls[0].action, kHXPortDisconnect);
    QCOMPARE(calls[0].port, kOutD);
    QCOMPARE(calls[1].action, kHXPortDisconnect);
    QCOMPARE(calls[1].port, kInB);
    QVERIFY(calls[0].name.isEmpty() && calls[1].name.isEmpty());
    // Disconnecting removes the pair, so a pointer to it fetched earlier must not be used again.
    // The checks below ask the rig for the new one.
    QVERIFY(!rig.shell.component->inputOutput(0));

    // A new connection makes a new pair with fresh tables and no selection.
    QCOMPARE(rig.connect(), KtResult::Ok);
    QVERIFY(rig.pair());
    QVERIFY(rig.pair()->portIdentity(0).isNull());
    QCOMPARE(rig.pair()->numberOfPlugs(true), 2);
}

// Uses the plain shell rig in place of the MIDI one. The pair is still created, and selecting or
// writing fails quietly: no handle is found, so it hears nothing and write answers false.
void TestHostMidiPort::hostWithoutPortInterfacesLeavesTheTablesEmpty()
{
    ShellRig rig;
    QCOMPARE(rig.connect(), KtResult::Ok);
    TInputOutput* pair = rig.component->inputOutput(0);
    QVERIFY(pair);
    QCOMPARE(pair->numberOfPlugs(false), 0);
    QCOMPARE(pair->numberOfPlugs(true), 0);
    // Input first, then output, the same order as the indexes of portIdentity.
    const QUuid ids[2] = {kInA, kOutC};
    {
        // Holds the console's lock for the selection; the inner block releases it before the pair
        // is queried and written to.
        TMemAPILocker lock(rig.component->console());
        pair->selectPorts(ids, 0);
    }
    QVERIFY(!pair->listensTo(3));
    const QByteArray noteOn = QByteArray::fromHex("903c64");
    QCOMPARE(pair->write(3, noteOn.constData()), int(false));
}

// Supplies main with an application object. The class with Q_OBJECT is defined in this source
// file, so the moc output has to be included after it for the program to link.
QTEST_MAIN(TestHostMidiPort)
#include "tst_hostmidiport.moc"
