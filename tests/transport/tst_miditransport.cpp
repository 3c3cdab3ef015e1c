/*
 * Covers the platform-independent part of the MIDI transport: port tables, assembly of incoming
 * bytes and port lookups. Tables are filled from a FakePortAccessor and owned by PortTable, which
 * frees them. Incoming packets go into read(), which hands channel messages to the readers on the
 * calling thread and passes completed SysEx to the push thread. That thread must run before a
 * SysEx completes, or the event is discarded. RecordingReader notes the thread of each call, which
 * lets the tests tell the two paths apart.
 */
#include "guidconversion.h"
#include "hxportdata.h"
#include "midieventpushthread.h"
#include "transportdoubles.h"

#include <QTest>

#include <cstdlib>

namespace {

// Owns a port table the way the console does: frees the names, then the array.
struct PortTable {
    // MIDIPorts() leaves a table alone whose entries are already set, so a new fill needs a new
    // PortTable.
    tagHXPORTDATA data;
    ~PortTable()
    {
        // The test for entries guards against a count that is set while the array is null.
        for (uint32_t i = 0; data.entries && i < data.count; ++i)
            std::free(data.entries[i].name);
        // Must come after the loop, because the names are reached through this array. Freeing null
        // does nothing, so an empty table is fine here.
        std::free(data.entries);
    }
    QList<int> indexes() const
    {
        QList<int> result;
        for (uint32_t i = 0; i < data.count; ++i)
            result.append(data.entries[i].index);
        return result;
    }
    // Reads up to the terminating zero, so the table has to hold zero-terminated UTF-16 names. The
    // position is not checked; callers stay below count.
    QString name(int i) const { return QString::fromUtf16(data.entries[i].name); }
    QUuid id(int i) const { return Guid2QUuid(data.entries[i].id); }
};

// The number fills the first field and the last byte, so for the small values used here a larger n
// also sorts later as a map key.
QUuid uuid(int n)
{
    return QUuid(uint(n), 0x1234, 0x5678, 1, 2, 3, 4, 5, 6, 7, uchar(n));
}

} // namespace

class TestMIDITransport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // port tables
    void sortsPortTableAsText_data();
    void sortsPortTableAsText();
    void fillsIdsAndNamesOfEachPort();
    void leavesTableEmptyWithoutPorts();
    void leavesFilledTableAndMissingAccessorAlone();
    void fillsNoMoreEntriesThanMapHolds();

    // SysEx assembly and channel messages
    void assemblesIncomingBytes_data();
    void assemblesIncomingBytes();
    void channelMessagesReachReadersOnCallingThreadAndSysExOnPushThread();
    void discardsCompletedSysExWithoutPushThread();
    void registersReaderOnce();

    // port information
    void knowsMessageLengthByStatus_data();
    void knowsMessageLengthByStatus();
    void namesPortWithoutDirectionTag();
    void findsPortNumberOfGuidPerDirection();
};

void TestMIDITransport::sortsPortTableAsText_data()
{
    QTest::addColumn<QStringList>("portTexts");
    QTest::addColumn<QList<int>>("expectedOrder");
    // The whole text is compared, not the number. "10;" and "1;" differ at the second character,
    // where '0' sorts before ';', so 10 even comes before 1.
    QTest::newRow("port 10 comes before port 2")
        << QStringList{"0;In A", "1;In B", "10;In C", "2;In D"} << QList<int>{0, 10, 1, 2};
    QTest::newRow("0 to 12") << QStringList{"0;a", "1;a", "2;a", "3;a", "4;a", "5;a", "6;a", "7;a",
                                            "8;a", "9;a", "10;a", "11;a", "12;a"}
                             << QList<int>{0, 10, 11, 12, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    // Ports sharing a number are all kept: index 4 appears twice, after "3;Mid".
    QTest::newRow("same index sorted by name") << QStringList{"4;Zed", "4;Alpha", "3;Mid"}
                                               << QList<int>{3, 4, 4};
}

void TestMIDITransport::sortsPortTableAsText()
{
    QFETCH(QStringList, portTexts);
    QFETCH(QList<int>, expectedOrder);
    FakePortAccessor accessor;
    // Keys in reverse of the text order, so that map order alone would be wrong.
    for (int i = 0; i < portTexts.size(); ++i)
        accessor.add(true, uuid(100 - i), portTexts.at(i));
    PortTable table;
    TMIDITransport::MIDIPorts(&accessor, true, &table.data);
    QCOMPARE(table.indexes(), expectedOrder);
}

void TestMIDITransport::fillsIdsAndNamesOfEachPort()
{
    FakePortAccessor accessor;
    // The name runs from the first semicolon to the second, so "Extra" is cut off.
    accessor.add(false, uuid(7), "3;Port;Extra");
    // Without a semicolon the text is still read as a number, and the name stays empty.
    accessor.add(false, uuid(8), "5");
    // A number that cannot be read becomes index 0 while the name is kept.
    accessor.add(false, uuid(9), "x;Named");
    accessor.add(false, uuid(10), "");            // sorts between "5" and "x": '<' lies between
    accessor.add(true, uuid(1), "1;An output");   // other direction: not listed
    PortTable table;
    TMIDITransport::MIDIPorts(&accessor, false, &table.data);
    QCOMPARE(table.data.count, 4u);
    QCOMPARE(table.indexes(), (QList<int>{3, 5, 0, 0}));
    const QStringList names{"Port", "", "", "Named"};
    // Two entries have index 0, so the ids tell them apart: the port with the empty text, id 10,
    // comes before "x;Named", id 9.
    const QList<QUuid> ids{uuid(7), uuid(8), uuid(10), uuid(9)};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(table.name(i), names.at(i));
        QCOMPARE(table.id(i), ids.at(i));
    }
}

void TestMIDITransport::leavesTableEmptyWithoutPorts()
{
    FakePortAccessor accessor;
    accessor.add(true, uuid(1), "1;Output only");
    PortTable table;
    TMIDITransport::MIDIPorts(&accessor, false, &table.data);
    QCOMPARE(table.data.count, 0u);
    // No array is allocated for zero ports, so a null pointer goes together with count 0.
    QVERIFY(!table.data.entries);
}

void TestMIDITransport::leavesFilledTableAndMissingAccessorAlone()
{
    FakePortAccessor accessor;
    accessor.add(false, uuid(1), "1;First");
    PortTable table;
    TMIDITransport::MIDIPorts(&accessor, false, &table.data);
    PortTableEntry* const entries = table.data.entries;
    QVERIFY(entries);

    accessor.add(false, uuid(2), "2;Second");
    TMIDITransport::MIDIPorts(&accessor, false, &table.data);
    // The same pointer shows that the table was not built anew, which would have leaked the first
    // array and its names.
    QCOMPARE(table.data.entries, entries);
    QCOMPARE(table.data.count, 1u);
    QCOMPARE(table.name(0), QString("First"));

    PortTable untouched;
    untouched.data.count = 0;
    TMIDITransport::MIDIPorts(nullptr, false, &untouched.data);
    QVERIFY(!untouched.data.entries);
}

void TestMIDITransport::fillsNoMoreEntriesThanMapHolds()
{
    // An accessor whose count and map disagree must not make the table claim unfilled entries.
    class MiscountingAccessor : public FakePortAccessor {
    public:
        // Claims four ports while the map will hold one. If the table took over this count, its
        // owner would read and free the names of three entries that were never filled.
        int numberOfPlugs(bool) const override { return 4; }
    } accessor;
    accessor.add(false, uuid(1), "1;Only");
    PortTable table;
    TMIDITransport::MIDIPorts(&accessor, false, &table.data);
    QCOMPARE(table.data.count, 1u);
    QCOMPARE(table.name(0), QString("Only"));
}

void TestMIDITransport::assemblesIncomingBytes_data()
{
    // Goes to read() as its third argument. With true, a data byte may not start an event; the
    // last row shows the difference with false.
    QTest::addColumn<bool>("sysEx");
    QTest::addColumn<QList<QByteArray>>("packets");
    // One expected answer of read() per packet, in the same order.
    QTest::addColumn<QList<int>>("results");
    QTest::addColumn<QList<QByteArray>>("events");     // delivered through the push thread
    QTest::addColumn<QList<QByteArray>>("channel");    // handed on at once

    QTest::newRow("SysEx split over two packets")
        << true << QList<QByteArray>{bytesOf({0xF0, 0x7D, 0x01}), bytesOf({0x02, 0xF7})}
        << QList<int>{3, 2} << QList<QByteArray>{bytesOf({0xF0, 0x7D, 0x01, 0x02, 0xF7})}
        << QList<QByteArray>{};
    // Packets of 2, 1, 2 and 2 bytes are each answered with their own size, yet a single event of
    // seven bytes comes out, once F7 arrives.
    QTest::newRow("SysEx split over four packets")
        << true
        << QList<QByteArray>{bytesOf({0xF0, 0x43}), bytesOf({0x10}), bytesOf({0x4C, 0x00}),
                             bytesOf({0x7F, 0xF7})}
        << QList<int>{2, 1, 2, 2}
        << QList<QByteArray>{bytesOf({0xF0, 0x43, 0x10, 0x4C, 0x00, 0x7F, 0xF7})}
        << QList<QByteArray>{};
    QTest::newRow("note on goes straight through")
        << true << QList<QByteArray>{bytesOf({0x90, 0x3C, 0x64})} << QList<int>{3}
        << QList<QByteArray>{} << QList<QByteArray>{bytesOf({0x90, 0x3C, 0x64})};
    // Both messages are delivered although the answer is 3 for a packet of six bytes, so the
    // result cannot be taken as the number of bytes handled.
    QTest::newRow("SysEx then controller in one packet")
        << true << QList<QByteArray>{bytesOf({0xF0, 0x01, 0xF7, 0xB0, 0x07, 0x7F})}
        << QList<int>{3} << QList<QByteArray>{bytesOf({0xF0, 0x01, 0xF7})}
        << QList<QByteArray>{bytesOf({0xB0, 0x07, 0x7F})};
    QTest::newRow("two SysEx in one packet")
        << true << QList<QByteArray>{bytesOf({0xF0, 0x01, 0xF7, 0xF0, 0x02, 0xF7})}
        << QList<int>{6}
        << QList<QByteArray>{bytesOf({0xF0, 0x01, 0xF7}), bytesOf({0xF0, 0x02, 0xF7})}
        << QList<QByteArray>{};
    // The complete SysEx behind the stray bytes is lost with them: six bytes are answered and
    // nothing is delivered.
    QTest::newRow("stray data without pending SysEx is dropped whole")
        << true << QList<QByteArray>{bytesOf({0x01, 0x02, 0xF7, 0xF0, 0x03, 0xF7})}
        << QList<int>{6} << QList<QByteArray>{} << QList<QByteArray>{};
    // The controller is handed on at once and leaves the pending F0 11 untouched, so 22 F7 still
    // completes it.
    QTest::newRow("controller in the middle of a split SysEx")
        << true
        << QList<QByteArray>{bytesOf({0xF0, 0x11}), bytesOf({0xB0, 0x07, 0x40}), bytesOf({0x22, 0xF7})}
        << QList<int>{2, 3, 2} << QList<QByteArray>{bytesOf({0xF0, 0x11, 0x22, 0xF7})}
        << QList<QByteArray>{bytesOf({0xB0, 0x07, 0x40})};
    // A second F0 does not restart the event. Both parts end up in one event of five bytes that
    // contains F0 twice.
    QTest::newRow("new F0 while unfinished is appended")
        << true << QList<QByteArray>{bytesOf({0xF0, 0x01}), bytesOf({0xF0, 0x02, 0xF7})}
        << QList<int>{2, 3} << QList<QByteArray>{bytesOf({0xF0, 0x01, 0xF0, 0x02, 0xF7})}
        << QList<QByteArray>{};
    // Here 43 opens an event without a leading F0, and F7 still ends it.
    QTest::newRow("data may start an event when not from the platform")
        << false << QList<QByteArray>{bytesOf({0x43, 0x10, 0xF7})} << QList<int>{3}
        << QList<QByteArray>{bytesOf({0x43, 0x10, 0xF7})} << QList<QByteArray>{};
}

void TestMIDITransport::assemblesIncomingBytes()
{
    QFETCH(bool, sysEx);
    QFETCH(QList<QByteArray>, packets);
    QFETCH(QList<int>, results);
    QFETCH(QList<QByteArray>, events);
    QFETCH(QList<QByteArray>, channel);

    RecordingReader reader;
    TestTransport transport;
    transport.registerMIDIobserver(&reader);
    // Has to precede the first read(), since a SysEx that completes with no push thread is thrown
    // away.
    transport.startPusherThread();

    QList<int> answered;
    for (const QByteArray& packet : packets)
        answered.append(transport.read(int(packet.size()), packet.constData(), sysEx, false));
    QCOMPARE(answered, results);

    // Waits for the total of both kinds, because the SysEx events arrive later from the other
    // thread.
    QVERIFY(reader.waitForCalls(int(events.size() + channel.size())));
    transport.stopPusherThread();   // joins: anything delivered twice would show now

    const Qt::HANDLE here = QThread::currentThreadId();
    QList<QByteArray> gotEvents;
    QList<QByteArray> gotChannel;
    // Channel messages arrive on the thread that called read(), so the thread id alone sorts each
    // call into its list. A message taking the wrong path would show up in the wrong list.
    for (const RecordingReader::Call& call : reader.calls())
        (call.thread == here ? gotChannel : gotEvents).append(call.bytes);
    QCOMPARE(gotEvents, events);
    QCOMPARE(gotChannel, channel);
}

void TestMIDITransport::channelMessagesReachReadersOnCallingThreadAndSysExOnPushThread()
{
    RecordingReader first;
    RecordingReader second;
    TestTransport transport;
    transport.registerMIDIobserver(&first);
    transport.registerMIDIobserver(&second);
    transport.startPusherThread();

    // One packet holds a SysEx of three bytes and a note on, so each reader should get two calls
    // on two different threads.
    const QByteArray packet = bytesOf({0xF0, 0x05, 0xF7, 0x90, 0x3C, 0x64});
    transport.read(int(packet.size()), packet.constData(), true, false);
    QVERIFY(first.waitForCalls(2));
    QVERIFY(second.waitForCalls(2));
    transport.stopPusherThread();

    for (const RecordingReader* reader : {&first, &second}) {
        const QList<RecordingReader::Call> calls = reader->calls();
        QCOMPARE(calls.size(), 2);
        // The two calls come from different threads and may be recorded in either order, so they
        // are found by their first byte, not by position.
        const auto channel = std::find_if(calls.begin(), calls.end(), [](const auto& c) {
            return c.bytes.startsWith(char(0x90));
        });
        const auto sysEx = std::find_if(calls.begin(), calls.end(), [](const auto& c) {
            return c.bytes.startsWith(char(0xF0));
        });
        // A failed QVERIFY returns from the test, which keeps the end iterators from being
        // dereferenced below.
        QVERIFY(channel != calls.end() && sysEx != calls.end());
        QCOMPARE(channel->thread, QThread::currentThreadId());
        QVERIFY(sysEx->thread != QThread::currentThreadId());
    }
}

void TestMIDITransport::discardsCompletedSysExWithoutPushThread()
{
    RecordingReader reader;
    TestTransport transport;
    transport.registerMIDIobserver(&reader);
    const QByteArray packet = bytesOf({0xF0, 0x01, 0xF7});
    // The answer is 3 even though the event goes nowhere, so the caller cannot tell from it that
    // the SysEx was dropped.
    QCOMPARE(transport.read(int(packet.size()), packet.constData(), true, false), 3);

    // A later push thread gets only what completes after it started.
    transport.startPusherThread();
    const QByteArray next = bytesOf({0xF0, 0x02, 0xF7});
    transport.read(int(next.size()), next.constData(), true, false);
    QVERIFY(reader.waitForCalls(1));
    transport.stopPusherThread();
    // Comparing the whole list shows that the first SysEx was neither kept for the new thread nor
    // delivered late.
    QCOMPARE(reader.bytes(), QList<QByteArray>{next});
}

void TestMIDITransport::registersReaderOnce()
{
    RecordingReader reader;
    TestTransport transport;
    transport.registerMIDIobserver(&reader);
    transport.registerMIDIobserver(&reader);
    const QByteArray packet = bytesOf({0xC0, 0x05});
    transport.read(int(packet.size()), packet.constData(), true, false);
    // A reader entered twice would be called twice for this one message. No wait or push thread is
    // needed, as read() hands on channel messages itself.
    QCOMPARE(reader.calls().size(), 1);
}

void TestMIDITransport::knowsMessageLengthByStatus_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("length");
    // For channel messages the upper four bits decide: 0x8 to 0xB and 0xE take three bytes, 0xC
    // and 0xD two. Among the system values F2 takes three and F3 two. The others listed, including
    // F0 and data bytes below 0x80, count as one.
    const QList<QPair<int, int>> rows = {
        {0xF2, 3}, {0xF3, 2}, {0xF0, 1}, {0xF8, 1}, {0xFF, 1}, {0x80, 3}, {0x9F, 3}, {0xA0, 3},
        {0xB5, 3}, {0xE0, 3}, {0xC5, 2}, {0xD0, 2}, {0x40, 1}, {0x00, 1}, {0x7F, 1},
    };
    for (const auto& [status, length] : rows)
        QTest::addRow("%02X", status) << status << length;
}

void TestMIDITransport::knowsMessageLengthByStatus()
{
    QFETCH(int, status);
    QFETCH(int, length);
    TestTransport transport;
    QCOMPARE(transport.midi_msg_length(uint8_t(status)), length);
}

void TestMIDITransport::namesPortWithoutDirectionTag()
{
    FakePortAccessor accessor;
    accessor.add(false, uuid(1), "1;Keys<[Inp]>");
    accessor.add(true, uuid(2), "1;Keys<[Out]>");
    // Nothing follows the semicolon, so there is no name to show and the id's own text is returned
    // instead.
    accessor.add(true, uuid(3), "2;");
    accessor.add(false, uuid(4), "4;Both");
    // The same id is used in both directions; the output's name is the one expected.
    accessor.add(true, uuid(4), "7;Output side");
    TestTransport transport(&accessor);
    QCOMPARE(transport.friendlyName(uuid(1)), QString("Keys"));
    QCOMPARE(transport.friendlyName(uuid(2)), QString("Keys"));
    QCOMPARE(transport.friendlyName(uuid(3)), uuid(3).toString());
    QCOMPARE(transport.friendlyName(uuid(4)), QString("Output side"));
    QCOMPARE(transport.friendlyName(uuid(9)), uuid(9).toString());
    // Without an accessor the answer is the same as for an unknown id: the id as text.
    QCOMPARE(TestTransport().friendlyName(uuid(1)), uuid(1).toString());
}

void TestMIDITransport::findsPortNumberOfGuidPerDirection()
{
    FakePortAccessor accessor;
    accessor.add(false, uuid(1), "3;In");
    accessor.add(true, uuid(2), "12;Out");
    TestTransport transport(&accessor);
    // The port number is the part before the semicolon, read as a whole, so "12;Out" gives 12 and
    // not 1.
    QCOMPARE(transport.getInpDescriptorPort(uuid(1)), 3);
    QCOMPARE(transport.getOutDescriptorPort(uuid(2)), 12);
    // The id exists, but as an output. Each lookup searches its own direction and answers 0 when
    // it finds nothing, which suits port numbers that start at one.
    QCOMPARE(transport.getInpDescriptorPort(uuid(2)), 0);
    QCOMPARE(transport.getOutDescriptorPort(uuid(1)), 0);
}

QTEST_GUILESS_MAIN(TestMIDITransport)
#include "tst_miditransport.moc"
