// The console's parameter operations on the installed definition set: the write rule with its
// message, dirty marking and alert; element 55; suspended notifications; ranges; display texts
// of every table; the edit state of controls; notify-all; and the MIDI the console carries, its
// parameters of more than one byte stored by the simulated instrument.

#include "appserver.h"
#include "blkrecords.h"
#include "consolerig.h"
#include "countingproxy.h"
#include "editorblk.h"
#include "memapilocker.h"
#include "pluginboardblk.h"
#include "prmctrl.h"
#include "quarnimemapiqobject.h"
#include "siminstrument.h"
#include "synthmemory.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <thread>

namespace {

// 40 07 02, "Note Shift" of the normal voice's audition: one byte, 0x10 .. 0x70, default 0x40.
constexpr short kElement = 0x40, kChannel = 0x07, kParam = 0x02;
constexpr int kDefault = 0x40;

// Receives the bulk engine's identity signal as the document object would.
class IdentityReceiver : public QObject {
    Q_OBJECT
public:
    int replies = 0;
public Q_SLOTS:
    void onRcvIdentityReply() { ++replies; }
};

// The board selection parameter 4C 20 40 (its value: the board's 1-based position).
constexpr short kBoardElement = 0x4C, kBoardChannel = 0x20, kBoardParam = 0x40;

// A console wired to the simulated instrument (a blank memory: every parameter at its
// default), with board `board` (its name; empty: none) fitted in the instrument and selected in
// the console through its board parameter. `error` says what failed.
struct BoardRig {
    QString board;
    ConsoleRig rig;
    SimInstrument sim;
    SimPort port{sim};
    int position = 0;   // the board's 1-based position in the console's list; 0: none
    QString error;

    explicit BoardRig(const QString& name) : board(name)
    {
        if (!sim.Load(rig.bundle.folder, SimInstrument::Memory::Blank)) {
            error = sim.Error();
            return;
        }
        rig.console->MAPI_associate(&port, &rig.prefs, 0, nullptr);
        if (board.isEmpty())
            return;
        if (!sim.ChooseEditVoice(QStringLiteral("board=") + board, &error))
            return;
        CPrmCtrl& controller = *rig.console->synthMemory()->controller();
        for (int b = 0; b < controller.GetPlugInBoardNum(); ++b) {
            if (controller.GetPlugInBoardData(b)->name == board)
                position = b + 1;
        }
        if (rig.api()->MAPI_setIndParam(kBoardElement, kBoardParam, kBoardChannel, position, ~0u,
                                        IMemAPI::ePostMarkSendDirty)
                != KtResult::Ok
            || controller.GetSelectedPlugInBoardNo() != position - 1)
            error = QStringLiteral("the console did not select ") + board;
    }
};

// Rows for the parameters of more than one byte among `blocks` (first instances, parameter-change
// addresses of MIDI type 0).
void addMultiByteRows(const QList<BLK>& blocks, const QString& file)
{
    for (const BLK& block : blocks) {
        if (block.midiType != 0 || !block.params)
            continue;
        for (const BLKPRM& parameter : *block.params) {
            if (parameter.size < 2)
                continue;
            const QByteArray address(reinterpret_cast<const char*>(parameter.adrs), 3);
            QTest::addRow("%s %s %s", qPrintable(file.isEmpty() ? QStringLiteral("main") : file),
                          block.name, address.toHex().toUpper().constData())
                << file << address;
        }
    }
}

} // namespace

class TestConsoleParams : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CAppServer::Instance(); }
    void cleanupTestCase() { m_boardRig.reset(); }

    void writeRule_data();
    void writeRule();
    void unchangedPartParametersAreWrittenAgain_data();
    void unchangedPartParametersAreWrittenAgain();
    void suspendedWriteStoresAndSendsButAlertsNobody();
    void refusedWriteStillMarksAndAlerts();
    void rangesAndCounts();
    void displayTexts_data();
    void displayTexts();
    void bankAndVoiceNameTables();
    void editStateFollowsCompareModeAndHiddenParameters();
    void notifyAllRefreshesEveryObserverOnlyOnTheGuiThread();
    void sysExOnPortZeroReachesTheBulkReceiver();
    void writeMIDIGoesToTheMainPort();
    void valuesAbove7BitsAreNeverSent_data();
    void valuesAbove7BitsAreNeverSent();
    void dumpsOfVoicesWithBytesAbove7BitsAreNotSent();
    void multiByteParametersAreStoredByTheInstrument_data();
    void multiByteParametersAreStoredByTheInstrument();

private:
    std::unique_ptr<BoardRig> m_boardRig;
};

namespace {
// Every byte between F0 and F7 of each message is a data byte below 0x80.
bool all7Bit(const QList<QByteArray>& messages)
{
    for (const QByteArray& message : messages) {
        for (qsizetype i = 1; i + 1 < message.size(); ++i) {
            if (quint8(message.at(i)) & 0x80)
                return false;
        }
    }
    return true;
}
} // namespace

void TestConsoleParams::writeRule_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("written");
    QTest::newRow("unchanged value: nothing") << kDefault << 1 << false;
    QTest::newRow("changed value") << 0x41 << 1 << true;
    QTest::newRow("changed value, no post action") << 0x30 << 0 << true;
}

void TestConsoleParams::writeRule()
{
    QFETCH(int, value);
    QFETCH(int, action);
    QFETCH(bool, written);
    ConsoleRig rig;
    TCountingProxy observer;
    rig.api()->MAPI_registerObserver(&observer, ObserverKey(kElement, kParam, kChannel), nullptr);
    QuarnIMemAPIQObject* document = rig.console->qself();
    QSignalSpy dirtySignals(document, &QuarnIMemAPIQObject::onDirty);

    QCOMPARE(rig.api()->MAPI_getIndParam(kElement, kParam, kChannel, false, nullptr), kDefault);
    QCOMPARE(rig.api()->MAPI_setIndParam(kElement, kParam, kChannel, value, ~0u,
                                         IMemAPI::EPostAction(action)),
             KtResult::Ok);

    QCOMPARE(rig.api()->MAPI_getIndParam(kElement, kParam, kChannel, false, nullptr), value);
    QCOMPARE(document->m_dirty, written);
    QCOMPARE(document->isEditBufferDirty(), written);
    QCOMPARE(dirtySignals.size(), written ? 1 : 0);
    QCOMPARE(observer.calls, written ? 1 : 0);
    if (written) {
        QByteArray message = QByteArray::fromHex("f043107f00400702");
        message.append(char(value)).append(char(0xF7));
        QCOMPARE(rig.port.messages, QList<QByteArray>{message});
    } else {
        QVERIFY(rig.port.messages.isEmpty());
    }
}

void TestConsoleParams::unchangedPartParametersAreWrittenAgain_data()
{
    QTest::addColumn<int>("param");
    QTest::newRow("bank MSB") << 0;
    QTest::newRow("bank LSB") << 1;
    QTest::newRow("voice number") << 2;
}

void TestConsoleParams::unchangedPartParametersAreWrittenAgain()
{
    QFETCH(int, param);
    ConsoleRig rig(ConsoleRig::Set::WithPartBlock);
    TCountingProxy observer;
    rig.api()->MAPI_registerObserver(&observer, ObserverKey(0x37, param, 0), nullptr);
    QCOMPARE(rig.api()->MAPI_getIndParam(0x37, param, 0, false, nullptr), 0);

    QCOMPARE(rig.api()->MAPI_setIndParam(0x37, param, 0, 0, ~0u, IMemAPI::ePostMarkSendDirty),
             KtResult::Ok);
    QCOMPARE(rig.api()->MAPI_setIndParam(0x37, param, 0, 0, ~0u, IMemAPI::ePostMarkSendDirty),
             KtResult::Ok);

    QByteArray message = QByteArray::fromHex("f043107f003700");
    message.append(char(param)).append('\0').append(char(0xF7));
    QCOMPARE(rig.port.messages, (QList<QByteArray>{message, message}));
    QVERIFY(rig.console->qself()->m_dirty);
    QCOMPARE(observer.calls, 2);
}

void TestConsoleParams::suspendedWriteStoresAndSendsButAlertsNobody()
{
    ConsoleRig rig;
    TCountingProxy observer;
    rig.api()->MAPI_registerObserver(&observer, ObserverKey(kElement, kParam, kChannel), nullptr);
    rig.api()->MAPI_suspendNotifications(true);
    QCOMPARE(rig.api()->MAPI_setIndParam(kElement, kParam, kChannel, 0x50, ~0u,
                                         IMemAPI::ePostMarkSendDirty),
             KtResult::Ok);
    QCOMPARE(rig.api()->MAPI_getIndParam(kElement, kParam, kChannel, false, nullptr), 0x50);
    QCOMPARE(rig.port.messages.size(), 1);
    QCOMPARE(observer.calls, 0);
    rig.api()->MAPI_suspendNotifications(false);
    QCOMPARE(rig.api()->MAPI_setIndParam(kElement, kParam, kChannel, 0x51, ~0u,
                                         IMemAPI::ePostMarkSendDirty),
             KtResult::Ok);
    QCOMPARE(observer.calls, 1);
}

void TestConsoleParams::refusedWriteStillMarksAndAlerts()
{
    ConsoleRig rig;
    TCountingProxy observer;
    // 40 07 7F is no parameter of the model.
    rig.api()->MAPI_registerObserver(&observer, ObserverKey(kElement, 0x7F, kChannel), nullptr);
    QCOMPARE(rig.api()->MAPI_setIndParam(kElement, 0x7F, kChannel, 3, ~0u,
                                         IMemAPI::ePostMarkSendDirty),
             KtResult::Failure);
    QVERIFY(rig.console->qself()->m_dirty);
    QCOMPARE(observer.calls, 1);
    QVERIFY(rig.port.messages.isEmpty());
    QCOMPARE(rig.api()->MAPI_getIndParam(kElement, 0x7F, kChannel, false, nullptr), 0);
}

void TestConsoleParams::rangesAndCounts()
{
    ConsoleRig rig;
    IMemAPI* api = rig.api();
    QCOMPARE(api->MAPI_getIndParamMin(kElement, kParam, kChannel, nullptr), 0x10);
    QCOMPARE(api->MAPI_getIndParamMax(kElement, kParam, kChannel, nullptr), 0x70);
    // A two-byte parameter in 14-bit form: "Phrase Number" 40 07 00, 0 .. 0xFF.
    QCOMPARE(api->MAPI_getIndParamMax(kElement, 0, kChannel, nullptr), 0xFF);
    QCOMPARE(api->MAPI_getNumElements(nullptr), 113);
    QCOMPARE(api->MAPI_getNumParams(0, nullptr),
             rig.console->synthMemory()->controller()->GetBlkParamCount(0));

    unsigned char address[3] = {};
    QCOMPARE(rig.console->MAPI_getParamAddress(0, 0, address), 0);
    QCOMPARE(QByteArray(reinterpret_cast<char*>(address), 3), QByteArray::fromHex("407000"));
    QCOMPARE(rig.console->MAPI_getParamAddress(0, 100000, address), 1);
    QCOMPARE(rig.console->MAPI_getParamAddress(100000, 0, address), 1);
}

void TestConsoleParams::displayTexts_data()
{
    QTest::addColumn<int>("table");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("element");
    QTest::addColumn<int>("param");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("value by display style") << 0 << int(kChannel) << int(kElement) << int(kParam)
                                            << 0x41 << QStringLiteral("1");
    QTest::newRow("no display style: decimal") << 0 << 1 << 0x47 << 2 << -3
                                               << QStringLiteral("-3");
    QTest::newRow("unknown parameter: decimal") << 0 << int(kChannel) << int(kElement) << 0x7F << -12
                                                << QStringLiteral("-12");
    QTest::newRow("other table numbers: as table 0") << 99 << int(kChannel) << int(kElement) << 0x7F
                                                     << 7 << QStringLiteral("7");
    QTest::newRow("parameter name") << 1 << int(kChannel) << int(kElement) << int(kParam) << 0
                                    << QStringLiteral("Note Shift");
    QTest::newRow("bulk receive name") << 3 << 0 << 0 << 0 << 1
                                       << QStringLiteral("Normal User 2");
    QTest::newRow("bulk send name") << 4 << 0 << 0 << 0 << 2 << QStringLiteral("Drum User");
    QTest::newRow("bulk receive name past the list") << 3 << 0 << 0 << 0 << 99 << QString();
}

void TestConsoleParams::displayTexts()
{
    QFETCH(int, table);
    QFETCH(int, channel);
    QFETCH(int, element);
    QFETCH(int, param);
    QFETCH(int, value);
    QFETCH(QString, text);
    ConsoleRig rig;
    QString shown = QStringLiteral("untouched");
    QCOMPARE(rig.api()->MAPI_getDisplayStringForValue(short(channel), table, &shown, nullptr,
                                                      value, 0, short(element), short(param)),
             KtResult::Ok);
    QCOMPARE(shown, text);
}

void TestConsoleParams::bankAndVoiceNameTables()
{
    ConsoleRig rig(ConsoleRig::Set::WithPartBlock);
    IMemAPI* api = rig.api();
    rig.console->synthMemory()->SetVoiceName(1, 0, QStringLiteral("Grand"));
    rig.console->synthMemory()->SetVoiceName(1, 1, QStringLiteral("Strings"));
    QString text;
    // Table 7 names the bank by MSB (param) and LSB (element): "Normal User 2" is 63, 1.
    api->MAPI_getDisplayStringForValue(0, 7, &text, nullptr, 1, 0, 1, 63);
    QCOMPARE(text, QStringLiteral("  2 -- Strings "));

    // The tables by part read the part's bank select: part 0 selects 63, 1.
    api->MAPI_setIndParam(0x37, 0, 0, 63, ~0u, IMemAPI::ePostMarkSendDirty);
    api->MAPI_setIndParam(0x37, 1, 0, 1, ~0u, IMemAPI::ePostMarkSendDirty);
    api->MAPI_getDisplayStringForValue(0, 5, &text, nullptr, 0, 0, 0, 0);
    QCOMPARE(text, QStringLiteral("NU2"));
    api->MAPI_getDisplayStringForValue(0, 2, &text, nullptr, 0, 0, 0, 0);
    QCOMPARE(text, QStringLiteral("  1 -- Grand "));
    api->MAPI_getDisplayStringForValue(0, 6, &text, nullptr, 0, 0, 0, 0);
    QCOMPARE(text, QStringLiteral("Grand"));
    int tableId = -1;
    QVERIFY(rig.console->synthMemory()->GetBankTableID(0, tableId));
    QCOMPARE(tableId, 1);

    // A pair that no bank has.
    api->MAPI_setIndParam(0x37, 0, 0, 5, ~0u, IMemAPI::ePostMarkSendDirty);
    text = QStringLiteral("untouched");
    api->MAPI_getDisplayStringForValue(0, 5, &text, nullptr, 0, 0, 0, 0);
    QCOMPARE(text, QString());
}

void TestConsoleParams::editStateFollowsCompareModeAndHiddenParameters()
{
    ConsoleRig rig;
    IMemAPI* api = rig.api();
    CSynthMemory* memory = rig.console->synthMemory();
    bool visible = false, enabled = false;
    QCOMPARE(api->MAPI_getIndParamEditState(kElement, kParam, kChannel, visible, enabled),
             KtResult::Ok);
    QVERIFY(visible && enabled);
    memory->setCompareMode(true);
    api->MAPI_getIndParamEditState(kElement, kParam, kChannel, visible, enabled);
    QVERIFY(visible && !enabled);
    memory->setCompareMode(false);

    // Drum key 1: its EQ (4A 01 04, "Low Gain") is hidden while the key's wave type (47 01 01)
    // is 1.
    QCOMPARE(api->MAPI_getIndParamEditState(0x4A, 4, 1, visible, enabled), KtResult::Ok);
    QVERIFY(visible);
    api->MAPI_setIndParam(0x47, 1, 1, 1, ~0u, IMemAPI::ePostMarkSendDirty);
    api->MAPI_getIndParamEditState(0x4A, 4, 1, visible, enabled);
    QVERIFY(!visible);
    QString name = QStringLiteral("untouched");
    QVERIFY(memory->GetParameterNameString(0x4A, 4, 1, name));
    QVERIFY(name.isNull());
    api->MAPI_getIndParamEditState(0x4A, 4, 2, visible, enabled);
    QVERIFY(visible); // another key
    // An EQ type above 1 hides the other EQ parameters of its key.
    api->MAPI_setIndParam(0x4A, 0, 2, 2, ~0u, IMemAPI::ePostMarkSendDirty);
    api->MAPI_getIndParamEditState(0x4A, 4, 2, visible, enabled);
    QVERIFY(!visible);
    api->MAPI_getIndParamEditState(0x4A, 0, 2, visible, enabled);
    QVERIFY(visible);
    // A parameter without display style (47 01 02, "Reserved") is hidden and has no name.
    api->MAPI_getIndParamEditState(0x47, 2, 1, visible, enabled);
    QVERIFY(!visible);
    QVERIFY(memory->GetParameterNameString(0x47, 1, 2, name));
    QVERIFY(name.isNull());
    QVERIFY(memory->GetParameterNameString(0x47, 1, 1, name));
    QCOMPARE(name, QStringLiteral("Wave Type"));

    // The board voice number is shown while a board is selected.
    api->MAPI_getIndParamEditState(0x4C, 2, 0x10, visible, enabled);
    QVERIFY(!visible);
    api->MAPI_setIndParam(0x4C, 0x40, 0x20, 1, ~0u, IMemAPI::ePostMarkSendDirty);
    api->MAPI_getIndParamEditState(0x4C, 2, 0x10, visible, enabled);
    QVERIFY(visible);

    // Unknown addresses leave the control visible and enabled.
    visible = enabled = false;
    QCOMPARE(api->MAPI_getIndParamEditState(kElement, 0x7F, kChannel, visible, enabled),
             KtResult::Failure);
    QVERIFY(visible && enabled);
}

void TestConsoleParams::notifyAllRefreshesEveryObserverOnlyOnTheGuiThread()
{
    ConsoleRig rig;
    TCountingProxy a, b;
    rig.api()->MAPI_registerObserver(&a, ObserverKey(kElement, kParam, kChannel), nullptr);
    rig.api()->MAPI_registerObserver(&b, ObserverKey(0x41, 32, 2), nullptr);
    std::thread worker([&rig] { rig.console->notifyAllObservers(); });
    worker.join();
    QCOMPARE(a.calls + b.calls, 0);
    rig.console->notifyAllObservers();
    QCOMPARE(a.calls, 1);
    QCOMPARE(b.calls, 1);
}

void TestConsoleParams::sysExOnPortZeroReachesTheBulkReceiver()
{
    ConsoleRig rig;
    IdentityReceiver receiver;
    rig.console->synthMemory()->sendIdentityReqBulk(&receiver);
    QCOMPARE(rig.port.messages.size(), 1);
    // The identity reply without its F0, as the host delivers SysEx.
    const QByteArray reply = QByteArray::fromHex("7e7f060243004134060000007ff7");
    // A channel message on port 0 and SysEx on another port are dropped.
    QCOMPARE(rig.api()->MAPI_readMIDIFromPort(0, reply.constData(), reply.size(), true, true),
             KtResult::Ok);
    QCOMPARE(rig.api()->MAPI_readMIDIFromPort(1, reply.constData(), reply.size(), true, false),
             KtResult::Ok);
    QCOMPARE(receiver.replies, 0);
    QCOMPARE(rig.api()->MAPI_readMIDIFromPort(0, reply.constData(), reply.size(), true, false),
             KtResult::Ok);
    QCOMPARE(receiver.replies, 1);
}

void TestConsoleParams::writeMIDIGoesToTheMainPort()
{
    ConsoleRig rig;
    const QByteArray note = QByteArray::fromHex("903c64");
    QCOMPARE(rig.api()->MAPI_writeMIDI(note.constData(), note.size()), KtResult::Ok);
    QCOMPARE(rig.port.messages, QList<QByteArray>{note});
    rig.api()->MAPI_associate(nullptr, &rig.prefs, 0, nullptr);
    QCOMPARE(rig.api()->MAPI_writeMIDI(note.constData(), note.size()), KtResult::Ok);
    QCOMPARE(rig.port.messages.size(), 1);
}

void TestConsoleParams::valuesAbove7BitsAreNeverSent_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("param");
    QTest::addColumn<int>("value");
    // 40 07 02 is one byte stored as given; 4C 20 40 three bytes (the board identity).
    QTest::newRow("0x80") << 0x07 << 0x02 << 0x80;
    QTest::newRow("0xFF") << 0x07 << 0x02 << 0xFF;
    QTest::newRow("three bytes 0xFFFFFF") << 0x20 << 0x40 << 0xFFFFFF;
}

void TestConsoleParams::valuesAbove7BitsAreNeverSent()
{
    QFETCH(int, channel);
    QFETCH(int, param);
    QFETCH(int, value);
    ConsoleRig rig;
    const int element = channel == 0x07 ? 0x40 : 0x4C;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not sent")));
    // The write path applies no limits: the value is stored, but no message carries it.
    QVERIFY(rig.console->synthMemory()->SetIndParamAndDirtyInternal(element, channel, param,
                                                                    value, 0xFF));
    QCOMPARE(rig.console->synthMemory()->GetIndParamInternal(element, channel, param), value);
    QVERIFY(rig.port.messages.isEmpty());
    // A 7-bit value still goes out.
    rig.api()->MAPI_setIndParam(kElement, kParam, kChannel, 0x11, ~0u,
                                IMemAPI::ePostMarkSendDirty);
    QCOMPARE(rig.port.messages.size(), 1);
}

void TestConsoleParams::dumpsOfVoicesWithBytesAbove7BitsAreNotSent()
{
    ConsoleRig rig;
    CSynthMemory& memory = *rig.console->synthMemory();
    // An imported file brought a byte 0x80 into voice 3 of the first bank.
    int size = 0;
    unsigned char* voice = memory.controller()->GetVoiceMem(0, 3, &size);
    QVERIFY(voice && size > 100);
    voice[100] = 0x80;
    memory.sendUserVoiceBulk(0, nullptr);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not sent")));
    while (memory.continueBulkSend()) {
    }
    QVERIFY(rig.port.messages.size() > 128);
    QVERIFY(all7Bit(rig.port.messages));
}

// Every parameter of more than one byte of the main definition file and of each board file,
// written through the console at its minimum, maximum and default, reaches the simulated
// instrument, which stores it: the bytes of its edit buffer are the console's. A board's
// parameters are written with that board selected in the console and fitted in the instrument.
void TestConsoleParams::multiByteParametersAreStoredByTheInstrument_data()
{
    QTest::addColumn<QString>("board");       // the board's name; empty: the main file
    QTest::addColumn<QByteArray>("address");
    ConsoleRig rig;
    TMemAPILocker lock(rig.console);
    CPrmCtrl& controller = *rig.console->synthMemory()->controller();
    QList<BLK> blocks;
    for (int n = 0; n < controller.GetBlkCount(); ++n)
        blocks.append(*controller.EditorBlk()->GetBlkAt(n));
    addMultiByteRows(blocks, {});
    for (int b = 0; b < controller.GetPlugInBoardNum(); ++b)
        addMultiByteRows(controller.GetPlugInBoardData(b)->blocks,
                         controller.GetPlugInBoardData(b)->name);
}

void TestConsoleParams::multiByteParametersAreStoredByTheInstrument()
{
    QFETCH(QString, board);
    QFETCH(QByteArray, address);
    // One console and instrument serve the rows of a board: the parameters do not touch.
    if (!m_boardRig || m_boardRig->board != board) {
        m_boardRig.reset();
        m_boardRig = std::make_unique<BoardRig>(board);
    }
    BoardRig& bound = *m_boardRig;
    QVERIFY2(bound.error.isEmpty(), qPrintable(bound.error));
    CPrmCtrl& controller = *bound.rig.console->synthMemory()->controller();
    IMemAPI& api = *bound.rig.api();
    const short element = quint8(address.at(0)), channel = quint8(address.at(1)),
                param = quint8(address.at(2));
    const int values[] = {api.MAPI_getIndParamMin(element, param, channel, nullptr),
                          api.MAPI_getIndParamMax(element, param, channel, nullptr),
                          api.MAPI_getIndParamDefault(element, param, channel, false, nullptr)};
    for (const int value : values) {
        bound.port.messages.clear();
        bound.sim.ClearTraffic();
        QCOMPARE(api.MAPI_setIndParam(element, param, channel, value, ~0u,
                                      IMemAPI::ePostMarkSendDirty),
                 KtResult::Ok);
        QCOMPARE(api.MAPI_getIndParam(element, param, channel, false, nullptr), value);
        QByteArray consoleBytes;
        {
            TMemAPILocker lock(bound.rig.console);
            unsigned char* data = nullptr;
            unsigned char size = 0;
            QByteArray at = address;
            QVERIFY(controller.GetData(0, reinterpret_cast<unsigned char*>(at.data()), data, size));
            consoleBytes = QByteArray(reinterpret_cast<const char*>(data), size);
        }
        const QByteArray sent = bound.port.messages.isEmpty() ? QByteArray("nothing")
                                                              : bound.port.messages.last().toHex(' ');
        const QString what = QStringLiteral("value %1, sent %2").arg(value).arg(QString::fromLatin1(sent));
        for (const SimInstrument::Traffic& entry : bound.sim.TrafficRecord())
            QVERIFY2(entry.accepted, qPrintable(what + QStringLiteral(", refused: ")
                                                + QString::fromLatin1(entry.bytes.toHex(' '))));
        QVERIFY2(bound.sim.ParameterBytes(0, address) == consoleBytes, qPrintable(what));
    }
}

QTEST_MAIN(TestConsoleParams)
#include "tst_consoleparams.moc"
