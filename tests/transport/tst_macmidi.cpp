/*
 * Runs TMacMIDI against CoreMIDIStandIn in both directions. Incoming packets are delivered from a
 * separate thread, pass through the transport and end in a RecordingReader; outgoing messages go
 * through outputData() and are read back with sentTo(). Endpoints have to be added before a
 * transport opens them by their number, which starts at one. init() clears the shared endpoint
 * state before each test, so numbering starts afresh.
 */
#include "coremidi.h"
#include "macmidi.h"
#include "transportdoubles.h"

#include <QTest>

#include <thread>

namespace {

QUuid uuid(int n)
{
    // The first field holds the whole of n, so different small numbers give different ids.
    return QUuid(uint(n), 0xABCD, 0xEF01, 9, 8, 7, 6, 5, 4, 3, uchar(n));
}

// Feeds packets from a thread of its own, as the platform's MIDI thread would.
int deliverFromPlatformThread(MIDIEndpointRef source, const QList<QByteArray>& packets,
                              Qt::HANDLE* thread = nullptr)
{
    // Stays 0 when no open input is connected to the source; the tests expect 1 while one
    // transport listens.
    int served = 0;
    std::thread platform([&] {
        if (thread)
            *thread = QThread::currentThreadId();
        served = CoreMIDIStandIn::deliver(source, packets);
    });
    // The lambda refers to locals of this function, so the thread must end before the return.
    // Joining also makes the count and the thread id readable here without a lock.
    platform.join();
    return served;
}

QString platformName(MIDIObjectRef object)
{
    const char* name = nullptr;
    // The status is tested before the pointer, and a failure or a null name gives a null QString,
    // which then fails the prefix checks of the caller.
    return MIDIObjectGetStringProperty(object, kMIDIPropertyName, &name) == noErr && name
               ? QString::fromLatin1(name)
               : QString();
}

} // namespace

class TestMacMIDI : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();

    void assemblesSysExSplitOverPlatformPackets();
    void handsChannelMessagesOnOnPlatformThread();
    void listensToTheNumberedSource();
    void closingInputDisconnectsSource();
    void sendsEachMessageAsOnePacket();
    void refusesMessagesThatCannotBeSent_data();
    void refusesMessagesThatCannotBeSent();
    void keepsFirstDestinationOfOpenOutput();
    void numbersOutputPortsThroughProcess();
    void answersPortsFromAccessor();
    void releaseDeletesOnLastReference();
};

void TestMacMIDI::init()
{
    CoreMIDIStandIn::reset();
}

void TestMacMIDI::assemblesSysExSplitOverPlatformPackets()
{
    const MIDIEndpointRef source = CoreMIDIStandIn::addEndpoint(CoreMIDIStandIn::Kind::Source, QString("In"));
    RecordingReader reader;
    TMacMIDI transport(nullptr);
    transport.registerMIDIobserver(&reader);
    // The number 1 names the first source, and the answer is the endpoint itself.
    QCOMPARE(transport.openInput(1), source);

    // Three packets of one list, then the rest in a later list.
    QCOMPARE(deliverFromPlatformThread(source, {bytesOf({0xF0, 0x43}), bytesOf({0x10, 0x4C}),
                                                bytesOf({0x00, 0x00})}),
             1);
    QCOMPARE(deliverFromPlatformThread(source, {bytesOf({0x7E, 0x00, 0xF7})}), 1);
    // The completed SysEx may reach the reader after deliver() has returned, so the test has to
    // wait before it compares.
    QVERIFY(reader.waitForCalls(1));
    transport.closeInput();
    QCOMPARE(reader.bytes(),
             QList<QByteArray>{bytesOf({0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7})});
}

void TestMacMIDI::handsChannelMessagesOnOnPlatformThread()
{
    const MIDIEndpointRef source = CoreMIDIStandIn::addEndpoint(CoreMIDIStandIn::Kind::Source, QString("In"));
    RecordingReader reader;
    TMacMIDI transport(nullptr);
    transport.registerMIDIobserver(&reader);
    transport.openInput(1);
    Qt::HANDLE platformThread = nullptr;
    // The empty packet in the middle must neither produce a call nor end the list: three packets
    // go in and two messages come out.
    deliverFromPlatformThread(source, {bytesOf({0x90, 0x3C, 0x64}), QByteArray(), bytesOf({0xC1, 0x05})},
                              &platformThread);
    // No wait is needed: channel messages are handed on inside deliver(), and the delivering
    // thread has already been joined.
    const QList<RecordingReader::Call> calls = reader.calls();
    QCOMPARE(calls.size(), 2);
    QCOMPARE(calls.at(0).bytes, bytesOf({0x90, 0x3C, 0x64}));
    QCOMPARE(calls.at(1).bytes, bytesOf({0xC1, 0x05}));
    QCOMPARE(calls.at(0).thread, platformThread);
}

void TestMacMIDI::listensToTheNumberedSource()
{
    CoreMIDIStandIn::addEndpoint(CoreMIDIStandIn::Kind::Source, QString("First"));
    const MIDIEndpointRef second = CoreMIDIStandIn::addEndpoint(CoreMIDIStandIn::Kind::Source, QString("Second"));
    RecordingReader reader;
    TMacMIDI transport(nullptr);
    transport.registerMIDIobserver(&reader);
    QCOMPARE(transport.openInput(2), second);
    QCOMPARE(transport.openInput(1), second);   // already open: unchanged
    QCOMPARE(deliverFromPlatformThread(second, {bytesOf({0xB0, 0x07, 0x7F})}), 1);
    QCOMPARE(reader.count(), 1);
}

void TestMacMIDI::closingInputDisconnectsSource()
{
    const MIDIEndpointRef source = CoreMIDIStandIn::addEndpoint(CoreMIDIStandIn::Kind::Source, QString("In"));
    TMacMIDI transport(nullptr);
    // Closing without an open input counts as success, so callers need not track the state.
    QCOMPARE(transport.closeInput(), noErr);   // nothing open
    transport.openInput(1);
    QCOMPARE(transport.closeInput(), noErr);
    // The answer 0 shows that the source has no listener left, not merely that the reader stayed
    // silent.
    QCOMPARE(deliverFromPlatformThread(source, {bytesOf({0x90, 0x3C, 0x64})}), 0);
    QCOMPARE(transport.openInput(1), source);   // opens again
    QCOMPARE(deliverFromPlatformThread(source, {bytesOf({0x90, 0x3C, 0x64})}), 1);
}

void TestMacMIDI::sendsEachMessageAsOnePacket()
{
    CoreMIDIStandIn::addEndpoint(CoreMIDIStandIn::Kind::Destination, QString("A"));
    const MIDIEndpointRef second = CoreMIDIStandIn::addEndpoint(CoreMIDIStandIn::Kind::Destination, QString("B"));
    TMacMIDI transport(nullptr);
    QVERIFY(transport.openOutput(2) != 0);
    const QByteArray note = bytesOf({0x90, 0x3C, 0x64});
    // With its headers this still fits a packet list of 4096 bytes, so it must go out in one
    // piece. A message of 4096 bytes no longer fits and is refused in the test below.
    QByteArray sysEx(4000, 0x11);
    sysEx.front() = char(0xF0);
    sysEx.back() = char(0xF7);
    QVERIFY(transport.outputData(int(note.size()), note.constData()));
    QVERIFY(transport.outputData(int(sysEx.size()), sysEx.constData()));
    QCOMPARE(CoreMIDIStandIn::sentTo(second), (QList<QByteArray>{note, sysEx}));
}

void TestMacMIDI::refusesMessagesThatCannotBeSent_data()
{
    QTest::addColumn<bool>("openOutput");
    QTest::addColumn<int>("length");
    QTest::addColumn<OSStatus>("sendStatus");
    QTest::addColumn<bool>("result");
    // Length 0 succeeds even with no output open, so the length has to be looked at before the
    // port.
    QTest::newRow("empty message is done") << false << 0 << OSStatus(noErr) << true;
    QTest::newRow("no output open") << false << 3 << OSStatus(noErr) << false;
    QTest::newRow("platform refuses") << true << 3 << kMIDIUnknownEndpoint << false;
    // A packet list holds 4096 bytes with its headers; a larger message was once "sent" empty.
    QTest::newRow("larger than one packet list") << true << 4096 << OSStatus(noErr) << false;
}

void TestMacMIDI::refusesMessagesThatCannotBeSent()
{
    QFETCH(bool, openOutput);
    QFETCH(int, length);
    QFETCH(OSStatus, sendStatus);
    QFETCH(bool, result);
    const MIDIEndpointRef destination = CoreMIDIStandIn::addEndpoint(CoreMIDIStandIn::Kind::Destination, QString("Out"));
    // Set before the output is opened, so the chosen status is in place when outputData() sends.
    CoreMIDIStandIn::setSendStatus(sendStatus);
    TMacMIDI transport(nullptr);
    if (openOutput)
        transport.openOutput(1);
    const QByteArray message(length, 0x22);
    QCOMPARE(transport.outputData(length, message.constData()), result);
    // Holds for the successful row too: an empty message is reported as done without a packet
    // being sent.
    QVERIFY(CoreMIDIStandIn::sentTo(destination).isEmpty());
}

void TestMacMIDI::keepsFirstDestinationOfOpenOutput()
{
    const MIDIEndpointRef first = CoreMIDIStandIn::addEndpoint(CoreMIDIStandIn::Kind::Destination, QString("A"));
    CoreMIDIStandIn::addEndpoint(CoreMIDIStandIn::Kind::Destination, QString("B"));
    TMacMIDI transport(nullptr);
    const uint32_t port = transport.openOutput(1);
    // The second call returns the existing port and ignores the number 2. The message sent next
    // arrives at A, which shows that the destination did not change either.
    QCOMPARE(transport.openOutput(2), port);
    const QByteArray message = bytesOf({0xC0, 0x01});
    QVERIFY(transport.outputData(2, message.constData()));
    QCOMPARE(CoreMIDIStandIn::sentTo(first), QList<QByteArray>{message});
    QCOMPARE(transport.closeOutput(), noErr);
    // Closing forgets the destination, so the same message that went out before is now refused.
    QVERIFY(!transport.outputData(2, message.constData()));
}

void TestMacMIDI::numbersOutputPortsThroughProcess()
{
    CoreMIDIStandIn::addEndpoint(CoreMIDIStandIn::Kind::Destination, QString("Out"));
    TMacMIDI first(nullptr);
    // Both transports live at the same time, so the second cannot simply take over the number of
    // the first.
    TMacMIDI second(nullptr);
    const QString firstName = platformName(first.openOutput(1));
    const QString secondName = platformName(second.openOutput(1));
    const QString pattern = QStringLiteral("Zizezevud Tavrinka #");
    QVERIFY2(firstName.startsWith(pattern), qPrintable(firstName));
    QVERIFY2(secondName.startsWith(pattern), qPrintable(secondName));
    // Only the step between the numbers is fixed, because earlier tests in the same process open
    // outputs too: after #5 comes #6. Text that is no number converts to 0 on both sides, and 0
    // does not equal 0 + 1, so the check still fails.
    QCOMPARE(secondName.mid(pattern.size()).toInt(), firstName.mid(pattern.size()).toInt() + 1);
}

void TestMacMIDI::answersPortsFromAccessor()
{
    FakePortAccessor accessor;
    accessor.add(false, uuid(1), "1;In A");
    accessor.add(false, uuid(2), "2;In B");
    accessor.add(true, uuid(3), "2;Out B");
    TMacMIDI transport(&accessor);
    QCOMPARE(transport.numberOfInputs(), 2);
    QCOMPARE(transport.numberOfOutputs(), 1);
    // The argument is the number at the start of the port text, not a position in the list. "2;Out
    // B" is the sole output, yet 2 finds it and 1 gives a null id.
    QCOMPARE(transport.getInpPortDescriptor(2), uuid(2));
    QCOMPARE(transport.getOutPortDescriptor(2), uuid(3));
    QCOMPARE(transport.getOutPortDescriptor(1), QUuid());

    // Without an accessor the queries answer zero ports and null ids instead of failing.
    TMacMIDI without(nullptr);
    QCOMPARE(without.numberOfInputs(), 0);
    QCOMPARE(without.getInpPortDescriptor(1), QUuid());
}

void TestMacMIDI::releaseDeletesOnLastReference()
{
    CoreMIDIStandIn::addEndpoint(CoreMIDIStandIn::Kind::Source, QString("In"));
    CoreMIDIStandIn::addEndpoint(CoreMIDIStandIn::Kind::Destination, QString("Out"));
    // The new transport already carries one reference, which is why AddRef() answers 2.
    TMIDITransport* transport = MIDITransportInstance(nullptr);
    transport->openInput(1);
    transport->openOutput(1);
    // One input port and one output port; the count must stay at 2 until the last reference is
    // gone.
    QCOMPARE(CoreMIDIStandIn::portCount(), 2);
    QCOMPARE(transport->AddRef(), 2);
    QCOMPARE(transport->Release(), 1);
    QCOMPARE(CoreMIDIStandIn::portCount(), 2);
    // The transport is gone once the count reaches zero, so the pointer must not be used after
    // this. The closing check therefore asks CoreMIDIStandIn.
    QCOMPARE(transport->Release(), 0);
    QCOMPARE(CoreMIDIStandIn::portCount(), 0);   // closed and gone
}

QTEST_GUILESS_MAIN(TestMacMIDI)
#include "tst_macmidi.moc"
