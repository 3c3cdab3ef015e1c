// The synth memory front on the installed definition set: the expansion board's virtual
// parameters (selection, bank MSB and LSB, voice number) with their messages and queued
// addresses; texts of the board parameters; banks; the clipboard's voice block; moves; the
// document stream body; and a bank received through the bulk entry points.

#include "appserver.h"
#include "bytestream.h"
#include "consolerig.h"
#include "hostinterfaces.h"
#include "libraryfile.h"
#include "pluginboardblk.h"
#include "prmctrl.h"
#include "siminstrument.h"
#include "synthmemory.h"
#include "vcemem.h"

#include <QBuffer>
#include <QDataStream>
#include <QSet>
#include <QTest>

namespace {

// Virtual parameters of the board (element 4C): selection 4C 20 40, bank MSB, LSB and voice
// number 4C 10 00 .. 02.
constexpr int kBoard = 0x4C;
// XPB300-B3: MSB 3, LSB 0, product 19; its voice list has bank MSB 64 with LSBs 0 ("DR A001"
// ...) and 1 ("DR B001" ...). Boards are loaded in order of file size, so its position is
// looked up. XPB300-B1: MSB 1, product 17, voices "AN A001" ...
constexpr int kB3Identity = 0x030013;
constexpr int kB1Identity = 0x010011;
constexpr int kB3BankMSB = 64;
// Voices of a normal voice category (categories 0 and 1, 128 each).
constexpr int kNormalVoiceSize = 948;
// Voices of the drum voice category (category 2).
constexpr int kDrumVoiceSize = 3915;

QSet<QByteArray> drainChangedAddresses(CPrmCtrl& controller)
{
    QSet<QByteArray> addresses;
    int element = 0, channel = 0, param = 0;
    while (controller.GetEditorAddressChange(element, channel, param)) {
        const char bytes[3] = {char(element), char(channel), char(param)};
        addresses.insert(QByteArray(bytes, 3));
    }
    return addresses;
}

QByteArray hex(const char* text) { return QByteArray::fromHex(text); }

// The document stream body the front saves; empty when the save fails.
QByteArray documentBody(CSynthMemory& memory)
{
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    return memory.saveViaStream(out) ? body : QByteArray();
}

// 1-based position of a loaded board by its identity.
int boardPosition(CSynthMemory& memory, int identity)
{
    return memory.controller()->PlugInBoardBlk()->boardIdentifier2RTIdx(identity);
}

// The front alone on the installed set, with no console: no task thread takes the addresses it
// queues, so a test can take them itself.
struct FrontRig {
    TInstalledBundle bundle;
    RecordingPort port;
    CSynthMemory memory{nullptr};
    FrontRig() { memory.SetMIDI(&port, 0); }
};

// Receives the bulk engine's signals as the document object does.
class BulkReceiver : public QObject {
    Q_OBJECT
public:
    QList<int> progress;
    QList<int> errors;
    int blocks = 0;
public Q_SLOTS:
    void onRcvProgressChanged(int percent) { progress.append(percent); }
    void OnRcvErrorOccured(int code) { errors.append(code); }
    void onRcvBulk() { ++blocks; }
};

} // namespace

class TestSynthMemory : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CAppServer::Instance(); }

    // ---- the board's virtual parameters
    void selectingABoardStoresItsIdentityAndFirstBankAndQueuesItsAddresses();
    void selectingNoBoardStoresOnlyTheIdentity();
    void identityOfNoLoadedBoardReadsAsNoBoard();
    void bankPositionsOutsideTheListsStoreZero();
    void lsbChangeSendsTheVoiceNumberAgain();
    void boardTextsAndRanges();
    void repeatedLookupsFollowTheSelectedBoardAndRebuilds();
    // ---- banks
    void bankQueries();
    void newDocumentInitialisesTheBoardVoiceBanks();
    // ---- voices
    void clipboardBlockOfThreeVoices();
    void pasteStopsAtTheEndOfTheCategory();
    void clipboardRefusals_data();
    void clipboardRefusals();
    void moveVoicesInBank();
    // ---- document stream
    void streamBodyLayout();
    void streamRoundTripRestoresLibraryAndEditBuffer();
    void streamEndingAfterTheLibraryLoadsTheLibraryAlone();
    void damagedLibraryPartLeavesTheMemory();
    void damagedStreamLeavesWhatItCannotCarry_data();
    void damagedStreamLeavesWhatItCannotCarry();
    void editBufferOfAnotherTypeReplacesAStoredVoice();
    void olderChunkImage_data();
    void olderChunkImage();
    // ---- bulk
    void bankReceivedThroughTheEntryPoints();
};

void TestSynthMemory::selectingABoardStoresItsIdentityAndFirstBankAndQueuesItsAddresses()
{
    FrontRig rig;
    CSynthMemory& memory = rig.memory;
    CPrmCtrl& controller = *memory.controller();
    drainChangedAddresses(controller);
    const int b3 = boardPosition(memory, kB3Identity);
    QVERIFY(b3 > 0);
    QVERIFY(memory.SetIndParamAndDirty(kBoard, 0x20, 0x40, b3, 0xFF));

    QCOMPARE(memory.GetIndParamInternal(kBoard, 0x20, 0x40), kB3Identity);
    QCOMPARE(memory.GetIndParam(kBoard, 0x20, 0x40), b3);
    QCOMPARE(controller.GetSelectedPlugInBoardNo(), b3 - 1);
    QCOMPARE(memory.GetIndParamInternal(kBoard, 0x10, 0x00), kB3BankMSB);
    QCOMPARE(memory.GetIndParamInternal(kBoard, 0x10, 0x01), 0);
    QCOMPARE(memory.GetIndParam(kBoard, 0x10, 0x00), 0); // positions in the board's lists
    QCOMPARE(memory.GetIndParam(kBoard, 0x10, 0x01), 0);
    QCOMPARE(rig.port.messages, (QList<QByteArray>{hex("f043107f004c2040030013f7"),
                                                   hex("f043107f004c100040f7"),
                                                   hex("f043107f004c100100f7")}));

    QSet<QByteArray> expected{hex("4c1000"), hex("4c1001")};
    for (int native = 0; native < 64; ++native)
        expected.insert(hex("4c20") + char(native));
    QCOMPARE(drainChangedAddresses(controller), expected);
}

void TestSynthMemory::selectingNoBoardStoresOnlyTheIdentity()
{
    FrontRig rig;
    CSynthMemory& memory = rig.memory;
    memory.SetIndParamAndDirty(kBoard, 0x20, 0x40, boardPosition(memory, kB3Identity), 0xFF);
    drainChangedAddresses(*memory.controller());
    rig.port.messages.clear();

    QVERIFY(memory.SetIndParamAndDirty(kBoard, 0x20, 0x40, 0, 0xFF));
    QCOMPARE(memory.GetIndParamInternal(kBoard, 0x20, 0x40), 0);
    QCOMPARE(memory.GetIndParam(kBoard, 0x20, 0x40), 0);
    QCOMPARE(memory.GetIndParamInternal(kBoard, 0x10, 0x00), kB3BankMSB);
    QCOMPARE(rig.port.messages, QList<QByteArray>{hex("f043107f004c2040000000f7")});
    QVERIFY(drainChangedAddresses(*memory.controller()).isEmpty());
}

void TestSynthMemory::identityOfNoLoadedBoardReadsAsNoBoard()
{
    ConsoleRig rig;
    CSynthMemory& memory = *rig.console->synthMemory();
    QVERIFY(memory.SetIndParamAndDirtyInternal(kBoard, 0x20, 0x40, 0x7F7F7F, 0xFF));
    QCOMPARE(memory.GetIndParam(kBoard, 0x20, 0x40), 0);
    QCOMPARE(memory.GetIndParamMax(kBoard, 0x10, 0x01), 0);
    QCOMPARE(memory.GetIndParamMax(kBoard, 0x10, 0x00), 0);
}

void TestSynthMemory::bankPositionsOutsideTheListsStoreZero()
{
    ConsoleRig rig;
    CSynthMemory& memory = *rig.console->synthMemory();
    memory.SetIndParamAndDirty(kBoard, 0x20, 0x40, boardPosition(memory, kB3Identity), 0xFF);
    memory.SetIndParamAndDirty(kBoard, 0x10, 0x01, 1, 0xFF);
    QCOMPARE(memory.GetIndParamInternal(kBoard, 0x10, 0x01), 1);
    rig.port.messages.clear();

    // B3 has one MSB: position 1 is past its list.
    QVERIFY(memory.SetIndParamAndDirty(kBoard, 0x10, 0x00, 1, 0xFF));
    QCOMPARE(memory.GetIndParamInternal(kBoard, 0x10, 0x00), 0);
    QCOMPARE(memory.GetIndParamInternal(kBoard, 0x10, 0x01), 1); // untouched
    QCOMPARE(rig.port.messages, QList<QByteArray>{hex("f043107f004c100000f7")});

    // MSB 0 has no LSB list on B3.
    QVERIFY(memory.SetIndParamAndDirty(kBoard, 0x10, 0x01, 0, 0xFF));
    QCOMPARE(memory.GetIndParamInternal(kBoard, 0x10, 0x01), 0);
}

void TestSynthMemory::lsbChangeSendsTheVoiceNumberAgain()
{
    ConsoleRig rig;
    CSynthMemory& memory = *rig.console->synthMemory();
    memory.SetIndParamAndDirty(kBoard, 0x20, 0x40, boardPosition(memory, kB3Identity), 0xFF);
    memory.SetIndParamAndDirty(kBoard, 0x10, 0x02, 5, 0xFF);
    rig.port.messages.clear();

    QVERIFY(memory.SetIndParamAndDirty(kBoard, 0x10, 0x01, 1, 0xFF));
    QCOMPARE(memory.GetIndParamInternal(kBoard, 0x10, 0x01), 1);
    QCOMPARE(memory.GetIndParam(kBoard, 0x10, 0x01), 1);
    QCOMPARE(rig.port.messages,
             (QList<QByteArray>{hex("f043107f004c100101f7"), hex("f043107f004c100205f7")}));

    // An MSB change takes the new MSB's first LSB, which sends the voice number again too.
    rig.port.messages.clear();
    QVERIFY(memory.SetIndParamAndDirty(kBoard, 0x10, 0x00, 0, 0xFF));
    QCOMPARE(rig.port.messages,
             (QList<QByteArray>{hex("f043107f004c100040f7"), hex("f043107f004c100100f7"),
                                hex("f043107f004c100205f7")}));
}

void TestSynthMemory::boardTextsAndRanges()
{
    ConsoleRig rig;
    CSynthMemory& memory = *rig.console->synthMemory();
    QString text;
    QVERIFY(!memory.GetDisplayString(kBoard, 0x10, 0x02, text, 0)); // no board yet
    QCOMPARE(memory.GetIndParamMax(kBoard, 0x20, 0x40), 7);
    QVERIFY(memory.GetDisplayString(kBoard, 0x20, 0x40, text, 0));
    QCOMPARE(text, QStringLiteral("----------"));
    QVERIFY(memory.GetDisplayString(kBoard, 0x20, 0x40, text, boardPosition(memory, kB3Identity)));
    QCOMPARE(text, QStringLiteral("XPB300-B3"));
    QVERIFY(!memory.GetDisplayString(kBoard, 0x20, 0x40, text, 8));

    memory.SetIndParamAndDirty(kBoard, 0x20, 0x40, boardPosition(memory, kB3Identity), 0xFF);
    QCOMPARE(memory.GetIndParamMin(kBoard, 0x10, 0x00), 0);
    QCOMPARE(memory.GetIndParamMax(kBoard, 0x10, 0x00), 0);
    QCOMPARE(memory.GetIndParamMax(kBoard, 0x10, 0x01), 1);
    QCOMPARE(memory.GetIndParamMax(kBoard, 0x10, 0x02), 127);
    QVERIFY(memory.GetDisplayString(kBoard, 0x10, 0x00, text, 0));
    QCOMPARE(text, QStringLiteral("64"));
    QVERIFY(!memory.GetDisplayString(kBoard, 0x10, 0x00, text, 1));
    QVERIFY(memory.GetDisplayString(kBoard, 0x10, 0x01, text, 1));
    QCOMPARE(text, QStringLiteral("1"));
    QVERIFY(memory.GetDisplayString(kBoard, 0x10, 0x02, text, 0));
    QCOMPARE(text, QStringLiteral("001: DR A001"));
    QVERIFY(memory.GetDisplayString(kBoard, 0x10, 0x02, text, 127));
    QCOMPARE(text, QStringLiteral("128: DR A128"));
    QVERIFY(!memory.GetDisplayString(kBoard, 0x10, 0x02, text, 128));
    QVERIFY(!memory.GetDisplayString(kBoard, 0x10, 0x02, text, -1));

    // Another board brings its own voice list.
    memory.SetIndParamAndDirty(kBoard, 0x20, 0x40, boardPosition(memory, kB1Identity), 0xFF);
    QVERIFY(memory.GetDisplayString(kBoard, 0x10, 0x02, text, 4));
    QCOMPARE(text, QStringLiteral("005: AN A005"));
}

// One address looked up again and again (as every edit does) is answered by the block that
// stands for it now: the main block, a board's block, and again after the model is rebuilt.
void TestSynthMemory::repeatedLookupsFollowTheSelectedBoardAndRebuilds()
{
    ConsoleRig rig;
    CSynthMemory& memory = *rig.console->synthMemory();
    QString name;
    const auto nameOf4C2000 = [&] {
        memory.GetParameterNameString(kBoard, 0x20, 0x00, name);
        return name;
    };
    QVERIFY(nameOf4C2000().isNull()); // "Native 00" of the main block has no display
    QCOMPARE(memory.GetIndParamMax(kBoard, 0x20, 0x00), 0);
    memory.SetIndParamAndDirty(kBoard, 0x20, 0x40, boardPosition(memory, kB3Identity), 0xFF);
    QCOMPARE(nameOf4C2000(), QStringLiteral("Note Sel1"));
    QCOMPARE(memory.GetIndParamMax(kBoard, 0x20, 0x00), 0x7F);
    memory.SetIndParamAndDirty(kBoard, 0x20, 0x40, boardPosition(memory, kB1Identity), 0xFF);
    QCOMPARE(nameOf4C2000(), QStringLiteral("Unison Sw"));
    QCOMPARE(memory.GetIndParamMax(kBoard, 0x20, 0x00), 1);
    QVERIFY(memory.SetIndParamAndDirty(kBoard, 0x20, 0x00, 1, 0xFF));
    QCOMPARE(memory.GetIndParam(kBoard, 0x20, 0x00), 1);

    // A rebuilt model (the board stays selected): the address is found in the new store.
    rig.console->resetSettings();
    QCOMPARE(nameOf4C2000(), QStringLiteral("Unison Sw"));
    QCOMPARE(memory.GetIndParam(kBoard, 0x20, 0x00), 0);
    QVERIFY(memory.SetIndParamAndDirty(0x40, 0x07, 0x02, 0x45, 0xFF));
    QCOMPARE(memory.GetIndParam(0x40, 0x07, 0x02), 0x45);
}

void TestSynthMemory::bankQueries()
{
    ConsoleRig rig;
    CSynthMemory& memory = *rig.console->synthMemory();
    const int categories = memory.controller()->GetLibCateNum();
    QCOMPARE(categories, 16);
    QCOMPARE(memory.GetBankType(0), 0);
    QCOMPARE(memory.GetBankType(2), 1);
    QCOMPARE(memory.GetBankType(3), 2);
    QCOMPARE(memory.GetBankType(categories), -1);
    QCOMPARE(memory.GetBankType(-1), -1);
    QVERIFY(memory.IsBankEditable(0));
    QVERIFY(!memory.IsBankEditable(6));
    QVERIFY(!memory.IsBankEditable(categories));
    QString name = QStringLiteral("untouched");
    QVERIFY(memory.GetBankName(1, name));
    QCOMPARE(name, QStringLiteral("Normal User 2"));
    QVERIFY(memory.GetBankName(categories, name));
    QVERIFY(name.isNull());

    memory.SetVoiceName(0, 5, QStringLiteral("Grand"));
    QString text, category;
    QVERIFY(memory.GetVoiceNameInBank(0, 5, text, category));
    QCOMPARE(text, QStringLiteral("Grand"));
    QVERIFY(!memory.GetVoiceNameInBank(0, 128, text));
    QVERIFY(!memory.GetVoiceNameInBank(0, -1, text));

    QString bank;
    QVERIFY(memory.GetShortBankName(63, 2, bank));
    QCOMPARE(bank, QStringLiteral("DU"));
    int type = 0, msb = 0, lsb = 0, tableId = 0;
    QVERIFY(memory.GetDisplayBankInfo(12, bank, type, msb, lsb, tableId));
    QCOMPARE(bank, QStringLiteral("DG"));
    QCOMPARE(msb, 63);
    QCOMPARE(lsb, 22);
    QCOMPARE(tableId, 12);
    QVERIFY(!memory.GetDisplayBankInfo(13, bank, type, msb, lsb, tableId));

    unsigned long size = 0;
    QVERIFY(memory.GetInitVoiceData(0, size));
    QCOMPARE(size, static_cast<unsigned long>(kNormalVoiceSize));
}

void TestSynthMemory::newDocumentInitialisesTheBoardVoiceBanks()
{
    ConsoleRig rig;
    CSynthMemory& memory = *rig.console->synthMemory();
    CPrmCtrl& controller = *memory.controller();
    // Categories 3 .. 5 hold board voices (bank type 2).
    int size = 0;
    unsigned char* voice = controller.GetVoiceMem(3, 7, &size);
    QVERIFY(voice && size > 0);
    const QByteArray initial(reinterpret_cast<const char*>(voice), size);
    std::memset(voice, 0x11, size);
    rig.console->resetSettings();
    voice = controller.GetVoiceMem(3, 7, &size);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(voice), size), initial);
    unsigned long templateSize = 0;
    const unsigned char* init = memory.GetInitVoiceData(3, templateSize);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(init), int(templateSize)), initial);
    // The ports are given to the rebuilt model again.
    rig.api()->MAPI_setIndParam(0x40, 2, 0x07, 0x41, ~0u, IMemAPI::ePostMarkSendDirty);
    QCOMPARE(rig.port.messages.size(), 1);
}

void TestSynthMemory::clipboardBlockOfThreeVoices()
{
    ConsoleRig rig;
    CSynthMemory& memory = *rig.console->synthMemory();
    for (int voice = 3; voice <= 5; ++voice)
        memory.SetVoiceName(0, voice, QStringLiteral("Voice %1").arg(voice));
    QByteArray block;
    QVERIFY(memory.GetDataForClipboard(0, 3, 5, block));
    QCOMPARE(block.size(), 3 * kNormalVoiceSize + 4);
    QCOMPARE(block.left(4), hex("75000305"));
    int size = 0;
    const unsigned char* voice4 = memory.controller()->GetVoiceMem(0, 4, &size);
    QCOMPARE(block.mid(4 + kNormalVoiceSize, kNormalVoiceSize),
             QByteArray(reinterpret_cast<const char*>(voice4), size));

    // Pasted into the second bank at 10: voices 10 .. 12 take the names.
    QVERIFY(memory.SetDataFromClipboard(1, 10, block));
    QString name, category;
    memory.GetVoiceNameInBank(1, 11, name, category);
    QCOMPARE(name, QStringLiteral("Voice 4"));
}

void TestSynthMemory::pasteStopsAtTheEndOfTheCategory()
{
    ConsoleRig rig;
    CSynthMemory& memory = *rig.console->synthMemory();
    for (int voice = 3; voice <= 5; ++voice)
        memory.SetVoiceName(0, voice, QStringLiteral("Voice %1").arg(voice));
    QByteArray block;
    QVERIFY(memory.GetDataForClipboard(0, 3, 5, block));
    QVERIFY(memory.SetDataFromClipboard(0, 126, block));
    QString name, category;
    memory.GetVoiceNameInBank(0, 126, name, category);
    QCOMPARE(name, QStringLiteral("Voice 3"));
    memory.GetVoiceNameInBank(0, 127, name, category);
    QCOMPARE(name, QStringLiteral("Voice 4"));
    memory.GetVoiceNameInBank(0, 0, name, category);
    QVERIFY(name != QStringLiteral("Voice 5")); // nothing wrapped round
}

void TestSynthMemory::clipboardRefusals_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QByteArray>("block"); // empty: packing is tested
    const QByteArray good = hex("75000000") + QByteArray(kNormalVoiceSize, '\x10');
    QTest::newRow("pack: last before first") << 0 << 5 << 3 << QByteArray();
    QTest::newRow("pack: negative first") << 0 << -1 << 3 << QByteArray();
    QTest::newRow("pack: last past the category") << 0 << 120 << 128 << QByteArray();
    QTest::newRow("pack: unknown category") << 99 << 0 << 0 << QByteArray();
    QTest::newRow("unpack: other tag") << 0 << 0 << 0 << (hex("76") + good.mid(1));
    QTest::newRow("unpack: one byte short") << 0 << 0 << 0 << good.chopped(1);
    QTest::newRow("unpack: one byte long") << 0 << 0 << 0 << (good + 'x');
    QTest::newRow("unpack: last before first") << 0 << 0 << 0
                                               << (hex("75000100") + good.mid(4));
    QTest::newRow("unpack: head only") << 0 << 0 << 0 << hex("750000");
    QTest::newRow("unpack: voice of another size") << 2 << 0 << 0 << good;
    QTest::newRow("unpack: unknown target") << 99 << 0 << 0 << good;
}

void TestSynthMemory::clipboardRefusals()
{
    QFETCH(int, category);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QByteArray, block);
    ConsoleRig rig;
    CSynthMemory& memory = *rig.console->synthMemory();
    int size = 0;
    const unsigned char* voice0 = memory.controller()->GetVoiceMem(0, 0, &size);
    const QByteArray before(reinterpret_cast<const char*>(voice0), size);
    if (block.isEmpty()) {
        QByteArray out;
        QVERIFY(!memory.GetDataForClipboard(category, first, last, out));
    } else {
        QVERIFY(!memory.SetDataFromClipboard(category, first, block));
    }
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(voice0), size), before);
}

void TestSynthMemory::moveVoicesInBank()
{
    ConsoleRig rig;
    CSynthMemory& memory = *rig.console->synthMemory();
    const QStringList names{"A", "B", "C", "D", "E"};
    for (int voice = 0; voice < names.size(); ++voice)
        memory.SetVoiceName(0, voice, names.at(voice));
    const auto order = [&memory] {
        QStringList out;
        for (int voice = 0; voice < 5; ++voice) {
            QString name, category;
            memory.GetVoiceNameInBank(0, voice, name, category);
            out.append(name);
        }
        return out;
    };
    // Voices 0 and 1 go before position 4.
    QVERIFY(memory.MoveVoicesInBank(0, 0, 1, 4));
    QCOMPARE(order(), (QStringList{"C", "D", "A", "B", "E"}));
    QVERIFY(!memory.MoveVoicesInBank(0, 0, 129, 0));
    QVERIFY(!memory.MoveVoicesInBank(0, 120, 127, 126)); // the block would pass the end
    QVERIFY(!memory.MoveVoicesInBank(99, 0, 1, 2));
    QCOMPARE(order(), (QStringList{"C", "D", "A", "B", "E"}));
}

void TestSynthMemory::streamBodyLayout()
{
    ConsoleRig rig;
    CSynthMemory& memory = *rig.console->synthMemory();
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_3_3);
    QVERIFY(memory.saveViaStream(out));

    const int image = int(CLibraryFile(memory.controller(), QStringLiteral("size")).GetFileSize());
    QCOMPARE(image, 522624);
    QCOMPARE(body.left(4), hex("0007f980"));
    const QByteArray tail = body.mid(4 + image);
    QCOMPARE(tail.left(17), hex("0000000d") + QByteArray("VCE_EDIT_BUF\0", 13));
    // Nothing received or opened into the edit buffer yet: it is the voice the window shows,
    // a normal voice (type 0, 948 bytes).
    QCOMPARE(tail.mid(17, 8), hex("00000000000003b4"));
    QCOMPARE(tail.size(), 17 + 8 + kNormalVoiceSize);

    // With a stored voice in the edit buffer its blocks follow.
    QVERIFY(memory.CopyVoiceToEditBuffer(1, 3));
    body.clear();
    QDataStream again(&body, QIODevice::WriteOnly);
    QVERIFY(memory.saveViaStream(again));
    QCOMPARE(body.mid(4 + image + 17, 8), hex("00000000000003b4")); // type 0, 948 bytes
    QCOMPARE(body.size(), 4 + image + 17 + 8 + kNormalVoiceSize);
}

void TestSynthMemory::streamRoundTripRestoresLibraryAndEditBuffer()
{
    ConsoleRig rig;
    CSynthMemory& memory = *rig.console->synthMemory();
    memory.SetVoiceName(2, 4, QStringLiteral("Kit"));
    QVERIFY(memory.CopyVoiceToEditBuffer(2, 4)); // a drum voice: type 1
    rig.api()->MAPI_setIndParam(0x46, 0, 0x00, 77, ~0u, IMemAPI::ePostMarkSendDirty);
    QByteArray body = documentBody(memory);
    QVERIFY(!body.isEmpty());

    ConsoleRig other;
    CSynthMemory& target = *other.console->synthMemory();
    QDataStream in(body);
    QVERIFY(target.loadViaStream(in));
    QVERIFY(in.atEnd());
    QString name, category;
    target.GetVoiceNameInBank(2, 4, name, category);
    QCOMPARE(name, QStringLiteral("Kit"));
    QCOMPARE(target.controller()->m_editBufferOrigin.kind, short(1));
    QCOMPARE(target.editBufferVoiceType(), 1);
    QCOMPARE(other.api()->MAPI_getIndParam(0x46, 0, 0x00, false, nullptr), 77);
}

void TestSynthMemory::streamEndingAfterTheLibraryLoadsTheLibraryAlone()
{
    ConsoleRig rig;
    CSynthMemory& memory = *rig.console->synthMemory();
    memory.SetVoiceName(0, 9, QStringLiteral("Lib"));
    QByteArray body = documentBody(memory);
    QVERIFY(!body.isEmpty());
    const int image = int(CLibraryFile(memory.controller(), QStringLiteral("size")).GetFileSize());

    ConsoleRig other;
    CSynthMemory& target = *other.console->synthMemory();
    // The level of the edit buffer's first element (41 00 20) shows it is left alone.
    other.api()->MAPI_setIndParam(0x41, 0x20, 0x00, 0x33, ~0u, IMemAPI::ePostMarkSendDirty);
    QDataStream in(body.left(4 + image));
    QVERIFY(target.loadViaStream(in));
    QString name, category;
    target.GetVoiceNameInBank(0, 9, name, category);
    QCOMPARE(name, QStringLiteral("Lib"));
    QCOMPARE(other.api()->MAPI_getIndParam(0x41, 0x20, 0x00, false, nullptr), 0x33);

    // Another marker: the rest of the stream is left unread.
    QByteArray marked = body.left(4 + image);
    {
        QDataStream out(&marked, QIODevice::Append);
        out << "OTHER_PART" << qint32(1);
    }
    QDataStream markedIn(marked);
    QVERIFY(target.loadViaStream(markedIn));
    QVERIFY(!markedIn.atEnd());
}

void TestSynthMemory::damagedLibraryPartLeavesTheMemory()
{
    ConsoleRig rig;
    CSynthMemory& memory = *rig.console->synthMemory();
    QByteArray body = documentBody(memory);
    QVERIFY(!body.isEmpty());
    body[4] = char(body.at(4) ^ 0xFF); // the file header's first byte

    ConsoleRig other;
    CSynthMemory& target = *other.console->synthMemory();
    target.SetVoiceName(0, 0, QStringLiteral("Kept"));
    QDataStream in(body);
    QVERIFY(!target.loadViaStream(in));
    QString name, category;
    target.GetVoiceNameInBank(0, 0, name, category);
    QCOMPARE(name, QStringLiteral("Kept"));
}

// A library part of any length but the image's is refused with everything after it; an
// edit-buffer part that does not fit its voice type is refused alone.
void TestSynthMemory::damagedStreamLeavesWhatItCannotCarry_data()
{
    QTest::addColumn<int>("lengthChange");  // added to the library part's length and bytes
    QTest::addColumn<qint32>("voiceType");  // of the edit-buffer part
    QTest::addColumn<int>("blockSize");     // of the edit-buffer part
    QTest::addColumn<bool>("libraryLoaded");
    QTest::newRow("library one byte short") << -1 << qint32(0) << kNormalVoiceSize << false;
    QTest::newRow("library one byte long") << 1 << qint32(0) << kNormalVoiceSize << false;
    QTest::newRow("edit buffer of a drum voice's size as a normal voice")
        << 0 << qint32(0) << kDrumVoiceSize << true;
    QTest::newRow("edit buffer of a normal voice's size as a drum voice")
        << 0 << qint32(1) << kNormalVoiceSize << true;
    QTest::newRow("unknown voice type, no edit buffer") << 0 << qint32(9) << 0 << true;
}

void TestSynthMemory::damagedStreamLeavesWhatItCannotCarry()
{
    QFETCH(int, lengthChange);
    QFETCH(qint32, voiceType);
    QFETCH(int, blockSize);
    QFETCH(bool, libraryLoaded);
    ConsoleRig source;
    CSynthMemory& from = *source.console->synthMemory();
    from.SetVoiceName(0, 0, QStringLiteral("Streamed"));
    const QByteArray library = documentBody(from);
    QVERIFY(!library.isEmpty());
    const int image = int(CLibraryFile(from.controller(), QStringLiteral("size")).GetFileSize());
    QByteArray body;
    {
        QDataStream out(&body, QIODevice::WriteOnly);
        out << quint32(image + lengthChange);
        out.writeRawData(library.constData() + 4, image + std::min(lengthChange, 0));
        if (lengthChange > 0)
            out.writeRawData("x", 1);
        out << "VCE_EDIT_BUF" << voiceType;
        out.writeBytes(QByteArray(blockSize, '\x05').constData(), uint(blockSize));
    }

    ConsoleRig rig;
    CSynthMemory& target = *rig.console->synthMemory();
    target.SetVoiceName(0, 0, QStringLiteral("Kept"));
    QVERIFY(target.CopyVoiceToEditBuffer(1, 3));
    rig.api()->MAPI_setIndParam(0x41, 32, 0, 77, ~0u, IMemAPI::ePostMarkSendDirty);
    const int typeBefore = target.editBufferVoiceType();
    QDataStream in(body);
    QCOMPARE(target.loadViaStream(in), libraryLoaded);
    QString name, category;
    target.GetVoiceNameInBank(0, 0, name, category);
    QCOMPARE(name, libraryLoaded ? QStringLiteral("Streamed") : QStringLiteral("Kept"));
    // The edit buffer still holds stored voice 3 of the second bank, as it did.
    QCOMPARE(rig.api()->MAPI_getIndParam(0x41, 32, 0, false, nullptr), 77);
    short type = -1, sourceCategory = -1, voice = -1;
    QCOMPARE(target.controller()->GetEditBufferInfo(type, sourceCategory, voice), 0);
    QCOMPARE(type, short(0));
    QCOMPARE(sourceCategory, short(1));
    QCOMPARE(voice, short(3));
    QCOMPARE(target.editBufferVoiceType(), typeBefore);
}

// The project's edit buffer takes the place of a stored voice of another voice type.
void TestSynthMemory::editBufferOfAnotherTypeReplacesAStoredVoice()
{
    ConsoleRig source;
    CSynthMemory& from = *source.console->synthMemory();
    QVERIFY(from.CopyVoiceToEditBuffer(0, 3)); // a normal voice
    source.api()->MAPI_setIndParam(0x41, 32, 0, 77, ~0u, IMemAPI::ePostMarkSendDirty);
    QByteArray body = documentBody(from);
    QVERIFY(!body.isEmpty());

    ConsoleRig rig;
    CSynthMemory& target = *rig.console->synthMemory();
    QVERIFY(target.CopyVoiceToEditBuffer(2, 4)); // a drum voice
    QDataStream in(body);
    QVERIFY(target.loadViaStream(in));
    QCOMPARE(rig.api()->MAPI_getIndParam(0x41, 32, 0, false, nullptr), 77);
    // Of the edit buffer only its voice type is known now: it is no stored voice.
    short type = -1, category = -1, voice = -1;
    QCOMPARE(target.controller()->GetEditBufferInfo(type, category, voice), 1);
    QCOMPARE(type, short(0));
    QCOMPARE(category, short(0));
    QCOMPARE(target.editBufferVoiceType(), 0);
}

// The older host chunk carries the library image raw: exactly the image's size.
void TestSynthMemory::olderChunkImage_data()
{
    QTest::addColumn<int>("cut");     // bytes left out at the end
    QTest::addColumn<bool>("damage"); // the file header's first byte changed
    QTest::addColumn<bool>("fail");   // the host's read answers an error
    QTest::addColumn<bool>("loaded");
    QTest::newRow("whole image") << 0 << false << false << true;
    QTest::newRow("one byte short") << 1 << false << false << false;
    QTest::newRow("header damaged") << 0 << true << false << false;
    QTest::newRow("read error") << 0 << false << true << false;
}

void TestSynthMemory::olderChunkImage()
{
    QFETCH(int, cut);
    QFETCH(bool, damage);
    QFETCH(bool, fail);
    QFETCH(bool, loaded);
    ConsoleRig source;
    CSynthMemory& from = *source.console->synthMemory();
    from.SetVoiceName(0, 0, QStringLiteral("Older"));
    QByteArray body = documentBody(from);
    QVERIFY(!body.isEmpty());
    const int size = int(CLibraryFile(from.controller(), QStringLiteral("size")).GetFileSize());
    QByteArray image = body.mid(4, size - cut);
    if (damage)
        image[0] = char(image.at(0) ^ 0xFF);

    ConsoleRig rig;
    CSynthMemory& memory = *rig.console->synthMemory();
    memory.SetVoiceName(0, 0, QStringLiteral("Current"));
    ByteStream stream(image);
    stream.failReads = fail;
    QCOMPARE(memory.loadIStream(&stream), loaded);
    QString name, category;
    memory.GetVoiceNameInBank(0, 0, name, category);
    QCOMPARE(name, loaded ? QStringLiteral("Older") : QStringLiteral("Current"));
    // Voice 0 of the first bank is in the edit buffer either way.
    QCOMPARE(rig.api()->MAPI_getIndParam(0x40, 0, 0x70, false, nullptr), int(name.at(0).unicode()));
    QVERIFY(!memory.loadIStream(nullptr));
}

void TestSynthMemory::bankReceivedThroughTheEntryPoints()
{
    SimInstrument sim;
    SimPort port(sim);
    ConsoleRig rig;
    QVERIFY2(sim.Load(rig.bundle.folder), qPrintable(sim.Error()));
    rig.console->MAPI_associate(&port, &rig.prefs, 0, nullptr);
    CSynthMemory& memory = *rig.console->synthMemory();
    BulkReceiver receiver;
    // The instrument's last voice of the first bank differs from the console's.
    QByteArray data = sim.VoiceData(0, 127);
    for (qsizetype i = 0; i < data.size(); ++i)
        data[i] = char((i * 7 + 3) & 0x7F);
    QVERIFY(sim.SetVoiceData(0, 127, data));

    memory.requestUserVoiceBulk(0, &receiver, -1);
    QVERIFY(!port.messages.isEmpty());
    for (QList<QByteArray> out = sim.TakeOutput(); !out.isEmpty(); out = sim.TakeOutput()) {
        for (const QByteArray& reply : out)
            rig.api()->MAPI_readMIDIFromPort(0, reply.constData() + 1, int(reply.size()) - 1,
                                            true, false);
    }
    QVERIFY(receiver.errors.isEmpty());
    QVERIFY(receiver.blocks > 0);
    QVERIFY(!receiver.progress.isEmpty());
    QCOMPARE(receiver.progress.last(), 100);
    // The console holds the instrument's bank now.
    int size = 0;
    const unsigned char* voice = memory.controller()->GetVoiceMem(0, 127, &size);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(voice), size), data);

    // Stopping drops the engine's connections to the receiver.
    memory.stopBulkRequest();
    const int blocks = receiver.blocks;
    memory.requestUserVoiceBulk(1, nullptr, -1);
    for (QList<QByteArray> out = sim.TakeOutput(); !out.isEmpty(); out = sim.TakeOutput()) {
        for (const QByteArray& reply : out)
            rig.api()->MAPI_readMIDIFromPort(0, reply.constData() + 1, int(reply.size()) - 1,
                                            true, false);
    }
    QCOMPARE(receiver.blocks, blocks);
}

QTEST_MAIN(TestSynthMemory)
#include "tst_synthmemory.moc"
