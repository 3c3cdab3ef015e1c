// The host's MIDI side apart from any instrument: host events to MIDI bytes and back, the ALSA
// backend's splitting, gathering, pacing and port tables over plain records, its start-up on a
// machine without a sequencer, and the asynchronous output, port tables, port connection and
// event delivery of CHostMidi over a fake backend and a fake event filter.

#include "alsabackend.h"
#include "hostdocument.h"
#include "hostmidi.h"
#include "hostmidifakes.h"
#include "hostprogress.h"
#include "midievents.h"
#include "sequencerevents.h"

#include <QFile>
#include <QTest>

#include <cstring>
#include <thread>

using namespace KtHost;

namespace {

// Converts the host's byte vectors so that QCOMPARE can show both sides on a mismatch. The length
// is passed explicitly, so zero bytes inside a message are kept.
QByteArray bytesOf(const std::vector<uint8_t>& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// The way back for the record tests. Each char is converted to uint8_t modulo 256, so a byte such
// as F0 stays F0 even where char is signed.
std::vector<uint8_t> vectorOf(const QByteArray& bytes)
{
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Builds an event whose data bytes lie in the event itself. It starts zeroed, so dataLength stays
// 0 and data bytes that are not given read as 0.
tagHXEVENT channelEvent(uint32_t type, uint32_t port, uint32_t channel, QByteArray data)
{
    tagHXEVENT event{};
    event.type = type;
    event.port = port;
    event.channel = channel;
    event.reserved2 = 1;
    // At most 8 bytes are copied, which keeps longer test data from running past the copy's limit.
    // An empty array copies nothing and leaves the zeroes, as in the row for the released event.
    std::memcpy(event.data.bytes, data.constData(), size_t(std::min<qsizetype>(data.size(), 8)));
    return event;
}

// A SysEx event as the plug-in sends it: the data after F0, borrowed.
tagHXEVENT sysExEvent(uint32_t port, QByteArray& afterF0)
{
    // The event points into the caller's array, so that array must outlive the event and must not
    // be resized while it is in use. Taking it by non-const reference keeps temporaries out. The
    // length counts the closing F7 but not the F0.
    tagHXEVENT event{};
    event.type = kHXEventSysEx;
    event.port = port;
    event.reserved2 = 1;
    event.dataLength = uint32_t(afterF0.size());
    event.data.pointer = reinterpret_cast<uint8_t*>(afterF0.data());
    return event;
}

// A missing name becomes a null QString instead of being read. Without a length, fromUtf16 reads
// up to the terminating zero, so names must be terminated.
QString text16(const char16_t* text)
{
    return text ? QString::fromUtf16(text) : QString();
}

// Frees a table that HXPorts filled, which belongs to the caller. The names go first because their
// pointers are stored in the entries array. Resetting the table makes a second call harmless: the
// count is 0 and free gets null.
void freeTable(tagHXPORTDATA& table)
{
    for (uint32_t i = 0; i < table.count; ++i)
        std::free(table.entries[i].name);
    std::free(table.entries);
    table = {};
}

// Polls until `done` holds, for at most 60 s; tests assert on what happened, never on time.
template <class Done>
bool eventually(Done done)
{
    for (int i = 0; i < 60000 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Asks once more, so a condition that came true during the last sleep still counts. `done` may
    // therefore run again after it has already answered true and must not change anything.
    return done();
}

// A host MIDI side over a fake backend, released at the end of the test.
struct MidiRig {
    // Kept as a plain pointer so that tests can reach the fake, while the unique_ptr handed over
    // on the next line owns it. It must be declared before `midi`, whose initializer uses it, and
    // is valid only while the MIDI side lives.
    FakeBackend* backend = new FakeBackend;
    CHostMidi* midi = new CHostMidi(std::unique_ptr<CPortBackend>(backend));
    // A plain member, because the filter's Release only counts and never deletes. Members are
    // destroyed after the destructor's body has run, so the filter still exists while shutdown is
    // at work.
    RecordingFilter filter;

    ~MidiRig()
    {
        // Shutdown comes first, while the filter and the backend still exist; then the reference
        // from `new` is given back. Some tests have already called shutdown themselves, so it must
        // bear a second call.
        midi->shutdown();
        midi->Release();
    }
};

// A sink that stores the id of each notification as 16 raw bytes. It lives on the test's stack:
// the count starts at 1 and Release never deletes, so a test can check that the count is back at 1
// once the document has let go. The list has no lock, so a test that notifies from another thread
// must join it before reading.
class RecordingSink final : public IHXNotificationSink {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (SameIID(iid, kIID_IUnknown) || SameIID(iid, kIID_IHXNotificationSink)) {
            *object = static_cast<IHXNotificationSink*>(this);
            // Success hands the caller a reference that it must release. For an unknown interface
            // the out pointer is set to null and the count stays as it was.
            AddRef();
            return 0;
        }
        *object = nullptr;
        return static_cast<HRESULT>(0x80000004u);
    }
    ULONG AddRef() override { return ULONG(++references); }
    ULONG Release() override { return ULONG(--references); }
    int32_t HXNotify(const tagHXMSG& message) override
    {
        // The QByteArray takes its own copy of the 16 bytes, so the stored id does not depend on
        // the message after the call returns.
        ids.append(QByteArray(reinterpret_cast<const char*>(&message.id), 16));
        return 0;
    }
    int references = 1;
    QList<QByteArray> ids;
};

} // namespace

// The slots share no members: each test builds its own rig, assembler or document, so they can be
// run singly and in any order. A slot ending in _data supplies the rows for the slot of the same
// name, which QTest runs once per row.
class TestHostMidi : public QObject {
    Q_OBJECT
private slots:
    // Host events and bytes
    void outgoingEventToMessage_data();
    void outgoingEventToMessage();
    void outgoingEventRefused_data();
    void outgoingEventRefused();
    void incomingMessageToEvent();
    void incomingMessageDropped_data();
    void incomingMessageDropped();

    // The ALSA backend's work on records
    void sysExSplitIntoPieces();
    void channelMessagesAsRecords_data();
    void channelMessagesAsRecords();
    void piecesGatheredPerSource();
    void brokenPiecesDropped();
    void wireTimeOfBytes();
    void portTablesFromSequencerPorts();
    void portIdentityFollowsNamesNotNumbers();
    void noSequencerSaysSo();

    // CHostMidi over a fake backend
    void sendEventsReachTheBackend();
    void sendEventsRefused();
    void portTablesFilled();
    void portConnection();
    void vanishedPortDisconnects();
    void incomingDeliveredOnAHostThread();
    void eventsTheFilterLeavesAreDropped();
    void pendingQueueIsBounded();
    void filterRemovedStopsDelivery();
    void documentAnswersThePortInterfaces();
    void portsChangedReachTheAdvisedSinks();
    void progressHandlerKeepsReports();
    void monitorSeesBothDirections();
    void monitorRemovedWhileMessagesTravel();
};

// ---- host events and bytes

void TestHostMidi::outgoingEventToMessage_data()
{
    // `data` holds what the event carries and `message` the bytes expected on the wire. The status
    // byte joins the type's high half with the channel: note off on channel 5 gives 80 + 5 = 85,
    // control change on channel 15 gives BF.
    QTest::addColumn<uint32_t>("type");
    QTest::addColumn<uint32_t>("channel");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("note on") << uint32_t(kHXEventNoteOn) << 0u << QByteArray("\x3C\x64", 2)
                             << QByteArray("\x90\x3C\x64", 3);
    QTest::newRow("note off ch 5") << uint32_t(kHXEventNoteOff) << 5u << QByteArray("\x3C\x40", 2)
                                   << QByteArray("\x85\x3C\x40", 3);
    QTest::newRow("poly pressure") << uint32_t(kHXEventPolyPressure) << 1u << QByteArray("\x10\x20", 2)
                                   << QByteArray("\xA1\x10\x20", 3);
    QTest::newRow("control change") << uint32_t(kHXEventControlChange) << 15u
                                    << QByteArray("\x07\x7F", 2) << QByteArray("\xBF\x07\x7F", 3);
    // A program change has a single data byte, so of 05 66 only 05 goes out and the message is two
    // bytes long. The event cannot say how many of its bytes count; the type decides.
    QTest::newRow("program change, trailing bytes ignored")
        << uint32_t(kHXEventProgramChange) << 2u << QByteArray("\x05\x66", 2) << QByteArray("\xC2\x05", 2);
    QTest::newRow("channel pressure") << uint32_t(kHXEventChannelPressure) << 3u
                                      << QByteArray("\x33", 1) << QByteArray("\xD3\x33", 2);
    // The first data byte is zero, so the explicit length matters here: a QByteArray made from the
    // bare literal would end before it and be empty.
    QTest::newRow("pitch bend") << uint32_t(kHXEventPitchBend) << 0u << QByteArray("\x00\x40", 2)
                                << QByteArray("\xE0\x00\x40", 3);
    // Hex 13 keeps its low four bits, 3, so the status is 93. The channel must not spill into the
    // type bits, where 90 + 13 would give A3, a poly pressure.
    QTest::newRow("channel above 15 keeps its low bits")
        << uint32_t(kHXEventNoteOn) << 0x13u << QByteArray("\x01\x02", 2) << QByteArray("\x93\x01\x02", 3);
}

void TestHostMidi::outgoingEventToMessage()
{
    QFETCH(uint32_t, type);
    QFETCH(uint32_t, channel);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, message);
    std::vector<uint8_t> out;
    std::string reason;
    QVERIFY(messageFromEvent(channelEvent(type, 1, channel, data), out, &reason));
    QCOMPARE(bytesOf(out), message);

    // Eight bytes after F0 become a nine-byte message with the F0 put back in front. `out` still
    // holds the channel message from above, so the comparison also shows that the function
    // replaces old contents instead of appending.
    QByteArray sysEx("\x43\x10\x4C\x00\x00\x7E\x01\xF7", 8);
    QVERIFY(messageFromEvent(sysExEvent(1, sysEx), out, &reason));
    QCOMPARE(bytesOf(out), QByteArray("\xF0\x43\x10\x4C\x00\x00\x7E\x01\xF7", 9));
}

void TestHostMidi::outgoingEventRefused_data()
{
    // The rows expect the exact reason, so each one breaks a single rule and is otherwise well
    // formed. If a row broke two, the result would depend on the order of the checks.
    QTest::addColumn<uint32_t>("type");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("reason");
    QTest::newRow("unknown type") << 0x4000u << QByteArray("\x01\x02", 2)
                                  << QStringLiteral("event of an unknown type");
    QTest::newRow("released event") << uint32_t(kHXEventReleased) << QByteArray()
                                    << QStringLiteral("event of an unknown type");
    // The event kinds are bits and an event must carry exactly one of them. Note on and note off
    // together match neither kind, so the event is refused as unknown rather than read as one of
    // the two.
    QTest::newRow("two kind bits") << uint32_t(kHXEventNoteOn | kHXEventNoteOff) << QByteArray("\x01\x02", 2)
                                   << QStringLiteral("event of an unknown type");
    QTest::newRow("data byte above 7F") << uint32_t(kHXEventNoteOn) << QByteArray("\x80\x02", 2)
                                        << QStringLiteral("channel message with a data byte above 7F");
    QTest::newRow("SysEx without F7") << uint32_t(kHXEventSysEx) << QByteArray("\x43\x10\x01", 3)
                                      << QStringLiteral("system-exclusive event without its closing F7");
    QTest::newRow("SysEx empty") << uint32_t(kHXEventSysEx) << QByteArray()
                                 << QStringLiteral("empty system-exclusive event");
    // kMaxMessageLength bytes follow the F0, so the whole message would be one byte over the
    // limit. The last byte is made F7, which leaves the length as the only reason to refuse it.
    QByteArray tooLong(qsizetype(kMaxMessageLength), '\x01');
    tooLong.back() = '\xF7';
    QTest::newRow("SysEx too long") << uint32_t(kHXEventSysEx) << tooLong
                                    << QStringLiteral("system-exclusive event too long");
    QTest::newRow("SysEx with a status byte inside")
        << uint32_t(kHXEventSysEx) << QByteArray("\x43\x90\x01\xF7", 4)
        << QStringLiteral("status byte inside a system-exclusive event");
}

void TestHostMidi::outgoingEventRefused()
{
    QFETCH(uint32_t, type);
    QFETCH(QByteArray, data);
    QFETCH(QString, reason);
    // SysEx data is pointed to and channel data lies in the event, so the two need different
    // builders. `data` is a local of this function, so the pointer stays good through the call
    // below.
    tagHXEVENT event = type == kHXEventSysEx ? sysExEvent(1, data) : channelEvent(type, 1, 0, data);
    if (type == kHXEventSysEx && data.isEmpty())
        event.data.pointer = nullptr;
    // Starts with two bytes in it so that the last check means something: a refused event must
    // leave `out` empty, not holding an older message that the caller might send.
    std::vector<uint8_t> out{1, 2};
    std::string why;
    QVERIFY(!messageFromEvent(event, out, &why));
    QCOMPARE(QString::fromStdString(why), reason);
    QVERIFY(out.empty());
}

void TestHostMidi::incomingMessageToEvent()
{
    // The F0 is not part of an event's data, so eight bytes arrive as a dataLength of 7 with the
    // F7 still at the end. Port 7 and sequence 42 are passed in and must come out unchanged.
    const QByteArray sysEx("\xF0\x43\x00\x4C\x00\x02\x7F\xF7", 8);
    tagHXEVENT event;
    QVERIFY(eventFromMessage(7, reinterpret_cast<const uint8_t*>(sysEx.constData()),
                             size_t(sysEx.size()), 42, event));
    QCOMPARE(event.type, uint32_t(kHXEventSysEx));
    QCOMPARE(event.port, 7u);
    QCOMPARE(event.channel, 0u);
    QCOMPARE(event.sequence, uint64_t(42));
    QCOMPARE(event.reserved2, 1u);
    QCOMPARE(event.dataLength, 7u);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(event.data.pointer), 7),
             QByteArray("\x43\x00\x4C\x00\x02\x7F\xF7", 7));
    // Releasing marks the event as released and clears its pointer, so the data has to be compared
    // before this line. It also has to happen before the variable is filled again below, or the
    // SysEx bytes would be lost.
    releaseEventData(event);
    QCOMPARE(event.type, uint32_t(kHXEventReleased));
    QVERIFY(!event.data.pointer);

    // The status E3 splits into pitch bend and channel 3. The two data bytes lie in the event
    // itself, so dataLength is 0 and there is no separate buffer to free.
    const uint8_t bend[] = {0xE3, 0x12, 0x34};
    QVERIFY(eventFromMessage(2, bend, 3, 0, event));
    QCOMPARE(event.type, uint32_t(kHXEventPitchBend));
    QCOMPARE(event.channel, 3u);
    QCOMPARE(event.dataLength, 0u);
    QCOMPARE(event.data.bytes[0], uint8_t(0x12));
    QCOMPARE(event.data.bytes[1], uint8_t(0x34));
    QCOMPARE(event.data.bytes[2], uint8_t(0));

    const uint8_t program[] = {0xC0, 0x05};
    QVERIFY(eventFromMessage(2, program, 2, 0, event));
    QCOMPARE(event.type, uint32_t(kHXEventProgramChange));
    QCOMPARE(event.data.bytes[0], uint8_t(5));
}

void TestHostMidi::incomingMessageDropped_data()
{
    // Each row is either a message the host does not carry, such as clock or song position, or one
    // whose form is wrong: no status byte first, a length that does not fit its type, or a SysEx
    // that is unclosed or interrupted.
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("clock") << QByteArray("\xF8", 1);
    QTest::newRow("song position") << QByteArray("\xF2\x00\x00", 3);
    QTest::newRow("running status") << QByteArray("\x3C\x40", 2);
    QTest::newRow("note on too short") << QByteArray("\x90\x3C", 2);
    QTest::newRow("program change too long") << QByteArray("\xC0\x01\x02", 3);
    QTest::newRow("SysEx without F7") << QByteArray("\xF0\x43\x00", 3);
    QTest::newRow("SysEx with a status inside") << QByteArray("\xF0\x43\x90\xF7", 4);
    QTest::newRow("lone F0 F7 is fine, F0 alone not") << QByteArray("\xF0", 1);
}

void TestHostMidi::incomingMessageDropped()
{
    QFETCH(QByteArray, message);
    tagHXEVENT event;
    QVERIFY(!eventFromMessage(1, reinterpret_cast<const uint8_t*>(message.constData()),
                              size_t(message.size()), 0, event));
    // A refused message must leave no data pointer behind, so a caller has nothing to free and
    // cannot take an old pointer for new data.
    QVERIFY(!event.data.pointer);
}

// ---- the ALSA backend's work on records

void TestHostMidi::sysExSplitIntoPieces()
{
    // With 256 bytes to a piece, 600 bytes split into 256 + 256 + 88. F0 appears only at the start
    // of the first piece and F7 only at the end of the last, which is how the gathering side finds
    // a message's limits.
    QByteArray message(600, '\x11');
    message[0] = char(0xF0);
    message[599] = char(0xF7);
    const std::vector<SeqRecord> records =
        recordsFromMessage(reinterpret_cast<const uint8_t*>(message.constData()), 600, 256);
    QCOMPARE(records.size(), size_t(3));
    QCOMPARE(records[0].bytes.size(), size_t(256));
    QCOMPARE(records[1].bytes.size(), size_t(256));
    QCOMPARE(records[2].bytes.size(), size_t(88));
    QCOMPARE(records[0].bytes.front(), uint8_t(0xF0));
    QCOMPARE(records[2].bytes.back(), uint8_t(0xF7));
    for (const SeqRecord& record : records)
        QCOMPARE(record.kind, SeqRecord::Kind::SysEx);

    // Exactly one piece's worth stays one piece.
    const QByteArray exact = QByteArray("\xF0", 1) + QByteArray(254, '\x01') + QByteArray("\xF7", 1);
    // 1 + 254 + 1 bytes fill a piece exactly. This guards the boundary: a splitter that went one
    // step too far would add an empty second piece.
    QCOMPARE(recordsFromMessage(reinterpret_cast<const uint8_t*>(exact.constData()), 256, 256).size(),
             size_t(1));
    // Unfinished SysEx and stray bytes give no records.
    const uint8_t open[] = {0xF0, 0x43, 0x10};
    QVERIFY(recordsFromMessage(open, 3).empty());
    const uint8_t clock[] = {0xF8};
    QVERIFY(recordsFromMessage(clock, 1).empty());
}

void TestHostMidi::channelMessagesAsRecords_data()
{
    // `note` stays 0 for kinds that have no key or controller number. For a program change or
    // channel pressure the single data byte goes into `value`, so C4 05 gives note 0 and value 5.
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("note");
    QTest::addColumn<int>("value");
    QTest::newRow("note on") << QByteArray("\x92\x3C\x64", 3) << int(SeqRecord::Kind::NoteOn) << 2 << 60 << 100;
    QTest::newRow("note off") << QByteArray("\x80\x3C\x00", 3) << int(SeqRecord::Kind::NoteOff) << 0 << 60 << 0;
    QTest::newRow("key pressure") << QByteArray("\xA1\x10\x20", 3) << int(SeqRecord::Kind::KeyPressure) << 1 << 16 << 32;
    QTest::newRow("controller") << QByteArray("\xBF\x07\x7F", 3) << int(SeqRecord::Kind::Controller) << 15 << 7 << 127;
    QTest::newRow("program") << QByteArray("\xC4\x05", 2) << int(SeqRecord::Kind::ProgramChange) << 4 << 0 << 5;
    QTest::newRow("channel pressure") << QByteArray("\xD0\x33", 2) << int(SeqRecord::Kind::ChannelPressure) << 0 << 0 << 51;
    // The bend value is the low byte plus 128 times the high byte, less 8192. So 00 40 gives 64 *
    // 128 - 8192 = 0, 00 00 gives -8192 and 7F 7F gives 16383 - 8192 = 8191.
    QTest::newRow("bend centre") << QByteArray("\xE0\x00\x40", 3) << int(SeqRecord::Kind::PitchBend) << 0 << 0 << 0;
    QTest::newRow("bend lowest") << QByteArray("\xE0\x00\x00", 3) << int(SeqRecord::Kind::PitchBend) << 0 << 0 << -8192;
    QTest::newRow("bend highest") << QByteArray("\xE0\x7F\x7F", 3) << int(SeqRecord::Kind::PitchBend) << 0 << 0 << 8191;
}

void TestHostMidi::channelMessagesAsRecords()
{
    QFETCH(QByteArray, message);
    QFETCH(int, kind);
    QFETCH(int, channel);
    QFETCH(int, note);
    QFETCH(int, value);
    const std::vector<SeqRecord> records =
        recordsFromMessage(reinterpret_cast<const uint8_t*>(message.constData()), size_t(message.size()));
    QCOMPARE(records.size(), size_t(1));
    QCOMPARE(int(records[0].kind), kind);
    QCOMPARE(records[0].channel, channel);
    QCOMPARE(records[0].note, note);
    QCOMPARE(records[0].value, value);
    // And back, as the reader hands it on.
    CSysExAssembler assembler;
    // A channel message fits in one record, so the assembler returns it at once, unlike a SysEx
    // piece. Turning the record back into the same bytes shows that the two conversions agree for
    // each kind.
    const auto back = assembler.take(records[0]);
    QVERIFY(back.has_value());
    QCOMPARE(bytesOf(*back), message);
}

void TestHostMidi::piecesGatheredPerSource()
{
    // Two sources send their pieces interleaved; each message comes out whole.
    const auto piece = [](SeqAddress source, QByteArray bytes) {
        SeqRecord record;
        record.kind = SeqRecord::Kind::SysEx;
        record.source = source;
        record.bytes = vectorOf(bytes);
        return record;
    };
    // The assembler keeps one open message per source address. If it kept a single one, B's F0
    // below would cut off A's message and both results would be wrong.
    const SeqAddress a{20, 0};
    const SeqAddress b{24, 1};
    CSysExAssembler assembler;
    QVERIFY(!assembler.take(piece(a, QByteArray("\xF0\x43\x00", 3))));
    QVERIFY(!assembler.take(piece(b, QByteArray("\xF0\x7E", 2))));
    QVERIFY(!assembler.take(piece(a, QByteArray("\x4C\x00", 2))));
    // A channel message between the pieces passes through.
    SeqRecord note;
    note.kind = SeqRecord::Kind::NoteOn;
    note.source = a;
    note.note = 60;
    note.value = 1;
    // The note comes from A while A's SysEx is still open; it must come out at once and leave the
    // gathered bytes alone. Note 60 with value 1 on channel 0 gives 90 3C 01.
    QCOMPARE(bytesOf(*assembler.take(note)), QByteArray("\x90\x3C\x01", 3));
    // B started second but finishes first, since a message is handed out as soon as its F7
    // arrives. A's three pieces of 3, 2 and 2 bytes then make up its 7 bytes.
    const auto fromB = assembler.take(piece(b, QByteArray("\x7F\x06\x01\xF7", 4)));
    QVERIFY(fromB);
    QCOMPARE(bytesOf(*fromB), QByteArray("\xF0\x7E\x7F\x06\x01\xF7", 6));
    const auto fromA = assembler.take(piece(a, QByteArray("\x7F\xF7", 2)));
    QVERIFY(fromA);
    QCOMPARE(bytesOf(*fromA), QByteArray("\xF0\x43\x00\x4C\x00\x7F\xF7", 7));
    QCOMPARE(assembler.dropped(), 0);

    // Split and gathered again: a long message survives the round trip.
    QByteArray longMessage(1000, '\0');
    // The remainder by 128 keeps each inner byte below 80, so none looks like a status byte. The
    // values run in a pattern, so pieces joined in the wrong order would show up in the
    // comparison.
    for (int i = 0; i < 1000; ++i)
        longMessage[i] = char(i % 128);
    longMessage[0] = char(0xF0);
    longMessage[999] = char(0xF7);
    std::optional<std::vector<uint8_t>> whole;
    for (SeqRecord& record : recordsFromMessage(reinterpret_cast<const uint8_t*>(longMessage.constData()),
                                                1000, 256)) {
        record.source = b;
        // Checked before each piece is taken: with pieces of 256, 256, 256 and 232 bytes, nothing
        // may come out until the fourth has gone in.
        QVERIFY(!whole);
        whole = assembler.take(record);
    }
    QVERIFY(whole);
    QCOMPARE(bytesOf(*whole), longMessage);
}

void TestHostMidi::brokenPiecesDropped()
{
    const auto piece = [](QByteArray bytes) {
        SeqRecord record;
        record.kind = SeqRecord::Kind::SysEx;
        record.source = {20, 0};
        record.bytes = vectorOf(bytes);
        return record;
    };
    // A single assembler is used throughout and its drop count never starts over. Each expected
    // number therefore builds on the steps before it, and a step put in between shifts the later
    // ones.
    CSysExAssembler assembler;
    // A continuation that continues nothing.
    QVERIFY(!assembler.take(piece(QByteArray("\x01\x02\xF7", 3))));
    QCOMPARE(assembler.dropped(), 1);
    // A new start while a message is open drops the open one and goes on with the new.
    QVERIFY(!assembler.take(piece(QByteArray("\xF0\x01", 2))));
    const auto second = assembler.take(piece(QByteArray("\xF0\x02\xF7", 3)));
    QCOMPARE(assembler.dropped(), 2);
    QVERIFY(second);
    QCOMPARE(bytesOf(*second), QByteArray("\xF0\x02\xF7", 3));
    // A message that grows past the host's limit is dropped, and the next one is whole again.
    QVERIFY(!assembler.take(piece(QByteArray("\xF0", 1))));
    const QByteArray chunk(64 * 1024, '\x01');
    // `done` starts at 1 for the F0 already held. The loop runs while the gathered length is
    // within the limit, so its last chunk is the one that goes over. One more chunk would continue
    // nothing and count as a further drop.
    for (size_t done = 1; done <= kMaxMessageLength; done += size_t(chunk.size()))
        QVERIFY(!assembler.take(piece(chunk)));
    QCOMPARE(assembler.dropped(), 3);
    // The piece after the overflow continues nothing.
    QVERIFY(!assembler.take(piece(QByteArray("\x01\xF7", 2))));
    QCOMPARE(assembler.dropped(), 4);
    QVERIFY(assembler.take(piece(QByteArray("\xF0\x03\xF7", 3))));
    // A vanished source forgets its open message.
    QVERIFY(!assembler.take(piece(QByteArray("\xF0\x04", 2))));
    // Forgetting does not count as a drop. The lone F7 after it finds no open message and is the
    // only step that counts, which takes the total from 4 to 5; had the message stayed open, F0 04
    // F7 would have come out.
    assembler.forget({20, 0});
    QVERIFY(!assembler.take(piece(QByteArray("\xF7", 1))));
    QCOMPARE(assembler.dropped(), 5);
}

void TestHostMidi::wireTimeOfBytes()
{
    // A MIDI cable carries 31250 bits a second and a byte takes ten bits with its start and stop
    // bit, so one byte lasts 320 microseconds and 256 bytes last 256 * 320 = 81920.
    QCOMPARE(wireTime(1).count(), 320);
    QCOMPARE(wireTime(256).count(), 81920);
    // A second of cable carries 3125 bytes.
    QCOMPARE(wireTime(3125).count(), 1000000);
    QCOMPARE(wireTime(0).count(), 0);
}

void TestHostMidi::portTablesFromSequencerPorts()
{
    // A port counts as an input only if it can be both read and subscribed to, and as an output
    // only if it can be both written and subscribed to.
    const unsigned readable = kSeqCapRead | kSeqCapSubsRead;
    const unsigned writable = kSeqCapWrite | kSeqCapSubsWrite;
    const std::vector<SeqPortRecord> ports = {
        {{0, 1}, "System", "Announce", readable},
        {{14, 0}, "Midi Through", "Midi Through Port-0", readable | writable},
        {{20, 0}, "KT7", "KT7 MIDI 1", readable | writable},
        {{20, 1}, "KT7", "KT7 MIDI 2", writable},
        {{24, 0}, "Keyboard", "Keyboard out", kSeqCapRead},          // cannot be subscribed
        {{28, 0}, "Hidden", "private", readable | kSeqCapNoExport},
        {{128, 0}, "kt5_7_host", "kt5_7_host in", writable},       // the host's own client
    };
    // 128 is the host's own client number, so its port is left out, as are the System port, the
    // hidden one and the one that cannot be subscribed to. That leaves 14:0 and 20:0 as inputs,
    // and 14:0, 20:0 and 20:1 as outputs.
    const SeqPortTables tables = portTablesFromSequencer(ports, 128, std::nullopt);
    QCOMPARE(tables.inputs.size(), size_t(2));
    QCOMPARE(tables.outputs.size(), size_t(3));
    // A port's index is client * 256 + port + 1, so 14:0 becomes 3585 and 20:1 becomes 5122.
    // addressOfPortIndex must undo exactly this, as checked below. The address is added to the
    // name.
    QCOMPARE(tables.inputs[0].index, 14 * 256 + 1);
    QCOMPARE(tables.inputs[0].name, std::string("Midi Through Port-0 (14:0)"));
    QCOMPARE(tables.inputs[1].index, 20 * 256 + 1);
    QCOMPARE(tables.inputs[1].name, std::string("KT7 MIDI 1 (20:0)"));
    QCOMPARE(tables.outputs[2].index, 20 * 256 + 2);
    QCOMPARE(tables.outputs[2].name, std::string("KT7 MIDI 2 (20:1)"));
    QCOMPARE(addressOfPortIndex(20 * 256 + 2), (SeqAddress{20, 1}));

    // With a peer, only that port is listed.
    const SeqPortTables peer = portTablesFromSequencer(ports, 128, SeqAddress{20, 0});
    QCOMPARE(peer.inputs.size(), size_t(1));
    QCOMPARE(peer.outputs.size(), size_t(1));
    QCOMPARE(peer.inputs[0].index, 20 * 256 + 1);
    // A peer that is not present gives empty tables; the other ports are not offered in its place.
    QVERIFY(portTablesFromSequencer(ports, 128, SeqAddress{99, 0}).inputs.empty());
}

void TestHostMidi::portIdentityFollowsNamesNotNumbers()
{
    const unsigned both = kSeqCapRead | kSeqCapSubsRead | kSeqCapWrite | kSeqCapSubsWrite;
    // The three tables differ in one thing each: `replugged` has another client number, `other`
    // has another client name. The id must follow the names, so that a stored choice of port is
    // still found after the instrument gets a new number.
    const SeqPortTables first = portTablesFromSequencer({{{20, 0}, "KT7", "KT7 MIDI 1", both}}, 128, {});
    const SeqPortTables replugged = portTablesFromSequencer({{{24, 0}, "KT7", "KT7 MIDI 1", both}}, 128, {});
    const SeqPortTables other = portTablesFromSequencer({{{20, 0}, "KT5", "KT7 MIDI 1", both}}, 128, {});
    const auto same = [](const Z_GUID& a, const Z_GUID& b) { return std::memcmp(&a, &b, 16) == 0; };
    QVERIFY(same(first.inputs[0].id, replugged.inputs[0].id));
    QVERIFY(same(first.outputs[0].id, replugged.outputs[0].id));
    // One port that works both ways gets two ids, one per direction. Without that, an id alone
    // could not say whether the input or the output is meant.
    QVERIFY(!same(first.inputs[0].id, first.outputs[0].id));
    QVERIFY(!same(first.inputs[0].id, other.inputs[0].id));
    QVERIFY(first.inputs[0].index != replugged.inputs[0].index);
}

void TestHostMidi::noSequencerSaysSo()
{
    std::string message;
    // The last argument replaces the path of the device node, so this part gives the same result
    // on a machine that does have a sequencer.
    QVERIFY(!CAlsaBackend::open(std::nullopt, &message, "/nonexistent/snd/seq"));
    QCOMPARE(QString::fromStdString(message),
             QStringLiteral("ALSA: no sequencer on this machine (/nonexistent/snd/seq is missing)"));

    // This machine itself: no sound devices, so the default device node is missing too.
    if (QFile::exists(QStringLiteral("/dev/snd/seq")))
        QSKIP("this machine has a sequencer");
    // Cleared so that the text of the earlier failure cannot satisfy the next comparison. From
    // here on the test runs only where the default device node is missing, because QSKIP leaves
    // the function.
    message.clear();
    QVERIFY(!CAlsaBackend::open(SeqAddress{20, 0}, &message));
    QCOMPARE(QString::fromStdString(message),
             QStringLiteral("ALSA: no sequencer on this machine (/dev/snd/seq is missing)"));

    // A device node that is there but no sequencer behind it: alsa-lib's own answer is passed on.
    message.clear();
    // The test's own executable serves as a file that surely exists. It gets past the check for a
    // missing node, so the failure comes from opening it as a sequencer.
    QVERIFY(!CAlsaBackend::open(std::nullopt, &message, QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString()));
    QVERIFY2(QString::fromStdString(message).startsWith(
                 QStringLiteral("ALSA: the sequencer cannot be opened (")),
             message.c_str());

    // Asked for ALSA, the host says why not and goes on with the simulator (here a library that
    // is not there, so that nothing else is opened).
    QStringList said;
    const auto backend = openPortBackend("alsa:20:0", "/nonexistent/libsim.so", "/nonexistent",
                                         [&](const std::string& line) {
                                             said.append(QString::fromStdString(line));
                                         });
    QVERIFY(!backend);
    // Three lines in this order: why ALSA failed, that the simulator takes its place, and why that
    // cannot be loaded either. With both gone the result is null, so a caller has to be ready to
    // go without a backend.
    QCOMPARE(said.size(), 3);
    QCOMPARE(said[0], QStringLiteral("MIDI: ALSA: no sequencer on this machine (/dev/snd/seq is missing)"));
    QCOMPARE(said[1], QStringLiteral("MIDI: the simulated instrument is used instead"));
    QVERIFY(said[2].startsWith(QStringLiteral("MIDI: the simulated instrument cannot be loaded (")));
}

// ---- CHostMidi over a fake backend

void TestHostMidi::sendEventsReachTheBackend()
{
    MidiRig rig;
    QByteArray sysEx("\x43\x10\x4C\x00\x00\x7E\x01\xF7", 8);
    // The events use the fake's port indexes 21 and 22, and the fake notes for each message where
    // it went. Two ports take turns so that order is checked across ports and not just within one.
    const tagHXEVENT events[] = {channelEvent(kHXEventNoteOn, 21, 0, QByteArray("\x3C\x64", 2)),
                                 sysExEvent(22, sysEx),
                                 channelEvent(kHXEventControlChange, 21, 1, QByteArray("\x07\x70", 2))};
    QCOMPARE(rig.midi->HXSendEvents(events, 3), HRESULT(0));
    // The list is read right after the call without waiting, so HXSendEvents must have handed the
    // messages to the backend before it returns.
    QCOMPARE(rig.backend->sent,
             (QList<QByteArray>{QByteArray("\x90\x3C\x64", 3),
                                QByteArray("\xF0\x43\x10\x4C\x00\x00\x7E\x01\xF7", 9),
                                QByteArray("\xB1\x07\x70", 3)}));
    QCOMPARE(rig.backend->sentTo, (QList<int32_t>{21, 22, 21}));
    QCOMPARE(rig.midi->statistics().sent, uint64_t(3));
    // A null array is fine when the count is 0. With a count of 1 it is an invalid argument, as
    // the next test checks.
    QCOMPARE(rig.midi->HXSendEvents(nullptr, 0), HRESULT(0));
}

void TestHostMidi::sendEventsRefused()
{
    MidiRig rig;
    const HRESULT failure = static_cast<HRESULT>(0x80000008u);
    QByteArray unfinished("\x43\x10\x4C", 3);
    const tagHXEVENT events[] = {channelEvent(0x4000, 21, 0, QByteArray("\x01\x02", 2)),
                                 sysExEvent(21, unfinished),
                                 channelEvent(kHXEventNoteOn, 21, 0, QByteArray("\x3C\x64", 2))};
    // The bad events are refused; the good one after them still goes.
    QCOMPARE(rig.midi->HXSendEvents(events, 3), failure);
    QCOMPARE(rig.backend->sent, (QList<QByteArray>{QByteArray("\x90\x3C\x64", 3)}));
    QCOMPARE(rig.midi->statistics().refused, uint64_t(2));
    // Two events were refused and the text belongs to the later one: each refusal replaces the one
    // before it.
    QCOMPARE(QString::fromStdString(rig.midi->lastRefusal()),
             QStringLiteral("system-exclusive event without its closing F7"));

    // A port that vanished.
    rig.backend->removeOutput(21);
    QCOMPARE(rig.midi->HXSendEvents(&events[2], 1), failure);
    QCOMPARE(QString::fromStdString(rig.midi->lastRefusal()),
             QStringLiteral("output port 21 is not there"));
    QCOMPARE(rig.midi->HXSendEvents(nullptr, 1), static_cast<HRESULT>(0x80000003u));

    // After shutdown nothing is sent.
    rig.midi->shutdown();
    QCOMPARE(rig.midi->HXSendEvents(&events[0], 1), failure);
}

void TestHostMidi::portTablesFilled()
{
    MidiRig rig;
    // The first argument picks the direction: false for inputs, true for outputs. The table has to
    // arrive empty, and what is put into it belongs to the caller, who frees it below.
    tagHXPORTDATA inputs;
    QCOMPARE(rig.midi->HXPorts(false, &inputs), HRESULT(0));
    QCOMPARE(inputs.count, 2u);
    QCOMPARE(inputs.entries[0].index, 11);
    QCOMPARE(inputs.entries[0].id.data1, 0x11u);
    QCOMPARE(text16(inputs.entries[0].name), QStringLiteral("In A"));
    // The backend gives names in UTF-8 and the table holds UTF-16, so the two bytes C3 A9 must
    // arrive as the one character 00E9.
    QCOMPARE(text16(inputs.entries[1].name), QStringLiteral("In \u00E9"));
    tagHXPORTDATA outputs;
    QCOMPARE(rig.midi->HXPorts(true, &outputs), HRESULT(0));
    QCOMPARE(outputs.count, 2u);
    QCOMPARE(outputs.entries[1].index, 22);
    QCOMPARE(text16(outputs.entries[1].name), QStringLiteral("Out B"));
    // A table that still holds entries is not filled over.
    QCOMPARE(rig.midi->HXPorts(true, &outputs), static_cast<HRESULT>(0x80000003u));
    QCOMPARE(rig.midi->HXPorts(true, nullptr), static_cast<HRESULT>(0x80000003u));
    freeTable(inputs);
    freeTable(outputs);
}

void TestHostMidi::portConnection()
{
    MidiRig rig;
    // These ids equal the ones FakeBackend gives its ports. Connections are asked for by id while
    // the backend opens by index, so the host has to look one up from the other.
    const Z_GUID inA(0x11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1);
    const Z_GUID inB(0x12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2);
    const Z_GUID outA(0x21, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3);
    const Z_GUID unknown(0x99, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9);
    IUnknown* owner = static_cast<IHXAsyncOutput*>(rig.midi);
    const HRESULT failure = static_cast<HRESULT>(0x80000008u);

    // The name the plug-in passes is the host's to free (a leak checker sees it).
    auto* name = static_cast<char16_t*>(std::malloc(4 * sizeof(char16_t)));
    // Three characters and the terminating zero make the four units copied. The block comes from
    // malloc because the host takes it over and frees it.
    std::memcpy(name, u"- R", 4 * sizeof(char16_t));
    QCOMPARE(rig.midi->HXConnectPort(kHXPortConnect, inA, name, {}, owner, -1), HRESULT(0));
    QCOMPARE(rig.midi->HXConnectPort(kHXPortConnect, outA, nullptr, {}, owner, -1), HRESULT(0));
    // The first number of each pair is the direction, 0 for input and 1 for output, and the second
    // is the port's index. The owner has one input and one output connected, and connecting the
    // second did not replace the first.
    QCOMPARE(rig.backend->open, (std::set<std::pair<int, int32_t>>{{0, 11}, {1, 21}}));
    QCOMPARE(rig.midi->openConnections(), 2);
    // Connecting the same port again opens nothing more.
    QCOMPARE(rig.midi->HXConnectPort(kHXPortConnect, inA, nullptr, {}, owner, -1), HRESULT(0));
    QCOMPARE(rig.backend->opens, 2);
    // A change moves the input to the other port.
    QCOMPARE(rig.midi->HXConnectPort(kHXPortChange, inB, nullptr, {}, owner, -1), HRESULT(0));
    QCOMPARE(rig.backend->open, (std::set<std::pair<int, int32_t>>{{0, 12}, {1, 21}}));
    // Another pair may use the same port; it stays open until both let go.
    QCOMPARE(rig.midi->HXConnectPort(kHXPortConnect, inB, nullptr, {}, owner, 0), HRESULT(0));
    // The owner is the same here but the last argument differs, -1 and 0, and that makes two users
    // of port 12. The port stays open after the first disconnect and closes with the second.
    QCOMPARE(rig.midi->HXConnectPort(kHXPortDisconnect, inB, nullptr, {}, owner, -1), HRESULT(0));
    QVERIFY(rig.backend->open.count({0, 12}));
    QCOMPARE(rig.midi->HXConnectPort(kHXPortDisconnect, inB, nullptr, {}, owner, 0), HRESULT(0));
    QVERIFY(!rig.backend->open.count({0, 12}));
    // Unknown ports, unknown actions, refused opens.
    QCOMPARE(rig.midi->HXConnectPort(kHXPortConnect, unknown, nullptr, {}, owner, -1), failure);
    // This input was moved to port 12 and has since been released, so there is nothing left to
    // disconnect and the call fails, although the port itself is still listed.
    QCOMPARE(rig.midi->HXConnectPort(kHXPortDisconnect, inA, nullptr, {}, owner, -1), failure);
    QCOMPARE(rig.midi->HXConnectPort(2, inA, nullptr, {}, owner, -1), static_cast<HRESULT>(0x80000003u));
    rig.backend->refuseOpen = true;
    QCOMPARE(rig.midi->HXConnectPort(kHXPortConnect, inA, nullptr, {}, owner, -1), failure);
    // Only the output is still connected. The open that the backend refused must not leave an
    // entry, or the host would later close a port it never opened.
    QCOMPARE(rig.midi->openConnections(), 1);
    // The reserved operations are not the plug-in's.
    QCOMPARE(rig.midi->HXReserved3(), static_cast<HRESULT>(0x80000001u));
}

void TestHostMidi::vanishedPortDisconnects()
{
    MidiRig rig;
    const Z_GUID inA(0x11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1);
    QCOMPARE(rig.midi->HXConnectPort(kHXPortConnect, inA, nullptr, {}, rig.midi->output(), -1), HRESULT(0));
    rig.backend->removeInput(11);
    // The plug-in lets go of a port that is no longer listed; the host closes it all the same.
    QCOMPARE(rig.midi->HXConnectPort(kHXPortDisconnect, inA, nullptr, {}, rig.midi->output(), -1), HRESULT(0));
    QVERIFY(rig.backend->open.empty());
    QCOMPARE(rig.midi->openConnections(), 0);
}

void TestHostMidi::incomingDeliveredOnAHostThread()
{
    MidiRig rig;
    rig.midi->setEventFilter(&rig.filter);
    // The host holds its own reference to the filter while it is set: 1 becomes 2 here, and
    // removing the filter at the end brings it back to 1.
    QCOMPARE(rig.filter.references.load(), 2);
    rig.backend->incoming(11, QByteArray("\xF0\x43\x00\x4C\x00\x02\x7F\xF7", 8));
    rig.backend->incoming(12, QByteArray("\xD5\x33", 2));
    rig.backend->incoming(11, QByteArray("\xF8", 1));   // dropped: not carried
    // Delivery runs on another thread, so nothing may be read from the filter before this wait. It
    // waits for two events because the clock message is dropped and never arrives.
    QVERIFY(rig.filter.waitFor(2));
    const QList<RecordingFilter::Taken> taken = rig.filter.taken();
    QCOMPARE(taken.size(), 2);
    QCOMPARE(taken[0].type, uint32_t(kHXEventSysEx));
    QCOMPARE(taken[0].port, 11u);
    QCOMPARE(taken[0].bytes, QByteArray("\x43\x00\x4C\x00\x02\x7F\xF7", 7));
    QCOMPARE(taken[1].type, uint32_t(kHXEventChannelPressure));
    QCOMPARE(taken[1].port, 12u);
    QCOMPARE(taken[1].channel, 5u);
    // The filter copies four data bytes of a channel message, and those the message did not use
    // must be zero. D5 33 thus gives channel 5 and 33 00 00 00.
    QCOMPARE(taken[1].bytes, QByteArray("\x33\0\0\0", 4));
    QCOMPARE(taken[1].sequence, taken[0].sequence + 1);
    QCOMPARE(rig.filter.lastStatusFlags(), kHXQStatusMidiWaiting);
    // Delivered on the host's delivery thread, not the thread that received.
    QVERIFY(!rig.filter.callingThreads().count(std::this_thread::get_id()));
    QCOMPARE(rig.midi->statistics().dropped, uint64_t(1));
    rig.midi->setEventFilter(nullptr);
    QCOMPARE(rig.filter.references.load(), 1);
}

void TestHostMidi::eventsTheFilterLeavesAreDropped()
{
    MidiRig rig;
    // A filter without a console answers a failure and takes nothing.
    rig.filter.setTakeEvents(false);
    rig.midi->setEventFilter(&rig.filter);
    rig.backend->incoming(11, QByteArray("\xF0\x01\xF7", 3));
    // This wait has to come before the filter is switched back on. Otherwise the first event might
    // be offered only after that, be taken, and make the count below 2.
    QVERIFY(eventually([&] { return rig.midi->statistics().notTaken == 1; }));
    rig.filter.setTakeEvents(true);
    rig.backend->incoming(11, QByteArray("\xF0\x02\xF7", 3));
    QVERIFY(rig.filter.waitFor(1));
    // Only the later message arrives: what was offered once is not offered again.
    QCOMPARE(rig.filter.taken().size(), 1);
    QCOMPARE(rig.filter.taken()[0].bytes, QByteArray("\x02\xF7", 2));
}

void TestHostMidi::pendingQueueIsBounded()
{
    MidiRig rig;
    // No filter yet: events wait, up to the limit; the rest are dropped.
    const QByteArray message("\xF0\x7F\xF7", 3);
    // The fake calls the receiver on this very thread, so the counts are final when the loop ends
    // and need no wait. `received` counts the events that were queued, not those turned away: the
    // limit and 10.
    for (size_t i = 0; i < CHostMidi::kPendingLimit + 10; ++i)
        rig.backend->incoming(11, message);
    const CHostMidi::Statistics counts = rig.midi->statistics();
    QCOMPARE(counts.received, uint64_t(CHostMidi::kPendingLimit));
    QCOMPARE(counts.dropped, uint64_t(10));
    // Setting a filter must also wake the delivery of what is already waiting, since no new
    // message arrives here to set it off.
    rig.midi->setEventFilter(&rig.filter);
    QVERIFY(rig.filter.waitFor(int(CHostMidi::kPendingLimit)));
    QCOMPARE(rig.filter.taken().size(), qsizetype(CHostMidi::kPendingLimit));
}

void TestHostMidi::filterRemovedStopsDelivery()
{
    MidiRig rig;
    rig.midi->setEventFilter(&rig.filter);
    rig.backend->incoming(11, QByteArray("\xF0\x01\xF7", 3));
    QVERIFY(rig.filter.waitFor(1));
    rig.midi->setEventFilter(nullptr);
    // Read after the filter is out. The comparison below holds only if no call to the filter can
    // begin or still be under way once setEventFilter(nullptr) has returned.
    const int calls = rig.filter.callCount();
    rig.backend->incoming(11, QByteArray("\xF0\x02\xF7", 3));
    // Without a filter the event waits; shutdown frees it without calling anybody.
    rig.midi->shutdown();
    QCOMPARE(rig.filter.callCount(), calls);
    QCOMPARE(rig.filter.references.load(), 1);
    // Incoming after shutdown is dropped.
    rig.midi->receive(11, reinterpret_cast<const uint8_t*>("\xF0\x03\xF7"), 3);
    // Only the last message counts as dropped. The one that was waiting when shutdown came is
    // freed without being counted, so the total is 1 and not 2.
    QCOMPARE(rig.midi->statistics().dropped, uint64_t(1));
}

void TestHostMidi::documentAnswersThePortInterfaces()
{
    auto* document = new CHostDocument;
    void* object = nullptr;
    // Without a MIDI side the document has no ports to offer.
    QCOMPARE(document->QueryInterface(kIID_IHXPortEnumeration, &object), static_cast<HRESULT>(0x80000004u));
    QVERIFY(!object);
    {
        MidiRig rig;
        // The document hands out the interfaces of the rig's MIDI side. The link is therefore
        // taken away before this block ends and the rig lets that side go.
        document->setMidi(rig.midi);
        QCOMPARE(document->QueryInterface(kIID_IHXPortEnumeration, &object), HRESULT(0));
        auto* enumeration = static_cast<IHXPortEnumeration*>(object);
        tagHXPORTDATA table;
        QCOMPARE(enumeration->HXPorts(true, &table), HRESULT(0));
        QCOMPARE(table.count, 2u);
        freeTable(table);
        // A successful QueryInterface gave this reference to the test, so it has to be released
        // here. One left over would keep the MIDI side alive after the rig.
        enumeration->Release();
        QCOMPARE(document->QueryInterface(kIID_IHXPortConnection, &object), HRESULT(0));
        static_cast<IHXPortConnection*>(object)->Release();
        document->setMidi(nullptr);
    }

    RecordingSink sink;
    ULONG cookie = 0;
    QCOMPARE(document->Advise(&sink, &cookie), HRESULT(0));
    // The answer is the number of sinks that were told, here the one just advised.
    QCOMPARE(document->notifyPortsChanged(), 1);
    QCOMPARE(sink.ids, (QList<QByteArray>{QByteArray("\x9D\xD4\x8D\xE6\x9F\x3F\x4E\x80\xBC\xB5\x44\x82\xA5\xB5\x24\x0A", 16)}));
    QCOMPARE(document->Unadvise(cookie), HRESULT(0));
    document->Release();
    // Unadvise and the end of the document must have given back what Advise took; 1 is the
    // reference the sink started with.
    QCOMPARE(sink.references, 1);
}

void TestHostMidi::portsChangedReachTheAdvisedSinks()
{
    auto* document = new CHostDocument;
    RecordingSink sink;
    ULONG cookie = 0;
    QCOMPARE(document->Advise(&sink, &cookie), HRESULT(0));
    {
        // The rig lives in an inner block because its handler holds a bare pointer to the
        // document. The rig must be gone before the document is released.
        MidiRig rig;
        // As the session wires it.
        rig.midi->setPortsChangedHandler([document] { document->notifyPortsChanged(); });
        // Taking the port off the fake's list tells nobody; the handler runs only through
        // announcePortsChanged. The list changes first, so that anyone who asks again on being
        // told sees the new state.
        rig.backend->removeOutput(22);
        std::thread backendThread([&] { rig.backend->announcePortsChanged(); });
        // The join makes it right to read the sink's unlocked list here. The count below needs the
        // notification to be passed on during the call, not left for some later moment.
        backendThread.join();
        QCOMPARE(sink.ids.size(), 1);
        QCOMPARE(sink.ids[0], QByteArray("\x9D\xD4\x8D\xE6\x9F\x3F\x4E\x80\xBC\xB5\x44\x82\xA5\xB5\x24\x0A", 16));
    }
    QCOMPARE(document->Unadvise(cookie), HRESULT(0));
    document->Release();
}

void TestHostMidi::progressHandlerKeepsReports()
{
    QStringList printed;
    auto* handler = new CHostProgressHandler(
        [&](const std::string& line) { printed.append(QString::fromStdString(line)); });
    QVERIFY(!handler->completion());
    QCOMPARE(handler->HXProgress(0, 40, 100, u"Normal User 1 \u00E9"), HRESULT(0));
    // Without a text the line ends after the numbers, with no comma. The completion that follows
    // does not count as a progress report, so the number of reports stays at 2.
    QCOMPARE(handler->HXProgress(0, 100, 100, nullptr), HRESULT(0));
    QCOMPARE(handler->HXCompleted(0, static_cast<HRESULT>(0x80000007u)), HRESULT(0));
    QCOMPARE(handler->progressReports(), 2);
    QCOMPARE(handler->lastProgress()->current, 100u);
    QCOMPARE(*handler->completion(), static_cast<HRESULT>(0x80000007u));
    QCOMPARE(printed, (QStringList{QStringLiteral("recall: 40 of 100, Normal User 1 \u00E9"),
                                   QStringLiteral("recall: 100 of 100"),
                                   QStringLiteral("recall completed: 0x80000007")}));
    // An answer of 0 shows that the test held the last reference, the one from `new`. The handler
    // writes to `printed` through a reference, so that list is declared first and outlives it.
    QCOMPARE(handler->Release(), 0u);
}

// The scripted session reads what went out and came in from the monitor's lines.
void TestHostMidi::monitorSeesBothDirections()
{
    MidiRig rig;
    QStringList lines;
    std::mutex mutex;
    rig.midi->setMonitor([&](const std::string& line) {
        std::lock_guard lock(mutex);
        lines.append(QString::fromStdString(line));
    });
    // Nineteen bytes and the F0 make 20. The monitor shows the first 16, F0 up to 09, and then the
    // full length in place of the rest.
    QByteArray longSysEx("\x43\x10\x4C\x00\x00\x7E\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\xF7",
                         19);
    const tagHXEVENT events[] = {channelEvent(kHXEventNoteOn, 21, 0, QByteArray("\x3C\x64", 2)),
                                 channelEvent(kHXEventNoteOff, 21, 2, QByteArray("\x3C\x00", 2)),
                                 sysExEvent(22, longSysEx)};
    QCOMPARE(rig.midi->HXSendEvents(events, 3), HRESULT(0));
    rig.backend->incoming(11, QByteArray("\xF0\x43\x00\x7F\xF7", 5));
    rig.midi->setMonitor(nullptr);
    // Sending goes on without a monitor. The call succeeds, and the list below must have no
    // further line for it.
    QCOMPARE(rig.midi->HXSendEvents(events, 1), HRESULT(0));
    QCOMPARE(lines, (QStringList{
                        "MIDI out: 90 3C 64",
                        "MIDI out: 82 3C 00",
                        "MIDI out: F0 43 10 4C 00 00 7E 01 02 03 04 05 06 07 08 09 ... (20 bytes)",
                        "MIDI in: F0 43 00 7F F7",
                    }));
}

// The plug-in sends and the backend delivers on their own threads while the host puts its
// monitor in and takes it out: once setMonitor(nullptr) returns, nothing reaches the old one.
void TestHostMidi::monitorRemovedWhileMessagesTravel()
{
    MidiRig rig;
    std::atomic<bool> stop{false};
    // Set after the monitor has been taken out and cleared before the next goes in. A call that
    // finds it set was made too late, and `lateCalls` keeps that until the end.
    std::atomic<bool> monitorGone{false};
    std::atomic<int> lateCalls{0};
    std::atomic<int> calls{0};
    std::thread sender([&] {
        const tagHXEVENT note = channelEvent(kHXEventNoteOn, 21, 0, QByteArray("\x3C\x64", 2));
        while (!stop.load())
            rig.midi->HXSendEvents(&note, 1);
    });
    // No filter is set, so these messages are only queued, up to the host's limit, and then
    // dropped. The loop can thus run as long as it likes without using ever more memory.
    std::thread deliverer([&] {
        while (!stop.load())
            rig.backend->incoming(11, QByteArray("\x90\x3C\x64", 3));
    });
    for (int round = 0; round < 200; ++round) {
        monitorGone.store(false);
        // Taken before the monitor goes in, so that the wait below ends with the first call of
        // this round and not because of an earlier one.
        const int before = calls.load();
        rig.midi->setMonitor([&](const std::string&) {
            ++calls;
            if (monitorGone.load())
                ++lateCalls;
        });
        // Taken out only once messages reach it, so that removal meets messages on their way.
        while (calls.load() == before)
            std::this_thread::yield();
        rig.midi->setMonitor(nullptr);
        monitorGone.store(true);
    }
    // Both threads use the rig and the counters by reference, so they must be stopped and joined
    // before the final check and before those locals go away.
    stop.store(true);
    sender.join();
    deliverer.join();
    QCOMPARE(lateCalls.load(), 0);
}

// Makes a main with a QCoreApplication, so the tests need no display while applicationFilePath
// still works. The test class is declared in this source file, so its moc output has to be
// included after it.
QTEST_GUILESS_MAIN(TestHostMidi)
#include "tst_hostmidi.moc"

