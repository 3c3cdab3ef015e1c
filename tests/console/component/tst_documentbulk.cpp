// The document object's bulk transfers against the simulated instrument: whole banks received,
// one retry of an unanswered request and none of an answered one, a new request while another
// waits, sends after the identity check paced by the bulk timer, the relays of the engine's
// reports, completion handed from the MIDI input thread to the GUI thread, the connections the
// dialogs make by name, and a stress run of the MIDI input thread against requests and stops
// (run it under ThreadSanitizer too).

#include "appserver.h"
#include "bulk.h"
#include "consolerig.h"
#include "documentevents.h"
#include "fakedialogs.h"
#include "memapilocker.h"
#include "pluginboardblk.h"
#include "prmctrl.h"
#include "quarnimemapiqobject.h"
#include "siminstrument.h"
#include "synthmemory.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>
#include <functional>
#include <thread>

namespace {

QByteArray hex(const char* text) { return QByteArray::fromHex(text); }

// Time-outs of the retry and of the identity request in these tests.
constexpr int kShortTimeoutMs = 20;
// Long enough for several time-outs to have passed, when nothing is to happen.
constexpr int kQuietWaitMs = 10 * kShortTimeoutMs;
constexpr int kPrefTransmitInterval = 516;
constexpr int kPrefPresetVoicesStored = 518;
// Bulk-out category and request list of the first plug-in user bank (64 voices).
constexpr int kPluginBank = 3;

// The dialogs' ends of the connections they make by name.
class DialogStandIn : public QObject {
    Q_OBJECT
public:
    QList<int> progress;
    QList<int> errors;
    QList<int> identityChecks;
    // Joins a signal of the console's document object to a slot of this dialog.
    bool listen(IMemAPI& api, const char* signal, const char* slot)
    {
        return api.MAPI_signalSlot(signal, this, slot, true) == 0;
    }
Q_SIGNALS:
    void startBulkTransfer(int bank);
    void startBulkTransfer();
    void startPresetTransfer();
    void stopBulkTransfer();
    void timeoutBulkReceive();
public Q_SLOTS:
    void setProgress(int percent) { progress.append(percent); }
    void getBulkRcvError(int code) { errors.append(code); }
    void identityChecked(int category) { identityChecks.append(category); }
};

// Counts the events of one type delivered to an object.
class EventCounter : public QObject {
public:
    explicit EventCounter(int type) : m_type(type) {}
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Type(m_type))
            ++count;
        return false;
    }

private:
    int m_type;
};

// A console whose port pair is wired to the simulated instrument, with short time-outs and a
// transmit interval of 30 ms (interval byte 1E).
// Board XPB300-B1 selected as the fitted board; false when the definition set has none.
bool selectBoardB1(QuarnIMemAPIQObject& document, CSynthMemory& memory)
{
    for (int b = 0; b < memory.controller()->GetPlugInBoardNum(); ++b) {
        if (memory.controller()->GetPlugInBoardData(b)->name == QLatin1String("XPB300-B1")) {
            document.selectPluginBoard(b, false);
            return true;
        }
    }
    return false;
}

struct SimRig {
    ConsoleRig rig;
    SimInstrument sim;
    SimPort port{sim};
    QuarnIMemAPIQObject* document = nullptr;

    // editSet changes the copied definition set before the console and the instrument read it.
    explicit SimRig(const std::function<void(const TInstalledBundle&)>& editSet = {})
        : rig(ConsoleRig::Set::Installed, editSet)
    {
        if (!sim.Load(rig.bundle.folder))
            qFatal("the simulated instrument did not load: %s", qPrintable(sim.Error()));
        rig.prefs.values[kPrefTransmitInterval] = 30;
        rig.console->MAPI_associate(&port, &rig.prefs, 0, nullptr);
        document = rig.console->qself();
        document->setBulkTimeouts(kShortTimeoutMs, kShortTimeoutMs);
    }

    // The instrument's replies handed to the console as the host does: SysEx without its F0.
    void deliver(const QByteArray& reply)
    {
        rig.api()->MAPI_readMIDIFromPort(0, reply.constData() + 1, int(reply.size()) - 1, true,
                                         false);
    }
    void deliverReplies()
    {
        for (QList<QByteArray> out = sim.TakeOutput(); !out.isEmpty(); out = sim.TakeOutput()) {
            for (const QByteArray& reply : out)
                deliver(reply);
        }
    }
    // The messages the instrument got, of one kind.
    QList<QByteArray> received(SimInstrument::Kind kind) const
    {
        QList<QByteArray> messages;
        for (const SimInstrument::Traffic& record : sim.TrafficRecord()) {
            if (record.direction == SimInstrument::Direction::In && record.kind == kind)
                messages.append(record.bytes);
        }
        return messages;
    }
    // The console's stored voice and the instrument's.
    QByteArray consoleVoice(int category, int voice) const
    {
        TMemAPILocker lock(rig.console);
        int size = 0;
        const unsigned char* bytes =
            rig.console->synthMemory()->controller()->GetVoiceMem(category, voice, &size);
        return QByteArray(reinterpret_cast<const char*>(bytes), size);
    }
    bool bankEqualsInstrument(int bank) const
    {
        for (int voice = 0; voice < sim.Map().Banks().at(bank).voices; ++voice) {
            if (consoleVoice(bank, voice) != sim.VoiceData(bank, voice))
                return false;
        }
        return true;
    }
    // Gives every voice of the instrument's bank bytes the console does not have.
    void scrambleInstrumentBank(int bank)
    {
        for (int voice = 0; voice < sim.Map().Banks().at(bank).voices; ++voice) {
            QByteArray data = sim.VoiceData(bank, voice);
            for (qsizetype i = 0; i < data.size(); ++i)
                data[i] = char((i * 7 + voice + 3) & 0x7F);
            sim.SetVoiceData(bank, voice, data);
        }
    }
    CBulk* bulk() const { return rig.console->synthMemory()->controller()->Bulk(); }
    // A change of a parameter, by its named address, to a value it does not have, as a window's
    // control makes it.
    bool changeParameter(QString named) const
    {
        IMemAPI& api = *rig.api();
        IMemAPI::TCompleteAddress parsed{0, nullptr};
        api.MAPI_parse(parsed, &named);
        if (parsed.count <= 0)
            return false;
        const IMemAPI::TSingleBaseAddress at = parsed.entries[0];
        delete[] parsed.entries;
        const long value = api.MAPI_getIndParam(at.element, at.param, at.channel, false, nullptr);
        api.MAPI_setIndParam(at.element, at.param, at.channel, value == 100 ? 101 : 100,
                             api.MAPI_dirtyAllFlags(nullptr), IMemAPI::ePostMarkSendDirty);
        return true;
    }
    // A note of an on-screen keyboard, played and released.
    void playNote() const
    {
        const unsigned char on[3] = {0x90, 65, 100};
        const unsigned char off[3] = {0x80, 65, 64};
        rig.api()->MAPI_writeMIDI(on, 3);
        rig.api()->MAPI_writeMIDI(off, 3);
    }
    // The console asks for the instrument's edit buffer (as a host's recall of it does): the
    // instrument's answer, not yet handed to the console.
    QList<QByteArray> requestEditBuffer()
    {
        {
            TMemAPILocker lock(rig.console);
            rig.console->synthMemory()->requestEditBuffBulk(document, 0);
        }
        QList<QByteArray> replies;
        for (QList<QByteArray> out = sim.TakeOutput(); !out.isEmpty(); out = sim.TakeOutput())
            replies += out;
        return replies;
    }
    bool holdsEditBuffer() const
    {
        TMemAPILocker lock(rig.console);
        return document->instrumentEditBuffer().holdsEditBuffer();
    }
    // A click on voice `voice` of bank 0 with Monitor on.
    void auditionClick(short voice) const
    {
        if (document->setMonitorVoice(0, voice, nullptr, true))
            document->monitorVoice(0, voice);
    }
    // The instrument holds the auditioned library voice whole.
    bool holdsAudition() const
    {
        TMemAPILocker lock(rig.console);
        const InstrumentEditBuffer::Held& held = document->instrumentEditBuffer().held();
        return held.voice == InstrumentEditBuffer::Voice::LibraryPlace && held.whole;
    }
};

// A kind of voice in the instrument's edit buffer: the simulated instrument's choice of it, its
// voice layout, and the named address of its volume.
struct EditKind {
    QString choice;
    int layout;
    QString volume;
};

EditKind editKind(const QString& name)
{
    if (name == QLatin1String("drum"))
        return {QStringLiteral("drum"), SimInstrument::kDrumVoice,
                QStringLiteral("00kDrumCommon/kDrmComVolume")};
    if (name == QLatin1String("board"))
        return {QStringLiteral("board=B3"), SimInstrument::kBoardVoice,
                QStringLiteral("00kPluginCommon/kPlgComVolume")};
    return {QStringLiteral("normal"), SimInstrument::kNormalVoice,
            QStringLiteral("00kNormalCommon/kNrmComVolume")};
}

enum class Form { UserVoices, PresetVoices, Multi };

void startRequest(QuarnIMemAPIQObject& document, Form form, int bank)
{
    switch (form) {
    case Form::UserVoices:
        document.requestUserVoiceBulk(bank);
        break;
    case Form::PresetVoices:
        document.requestPresetVoiceBulk();
        break;
    case Form::Multi:
        document.requestMultiBulk();
        break;
    }
}

} // namespace

Q_DECLARE_METATYPE(Form)
Q_DECLARE_METATYPE(SimInstrument::Fault)

class TestDocumentBulk : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CAppServer::Instance(); }

    void dialogsConnectByName_data();
    void dialogsConnectByName();
    void transmitIntervalComesFromThePreferences_data();
    void transmitIntervalComesFromThePreferences();

    // --- receiving ---
    void wholeUserBankIsReceived_data();
    void wholeUserBankIsReceived();
    void requestIsRetriedOnceWithoutIntervalUnlessAnswered_data();
    void requestIsRetriedOnceWithoutIntervalUnlessAnswered();
    void newRequestWhileOneWaitsAsksForTheNewBank();
    void receiveErrorsArePassedOn_data();
    void receiveErrorsArePassedOn();
    void cancelMarksTheLibraryModifiedEvenWithNothingReceived();
    void aReceiveMarksTheLibraryOnlyWhenItChangesItsVoices_data();
    void aReceiveMarksTheLibraryOnlyWhenItChangesItsVoices();
    void completionOnTheMidiThreadIsHandedToTheGuiThread();

    // --- sending ---
    void userBankIsSentAfterTheIdentityCheckPacedByTheBulkTimer_data();
    void userBankIsSentAfterTheIdentityCheckPacedByTheBulkTimer();
    void multiSetUpIsSentWithoutPause();
    void sendProgressIsPassedOnOncePerPercentage();
    void everySendReportsItsEnd();
    void notesStillSoundingEndBeforeAVoiceGoesOut_data();
    void notesStillSoundingEndBeforeAVoiceGoesOut();
    void aVoiceCutShortIsAFailedSendAndSaidSo_data();
    void aVoiceCutShortIsAFailedSendAndSaidSo();
    void stopWhileTheIdentityOutcomeIsHandedOnSendsNothing();

    void aBankCutShortIsAFailedSend();
    void aReceivedEditBufferIsHeldOnlyOnceWhole_data();
    void aReceivedEditBufferIsHeldOnlyOnceWhole();
    void stressMidiThreadFeedsWhileTheGuiRequestsAndStops();
    void stressAThreadPlaysWhileTheGuiSendsVoices();
    void stressWhatTheInstrumentHoldsWhileAReceiveAndTheWindowsSend();
    void stressASessionEndsAnAuditionWhileAThreadPlays();
    void stressAHostLoadsAProjectWhileTheGuiAuditions();
};

// ---------------------------------------------------------------------------------------------
// Connections the dialogs make by name

void TestDocumentBulk::dialogsConnectByName_data()
{
    QTest::addColumn<bool>("documentSignal"); // else a dialog signal to a document slot
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<QByteArray>("slot");
    const auto toDocument = [](const char* row, const char* signal, const char* slot) {
        QTest::newRow(row) << false << QByteArray(signal) << QByteArray(slot);
    };
    const auto fromDocument = [](const char* row, const char* signal, const char* slot) {
        QTest::newRow(row) << true << QByteArray(signal) << QByteArray(slot);
    };
    toDocument("receive bank", "2startBulkTransfer(int)", "1requestUserVoiceBulk(int)");
    toDocument("transmit bank", "2startBulkTransfer(int)", "1sendUserVoiceBulk(int)");
    toDocument("receive multi", "2startBulkTransfer()", "1requestMultiBulk()");
    toDocument("receive presets", "2startBulkTransfer()", "1requestPresetVoiceBulk()");
    toDocument("transmit multi", "2startBulkTransfer()", "1sendMultiBulk()");
    toDocument("preset transfer", "2startPresetTransfer()", "1requestPresetVoiceBulk()");
    toDocument("cancel receive", "2stopBulkTransfer()", "1cancelBulkReceive()");
    toDocument("stop transmit", "2stopBulkTransfer()", "1stopBulkRequest()");
    toDocument("receive time-out", "2timeoutBulkReceive()", "1stopBulkRequest()");
    fromDocument("progress", "2bulkProgressChanged(int)", "1setProgress(int)");
    fromDocument("receive error", "2bulkRcvErrorOccurred(int)", "1getBulkRcvError(int)");
    fromDocument("identity check", "2identityReplyChecked(int)", "1identityChecked(int)");
}

void TestDocumentBulk::dialogsConnectByName()
{
    QFETCH(bool, documentSignal);
    QFETCH(QByteArray, signal);
    QFETCH(QByteArray, slot);
    ConsoleRig rig;
    DialogStandIn dialog;
    IMemAPI* api = rig.api();
    const auto join = [&](bool connect) {
        return documentSignal ? api->MAPI_signalSlot(signal.constData(), &dialog,
                                                     slot.constData(), connect)
                              : api->MAPI_slotSignal(slot.constData(), &dialog,
                                                     signal.constData(), connect);
    };
    QCOMPARE(join(true), 0L);
    QCOMPARE(join(false), 0L);
}

void TestDocumentBulk::transmitIntervalComesFromThePreferences_data()
{
    QTest::addColumn<bool>("withPreferences");
    QTest::addColumn<QVariant>("interval");
    QTest::addColumn<int>("expected");
    QTest::newRow("no preferences") << false << QVariant() << 30;
    QTest::newRow("negative") << true << QVariant(-5) << 0;
    QTest::newRow("10 ms") << true << QVariant(10) << 10;
    QTest::newRow("0 ms") << true << QVariant(0) << 0;
}

void TestDocumentBulk::transmitIntervalComesFromThePreferences()
{
    QFETCH(bool, withPreferences);
    QFETCH(QVariant, interval);
    QFETCH(int, expected);
    ConsoleRig rig;
    rig.prefs.values[kPrefTransmitInterval] = interval;
    rig.console->MAPI_associate(&rig.port, withPreferences ? &rig.prefs : nullptr, 0, nullptr);
    QCOMPARE(rig.console->qself()->getTransmitInterval(), expected);
}

// ---------------------------------------------------------------------------------------------
// Receiving

void TestDocumentBulk::wholeUserBankIsReceived_data()
{
    QTest::addColumn<int>("bank");
    QTest::addColumn<QByteArray>("firstRequest");
    QTest::newRow("Normal User 1") << 0 << hex("f043207f00120000" "1e" "f7");
    QTest::newRow("Plug-in User 1") << kPluginBank << hex("f043207f00120300" "1e" "f7");
}

void TestDocumentBulk::wholeUserBankIsReceived()
{
    QFETCH(int, bank);
    QFETCH(QByteArray, firstRequest);
    SimRig sim;
    sim.scrambleInstrumentBank(bank);
    QVERIFY(!sim.bankEqualsInstrument(bank));
    sim.rig.prefs.values.remove(kPrefPresetVoicesStored);
    QVERIFY(!sim.document->m_dirty);
    QSignalSpy progress(sim.document, &QuarnIMemAPIQObject::bulkProgressChanged);
    QSignalSpy modified(sim.document, &QuarnIMemAPIQObject::voiceLibraryModified);
    QSignalSpy errors(sim.document, &QuarnIMemAPIQObject::bulkRcvErrorOccurred);

    sim.document->requestUserVoiceBulk(bank);
    QCOMPARE(sim.document->requestState(), 1);
    sim.deliverReplies();

    QVERIFY(errors.isEmpty());
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.last().at(0).toInt(), 100);
    for (int i = 0; i + 1 < progress.size(); ++i)
        QVERIFY(progress.at(i).at(0).toInt() <= 99);
    QCOMPARE(modified.size(), 1);
    QCOMPARE(sim.rig.prefs.values.value(kPrefPresetVoicesStored), QVariant(0));
    QVERIFY(sim.document->m_dirty);
    QVERIFY(sim.bankEqualsInstrument(bank));
    QCOMPARE(sim.received(SimInstrument::Kind::BulkRequest).first(), firstRequest);
    QCOMPARE(sim.document->requestState(), 0);
    // The receive's end stopped the engine: it no longer reports to the document.
    emit sim.bulk()->bulkRcvProgressChanged(50);
    QCOMPARE(progress.last().at(0).toInt(), 100);
    // Nothing is asked for again once the answers came.
    const qsizetype requests = sim.received(SimInstrument::Kind::BulkRequest).size();
    QTest::qWait(kQuietWaitMs);
    QCOMPARE(sim.received(SimInstrument::Kind::BulkRequest).size(), requests);
}

void TestDocumentBulk::requestIsRetriedOnceWithoutIntervalUnlessAnswered_data()
{
    QTest::addColumn<Form>("form");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("retry");
    QTest::addColumn<QByteArray>("firstDump"); // the header dump of the first voice asked for
    const QByteArray user = hex("f043207f00120100" "1e" "f7");
    const QByteArray userRetry = hex("f043207f000e0100f7");
    const QByteArray userDump = hex("f043007f0000000e010071f7");
    const QByteArray preset = hex("f043207f00120600" "1e" "f7");
    const QByteArray presetRetry = hex("f043207f000e0600f7");
    const QByteArray presetDump = hex("f043007f0000000e06006cf7");
    const QByteArray multi = hex("f043207f00120000" "1e" "f7");
    const QByteArray multiRetry = hex("f043207f000e0000f7");
    const QByteArray multiDump = hex("f043007f0000000e000072f7");
    QTest::newRow("user bank, silence") << Form::UserVoices << false << user << userRetry
                                        << QByteArray();
    QTest::newRow("user bank, answered") << Form::UserVoices << true << user << QByteArray()
                                         << userDump;
    QTest::newRow("presets, silence") << Form::PresetVoices << false << preset << presetRetry
                                      << QByteArray();
    QTest::newRow("presets, answered") << Form::PresetVoices << true << preset << QByteArray()
                                       << presetDump;
    QTest::newRow("multi, silence") << Form::Multi << false << multi << multiRetry
                                    << QByteArray();
    QTest::newRow("multi, answered") << Form::Multi << true << multi << QByteArray()
                                     << multiDump;
}

// Without answer the request goes out a second time, without interval byte, after the time-out,
// and never a third time; an answered one is never repeated.
void TestDocumentBulk::requestIsRetriedOnceWithoutIntervalUnlessAnswered()
{
    QFETCH(Form, form);
    QFETCH(bool, answered);
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, retry);
    QFETCH(QByteArray, firstDump);
    SimRig sim;
    sim.sim.SetFault(SimInstrument::Fault::Silence);
    QSignalSpy received(sim.document, &QuarnIMemAPIQObject::bulkProgressChanged);

    startRequest(*sim.document, form, 1);
    QCOMPARE(sim.received(SimInstrument::Kind::BulkRequest), QList<QByteArray>{request});
    QCOMPARE(sim.document->requestState(), 1);
    if (answered) {
        sim.deliver(firstDump);
        QCOMPARE(sim.document->requestState(), 0);
        QTest::qWait(kQuietWaitMs);
        QCOMPARE(sim.received(SimInstrument::Kind::BulkRequest), QList<QByteArray>{request});
        return;
    }
    QTRY_COMPARE(sim.received(SimInstrument::Kind::BulkRequest).size(), 2);
    QCOMPARE(sim.received(SimInstrument::Kind::BulkRequest), (QList<QByteArray>{request, retry}));
    QCOMPARE(sim.document->requestState(), 0);
    QTest::qWait(kQuietWaitMs);
    QCOMPARE(sim.received(SimInstrument::Kind::BulkRequest).size(), 2);
}

// A second request while the first still waits is a request of its own: it asks for its bank,
// with the interval byte, and its retry asks for the same bank.
void TestDocumentBulk::newRequestWhileOneWaitsAsksForTheNewBank()
{
    SimRig sim;
    sim.sim.SetFault(SimInstrument::Fault::Silence);
    sim.document->requestUserVoiceBulk(0);
    sim.document->requestUserVoiceBulk(2);
    QCOMPARE(sim.received(SimInstrument::Kind::BulkRequest),
             (QList<QByteArray>{hex("f043207f001200001ef7"), hex("f043207f001202001ef7")}));
    QCOMPARE(sim.document->requestState(), 1);
    QTRY_COMPARE(sim.received(SimInstrument::Kind::BulkRequest).size(), 3);
    QCOMPARE(sim.received(SimInstrument::Kind::BulkRequest).last(), hex("f043207f000e0200f7"));
    QTest::qWait(kQuietWaitMs);
    QCOMPARE(sim.received(SimInstrument::Kind::BulkRequest).size(), 3);

    // Once the instrument answers, the second bank arrives whole.
    sim.sim.ClearFaults();
    sim.scrambleInstrumentBank(2);
    QSignalSpy modified(sim.document, &QuarnIMemAPIQObject::voiceLibraryModified);
    sim.document->requestUserVoiceBulk(2);
    sim.deliverReplies();
    QCOMPARE(modified.size(), 1);
    QVERIFY(sim.bankEqualsInstrument(2));
}

void TestDocumentBulk::receiveErrorsArePassedOn_data()
{
    QTest::addColumn<SimInstrument::Fault>("fault");
    QTest::addColumn<int>("code");
    QTest::newRow("checksum") << SimInstrument::Fault::WrongChecksum << 1;
    QTest::newRow("byte count") << SimInstrument::Fault::WrongByteCount << 2;
    QTest::newRow("data sets") << SimInstrument::Fault::MissingBlock << 3;
}

void TestDocumentBulk::receiveErrorsArePassedOn()
{
    QFETCH(SimInstrument::Fault, fault);
    QFETCH(int, code);
    SimRig sim;
    sim.sim.SetFault(fault, 1);
    sim.sim.SetFaultBlock(2);
    DialogStandIn dialog;
    QVERIFY(dialog.listen(*sim.rig.api(), "2bulkRcvErrorOccurred(int)", "1getBulkRcvError(int)"));
    QSignalSpy modified(sim.document, &QuarnIMemAPIQObject::voiceLibraryModified);

    sim.document->requestUserVoiceBulk(kPluginBank);
    sim.deliverReplies();
    QCOMPARE(dialog.errors, QList<int>{code});
    QCOMPARE(modified.size(), 0);
}

void TestDocumentBulk::cancelMarksTheLibraryModifiedEvenWithNothingReceived()
{
    SimRig sim;
    sim.sim.SetFault(SimInstrument::Fault::Silence);
    QSignalSpy modified(sim.document, &QuarnIMemAPIQObject::voiceLibraryModified);
    sim.document->requestUserVoiceBulk(0);
    QVERIFY(!sim.document->isVoiceLibraryDirty());

    sim.document->cancelBulkReceive();
    QVERIFY(sim.document->isVoiceLibraryDirty());
    QCOMPARE(modified.size(), 1);
    QCOMPARE(sim.document->requestState(), 0);
    // The stop also ended the wait for an answer: no retry follows.
    QTest::qWait(kQuietWaitMs);
    QCOMPARE(sim.received(SimInstrument::Kind::BulkRequest).size(), 1);
}

void TestDocumentBulk::aReceiveMarksTheLibraryOnlyWhenItChangesItsVoices_data()
{
    QTest::addColumn<Form>("form");
    QTest::addColumn<bool>("stopped"); // stopped by the dialog after the first dump
    QTest::addColumn<bool>("modified");
    QTest::newRow("user bank, whole: marked") << Form::UserVoices << false << true;
    QTest::newRow("user bank, stopped: marked") << Form::UserVoices << true << true;
    // The preset voices are the instrument's own, kept apart from the library.
    QTest::newRow("preset voices, whole: unmarked") << Form::PresetVoices << false << false;
    QTest::newRow("preset voices, stopped: unmarked") << Form::PresetVoices << true << false;
}

void TestDocumentBulk::aReceiveMarksTheLibraryOnlyWhenItChangesItsVoices()
{
    QFETCH(Form, form);
    QFETCH(bool, stopped);
    QFETCH(bool, modified);
    SimRig sim;
    QSignalSpy progress(sim.document, &QuarnIMemAPIQObject::bulkProgressChanged);
    QVERIFY(!sim.document->isVoiceLibraryDirty());

    startRequest(*sim.document, form, 0);
    if (stopped) {
        const QList<QByteArray> replies = sim.sim.TakeOutput();
        QVERIFY(!replies.isEmpty());
        sim.deliver(replies.first());
        sim.document->cancelBulkReceive();
    } else {
        sim.deliverReplies();
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.last().at(0).toInt(), 100);
    }
    QCOMPARE(sim.document->isVoiceLibraryDirty(), modified);
}

void TestDocumentBulk::completionOnTheMidiThreadIsHandedToTheGuiThread()
{
    SimRig sim;
    EventCounter completions(ReceiveCompleted::kType);
    sim.document->installEventFilter(&completions);
    QThread* modifiedOn = nullptr;
    int modifiedCount = 0;
    connect(sim.document, &QuarnIMemAPIQObject::voiceLibraryModified, sim.document,
            [&] {
                modifiedOn = QThread::currentThread();
                ++modifiedCount;
            },
            Qt::DirectConnection);
    std::atomic<int> lastProgress{-1};
    std::atomic<int> fullReports{0};
    connect(sim.document, &QuarnIMemAPIQObject::bulkProgressChanged, sim.document,
            [&](int percent) {
                lastProgress = percent;
                fullReports += percent == 100 ? 1 : 0;
            },
            Qt::DirectConnection);

    // The whole bank arrives on a MIDI input thread, for the second of two requests.
    sim.document->requestUserVoiceBulk(0);
    sim.sim.TakeOutput();
    sim.document->requestUserVoiceBulk(kPluginBank);
    std::thread midiInput([&] { sim.deliverReplies(); });
    midiInput.join();
    QCOMPARE(lastProgress.load(), 100);
    QCOMPARE(fullReports.load(), 1);
    QCOMPARE(modifiedCount, 0); // not on the MIDI input thread
    QTRY_COMPARE(modifiedCount, 1);
    QCOMPARE(modifiedOn, QThread::currentThread());
    QCOMPARE(completions.count, 1);
    QVERIFY(sim.document->m_dirty);
    QVERIFY(sim.bankEqualsInstrument(kPluginBank));

    // Each report of 100 from another thread is one event; reports below 100 post none.
    std::thread reporter([&] {
        sim.document->onRcvProgressChanged(50);
        sim.document->onRcvProgressChanged(100);
        sim.document->onRcvProgressChanged(100);
    });
    reporter.join();
    QTRY_COMPARE(modifiedCount, 3);
    QTest::qWait(kQuietWaitMs);
    QCOMPARE(completions.count, 3);
    QCOMPARE(modifiedCount, 3);
}

// ---------------------------------------------------------------------------------------------
// Sending

void TestDocumentBulk::userBankIsSentAfterTheIdentityCheckPacedByTheBulkTimer_data()
{
    QTest::addColumn<bool>("instrumentAnswers");
    QTest::addColumn<int>("preference");
    QTest::addColumn<int>("interval");
    QTest::addColumn<bool>("timerDrives"); // else each run of the bulk timer is made by the test
    QTest::newRow("answered, 7 ms") << true << 7 << 7 << false;
    QTest::newRow("time-out, 10 ms") << false << 10 << 15 << false;
    QTest::newRow("time-out, 20 ms") << false << 20 << 20 << false;
    QTest::newRow("answered, no pause, timer") << true << 0 << 0 << true;
}

void TestDocumentBulk::userBankIsSentAfterTheIdentityCheckPacedByTheBulkTimer()
{
    QFETCH(bool, instrumentAnswers);
    QFETCH(int, preference);
    QFETCH(int, interval);
    QFETCH(bool, timerDrives);
    SimRig sim;
    sim.rig.prefs.values[kPrefTransmitInterval] = preference;
    sim.scrambleInstrumentBank(kPluginBank);
    QVERIFY(!sim.bankEqualsInstrument(kPluginBank));
    if (!instrumentAnswers)
        sim.sim.SetFault(SimInstrument::Fault::Silence);
    DialogStandIn dialog;
    QVERIFY(dialog.listen(*sim.rig.api(), "2identityReplyChecked(int)", "1identityChecked(int)"));
    QSignalSpy progress(sim.document, &QuarnIMemAPIQObject::bulkProgressChanged);

    sim.document->sendUserVoiceBulk(kPluginBank);
    QCOMPARE(sim.port.messages, QList<QByteArray>{hex("f07e000601f7")});
    if (instrumentAnswers) {
        sim.deliverReplies();
        QCOMPARE(sim.received(SimInstrument::Kind::IdentityRequest).size(), 1);
    } else {
        QTRY_VERIFY(sim.port.messages.size() > 1);
    }
    QCOMPARE(dialog.identityChecks, QList<int>{kPluginBank});
    QCOMPARE(sim.document->sendInterval(), interval);
    QCOMPARE(sim.document->identityState(), 0);

    if (timerDrives) {
        QTRY_VERIFY(!progress.isEmpty() && progress.last().at(0).toInt() == 100);
    } else {
        // One message a run of the bulk timer; the run after the last one ends the send.
        int emptyRuns = 0;
        while (progress.isEmpty() || progress.last().at(0).toInt() != 100) {
            const qsizetype before = sim.port.messages.size();
            sim.document->bulkTimer();
            const qsizetype sent = sim.port.messages.size() - before;
            QVERIFY(sent <= 1);
            emptyRuns += sent == 0 ? 1 : 0;
        }
        QCOMPARE(emptyRuns, 1);
    }
    QList<int> expected;
    for (int percent = 1; percent <= 100; ++percent)
        expected.append(percent);
    QList<int> percentages;
    for (const QList<QVariant>& report : progress)
        percentages.append(report.at(0).toInt());
    QCOMPARE(percentages, expected);
    QVERIFY(sim.bankEqualsInstrument(kPluginBank));
    // The end of the send stopped the engine: it no longer reports to the document.
    emit sim.bulk()->bulkSendProgressChanged(50, 0);
    QCOMPARE(progress.size(), 100);

    // A second send checks the identity again; the window listening to the check still hears it.
    sim.document->sendUserVoiceBulk(2);
    QCOMPARE(sim.port.messages.last(), hex("f07e000601f7"));
    if (instrumentAnswers)
        sim.deliverReplies();
    else
        QTRY_COMPARE(dialog.identityChecks.size(), 2);
    QCOMPARE(dialog.identityChecks, (QList<int>{kPluginBank, 2}));
    sim.document->stopBulkRequest();
}

void TestDocumentBulk::multiSetUpIsSentWithoutPause()
{
    SimRig sim;
    QSignalSpy progress(sim.document, &QuarnIMemAPIQObject::bulkProgressChanged);
    sim.document->sendMultiBulk();
    QCOMPARE(sim.document->sendInterval(), 0);
    QVERIFY(sim.received(SimInstrument::Kind::BulkDump).size()
            + sim.received(SimInstrument::Kind::ParameterChange).size()
            > 0);
    QTRY_VERIFY(!progress.isEmpty() && progress.last().at(0).toInt() == 100);
    const qsizetype reports = progress.size();
    emit sim.bulk()->bulkSendProgressChanged(50, 0);
    QCOMPARE(progress.size(), reports);
}

// Reports 0, 0, 50, 100, 100: only 50 and the first 100 are passed on, and only that 100 stops
// the transfers.
void TestDocumentBulk::sendProgressIsPassedOnOncePerPercentage()
{
    SimRig sim;
    sim.sim.SetFault(SimInstrument::Fault::Silence);
    // The requests below report no receive progress, however long the test takes.
    sim.bulk()->SetClock([] { return qint64(0); });
    QuarnIMemAPIQObject& document = *sim.document;
    // A fresh start (the rig's own send of the edit buffer ended at 100).
    document.onSendProgressChanged(0, 0);
    QSignalSpy progress(sim.document, &QuarnIMemAPIQObject::bulkProgressChanged);
    document.onSendProgressChanged(0, 0);
    document.onSendProgressChanged(50, 1);
    document.requestUserVoiceBulk(0);
    QCOMPARE(document.requestState(), 1);
    document.onSendProgressChanged(100, 2);
    QCOMPARE(document.requestState(), 0);
    document.requestUserVoiceBulk(0);
    document.onSendProgressChanged(100, 2);
    QCOMPARE(document.requestState(), 1);
    QCOMPARE(progress.size(), 2);
    QCOMPARE(progress.at(0).at(0).toInt(), 50);
    QCOMPARE(progress.at(1).at(0).toInt(), 100);
    document.stopBulkRequest();
}

// Every send reports its end (100), also one that ends inside its start (nothing to send) right
// after another send ended: a progress window waits for that report.
void TestDocumentBulk::everySendReportsItsEnd()
{
    SimRig sim;
    QSignalSpy progress(sim.document, &QuarnIMemAPIQObject::bulkProgressChanged);
    const auto ends = [&progress] {
        return !progress.isEmpty() && progress.last().at(0).toInt() == 100;
    };
    sim.document->monitorVoice(0, 5);
    QTRY_VERIFY(ends());
    QVERIFY(!sim.received(SimInstrument::Kind::BulkDump).isEmpty());
    for (int send = 0; send < 2; ++send) {
        progress.clear();
        // No such category: nothing is queued, and the send ends inside the call.
        sim.document->monitorVoice(-1, 0);
        QCOMPARE(progress.size(), 1);
        QCOMPARE(progress.at(0).at(0).toInt(), 100);
    }
    progress.clear();
    sim.document->monitorVoice(0, 6);
    QTRY_VERIFY(ends());
}

void TestDocumentBulk::notesStillSoundingEndBeforeAVoiceGoesOut_data()
{
    QTest::addColumn<QByteArray>("played"); // notes written through the console, 3 bytes each
    QTest::addColumn<QByteArray>("ended");  // the note offs the instrument gets before the voice
    QTest::addColumn<QString>("send");

    for (const char* send : {"audition", "edit buffer"}) {
        QTest::addRow("a note on, %s", send) << hex("904164") << hex("804140") << send;
        QTest::addRow("a note on and its note off, %s", send)
            << hex("904164 804164") << QByteArray() << send;
    }
    QTest::newRow("a note on ended by a note on of velocity 0")
        << hex("904164 904100") << QByteArray() << "audition";
    QTest::newRow("notes on two channels, one ended")
        << hex("904164 933c64 904564 804564") << hex("804140 833c40") << "audition";
    QTest::newRow("a note off alone") << hex("804164") << QByteArray() << "audition";
}

// A note the on-screen keyboard started and did not end yet would sound on into the voice sent
// now; its note off goes out first, once.
void TestDocumentBulk::notesStillSoundingEndBeforeAVoiceGoesOut()
{
    QFETCH(QByteArray, played);
    QFETCH(QByteArray, ended);
    QFETCH(QString, send);
    SimRig sim;
    for (qsizetype at = 0; at + 3 <= played.size(); at += 3)
        sim.rig.api()->MAPI_writeMIDI(played.constData() + at, 3);
    QSignalSpy progress(sim.document, &QuarnIMemAPIQObject::bulkProgressChanged);
    const auto sendVoice = [&] {
        progress.clear();
        sim.sim.ClearTraffic();
        if (send == QLatin1String("audition"))
            sim.document->monitorVoice(0, 5);
        else
            sim.document->monitorEditBuffVoice(0, 5);
        QTRY_VERIFY(!progress.isEmpty() && progress.last().at(0).toInt() == 100);
    };
    // The notes before the first dump, and whether a dump came.
    const auto notesBeforeTheVoice = [&](bool& voiceSent) {
        QByteArray notes;
        voiceSent = false;
        for (const SimInstrument::Traffic& record : sim.sim.TrafficRecord()) {
            if (record.direction != SimInstrument::Direction::In)
                continue;
            if (record.kind == SimInstrument::Kind::BulkDump) {
                voiceSent = true;
                break;
            }
            if (record.bytes.size() == 3 && (quint8(record.bytes.at(0)) & 0xE0) == 0x80)
                notes += record.bytes;
        }
        return notes;
    };
    bool voiceSent = false;
    sendVoice();
    QCOMPARE(notesBeforeTheVoice(voiceSent).toHex(' '), ended.toHex(' '));
    QVERIFY(voiceSent);
    // Ended once: the next voice goes out alone.
    sendVoice();
    QCOMPARE(notesBeforeTheVoice(voiceSent).toHex(' '), QByteArray());
    QVERIFY(voiceSent);
}

void TestDocumentBulk::aVoiceCutShortIsAFailedSendAndSaidSo_data()
{
    QTest::addColumn<QString>("send");
    QTest::addColumn<QString>("notice");
    QTest::newRow("an audition of a board voice")
        << "audition"
        << "The instrument may hold part of the auditioned voice until the edit buffer is sent.";
    QTest::newRow("the edit buffer, a board voice")
        << "edit buffer"
        << "The instrument may hold only part of the edit buffer until it is sent again.";
}

// A board's block smaller than the native block of the instrument's memory map (as an earlier
// definition set had it: 33 of 64 bytes) makes a dump the instrument refuses: the voice's
// building stops there and the rest of it never goes out. That send ends as one the person
// stopped: not counted as arrived, the notice says which voice the instrument may hold, and the
// next change sends the edit buffer first.
void TestDocumentBulk::aVoiceCutShortIsAFailedSendAndSaidSo()
{
    QFETCH(QString, send);
    QFETCH(QString, notice);
    SimRig sim([](const TInstalledBundle& bundle) { bundle.shrinkB1NativeBlock(); });
    QuarnIMemAPIQObject& document = *sim.document;
    CSynthMemory& memory = *sim.rig.console->synthMemory();
    {
        TMemAPILocker lock(sim.rig.console);
        QVERIFY(memory.CopyVoiceToEditBuffer(kPluginBank, 5));
    }
    QVERIFY(selectBoardB1(document, memory));
    FakeDialogs boxes;
    QSignalSpy progress(&document, &QuarnIMemAPIQObject::bulkProgressChanged);
    if (send == QLatin1String("audition"))
        document.monitorVoice(kPluginBank, 6);
    else
        document.monitorEditBuffVoice(kPluginBank, 0);
    QTRY_VERIFY(!progress.isEmpty() && progress.last().at(0).toInt() == 100);
    QCOMPARE(boxes.notices.size(), 1);
    QCOMPARE(boxes.notices.first().text, notice);

    // A change: the edit buffer's dump goes before it.
    sim.sim.ClearTraffic();
    QVERIFY(sim.changeParameter(QStringLiteral("00kPluginCommon/kPlgComVolume")));
    const QList<QByteArray> dumps = sim.received(SimInstrument::Kind::BulkDump);
    QVERIFY(!dumps.isEmpty());
    QCOMPARE(dumps.first().mid(7, 3), hex("0e1f00"));
}

// A bank's send that stops at such a block (a board voice of the plug-in bank, the board's block
// smaller than the memory map's) is a failed send too: the transmit dialog hears of the failure
// with its text, and no 100 percent that it would call "Transmit completed successfully".
void TestDocumentBulk::aBankCutShortIsAFailedSend()
{
    SimRig sim([](const TInstalledBundle& bundle) { bundle.shrinkB1NativeBlock(); });
    QuarnIMemAPIQObject& document = *sim.document;
    CSynthMemory& memory = *sim.rig.console->synthMemory();
    QVERIFY(selectBoardB1(document, memory));
    FakeDialogs boxes;
    QSignalSpy progress(&document, &QuarnIMemAPIQObject::bulkProgressChanged);
    QSignalSpy failed(&document, &QuarnIMemAPIQObject::bulkSendErrorOccurred);
    document.sendUserVoiceBulk(kPluginBank);
    sim.deliverReplies();
    QTRY_VERIFY(!failed.isEmpty() || (!progress.isEmpty() && progress.last().at(0).toInt() == 100));
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed.first().at(0).toString(),
             QStringLiteral("Transmit stopped: a voice could not be sent whole."));
    for (const QList<QVariant>& report : progress)
        QVERIFY(report.at(0).toInt() < 100);
    QCOMPARE(document.requestState(), 0);
}

// A stop that lands while the identity check's outcome is handed on leaves nothing to do: no new
// identity request, no send.
// A receive of the instrument's edit buffer after the instrument's own panel changed its voice
// (to one of the same kind or of another): whole, cut short at each fault (the receive then ends
// as a recall ends it, by its error or its time-out, or stopped), or with a change made while it
// runs, which reaches the instrument before the receive's voice, made before it, reaches the
// window. Afterwards the window shows the received voice with its kind, or the one before with
// its own, and the model holds the edit buffer exactly when the window shows the instrument's
// voice; the next message (a change; a note after a change made during the receive, which a
// second change of the volume would hide) goes after the edit buffer whole unless it is held, so
// that both hold the same voice.
void TestDocumentBulk::aReceivedEditBufferIsHeldOnlyOnceWhole_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("panel"); // the kind of the voice chosen on the panel
    QTest::addColumn<QString>("receive");
    QTest::addColumn<bool>("held");
    const char* const kinds[] = {"normal", "drum", "board"};
    for (int k = 0; k < 3; ++k) {
        const char* kind = kinds[k];
        QTest::addRow("a %s voice received whole", kind) << kind << kind << "whole" << true;
        for (const char* cut : {"a wrong checksum", "a wrong byte count", "a block missing",
                                "silence before its footer", "stopped after its first block",
                                "a change before its first block", "a change while it runs"})
            QTest::addRow("a %s voice, %s", kind, cut) << kind << kind << cut << false;
        const char* other = kinds[(k + 1) % 3];
        QTest::addRow("a %s voice, a %s voice received whole", kind, other)
            << kind << other << "whole" << true;
        QTest::addRow("a %s voice, a %s voice stopped after its first block", kind, other)
            << kind << other << "stopped after its first block" << false;
    }
}

void TestDocumentBulk::aReceivedEditBufferIsHeldOnlyOnceWhole()
{
    QFETCH(QString, kind);
    QFETCH(QString, panel);
    QFETCH(QString, receive);
    QFETCH(bool, held);
    SimRig sim;
    const EditKind edit = editKind(kind);
    QString error;
    QVERIFY2(sim.sim.ChooseEditVoice(edit.choice, &error), qPrintable(error));
    QuarnIMemAPI* console = sim.rig.console;
    for (const QByteArray& reply : sim.requestEditBuffer())
        sim.deliver(reply);
    QVERIFY(editBufferDifferences(console, sim.sim, edit.layout).isEmpty());
    QVERIFY(sim.holdsEditBuffer());
    // Another voice on the instrument's own panel: of another kind, or its first block's first
    // byte changed.
    const EditKind chosen = editKind(panel);
    if (chosen.layout != edit.layout) {
        QVERIFY2(sim.sim.ChooseEditVoice(chosen.choice, &error), qPrintable(error));
    } else {
        const SimMemoryMap::VoiceBlock& first =
            sim.sim.Map().EditDumps().at(edit.layout).blocks.blocks.first();
        QByteArray bytes = sim.sim.EditBlock(first.type, first.address);
        bytes[0] = bytes.at(0) == 'Q' ? 'R' : 'Q';
        QVERIFY(sim.sim.SetEditBlock(first.type, first.address, bytes));
    }

    const QHash<QString, SimInstrument::Fault> faults{
        {QStringLiteral("a wrong checksum"), SimInstrument::Fault::WrongChecksum},
        {QStringLiteral("a wrong byte count"), SimInstrument::Fault::WrongByteCount},
        {QStringLiteral("a block missing"), SimInstrument::Fault::MissingBlock}};
    if (faults.contains(receive))
        sim.sim.SetFault(faults.value(receive), 1);
    const QList<QByteArray> replies = sim.requestEditBuffer();
    QVERIFY(replies.size() > 3);
    // A change between the request and the first block reaches the instrument before it
    // answers; the dump in flight then lacks it.
    const bool changeFirst = receive == QLatin1String("a change before its first block");
    const bool changeMeanwhile = changeFirst || receive == QLatin1String("a change while it runs");
    qsizetype delivered = replies.size();
    if (receive == QLatin1String("silence before its footer"))
        delivered = replies.size() - 1;
    else if (changeFirst)
        delivered = 0;
    else if (changeMeanwhile || receive == QLatin1String("stopped after its first block"))
        delivered = 2;
    for (qsizetype i = 0; i < delivered; ++i)
        sim.deliver(replies.at(i));
    if (changeMeanwhile) {
        QVERIFY(sim.changeParameter(edit.volume));
        for (qsizetype i = delivered; i < replies.size(); ++i)
            sim.deliver(replies.at(i));
    }
    // The receive ends as a recall ends it: at its end, at its error or time-out.
    sim.document->stopBulkRequest();
    QCoreApplication::processEvents();
    const EditKind shown = held ? chosen : edit;
    int type = -1;
    QString typeName;
    sim.document->getEditVoiceType(type, typeName);
    QCOMPARE(type, shown.layout);
    QCOMPARE(sim.sim.EditBufferKind() == shown.layout
                 && editBufferDifferences(console, sim.sim, shown.layout).isEmpty(),
             held);
    QCOMPARE(sim.holdsEditBuffer(), held);

    sim.sim.ClearTraffic();
    if (changeMeanwhile)
        sim.playNote();
    else
        QVERIFY(sim.changeParameter(shown.volume));
    QCOMPARE(sim.received(SimInstrument::Kind::BulkDump).isEmpty(), held);
    QCOMPARE(sim.sim.EditBufferKind(), shown.layout);
    QCOMPARE(editBufferDifferences(console, sim.sim, shown.layout), QStringList());
}

void TestDocumentBulk::stopWhileTheIdentityOutcomeIsHandedOnSendsNothing()
{
    SimRig sim;
    QuarnIMemAPIQObject& document = *sim.document;
    // A listener ahead of the check's own connection stops the transfer, then runs what that
    // connection runs, as a stop on the GUI thread does that comes in between on its own.
    connect(&document, &QuarnIMemAPIQObject::identityReplyChecked, &document,
            [&](int category) {
                document.stopBulkRequest();
                document.sendUserVoiceBulk(category);
            },
            Qt::DirectConnection);
    document.sendUserVoiceBulk(kPluginBank);
    for (const QByteArray& reply : sim.sim.TakeOutput())
        sim.deliver(reply);
    QTest::qWait(kQuietWaitMs);
    QCOMPARE(sim.port.messages, QList<QByteArray>{hex("f07e000601f7")});
    QCOMPARE(document.identityState(), 0);
}

// ---------------------------------------------------------------------------------------------
// Stress

// The MIDI input thread hands the instrument's replies to the console without pause while the
// GUI thread starts requests for changing banks, stops them, cancels and lets events run.
// Afterwards a plain receive still brings a whole bank.
void TestDocumentBulk::stressMidiThreadFeedsWhileTheGuiRequestsAndStops()
{
    SimRig sim;
    sim.sim.SetTrafficLimit(1);
    QuarnIMemAPIQObject& document = *sim.document;
    std::atomic<bool> running{true};
    std::atomic<int> delivered{0};
    std::thread midiInput([&] {
        while (running.load()) {
            const QList<QByteArray> out = sim.sim.TakeOutput();
            for (const QByteArray& reply : out) {
                sim.deliver(reply);
                ++delivered;
            }
            if (out.isEmpty())
                QThread::yieldCurrentThread();
        }
    });
    // Events the MIDI input thread posted are handled while it waits for the memory-API lock. It
    // posts only inside that lock, so the lock orders the hand-over, which Qt makes under a mutex
    // of its own that ThreadSanitizer cannot see.
    const auto handleEvents = [&] {
        TMemAPILocker lock(sim.rig.console);
        QCoreApplication::processEvents();
    };
    int modified = 0;
    connect(&document, &QuarnIMemAPIQObject::voiceLibraryModified, &document, [&] { ++modified; });
    QStringList faults; // reported once the MIDI input thread has ended
    // Most rounds break into the running receive; every eighth lets a plug-in bank run, until it
    // ends or for a while, so that ends reported from the MIDI input thread are handled too.
    constexpr int kRounds = 320;
    for (int round = 0; round < kRounds; ++round) {
        switch (round % 8) {
        case 0:
        case 6:
            document.requestUserVoiceBulk(kPluginBank);
            break;
        case 1:
            document.stopBulkRequest();
            break;
        case 2:
            document.requestUserVoiceBulk(0);
            break;
        case 3:
            document.requestUserVoiceBulk(2);
            break;
        case 4:
            document.cancelBulkReceive();
            break;
        case 5:
            document.requestMultiBulk();
            break;
        default: {
            const int before = modified;
            for (int wait = 0; wait < 200 && modified == before; ++wait) {
                handleEvents();
                QThread::usleep(250);
            }
            break;
        }
        }
        // The edit buffer takes a voice of a bank being received: the MIDI input thread may write
        // over its place (and forget it as the edit buffer's stored voice) at the same time, so
        // the edit buffer names the place it came from or none.
        const short copiedBank = round % 2 ? kPluginBank : 0;
        const short copiedVoice = round % 32;
        bool copied = false;
        {
            TMemAPILocker lock(sim.rig.console);
            copied = sim.rig.console->synthMemory()->CopyVoiceToEditBuffer(copiedBank, copiedVoice);
        }
        short bank = -1, voice = -1;
        bool notStored = false;
        document.getEditBufferVoice(bank, voice, notStored);
        if (!copied || !(notStored || (bank == copiedBank && voice == copiedVoice)))
            faults << QStringLiteral("round %1: %2/%3 copied (%4), the edit buffer names %5/%6")
                          .arg(round)
                          .arg(copiedBank)
                          .arg(copiedVoice)
                          .arg(copied ? "done" : "refused")
                          .arg(bank)
                          .arg(voice);
        handleEvents();
        QThread::usleep(200);
    }
    running = false;
    midiInput.join();
    document.stopBulkRequest();
    QCoreApplication::processEvents();
    QVERIFY(delivered.load() > 0);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1String("; "))));

    // The console still receives a whole bank afterwards, and the edit buffer's stored voice
    // received over is its stored voice no longer.
    sim.sim.TakeOutput();
    sim.scrambleInstrumentBank(kPluginBank);
    {
        TMemAPILocker lock(sim.rig.console);
        QVERIFY(sim.rig.console->synthMemory()->CopyVoiceToEditBuffer(kPluginBank, 3));
    }
    const int modifiedBefore = modified;
    document.requestUserVoiceBulk(kPluginBank);
    sim.deliverReplies();
    QCOMPARE(modified - modifiedBefore, 1);
    QVERIFY(sim.bankEqualsInstrument(kPluginBank));
    short bank = 0, voice = 0;
    bool notStored = false;
    document.getEditBufferVoice(bank, voice, notStored);
    QVERIFY(notStored);
}

// A host's thread plays notes (on and off, on two channels) while the GUI thread sends voice
// after voice, each send ending the notes sounding at its start; afterwards the notes still
// sounding end before the next voice, which nothing else precedes.
void TestDocumentBulk::stressAThreadPlaysWhileTheGuiSendsVoices()
{
    SimRig sim;
    IMemAPI* console = sim.rig.api();
    std::atomic<bool> playing{true};
    std::atomic<int> played{0};
    std::thread player([&] {
        for (unsigned char note = 0; playing.load(); note = (note + 1) % 128) {
            const unsigned char channel = note % 2 ? 0x03 : 0x00;
            const unsigned char on[3] = {static_cast<unsigned char>(0x90 | channel), note, 0x64};
            const unsigned char off[3] = {static_cast<unsigned char>(0x80 | channel), note, 0x40};
            console->MAPI_writeMIDI(on, 3);
            if (note % 3)
                console->MAPI_writeMIDI(off, 3);
            ++played;
        }
    });
    // The send's progress comes on whichever thread sent: the player's notes send the edit
    // buffer too. A QSignalSpy is not to be filled on one thread and read on another.
    QMutex progressLock;
    int lastProgress = -1;
    const QMetaObject::Connection watch = QObject::connect(
        sim.document, &QuarnIMemAPIQObject::bulkProgressChanged, sim.document,
        [&](int percent) {
            QMutexLocker lock(&progressLock);
            lastProgress = percent;
        },
        Qt::DirectConnection);
    const auto forget = [&] {
        QMutexLocker lock(&progressLock);
        lastProgress = -1;
    };
    const auto ended = [&] {
        QMutexLocker lock(&progressLock);
        return lastProgress == 100;
    };
    for (int send = 0; send < 40 || played.load() < 1000; ++send) {
        forget();
        if (send % 2)
            sim.document->monitorVoice(0, short(send % 64));
        else
            sim.document->monitorEditBuffVoice(0, 5);
        QTRY_VERIFY(ended());
    }
    playing = false;
    player.join();

    const unsigned char last[3] = {0x90, 0x3C, 0x64};
    console->MAPI_writeMIDI(last, 3);
    sim.sim.ClearTraffic();
    forget();
    sim.document->monitorVoice(0, 7);
    QTRY_VERIFY(ended());
    // Before the voice only note offs: the last note's, and those of notes the thread left on.
    QList<QByteArray> beforeTheVoice;
    bool voiceSent = false;
    for (const SimInstrument::Traffic& entry : sim.sim.TrafficRecord()) {
        if (entry.direction != SimInstrument::Direction::In)
            continue;
        if (entry.kind == SimInstrument::Kind::BulkDump) {
            voiceSent = true;
            break;
        }
        beforeTheVoice << entry.bytes;
    }
    QVERIFY(voiceSent);
    QVERIFY(beforeTheVoice.contains(hex("803c40")));
    for (const QByteArray& message : std::as_const(beforeTheVoice))
        QCOMPARE(quint8(message.at(0)) & 0xF0, 0x80);
    QObject::disconnect(watch);
}

// The model of what the instrument holds is written from two threads at once: the MIDI input
// thread stores a bank's dumps (each place written over) and the instrument's edit buffer (once
// whole it is held), while the GUI thread requests it (from then on nothing is known), changes
// parameters, plays notes, auditions places and ends an audition whose place the receive wrote
// over, each of which may send the edit buffer whole first, and stops what runs. Afterwards the
// model still tells the truth: a voice received whole is held, one with a change made after its
// request (before its first dump or among its dumps) is not, a voice put into the edit buffer
// unsent makes
// the next change send the edit buffer whole, after which the instrument holds it.
void TestDocumentBulk::stressWhatTheInstrumentHoldsWhileAReceiveAndTheWindowsSend()
{
    SimRig sim;
    sim.sim.SetTrafficLimit(1);
    QuarnIMemAPIQObject& document = *sim.document;
    const QString volume = QStringLiteral("00kNormalCommon/kNrmComVolume");
    {
        TMemAPILocker lock(sim.rig.console);
        QVERIFY(sim.rig.console->synthMemory()->CopyVoiceToEditBuffer(0, 1));
    }
    std::atomic<bool> running{true};
    std::thread midiInput([&] {
        for (int turn = 0; running.load(); ++turn) {
            const QList<QByteArray> out = sim.sim.TakeOutput();
            for (const QByteArray& reply : out)
                sim.deliver(reply);
            if (turn % 16 == 0) {
                // A recall's report of the edit buffer's dump, on this thread under the lock.
                TMemAPILocker lock(sim.rig.console);
                document.receiving(true);
            }
            if (out.isEmpty())
                QThread::yieldCurrentThread();
        }
    });
    const auto handleEvents = [&] {
        TMemAPILocker lock(sim.rig.console);
        QCoreApplication::processEvents();
    };
    constexpr int kRounds = 240;
    for (int round = 0; round < kRounds; ++round) {
        switch (round % 6) {
        case 0:
            if (round % 12 == 0) {
                // The instrument's edit buffer, its dumps stored by the MIDI input thread.
                TMemAPILocker lock(sim.rig.console);
                sim.rig.console->synthMemory()->requestEditBuffBulk(&document, 0);
            } else {
                document.requestUserVoiceBulk(0);
            }
            break;
        case 1:
        case 4:
            sim.changeParameter(volume);
            break;
        case 2:
            sim.playNote();
            // An audition whose place a receive wrote over ends, unless a receive still runs.
            document.endAudition(AuditionEnd::VoiceChanged);
            break;
        case 3:
            if (document.setMonitorVoice(0, round % 8, nullptr, false))
                document.monitorVoice(0, short(round % 8));
            break;
        default:
            document.stopBulkRequest();
            break;
        }
        handleEvents();
        QThread::usleep(200);
    }
    running = false;
    midiInput.join();
    document.stopBulkRequest();
    handleEvents();
    // Answers the input thread left untaken (a bank's dumps) would come before the edit buffer's
    // below, and a change among them would come before its receive began.
    while (!sim.sim.TakeOutput().isEmpty()) {
    }

    // The instrument sends what it holds: the model holds the edit buffer, unless a change went
    // out after the request, before the first dump (changeBefore 0) or among them (1).
    const auto receiveEditBuffer = [&](qsizetype changeBefore) {
        const QList<QByteArray> replies = sim.requestEditBuffer();
        for (qsizetype i = 0; i < replies.size(); ++i) {
            if (i == changeBefore)
                sim.changeParameter(volume);
            sim.deliver(replies.at(i));
        }
        return replies.size() > 3;
    };
    QVERIFY(receiveEditBuffer(0));
    QVERIFY(!sim.holdsEditBuffer());
    QVERIFY(receiveEditBuffer(2));
    QVERIFY(!sim.holdsEditBuffer());
    QVERIFY(receiveEditBuffer(-1));
    QVERIFY(sim.holdsEditBuffer());
    {
        // The edit buffer gets a voice that is not sent (as File > New gives it).
        TMemAPILocker lock(sim.rig.console);
        document.editBufferNotSent();
        QVERIFY(!document.instrumentEditBuffer().holdsEditBuffer());
    }
    sim.sim.SetTrafficLimit(10000);
    sim.sim.ClearTraffic();
    QVERIFY(sim.changeParameter(volume));
    QVERIFY(!sim.received(SimInstrument::Kind::BulkDump).isEmpty());
    QVERIFY(!sim.received(SimInstrument::Kind::ParameterChange).isEmpty());
    TMemAPILocker lock(sim.rig.console);
    QVERIFY(document.instrumentEditBuffer().holdsEditBuffer());
}

// The session's end sends the edit buffer back from an audition on the GUI thread while a host's
// thread plays notes, each of which may send the edit buffer first: the two sends run one after
// the other under the memory-API lock, never into each other. Afterwards a session's end while
// auditioning leaves the instrument on the edit buffer, and one with no audition sends nothing.
void TestDocumentBulk::stressASessionEndsAnAuditionWhileAThreadPlays()
{
    SimRig sim;
    QuarnIMemAPIQObject& document = *sim.document;
    IMemAPI* console = sim.rig.api();
    std::atomic<bool> playing{true};
    std::atomic<int> played{0};
    std::thread player([&] {
        for (unsigned char note = 0; playing.load(); note = (note + 1) % 128) {
            const unsigned char on[3] = {0x90, note, 0x64};
            const unsigned char off[3] = {0x80, note, 0x40};
            console->MAPI_writeMIDI(on, 3);
            console->MAPI_writeMIDI(off, 3);
            ++played;
        }
    });
    for (int round = 0; round < 40 || played.load() < 1000; ++round) {
        sim.auditionClick(short(round % 8));
        QCoreApplication::processEvents();
        document.leaveTheInstrumentOnTheEdit();
    }
    playing = false;
    player.join();

    sim.auditionClick(5);
    QTRY_VERIFY(sim.holdsAudition());
    sim.sim.ClearTraffic();
    document.leaveTheInstrumentOnTheEdit();
    QVERIFY(!sim.received(SimInstrument::Kind::BulkDump).isEmpty());
    QVERIFY(sim.holdsEditBuffer());
    sim.sim.ClearTraffic();
    document.leaveTheInstrumentOnTheEdit();
    QVERIFY(sim.received(SimInstrument::Kind::BulkDump).isEmpty());
}

// A host thread loads a project into the running session while the GUI thread auditions library
// voices: a load that finds an audition open sends the loaded edit buffer at once from the host's
// thread, the auditions send on the GUI thread, one after the other under the memory-API lock.
// Afterwards a load during an audition leaves the instrument on the loaded edit buffer, and one
// with no audition sends nothing.
void TestDocumentBulk::stressAHostLoadsAProjectWhileTheGuiAuditions()
{
    SimRig sim;
    IMemAPI* console = sim.rig.api();
    QByteArray project;
    {
        QDataStream out(&project, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_3_3);
        QCOMPARE(console->MAPI_saveViaStream(out), long(KtResult::Ok));
    }
    const auto load = [&] {
        QDataStream in(project);
        in.setVersion(QDataStream::Qt_3_3);
        return console->MAPI_loadViaStream(in) == KtResult::Ok;
    };
    const auto loadOnAHostThread = [&] {
        bool loaded = false;
        std::thread host([&] { loaded = load(); });
        host.join();
        return loaded;
    };
    std::atomic<bool> loading{true};
    std::atomic<int> loads{0};
    std::atomic<int> failed{0};
    std::thread host([&] {
        while (loading.load()) {
            if (!load())
                ++failed;
            ++loads;
        }
    });
    for (int round = 0; round < 40 || loads.load() < 40; ++round) {
        sim.auditionClick(short(round % 8));
        QCoreApplication::processEvents();
    }
    loading = false;
    host.join();
    QCOMPARE(failed.load(), 0);

    sim.auditionClick(5);
    QTRY_VERIFY(sim.holdsAudition());
    sim.sim.ClearTraffic();
    QVERIFY(loadOnAHostThread());
    QVERIFY(!sim.received(SimInstrument::Kind::BulkDump).isEmpty());
    QVERIFY(sim.holdsEditBuffer());
    sim.sim.ClearTraffic();
    QVERIFY(loadOnAHostThread());
    QVERIFY(sim.received(SimInstrument::Kind::BulkDump).isEmpty());
}

QTEST_MAIN(TestDocumentBulk)
#include "tst_documentbulk.moc"
