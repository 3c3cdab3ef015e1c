// The parameter controller over a complete small installation (data/controller): the build
// order and its failures, the MIDI ports, the expansion boards, parameter access, conversions,
// texts and the messages of a parameter write.

#include "asgnstyle.h"
#include "dispstyle.h"
#include "editorblk.h"
#include "installedmodel.h"
#include "modulepath.h"
#include "pluginboardblk.h"
#include "prmctrl.h"
#include "recordingport.h"
#include "strarray.h"

#include <QStandardPaths>
#include <QTest>

namespace {

using Bytes = QByteArray;

// One observable of each list of the build, in build order.
enum Step { Headers, Formats, Blocks, BankAddresses, Boards, DisplayStyles, AssignStyles, Steps };

// Gives a count that is above zero once the list of that step is built and 0 while it is empty.
// The failure test loops over Step by number, so its order must follow the build order; a new list
// needs its enumerator at the right position and a case here. An unknown step gives -1, which
// neither check accepts.
int listContent(CPrmCtrl& controller, int step)
{
    switch (step) {
    case Headers: return controller.GetLibHdrNum(0);
    case Formats: return controller.GetMidiTypeSize();
    case Blocks: return controller.GetBlkCount();
    case BankAddresses: return controller.BlkAdrs()->GetBlkAdrsSize(0);
    case Boards: return controller.GetPlugInBoardNum();
    case DisplayStyles: return controller.GetStrTblNum();
    case AssignStyles: return controller.GetAssignTblNum();
    }
    return -1;
}

// Addresses of the fixture (type 0: element, channel, param).
const Bytes kTune = Bytes::fromHex("000000");   // 1 byte, link 0, display v - 64
const Bytes kLevel = Bytes::fromHex("000001");  // 2 bytes, assign style 4 (14 bits)
const Bytes kMode = Bytes::fromHex("000003");   // 1 byte, user assign and display style
const Bytes kVolume2 = Bytes::fromHex("100200"); // part 2 of four repeated part blocks
const Bytes kPan3 = Bytes::fromHex("100301");
const Bytes kNoParam = Bytes::fromHex("000002"); // inside the System block, no parameter

unsigned char* u8(Bytes& bytes)
{
    // Calling data() on a non-const array detaches it from shared copies, so a write through the
    // pointer stays in this array. The pointer holds until the array is resized or reassigned.
    // Constants such as kTune cannot be passed directly; tests copy them into a local variable
    // first.
    return reinterpret_cast<unsigned char*>(bytes.data());
}

Bytes paramChange(const char* addressAndData)
{
    // Puts address and data into the fixed frame of a parameter change. For example, 00000041
    // gives F0 43 10 7F 00, the address 00 00 00, the value 41 and the closing F7.
    return Bytes::fromHex("F043107F00") + Bytes::fromHex(addressAndData) + Bytes::fromHex("F7");
}

// Solo and mute modes with the volume addresses of the four repeated part blocks.
const Bytes kBankList("[bank_block_adrs_list]");
// The replacement ends with the header it replaces. Without that line the entries of the bank list
// would become part of the new section, and the bank list itself would be gone.
const Bytes kWithPartVolumes("[solo_mute_info]\r\nsolo_mode=1\r\nmute_mode=1\r\nmidi_format=0\r\n"
                             "size=4\r\n0=100000\r\n1=100100\r\n2=100200\r\n3=100300\r\n"
                             "[bank_block_adrs_list]");
// Part mode with one part-assign line: data 05 at 00 02 00, no assign rule.
const Bytes kEditMode("edit_mode=0");
// Starts with the replaced line for the same reason: edit_mode must remain while part_mode and its
// section are added after it.
const Bytes kWithPartMode("edit_mode=0\r\npart_mode=1\r\n[part_mode]\r\npart_max=4\r\n"
                          "board_max=1\r\ndata_pos=0\r\ndata_status=0\r\nwaitTime=0\r\n"
                          "size=1\r\n0=0,000200,1,05");

// `text` as a one-item list when `on`, else no list: the fixture unchanged.
QByteArrayList onlyIf(bool on, const Bytes& text)
{
    // Installation takes the search texts and their replacements as two lists. Calling this with
    // the same flag for both keeps them equally long.
    return on ? QByteArrayList{text} : QByteArrayList{};
}

} // namespace

// Tests the controller against a complete installation, from the build to the bytes on the port.
// Tests that need a model create the Installation first, then the controller, and then call
// CreatePrmCtrl; the controller is given no path and finds the installation itself. In SetData the
// fourth argument reports whether the parameter has a link, and the next two decide whether links
// are followed and whether the value itself is sent.
class TestPrmCtrl : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before the other tests, so each installation is created with the standard paths already
    // in test mode.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void buildsEveryListFromTheInstallation();
    void stopsAtTheFirstListThatFails_data();
    void stopsAtTheFirstListThatFails();
    void failsWithoutMainDefinitionFileButKeepsPorts();
    void routesPortProxiesByIndex_data();
    void routesPortProxiesByIndex();
    void rebuildKeepsPortsAndSuppressionAndResetsSettings();

    void describesNoBoardAsEntryZero();
    void selectingBoardCopiesEditsOnlyWhenLeavingCheck_data();
    void selectingBoardCopiesEditsOnlyWhenLeavingCheck();
    void initialisesBoardDataFromDefaults();

    void findsParameterByAddress_data();
    void findsParameterByAddress();
    void convertsBetweenMidiAndDataForm_data();
    void convertsBetweenMidiAndDataForm();
    void givesLimitsInDataForm_data();
    void givesLimitsInDataForm();
    void showsValueTextByDisplayStyle_data();
    void showsValueTextByDisplayStyle();
    void showsStringTableEntries_data();
    void showsStringTableEntries();
    void answersNotDirtyForEveryBlock();

    void writeSendsParameterChangeAndLinkedMessages_data();
    void writeSendsParameterChangeAndLinkedMessages();
    void writeWithoutPortOrWhileSuppressedStoresSilently();
    void remoteManagerStaysSilent();

    void describesAssignTables_data();
    void describesAssignTables();
    void findsPartByVolumeAddress_data();
    void findsPartByVolumeAddress();
    void sendsPartVolumeOrSilence_data();
    void sendsPartVolumeOrSilence();
    void sendsPartAssignOnlyInPartMode_data();
    void sendsPartAssignOnlyInPartMode();
    void encodesVariableLengthQuantity_data();
    void encodesVariableLengthQuantity();
    void appendsBuiltInMetaEvents_data();
    void appendsBuiltInMetaEvents();
    void showsEditBufferByteAtFirstHeaderItem_data();
    void showsEditBufferByteAtFirstHeaderItem();
    void keepsNoParameterLists();
};

// --- building the model ---

void TestPrmCtrl::buildsEveryListFromTheInstallation()
{
    Installation installation;
    CPrmCtrl controller(nullptr);
    QVERIFY(controller.CreatePrmCtrl(0));
    // The step number is the failure message, so a failed run tells which list stayed empty.
    for (int step = 0; step < Steps; ++step)
        QVERIFY2(listContent(controller, step) > 0, qPrintable(QString::number(step)));
    // The folder ends with a slash; the file path below is that folder with the file name added.
    QCOMPARE(controller.DefinitionFolder(), installation.module + "/KPEDITOR/KT5_7/");
    QCOMPARE(controller.MainDefinitionFile(), installation.module + "/KPEDITOR/KT5_7/VEKT5_7.tpm");
    // Expansion boards are loaded but none is selected: -1 is the state after a fresh build.
    QCOMPARE(controller.GetSelectedPlugInBoardNo(), -1);
}

void TestPrmCtrl::stopsAtTheFirstListThatFails_data()
{
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<int>("failingStep");

    // Renaming a header leaves the entries in the file but hides them from the lookup, which is
    // how most rows simulate a missing section.
    const QByteArray renamed("[Renamed]");
    QTest::newRow("header templates") << QByteArray("[LibHdrTplList]") << renamed << int(Headers);
    QTest::newRow("message formats") << QByteArray("[midi_format]") << renamed << int(Formats);
    QTest::newRow("blocks") << QByteArray("[block_list]") << renamed << int(Blocks);
    // The initialisation links belong to the block step, so the blocks may already have been read
    // when this row fails.
    QTest::newRow("initialisation links") << QByteArray("[InitLinkList]") << renamed
                                          << int(Blocks);
    QTest::newRow("bank block addresses") << QByteArray("[bank_block_adrs_list]") << renamed
                                          << int(BankAddresses);
    QTest::newRow("display styles") << QByteArray("[DispStyleList]") << renamed
                                    << int(DisplayStyles);
    QTest::newRow("assign styles") << QByteArray("[AssignStyleList]") << renamed
                                   << int(AssignStyles);
    QTest::newRow("assign value lists") << QByteArray("[AssignStyleDataList]") << renamed
                                        << int(AssignStyles);
    // The count is far beyond the two blocks present. The build has to stop there instead of
    // creating entries without data.
    QTest::newRow("block count beyond its keys") << QByteArray("[block_list]\r\nsize=2")
                                                 << QByteArray("[block_list]\r\nsize=99999")
                                                 << int(Blocks);
    // A negative count must fail the build too, not be taken for an empty table.
    QTest::newRow("negative table count") << QByteArray("[DispStyleList]\r\nsize=1")
                                          << QByteArray("[DispStyleList]\r\nsize=-5")
                                          << int(DisplayStyles);
}

void TestPrmCtrl::stopsAtTheFirstListThatFails()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(int, failingStep);
    Installation installation({from}, {to});
    CPrmCtrl controller(nullptr);

    // The result is false whichever step fails; the two loops below find out how far the build
    // came.
    QVERIFY(!controller.CreatePrmCtrl(0));
    // Lists built before the failure keep their content. For the display styles, step 5, steps 0
    // to 4 must be filled and step 6 must be empty.
    for (int step = 0; step < failingStep; ++step)
        QVERIFY2(listContent(controller, step) > 0, qPrintable(QString::number(step)));
    // Starts one past the failing step: that list itself is not checked, because it may be partly
    // filled.
    for (int step = failingStep + 1; step < Steps; ++step)
        QVERIFY2(listContent(controller, step) == 0, qPrintable(QString::number(step)));
    QVERIFY(!controller.m_bPresetVoiceStored);
}

void TestPrmCtrl::failsWithoutMainDefinitionFileButKeepsPorts()
{
    // The third argument leaves out the main definition file.
    Installation installation({}, {}, false);
    CPrmCtrl controller(nullptr);
    RecordingPort port;
    QVERIFY(!controller.CreatePrmCtrl(0));
    QCOMPARE(controller.GetBlkCount(), 0);
    QCOMPARE(controller.GetMidiTypeSize(), 0);
    // Ports are stored apart from the model, so one can be attached and read back after a failed
    // build.
    controller.SetMIDI(&port, 0);
    QCOMPARE(controller.MIDI(0), &port);
}

void TestPrmCtrl::routesPortProxiesByIndex_data()
{
    QTest::addColumn<int>("attached");
    QTest::addColumn<int>("asked");
    QTest::addColumn<bool>("suppressed");
    QTest::addColumn<bool>("answers");

    QTest::newRow("instrument port") << 0 << 0 << false << true;
    QTest::newRow("remote port") << 1 << 1 << false << true;
    // A port attached as remote must not answer for the instrument.
    QTest::newRow("ports are separate") << 1 << 0 << false << false;
    QTest::newRow("index 2 is not stored") << 2 << 2 << false << false;
    QTest::newRow("negative index") << -1 << -1 << false << false;
    // Suppression hides an attached port behind a null answer.
    QTest::newRow("suppressed") << 0 << 0 << true << false;
}

void TestPrmCtrl::routesPortProxiesByIndex()
{
    QFETCH(int, attached);
    QFETCH(int, asked);
    QFETCH(bool, suppressed);
    QFETCH(bool, answers);
    // No model is built here: the port functions work on a controller that has just been
    // constructed.
    CPrmCtrl controller(nullptr);
    RecordingPort port;

    controller.SetMIDI(&port, attached);
    controller.SuppressMIDI(suppressed);
    QCOMPARE(controller.MIDI(asked), answers ? &port : nullptr);
    // Asking for both valid ports shows that the invalid index was dropped and not moved to the
    // nearest slot.
    if (attached == 2 || attached == -1) {
        QCOMPARE(controller.MIDI(0), nullptr);
        QCOMPARE(controller.MIDI(1), nullptr);
    }
}

void TestPrmCtrl::rebuildKeepsPortsAndSuppressionAndResetsSettings()
{
    Installation installation;
    CPrmCtrl controller(nullptr);
    RecordingPort port;
    QVERIFY(controller.CreatePrmCtrl(0));
    controller.SetMIDI(&port, 0);
    controller.SuppressMIDI(true);
    // Both values differ from 0, so the reset by the second build can be seen.
    controller.m_nDeviceNo = 5;
    controller.m_nMidiCh = 3;

    QVERIFY(controller.CreatePrmCtrl(0));
    // The port is still attached, but the suppression also survived the rebuild and hides it.
    // Lifting it below brings the same port back, which proves both.
    QCOMPARE(controller.MIDI(0), nullptr);
    QCOMPARE(controller.m_nDeviceNo, 0);
    QCOMPARE(controller.m_nMidiCh, 0);
    controller.SuppressMIDI(false);
    QCOMPARE(controller.MIDI(0), &port);
    // Two blocks, not four: the second build replaces the first instead of adding to it.
    QCOMPARE(controller.GetBlkCount(), 2);
}

// --- expansion boards ---

void TestPrmCtrl::describesNoBoardAsEntryZero()
{
    Installation installation;
    CPrmCtrl controller(nullptr);
    QVERIFY(controller.CreatePrmCtrl(0));

    PLUGIN_BOARD_INFO info;
    // Entry 0 stands for no board and succeeds with a row of dashes as its name, so a list of
    // choices can show it like the others.
    QVERIFY(controller.GetPlugInBoardInfo(0, info));
    QCOMPARE(info.name, QStringLiteral("----------"));
    // The information counts from 1 while GetPlugInBoardData counts from 0: entry 1 and data index
    // 0 both are Board One. Mixing the two picks the wrong board or none.
    QVERIFY(controller.GetPlugInBoardInfo(1, info));
    QCOMPARE(info.name, QStringLiteral("Board One"));
    QCOMPARE(info.msb, 63);
    QCOMPARE(info.productNo, 1);
    QVERIFY(!controller.GetPlugInBoardInfo(2, info));
    QVERIFY(!controller.GetPlugInBoardInfo(-1, info));
    QCOMPARE(controller.GetPlugInBoardData(0)->name, QStringLiteral("Board One"));
    QCOMPARE(controller.GetPlugInBoardData(1), nullptr);
}

void TestPrmCtrl::selectingBoardCopiesEditsOnlyWhenLeavingCheck_data()
{
    QTest::addColumn<bool>("checkFirst");
    QTest::addColumn<int>("board");
    QTest::addColumn<bool>("check");
    QTest::addColumn<bool>("copies");

    // Three conditions must meet for a copy: the check was on before, it is off now, and a board
    // is being selected. The other rows each break one of them or two.
    QTest::newRow("leaving check stores the edits") << true << 0 << false << true;
    QTest::newRow("without check before") << false << 0 << false << false;
    QTest::newRow("entering check") << false << 0 << true << false;
    QTest::newRow("staying in check") << true << 0 << true << false;
    QTest::newRow("leaving check to no board") << true << -1 << false << false;
}

void TestPrmCtrl::selectingBoardCopiesEditsOnlyWhenLeavingCheck()
{
    QFETCH(bool, checkFirst);
    QFETCH(int, board);
    QFETCH(bool, check);
    QFETCH(bool, copies);
    Installation installation;
    CPrmCtrl controller(nullptr);
    QVERIFY(controller.CreatePrmCtrl(0));
    bool linked = false;
    // Stores a recognisable edit in the model's own block, with links and sending switched off.
    Bytes level = Bytes::fromHex("0506");
    Bytes address = kLevel;
    QVERIFY(controller.SetData(0, u8(address), u8(level), linked, 0, 0, false, 0));

    if (checkFirst) {
        // Turns the check on with the board selected; the next call goes back to the model's block
        // but leaves the check on.
        controller.SelectPlugInBoard(0, true);
        controller.SelectPlugInBoard(-1, true); // the model's own block again
    }
    controller.SelectPlugInBoard(board, check);

    QCOMPARE(controller.GetSelectedPlugInBoardNo(), board);
    QCOMPARE(controller.m_bPlugInBoardCheck, check);
    const BLK& boardBlock = controller.GetPlugInBoardData(0)->blocks.at(0);
    const Bytes boardEdit(reinterpret_cast<const char*>(boardBlock.editData), boardBlock.dataSize);
    // The copied block reads 40 for the tune default, 05 06 for the edited level and 00 for the
    // mode. Without a copy the board keeps its own bytes 11 12 13 14.
    QCOMPARE(boardEdit, copies ? Bytes::fromHex("40050600") : Bytes::fromHex("11121314"));
}

void TestPrmCtrl::initialisesBoardDataFromDefaults()
{
    Installation installation;
    CPrmCtrl controller(nullptr);
    QVERIFY(controller.CreatePrmCtrl(0));
    BLK& block = controller.GetPlugInBoardData(0)->blocks[0];
    // Fills both buffers with a value that does not occur in the defaults, so a buffer that was
    // not reset shows up.
    std::memset(block.editData, 0x7F, block.dataSize);
    std::memset(block.secondData, 0x7F, block.dataSize);

    QCOMPARE(controller.InitPlugInBoardData(), 1);
    const Bytes defaults = Bytes::fromHex("11121314");
    QCOMPARE(Bytes(reinterpret_cast<const char*>(block.editData), 4), defaults);
    // The second buffer is reset along with the edit buffer; a change that resets just one of them
    // fails here.
    QCOMPARE(Bytes(reinterpret_cast<const char*>(block.secondData), 4), defaults);
}

// --- parameter access ---

void TestPrmCtrl::findsParameterByAddress_data()
{
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("size");
    QTest::addColumn<QByteArray>("minimum");
    QTest::addColumn<QByteArray>("maximum");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("name");

    QTest::newRow("one byte") << kTune << true << 1 << Bytes::fromHex("00")
                              << Bytes::fromHex("7F") << Bytes::fromHex("40") << "Tune";
    // Address 00 00 01 is the start of the parameter, and its two bytes are returned as one value.
    QTest::newRow("two bytes from two lines") << kLevel << true << 2 << Bytes::fromHex("0000")
                                              << Bytes::fromHex("7F7F") << Bytes::fromHex("0102")
                                              << "Level";
    // The middle address byte is the part counted from zero, so 02 selects the third of the four
    // blocks.
    QTest::newRow("repeated block, third part") << kVolume2 << true << 1 << Bytes::fromHex("00")
                                                << Bytes::fromHex("7F") << Bytes::fromHex("64")
                                                << "Volume";
    QTest::newRow("repeated block, fourth part") << kPan3 << true << 1 << Bytes::fromHex("00")
                                                 << Bytes::fromHex("7F") << Bytes::fromHex("40")
                                                 << "Pan";
    // This address is the second byte of Level. A parameter is found by its first address only,
    // not by one inside it.
    QTest::newRow("no parameter at the address") << kNoParam << false << 0 << Bytes() << Bytes()
                                                 << Bytes() << QString();
    // The parts run from 0 to 3, so 04 is the first address beyond the repeated blocks.
    QTest::newRow("part beyond the range") << Bytes::fromHex("100400") << false << 0 << Bytes()
                                           << Bytes() << Bytes() << QString();
}

void TestPrmCtrl::findsParameterByAddress()
{
    QFETCH(QByteArray, address);
    QFETCH(bool, found);
    QFETCH(int, size);
    QFETCH(QByteArray, minimum);
    QFETCH(QByteArray, maximum);
    QFETCH(QByteArray, value);
    QFETCH(QString, name);
    Installation installation;
    CPrmCtrl controller(nullptr);
    QVERIFY(controller.CreatePrmCtrl(0));

    PRMINFO info;
    QCOMPARE(controller.GetPrmInfo(0, u8(address), info), found);
    // This form of GetData hands out a pointer and a size; the form at the end of the test copies
    // into an array of the caller.
    unsigned char* data = nullptr;
    unsigned char dataSize = 0;
    QCOMPARE(controller.GetData(0, u8(address), data, dataSize), found);
    unsigned char* def = nullptr;
    unsigned char defSize = 0;
    QCOMPARE(controller.GetDef(0, u8(address), def, defSize), found);
    // The remaining checks read through the pointers, which are not expected to point to anything
    // when the address was refused.
    if (!found)
        return;
    QCOMPARE(int(info.size), size);
    QCOMPARE(Bytes(reinterpret_cast<const char*>(info.min), size), minimum);
    QCOMPARE(Bytes(reinterpret_cast<const char*>(info.max), size), maximum);
    QCOMPARE(info.name, name);
    QCOMPARE(int(dataSize), size);
    QCOMPARE(Bytes(reinterpret_cast<const char*>(data), size), value);
    // No write has happened since the build, so the default and the edit value must be the same.
    QCOMPARE(Bytes(reinterpret_cast<const char*>(def), defSize), value);
    // The copying form is not told a length, so the array must already have the size of the
    // parameter.
    Bytes copy(size, '\0');
    QVERIFY(controller.GetData(0, u8(address), u8(copy)));
    QCOMPARE(copy, value);
}

void TestPrmCtrl::convertsBetweenMidiAndDataForm_data()
{
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<QByteArray>("midi");
    QTest::addColumn<QByteArray>("data");

    // Each MIDI byte carries seven bits: 7F shifted left by 7 plus 7F gives 3FFF.
    QTest::newRow("built-in 14 bits") << kLevel << Bytes::fromHex("7F7F") << Bytes::fromHex("3FFF");
    QTest::newRow("built-in copy") << kTune << Bytes::fromHex("41") << Bytes::fromHex("41");
    // The user style maps an entry number to a MIDI value. Its table holds 00, 10 and 20, so MIDI
    // 10 is entry 1 and MIDI 20 is entry 2.
    QTest::newRow("user style entry") << kMode << Bytes::fromHex("10") << Bytes::fromHex("01");
    QTest::newRow("user style last entry") << kMode << Bytes::fromHex("20") << Bytes::fromHex("02");
}

void TestPrmCtrl::convertsBetweenMidiAndDataForm()
{
    QFETCH(QByteArray, address);
    QFETCH(QByteArray, midi);
    QFETCH(QByteArray, data);
    Installation installation;
    CPrmCtrl controller(nullptr);
    QVERIFY(controller.CreatePrmCtrl(0));

    Bytes out(midi.size(), '\0');
    QVERIFY(controller.MidiToData(0, u8(address), u8(midi), u8(out)));
    QCOMPARE(out, data);
    // Source and destination are the same array, so the conversion must not overwrite a byte it
    // still has to read.
    Bytes inPlace = data;
    QVERIFY(controller.DataToMidi(0, u8(address), u8(inPlace), u8(inPlace)));
    QCOMPARE(inPlace, midi);
}

void TestPrmCtrl::givesLimitsInDataForm_data()
{
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<QByteArray>("minimum");
    QTest::addColumn<QByteArray>("maximum");

    // The limits are entry numbers: the highest is 02, although the MIDI value of that entry is
    // 20.
    QTest::newRow("user style limits") << kMode << Bytes::fromHex("00") << Bytes::fromHex("02");
    // A built-in style has no table to take limits from; the MIDI limit 7F7F is converted like a
    // value and gives 3FFF.
    QTest::newRow("built-in from MIDI limits") << kLevel << Bytes::fromHex("0000")
                                               << Bytes::fromHex("3FFF");
}

void TestPrmCtrl::givesLimitsInDataForm()
{
    QFETCH(QByteArray, address);
    QFETCH(QByteArray, minimum);
    QFETCH(QByteArray, maximum);
    Installation installation;
    CPrmCtrl controller(nullptr);
    QVERIFY(controller.CreatePrmCtrl(0));
    // The MIDI limits and the size of the two arrays come from here, so this lookup has to be
    // first.
    PRMINFO info;
    QVERIFY(controller.GetPrmInfo(0, u8(address), info));

    Bytes low(info.size, '\0');
    Bytes high(info.size, '\0');
    QVERIFY(controller.MidiToDataMin(0, u8(address), info.min, u8(low)));
    QVERIFY(controller.MidiToDataMax(0, u8(address), info.max, u8(high)));
    QCOMPARE(low, minimum);
    QCOMPARE(high, maximum);
}

void TestPrmCtrl::showsValueTextByDisplayStyle_data()
{
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QByteArray>("text");

    // The style subtracts 64: the data byte 40 is 64 and shows as 0.
    QTest::newRow("offset style") << kTune << Bytes::fromHex("40") << true << Bytes("0");
    QTest::newRow("offset style, part") << kPan3 << Bytes::fromHex("00") << true << Bytes("-64");
    QTest::newRow("string table") << kMode << Bytes::fromHex("02") << true << Bytes("Auto");
    // A value without a table entry is refused, and the caller's text stays as it was.
    QTest::newRow("value missing from table") << kMode << Bytes::fromHex("05") << false
                                              << Bytes("untouched");
    QTest::newRow("style without text") << kLevel << Bytes::fromHex("0001") << false
                                        << Bytes("untouched");
    QTest::newRow("no parameter") << kNoParam << Bytes::fromHex("00") << false
                                  << Bytes("untouched");
}

void TestPrmCtrl::showsValueTextByDisplayStyle()
{
    QFETCH(QByteArray, address);
    QFETCH(QByteArray, data);
    QFETCH(bool, shown);
    QFETCH(QByteArray, text);
    Installation installation;
    CPrmCtrl controller(nullptr);
    QVERIFY(controller.CreatePrmCtrl(0));

    // The starting text makes it visible whether a refused call wrote into the buffer. The size
    // must come from kValTextSize, as the function is not told how long the buffer is.
    char buffer[CPrmCtrl::kValTextSize] = "untouched";
    QCOMPARE(controller.GetValToStr(0, u8(address), u8(data), buffer), shown);
    QCOMPARE(QByteArray(buffer), text);
}

void TestPrmCtrl::showsStringTableEntries_data()
{
    QTest::addColumn<uint>("table");
    QTest::addColumn<uint>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("entry") << 0u << 1u << "On";
    // A value without an entry comes back as its two-digit lower-case hexadecimal key: 11 becomes
    // 0b.
    QTest::newRow("missing value keeps the digits") << 0u << 11u << "0b";
    // The fixture has a single table, so index 1 is past the end and gives an empty text.
    QTest::newRow("past the last table") << 1u << 0u << QString();
}

void TestPrmCtrl::showsStringTableEntries()
{
    QFETCH(uint, table);
    QFETCH(uint, value);
    QFETCH(QString, text);
    Installation installation;
    CPrmCtrl controller(nullptr);
    QVERIFY(controller.CreatePrmCtrl(0));
    QCOMPARE(controller.GetStrTblKeyData(table, value), text);
}

void TestPrmCtrl::answersNotDirtyForEveryBlock()
{
    Installation installation;
    CPrmCtrl controller(nullptr);
    QVERIFY(controller.CreatePrmCtrl(0));
    // Neither 9 nor the pointer below is a value the call is expected to give, so both changes can
    // be seen.
    unsigned char blockDirty = 9;
    unsigned char* byteDirty = reinterpret_cast<unsigned char*>(&blockDirty);
    QCOMPARE(controller.GetBlkAndParamDirtyFlag(0, blockDirty, byteDirty), 0);
    QCOMPARE(blockDirty, 0);
    QCOMPARE(byteDirty, nullptr);
    QCOMPARE(controller.GetParamDirtyFlag(0, 4), 0); // the block's data size
    QCOMPARE(controller.GetBlkParamCount(2), 0);     // past the last block
    blockDirty = 9;
    // The return value is 0 for a missing block as well. Only the untouched 9 tells this case from
    // a block that is not dirty.
    QCOMPARE(controller.GetBlkAndParamDirtyFlag(2, blockDirty, byteDirty), 0);
    QCOMPARE(blockDirty, 9);
}

// --- parameter writes ---

void TestPrmCtrl::writeSendsParameterChangeAndLinkedMessages_data()
{
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("link");
    QTest::addColumn<int>("midi");
    QTest::addColumn<bool>("linked");
    QTest::addColumn<QList<QByteArray>>("messages");
    QTest::addColumn<QByteArray>("mode");

    const Bytes tune = paramChange("00000041");
    // The link turns the tune value 41 into the mode value 10, so this is the message of the
    // linked write.
    const Bytes modeByLink = paramChange("00000310");
    const Bytes modeDefault = Bytes::fromHex("00");
    // The order matters: the parameter's own message goes out before the linked one. The last
    // column is the mode stored afterwards.
    QTest::newRow("value, then its link") << kTune << Bytes::fromHex("41") << 1 << 1 << true
                                          << QList<Bytes>{tune, modeByLink} << Bytes::fromHex("10");
    QTest::newRow("without link") << kTune << Bytes::fromHex("41") << 0 << 1 << false
                                  << QList<Bytes>{tune} << modeDefault;
    // Switching MIDI off silences just the direct message; the linked write still sends its own.
    QTest::newRow("without MIDI the link still sends") << kTune << Bytes::fromHex("41") << 1 << 0
                                                       << true << QList<Bytes>{modeByLink}
                                                       << Bytes::fromHex("10");
    // The flag reports that the parameter has links, not that one was carried out: 30 has no
    // mapping, so no second message follows and the mode keeps its default.
    QTest::newRow("value the link does not map") << kTune << Bytes::fromHex("30") << 1 << 1 << true
                                                 << QList<Bytes>{paramChange("00000030")}
                                                 << modeDefault;
    QTest::newRow("neither") << kTune << Bytes::fromHex("41") << 0 << 0 << false << QList<Bytes>{}
                             << modeDefault;
    // Level has no link, so the flag is false even though following links was requested.
    QTest::newRow("two bytes") << kLevel << Bytes::fromHex("017F") << 1 << 1 << false
                               << QList<Bytes>{paramChange("000001017F")} << modeDefault;
    QTest::newRow("repeated part") << kVolume2 << Bytes::fromHex("50") << 1 << 1 << false
                                   << QList<Bytes>{paramChange("10020050")} << modeDefault;
}

// The integration path: a complete model, a write with its link, the bytes on port 0.
void TestPrmCtrl::writeSendsParameterChangeAndLinkedMessages()
{
    QFETCH(QByteArray, address);
    QFETCH(QByteArray, value);
    QFETCH(int, link);
    QFETCH(int, midi);
    QFETCH(bool, linked);
    QFETCH(QList<QByteArray>, messages);
    QFETCH(QByteArray, mode);
    Installation installation;
    CPrmCtrl controller(nullptr);
    QVERIFY(controller.CreatePrmCtrl(0));
    RecordingPort port;
    controller.SetMIDI(&port, 0);

    // Starts with the opposite of the expected result, so the comparison fails if SetData leaves
    // the flag unset.
    bool drove = !linked;
    QVERIFY(controller.SetData(0, u8(address), u8(value), drove, link, midi, false, 0));
    QCOMPARE(drove, linked);
    QCOMPARE(port.messages, messages);
    Bytes stored(value.size(), '\0');
    QVERIFY(controller.GetData(0, u8(address), u8(stored)));
    // The value is stored in each row, including the one where neither a link nor a message was
    // wanted.
    QCOMPARE(stored, value);
    // Reads the target of the link to show that a linked write changes the stored mode and does
    // not just send a message.
    Bytes modeAddress = kMode;
    Bytes modeValue(1, '\0');
    QVERIFY(controller.GetData(0, u8(modeAddress), u8(modeValue)));
    QCOMPARE(modeValue, mode);
}

void TestPrmCtrl::writeWithoutPortOrWhileSuppressedStoresSilently()
{
    Installation installation;
    CPrmCtrl controller(nullptr);
    QVERIFY(controller.CreatePrmCtrl(0));
    RecordingPort port;
    bool linked = false;
    Bytes address = kVolume2;
    Bytes value = Bytes::fromHex("11");
    // A missing port is no error: the write succeeds and stores the value.
    QVERIFY(controller.SetData(0, u8(address), u8(value), linked, 1, 1, false, 0));

    controller.SetMIDI(&port, 0);
    controller.SuppressMIDI(true);
    // Differs from the first value, so the check below proves that the suppressed write was
    // stored.
    value = Bytes::fromHex("22");
    QVERIFY(controller.SetData(0, u8(address), u8(value), linked, 1, 1, false, 0));
    QVERIFY(port.messages.isEmpty());
    Bytes stored(1, '\0');
    QVERIFY(controller.GetData(0, u8(address), u8(stored)));
    QCOMPARE(stored, value);

    Bytes missing = kNoParam;
    // Suppression is lifted first, so the silence that follows is due to the unknown address and
    // not to a hidden port.
    controller.SuppressMIDI(false);
    QVERIFY(!controller.SetData(0, u8(missing), u8(value), linked, 1, 1, false, 0));
    QVERIFY(port.messages.isEmpty());
}

void TestPrmCtrl::remoteManagerStaysSilent()
{
    RecordingPort remote;
    {
        // The inner block destroys the controller before the last check, so a message sent while
        // it shuts down would be recorded too.
        CPrmCtrl controller(nullptr);
        controller.SetMIDI(&remote, 1);
        QVERIFY(!CPrmCtrl::IsRemoteCtrlMode());
        QVERIFY(!controller.RemoteCtrlMng()->IsEnabled());
        // A refresh must not switch the manager on, even with the remote port attached.
        controller.RemoteCtrlMng()->Refresh(15);
        QVERIFY(!controller.RemoteCtrlMng()->IsEnabled());
    }
    QVERIFY(remote.messages.isEmpty());
}

// --- built, called nowhere in the system ---

void TestPrmCtrl::describesAssignTables_data()
{
    QTest::addColumn<QByteArrayList>("from");
    QTest::addColumn<QByteArrayList>("to");
    QTest::addColumn<int>("table");
    QTest::addColumn<int>("entry");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");

    // Empty lists mean no replacement, so those rows use the fixture as it is.
    const QByteArrayList none;
    const QByteArrayList oneByte{"prmSize=1\r\nsize=3\r\n0=00\r\n1=10\r\n2=20"};
    const QByteArrayList twoBytes{"prmSize=2\r\nsize=2\r\n0=0000\r\n1=01FF"};
    // Each byte is written as a decimal number three places wide, padded with blanks.
    QTest::newRow("first entry") << none << none << 0 << 0 << 3 << "  0";
    QTest::newRow("last entry") << none << none << 0 << 2 << 3 << " 32";
    // The table exists, so its count is still 3; only the text is empty. A missing table gives a
    // count of 0 as well.
    QTest::newRow("entry past the table") << none << none << 0 << 3 << 3 << QString();
    QTest::newRow("negative entry") << none << none << 0 << -1 << 3 << QString();
    // The entry 01FF is written byte by byte: blank, blank, 1 for the first and 255 for the
    // second, with nothing between them. It is not shown as one 16-bit number.
    QTest::newRow("two bytes an entry") << oneByte << twoBytes << 0 << 1 << 2 << "  1255";
    QTest::newRow("past the last table") << none << none << 1 << 0 << 0 << QString();
    QTest::newRow("negative table") << none << none << -1 << 0 << 0 << QString();
}

void TestPrmCtrl::describesAssignTables()
{
    QFETCH(QByteArrayList, from);
    QFETCH(QByteArrayList, to);
    QFETCH(int, table);
    QFETCH(int, entry);
    QFETCH(int, count);
    QFETCH(QString, text);
    Installation installation(from, to);
    CPrmCtrl controller(nullptr);
    QVERIFY(controller.CreatePrmCtrl(0));

    QCOMPARE(controller.GetAssignKeyNum(table), count);
    QCOMPARE(controller.GetAssignTblData(table, entry), text);
}

void TestPrmCtrl::findsPartByVolumeAddress_data()
{
    QTest::addColumn<bool>("volumes");
    QTest::addColumn<QList<uint>>("address");
    QTest::addColumn<int>("part");

    // The address is given as one number per byte, and the answer is the position in the list of
    // volume addresses, counted from zero.
    QTest::newRow("first part") << true << QList<uint>{0x10, 0x00, 0x00} << 0;
    QTest::newRow("third part") << true << QList<uint>{0x10, 0x02, 0x00} << 2;
    QTest::newRow("last part") << true << QList<uint>{0x10, 0x03, 0x00} << 3;
    // The address belongs to the third part but is its pan, so matching the part alone is not
    // enough.
    QTest::newRow("another parameter of a part") << true << QList<uint>{0x10, 0x02, 0x01} << -1;
    QTest::newRow("no volume addresses") << false << QList<uint>{0x10, 0x00, 0x00} << -1;
}

void TestPrmCtrl::findsPartByVolumeAddress()
{
    QFETCH(bool, volumes);
    QFETCH(QList<uint>, address);
    QFETCH(int, part);
    Installation installation(onlyIf(volumes, kBankList), onlyIf(volumes, kWithPartVolumes));
    CPrmCtrl controller(nullptr);
    QVERIFY(controller.CreatePrmCtrl(0));

    QCOMPARE(controller.GetVolumeAddressIndex(address.data()), part);
    // A null address is answered like an unknown one, with or without volume addresses.
    QCOMPARE(controller.GetVolumeAddressIndex(nullptr), -1);
}

void TestPrmCtrl::sendsPartVolumeOrSilence_data()
{
    QTest::addColumn<bool>("volumes");
    QTest::addColumn<int>("part");
    QTest::addColumn<bool>("zero");
    QTest::addColumn<QList<QByteArray>>("messages");

    // 64 is the volume the third part has after the build; it is read from the edit buffer and
    // sent to that part's address.
    QTest::newRow("stored volume") << true << 2 << false
                                   << QList<Bytes>{paramChange("10020064")};
    QTest::newRow("silenced") << true << 2 << true << QList<Bytes>{paramChange("10020000")};
    // Four addresses are listed, so index 4 is the first one past them and nothing is sent.
    QTest::newRow("part past the last") << true << 4 << false << QList<Bytes>{};
    QTest::newRow("no volume addresses") << false << 0 << false << QList<Bytes>{};
}

void TestPrmCtrl::sendsPartVolumeOrSilence()
{
    QFETCH(bool, volumes);
    QFETCH(int, part);
    QFETCH(bool, zero);
    QFETCH(QList<QByteArray>, messages);
    Installation installation(onlyIf(volumes, kBankList), onlyIf(volumes, kWithPartVolumes));
    CPrmCtrl controller(nullptr);
    QVERIFY(controller.CreatePrmCtrl(0));
    RecordingPort port;
    controller.SetMIDI(&port, 0);

    controller.SendVolumeParam(part, zero);
    QCOMPARE(port.messages, messages);
    // Silencing sends a zero but does not store it. The edit buffer still holds 64, so a later
    // call without the zero flag can bring the part's volume back.
    Bytes address = kVolume2;
    Bytes stored(1, '\0');
    QVERIFY(controller.GetData(0, u8(address), u8(stored)));
    QCOMPARE(stored, Bytes::fromHex("64"));
}

void TestPrmCtrl::sendsPartAssignOnlyInPartMode_data()
{
    QTest::addColumn<bool>("partMode");
    QTest::addColumn<QList<QByteArray>>("messages");

    // The message is made from the single line of the part section: address 00 02 00 and data 05.
    QTest::newRow("part mode") << true << QList<Bytes>{paramChange("00020005")};
    QTest::newRow("voice editing") << false << QList<Bytes>{};
}

void TestPrmCtrl::sendsPartAssignOnlyInPartMode()
{
    QFETCH(bool, partMode);
    QFETCH(QList<QByteArray>, messages);
    // The line with edit_mode is replaced only for the first row; the other keeps the fixture
    // without a part mode.
    Installation installation(onlyIf(partMode, kEditMode), onlyIf(partMode, kWithPartMode));
    CPrmCtrl controller(nullptr);
    QVERIFY(controller.CreatePrmCtrl(0));
    RecordingPort port;
    controller.SetMIDI(&port, 0);

    // The call takes no arguments and gives no result, so the recorded messages are the sole
    // evidence of what it did.
    controller.SendPartAssign();
    QCOMPARE(port.messages, messages);
}

void TestPrmCtrl::encodesVariableLengthQuantity_data()
{
    QTest::addColumn<qulonglong>("value");
    QTest::addColumn<QByteArray>("bytes");

    // Each byte holds seven bits of the number, highest group first, and the top bit is set on all
    // bytes but the last. The rows test both sides of each change in length.
    QTest::newRow("zero") << 0ull << Bytes::fromHex("00");
    QTest::newRow("largest of one byte") << 0x7Full << Bytes::fromHex("7F");
    // 80 needs an eighth bit: the upper group is 1 and the lower is 0, which gives 81 00.
    QTest::newRow("smallest of two bytes") << 0x80ull << Bytes::fromHex("8100");
    // 2000 shifted right by 7 is 40; with the top bit set it becomes C0, followed by 00.
    QTest::newRow("two bytes") << 0x2000ull << Bytes::fromHex("C000");
    QTest::newRow("largest of two bytes") << 0x3FFFull << Bytes::fromHex("FF7F");
    QTest::newRow("smallest of three bytes") << 0x4000ull << Bytes::fromHex("818000");
    QTest::newRow("largest of three bytes") << 0x1FFFFFull << Bytes::fromHex("FFFF7F");
    QTest::newRow("smallest of four bytes") << 0x200000ull << Bytes::fromHex("81808000");
    QTest::newRow("largest of four bytes") << 0x0FFFFFFFull << Bytes::fromHex("FFFFFF7F");
    // Four bytes hold 28 bits. This value needs a 29th, so it is refused and not cut.
    QTest::newRow("too large for four bytes") << 0x10000000ull << Bytes();
}

void TestPrmCtrl::encodesVariableLengthQuantity()
{
    QFETCH(qulonglong, value);
    QFETCH(QByteArray, bytes);
    CPrmCtrl controller(nullptr);

    // One byte more than the widest quantity, to see that nothing is written past it.
    Bytes out(CPrmCtrl::kMaxVarLenBytes + 1, '\x55');
    // 99 is not a possible length, so the refused case can show that the variable was left alone.
    unsigned long length = 99;
    QCOMPARE(controller.GetVarLenQnt(value, u8(out), &length), !bytes.isEmpty());
    if (bytes.isEmpty()) {
        // A refusal changes neither the length nor a single byte of the buffer.
        QCOMPARE(length, 99ul);
        QCOMPARE(out, Bytes(CPrmCtrl::kMaxVarLenBytes + 1, '\x55'));
    } else {
        QCOMPARE(length, static_cast<unsigned long>(bytes.size()));
        QCOMPARE(out.left(bytes.size()), bytes);
        // The bytes after the encoded quantity still have the filler value, so the function wrote
        // no more than the length it reported.
        QCOMPARE(out.mid(bytes.size()), Bytes(out.size() - bytes.size(), '\x55'));
    }
    // The form without a buffer returns the bytes as characters of a string. Converting to Latin-1
    // gives them back one for one; a refused value becomes an empty string, while zero must stay
    // one character long.
    QCOMPARE(controller.GetVarLenQnt(value).toLatin1(), bytes);
}

void TestPrmCtrl::appendsBuiltInMetaEvents_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("event");

    // The leading 00 is the delta time and 04 the data length. The denominator is stored as a
    // power of two, so 04 02 means 4/4.
    QTest::newRow("time signature 4/4") << int(CPrmCtrl::kMetaTimeSignature)
                                        << Bytes::fromHex("00FF580404021808");
    // The tempo is given in microseconds per quarter note: 07A120 is 500000, and 60000000 divided
    // by that is 120 beats a minute.
    QTest::newRow("tempo 120") << int(CPrmCtrl::kMetaTempo) << Bytes::fromHex("00FF510307A120");
    QTest::newRow("end of track") << int(CPrmCtrl::kMetaEndOfTrack)
                                  << Bytes::fromHex("00FF2F00");
    QTest::newRow("unknown kind") << 3 << Bytes();
    QTest::newRow("negative kind") << -1 << Bytes();
}

void TestPrmCtrl::appendsBuiltInMetaEvents()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, event);
    CPrmCtrl controller(nullptr);

    // The list already holds a note event, so the check shows that the new event is added behind
    // it and that a refused kind leaves the list unchanged.
    QList<QByteArray> events{Bytes::fromHex("0090407F")};
    QCOMPARE(controller.SetMetaEvent(kind, &events), !event.isEmpty());
    QList<QByteArray> expected{Bytes::fromHex("0090407F")};
    if (!event.isEmpty())
        expected.append(event);
    QCOMPARE(events, expected);
    // A null list is refused for the valid kinds too.
    QVERIFY(!controller.SetMetaEvent(kind, nullptr));
}

void TestPrmCtrl::showsEditBufferByteAtFirstHeaderItem_data()
{
    QTest::addColumn<QByteArrayList>("from");
    QTest::addColumn<QByteArrayList>("to");
    QTest::addColumn<int>("tpl");
    QTest::addColumn<QString>("text");

    const QByteArrayList none;
    // The fourth field of the item is the parameter address and the sixth is the length the text
    // is cut to; the rows below change one of the two.
    const QByteArrayList item{"0=1,3,0,000000,000000,10,0,Name"};
    // The byte 41 that the test writes to Tune is shown as the decimal number 65.
    QTest::newRow("written value") << none << none << 0 << "65";
    // With a length of 1 the text 65 loses its second digit. The text is cut, not the value.
    QTest::newRow("cut to the data length") << item << QByteArrayList{"0=1,3,0,000000,000000,1,0,Name"}
                                            << 0 << "6";
    // Level holds 01 02 by default, and only its first byte is shown.
    QTest::newRow("first byte of a wider parameter")
        << item << QByteArrayList{"0=1,3,0,000001,000000,10,0,Name"} << 0 << "1";
    // The address is the second byte of Level, where no parameter starts, so there is nothing to
    // show.
    QTest::newRow("item without parameter")
        << item << QByteArrayList{"0=1,3,0,000002,000000,10,0,Name"} << 0 << QString();
    QTest::newRow("template without items") << QByteArrayList{"[HdrVoice]\r\nsize=1"}
                                            << QByteArrayList{"[HdrVoice]\r\nsize=0"} << 0
                                            << QString();
    QTest::newRow("no such template") << none << none << 1 << QString();
}

void TestPrmCtrl::showsEditBufferByteAtFirstHeaderItem()
{
    QFETCH(QByteArrayList, from);
    QFETCH(QByteArrayList, to);
    QFETCH(int, tpl);
    QFETCH(QString, text);
    Installation installation(from, to);
    CPrmCtrl controller(nullptr);
    QVERIFY(controller.CreatePrmCtrl(0));
    bool linked = false;
    Bytes address = kTune;
    Bytes value = Bytes::fromHex("41");
    // Links and sending are off, so the tune byte is the only thing this write changes.
    QVERIFY(controller.SetData(0, u8(address), u8(value), linked, 0, 0, false, 0));

    QCOMPARE(controller.GetEdtBufVceName(tpl), text);
}

void TestPrmCtrl::keepsNoParameterLists()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("params.txt"));
    CPrmCtrl controller(nullptr);
    CStrArray list;
    // One entry is enough to notice if the read below clears the list or adds to it.
    list.SetAt(0, QStringLiteral("000000=64\r\n"));

    controller.WriteParamList(path, list);
    // The write call leaves no file behind, so the read that follows is given a path that does not
    // exist.
    QVERIFY(!QFile::exists(path));
    controller.ReadParamList(path, list);
    // The list comes back as it went in: a failed or empty read must not cost the caller its
    // entries.
    QCOMPARE(list.count(), 1);
    QCOMPARE(list.at(0), QStringLiteral("000000=64\r\n"));
    QCOMPARE(controller.ChangeParam(nullptr), 0);
}

QTEST_GUILESS_MAIN(TestPrmCtrl)
#include "tst_prmctrl.moc"
