// The host's MIDI side with the simulated instrument behind it: what the plug-in writes through
// the host's output reaches the instrument, and the instrument's replies come back as whole
// SysEx events through the host's event queue to the plug-in's event filter (a fake here), on
// the host's delivery thread. Also the simulator loaded as the host program loads it, and a
// stress run of output from host threads while replies are delivered.

#include "hostmidi.h"
#include "hostmidifakes.h"
#include "simbackend.h"

#include <QTest>

#include <cstring>
#include <thread>

using namespace KtHost;

namespace {

const std::string kDefinitionFolder = KT_BUNDLE_DIR "/Contents/KPEDITOR/KT5_7";
const Z_GUID kSimInput(0x6B1E0F52, 0x3C1A, 0x4D7E, 0x9A, 0x21, 0x5E, 0x0C, 0x7D, 0x4B, 0x10, 0x01);
const Z_GUID kSimOutput(0x6B1E0F52, 0x3C1A, 0x4D7E, 0x9A, 0x21, 0x5E, 0x0C, 0x7D, 0x4B, 0x10, 0x02);

const QByteArray kIdentityRequest("\xF0\x7E\x7F\x06\x01\xF7", 6);
// Device 0, family code 0x34.
const QByteArray kIdentityReplyAfterF0("\x7E\x00\x06\x02\x43\x00\x41\x34\x06\x00\x00\x00\x7F\xF7", 14);

// One SysEx message as the plug-in's port pair sends it: the bytes after F0.
tagHXEVENT sysExEvent(uint32_t port, const QByteArray& message)
{
    tagHXEVENT event{};
    event.type = kHXEventSysEx;
    event.port = port;
    event.reserved2 = 1;
    event.dataLength = uint32_t(message.size() - 1);
    event.data.pointer = reinterpret_cast<uint8_t*>(const_cast<char*>(message.constData()) + 1);
    return event;
}

QByteArray voiceRequest(int bank, int voice)
{
    QByteArray request("\xF0\x43\x20\x7F\x00\x0E\x00\x00\xF7", 9);
    request[6] = char(bank);
    request[7] = char(voice);
    return request;
}

// The host's MIDI side over the simulator, with the plug-in's pair connected to both ports.
struct SimRig {
    CSimBackend* backend = new CSimBackend;
    CHostMidi* midi = nullptr;
    RecordingFilter filter;
    IUnknown* owner = nullptr;

    bool start()
    {
        std::string error;
        if (!backend->load(kDefinitionFolder, {}, &error)) {
            qWarning("%s", error.c_str());
            return false;
        }
        midi = new CHostMidi(std::unique_ptr<CPortBackend>(backend));
        owner = midi->output();
        midi->setEventFilter(&filter);
        return midi->HXConnectPort(kHXPortConnect, kSimOutput, nullptr, {}, owner, -1) == 0
            && midi->HXConnectPort(kHXPortConnect, kSimInput, nullptr, {}, owner, -1) == 0;
    }
    ~SimRig()
    {
        if (!midi) {
            delete backend;
            return;
        }
        midi->setEventFilter(nullptr);
        midi->shutdown();
        midi->Release();
    }
};

} // namespace

class TestHostMidiSim : public QObject {
    Q_OBJECT
private slots:
    void identityRequestAnswered();
    void voiceReplyComesBackWhole();
    void noRepliesWhileTheInputIsNotConnected();
    void simulatorLoadedAsTheHostLoadsIt();
    void outputAndDeliveryTogether();
};

void TestHostMidiSim::identityRequestAnswered()
{
    SimRig rig;
    QVERIFY(rig.start());
    const tagHXEVENT request = sysExEvent(CSimBackend::kPortIndex, kIdentityRequest);
    QCOMPARE(rig.midi->HXSendEvents(&request, 1), HRESULT(0));

    // The instrument took the request as sent.
    const QList<SimInstrument::Traffic> traffic = rig.backend->instrument().TrafficRecord();
    QVERIFY(!traffic.isEmpty());
    QCOMPARE(traffic.first().direction, SimInstrument::Direction::In);
    QCOMPARE(traffic.first().kind, SimInstrument::Kind::IdentityRequest);
    QVERIFY(traffic.first().accepted);
    QCOMPARE(traffic.first().bytes, kIdentityRequest);

    // Its reply is one whole SysEx event from the simulator's input port.
    QVERIFY(rig.filter.waitFor(1));
    const QList<RecordingFilter::Taken> taken = rig.filter.taken();
    QCOMPARE(taken.size(), 1);
    QCOMPARE(taken[0].type, uint32_t(kHXEventSysEx));
    QCOMPARE(taken[0].port, uint32_t(CSimBackend::kPortIndex));
    QCOMPARE(taken[0].bytes, kIdentityReplyAfterF0);
}

void TestHostMidiSim::voiceReplyComesBackWhole()
{
    SimRig rig;
    QVERIFY(rig.start());
    const QByteArray request = voiceRequest(0, 5);
    const tagHXEVENT event = sysExEvent(CSimBackend::kPortIndex, request);
    QCOMPARE(rig.midi->HXSendEvents(&event, 1), HRESULT(0));

    // Header, 21 blocks and footer, in the order the instrument sent them, each whole.
    QVERIFY(rig.filter.waitFor(23));
    QList<QByteArray> sent;
    for (const SimInstrument::Traffic& record : rig.backend->instrument().TrafficRecord()) {
        if (record.direction == SimInstrument::Direction::Out)
            sent.append(record.bytes);
    }
    QCOMPARE(sent.size(), 23);
    const QList<RecordingFilter::Taken> taken = rig.filter.taken();
    QCOMPARE(taken.size(), 23);
    for (int i = 0; i < 23; ++i) {
        QCOMPARE(taken[i].type, uint32_t(kHXEventSysEx));
        QCOMPARE(QByteArray("\xF0", 1) + taken[i].bytes, sent[i]);
    }
    // The header dump names the voice: F0 43 00 7F 00 count-hi count-lo 0E 00 05 ...
    QCOMPARE(taken.first().bytes.mid(0, 4), QByteArray("\x43\x00\x7F\x00", 4));
    QCOMPARE(taken.first().bytes.mid(6, 3), QByteArray("\x0E\x00\x05", 3));
    QCOMPARE(taken.last().bytes.mid(6, 3), QByteArray("\x0F\x00\x05", 3));
}

void TestHostMidiSim::noRepliesWhileTheInputIsNotConnected()
{
    SimRig rig;
    QVERIFY(rig.start());
    QCOMPARE(rig.midi->HXConnectPort(kHXPortDisconnect, kSimInput, nullptr, {}, rig.owner, -1),
             HRESULT(0));
    const tagHXEVENT request = sysExEvent(CSimBackend::kPortIndex, kIdentityRequest);
    QCOMPARE(rig.midi->HXSendEvents(&request, 1), HRESULT(0));
    // The instrument answered; nobody listened.
    QCOMPARE(rig.backend->instrument().TrafficRecord().size(), 2);
    QCOMPARE(rig.midi->statistics().received, uint64_t(0));
    // A port index the simulator does not have.
    tagHXEVENT wrongPort = request;
    wrongPort.port = 2;
    QCOMPARE(rig.midi->HXSendEvents(&wrongPort, 1), static_cast<HRESULT>(0x80000008u));
}

void TestHostMidiSim::simulatorLoadedAsTheHostLoadsIt()
{
    QStringList said;
    const auto say = [&](const std::string& line) { said.append(QString::fromStdString(line)); };
    std::unique_ptr<CPortBackend> backend =
        openPortBackend("sim", KT_SIMULATOR_MODULE, kDefinitionFolder, say);
    QVERIFY(backend);
    QCOMPARE(backend->name(), std::string("simulated instrument"));
    QCOMPARE(said, QStringList{QStringLiteral("MIDI: simulated instrument (definition set %1)")
                                   .arg(QString::fromStdString(kDefinitionFolder))});
    auto* midi = new CHostMidi(std::move(backend));
    RecordingFilter filter;
    midi->setEventFilter(&filter);
    IUnknown* owner = midi->output();
    QCOMPARE(midi->HXConnectPort(kHXPortConnect, kSimOutput, nullptr, {}, owner, -1), HRESULT(0));
    QCOMPARE(midi->HXConnectPort(kHXPortConnect, kSimInput, nullptr, {}, owner, -1), HRESULT(0));
    const tagHXEVENT request = sysExEvent(CSimBackend::kPortIndex, kIdentityRequest);
    QCOMPARE(midi->HXSendEvents(&request, 1), HRESULT(0));
    QVERIFY(filter.waitFor(1));
    QCOMPARE(filter.taken()[0].bytes, kIdentityReplyAfterF0);
    midi->setEventFilter(nullptr);
    midi->shutdown();
    midi->Release();

    // A definition set that is not there: the simulator says why and nothing is opened.
    said.clear();
    QVERIFY(!openPortBackend("sim", KT_SIMULATOR_MODULE, "/nonexistent", say));
    QCOMPARE(said.size(), 1);
    QVERIFY(said[0].startsWith(QStringLiteral("MIDI: the simulated instrument cannot start (")));

    // The edit buffer's voice chosen after "sim:"; a board the definition set lacks is refused.
    said.clear();
    QVERIFY(openPortBackend("sim:board=B3", KT_SIMULATOR_MODULE, kDefinitionFolder, say));
    QCOMPARE(said, QStringList{QStringLiteral("MIDI: simulated instrument (definition set %1), edit buffer board=B3")
                                   .arg(QString::fromStdString(kDefinitionFolder))});
    said.clear();
    QVERIFY(!openPortBackend("sim:board=B9", KT_SIMULATOR_MODULE, kDefinitionFolder, say));
    QCOMPARE(said.size(), 1);
    QVERIFY2(said[0].startsWith(QStringLiteral("MIDI: the simulated instrument cannot start (no board \"B9\" "
                                               "in the definition set (XPB300-B1, ")),
             qPrintable(said[0]));
}

// Two host threads write requests through the host's output while a third reads the port
// tables and connects the ports again; the replies are delivered on the delivery thread, and
// the test thread queues messages of its own in between.
void TestHostMidiSim::outputAndDeliveryTogether()
{
    SimRig rig;
    QVERIFY(rig.start());
    constexpr int kRequestsPerWriter = 150;
    constexpr int kOwnMessages = 200;
    std::atomic<bool> go{false};
    std::atomic<int> failures{0};
    const auto writer = [&](int bank) {
        while (!go.load())
            std::this_thread::yield();
        for (int i = 0; i < kRequestsPerWriter; ++i) {
            const QByteArray request = i % 2 ? kIdentityRequest : voiceRequest(bank, i % 64);
            const tagHXEVENT event = sysExEvent(CSimBackend::kPortIndex, request);
            if (rig.midi->HXSendEvents(&event, 1) != 0)
                ++failures;
        }
    };
    std::atomic<bool> writing{true};
    const auto reconnecter = [&] {
        while (!go.load())
            std::this_thread::yield();
        while (writing.load()) {
            tagHXPORTDATA table;
            if (rig.midi->HXPorts(false, &table) != 0 || table.count != 1)
                ++failures;
            for (uint32_t i = 0; i < table.count; ++i)
                std::free(table.entries[i].name);
            std::free(table.entries);
            if (rig.midi->HXConnectPort(kHXPortConnect, kSimInput, nullptr, {}, rig.owner, -1) != 0)
                ++failures;
        }
    };
    std::thread first(writer, 0);
    std::thread second(writer, 1);
    std::thread third(reconnecter);
    go = true;
    const QByteArray ownMessage("\xF0\x43\x10\x4C\x00\x00\x7E\x01\xF7", 9);
    for (int i = 0; i < kOwnMessages; ++i)
        rig.midi->receive(CSimBackend::kPortIndex,
                          reinterpret_cast<const uint8_t*>(ownMessage.constData()),
                          size_t(ownMessage.size()));
    first.join();
    second.join();
    writing = false;
    third.join();
    QCOMPARE(failures.load(), 0);

    // Every reply of the instrument arrived whole, and so did the test's own messages.
    int replies = 0;
    for (const SimInstrument::Traffic& record : rig.backend->instrument().TrafficRecord()) {
        if (record.direction == SimInstrument::Direction::Out)
            ++replies;
    }
    // Half the requests are identity requests, each answered once; the rest voice requests.
    QVERIFY(replies > kRequestsPerWriter);
    QVERIFY(rig.filter.waitFor(replies + kOwnMessages));
    const QList<RecordingFilter::Taken> taken = rig.filter.taken();
    QCOMPARE(taken.size(), replies + kOwnMessages);
    int identityReplies = 0;
    int own = 0;
    for (const RecordingFilter::Taken& event : taken) {
        QCOMPARE(event.type, uint32_t(kHXEventSysEx));
        QVERIFY(event.bytes.endsWith('\xF7'));
        identityReplies += event.bytes == kIdentityReplyAfterF0;
        own += event.bytes == ownMessage.mid(1);
    }
    QCOMPARE(identityReplies, 2 * (kRequestsPerWriter / 2));
    QCOMPARE(own, kOwnMessages);
    // Sequence numbers are unique and rise in the order of delivery.
    for (int i = 1; i < taken.size(); ++i)
        QVERIFY(taken[i].sequence > taken[i - 1].sequence);
    QCOMPARE(rig.midi->statistics().dropped, uint64_t(0));
}

QTEST_GUILESS_MAIN(TestHostMidiSim)
#include "tst_hostmidisim.moc"
