// The simulated instrument over the committed definition set. Replies are read here from the
// byte layout of the set's messages, not through the simulator's own builder:
//   request  F0 43 2d 7F 00 a1 a2 a3 [interval] F7
//   dump     F0 43 0d 7F 00 count-hi count-lo a1 a2 a3 data... checksum F7
//   change   F0 43 1d 7F 00 a1 a2 a3 data F7
// where d is the device number and the checksum makes count, address, data and itself add up
// to 0 modulo 128.

#include "bulk.h"
#include "corefoundation.h"
#include "prmctrl.h"
#include "recordingport.h"
#include "siminstrument.h"
#include "utilities.h"

#include <QDirIterator>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>

using Fault = SimInstrument::Fault;
using Kind = SimInstrument::Kind;
using Direction = SimInstrument::Direction;

// Lets the two enumerations travel through test data columns: Fault as a column of its own, Kind
// inside a QList. Direction needs no such line, as it is compared only in plain code.
Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(Kind)

namespace {

// QByteArray::fromHex skips characters that are not hexadecimal digits instead of failing, so a
// mistyped literal gives a shorter or shifted message and no error.
QByteArray Hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// The cast matters where char is signed: F0 would read as -16 there, and comparisons with 0xF0 and
// the checksum sums would go wrong.
uint8_t Byte(const QByteArray& bytes, qsizetype i)
{
    return static_cast<uint8_t>(bytes.at(i));
}

// One message taken apart by Read. The fields stay at their defaults when the frame does not
// match, so an unframed message has a count of -1 and can never be Valid.
struct Dump {
    bool framed = false;     // F0 43 0d 7F 00 ... F7 with room for count, address and checksum
    int device = -1;
    // The count the message states, kept apart from data.size() so that a test can tell a wrong
    // count from a broken frame.
    int count = -1;
    QByteArray address;
    QByteArray data;
    bool checksumOk = false;

    // Checks the frame first and returns the defaults if it fails. Checksum and count are then
    // reported separately and do not stop the reading, which lets the fault tests see exactly
    // which of them was spoiled.
    static Dump Read(const QByteArray& m)
    {
        Dump d;
        // Twelve bytes are the least a dump can have: five lead bytes, two for the count, three
        // for the address, the checksum and F7. The upper half of byte 2 must be 0; it is 1 in a
        // parameter change and 2 in a request.
        if (m.size() < 12 || Byte(m, 0) != 0xF0 || Byte(m, 1) != 0x43 || (Byte(m, 2) & 0xF0) != 0
            || Byte(m, 3) != 0x7F || Byte(m, 4) != 0x00 || Byte(m, m.size() - 1) != 0xF7)
            return d;
        d.framed = true;
        d.device = Byte(m, 2);
        // Uses the same split as MakeDump: the bytes 00 52 give 82.
        d.count = Byte(m, 5) * 256 + Byte(m, 6);
        d.address = m.mid(7, 3);
        // Leaves out the ten bytes before the data and the two after it, so a message of 94 bytes
        // has 82 bytes of data and one of 12 has none.
        d.data = m.mid(10, m.size() - 12);
        int sum = 0;
        // Runs from the count up to and including the checksum, but not F7. For the header dump of
        // 0E 00 05 that is 14 + 5 + 109 = 128, which leaves 0.
        for (qsizetype i = 5; i < m.size() - 1; ++i)
            sum += Byte(m, i);
        d.checksumOk = sum % 128 == 0;
        return d;
    }
    // Three separate conditions: a message may be well framed and still have a bad checksum or a
    // count that disagrees with its data.
    bool Valid() const { return framed && checksumOk && count == data.size(); }
};

// A dump as the console would send it.
QByteArray MakeDump(const QByteArray& address, const QByteArray& data, int device = 0)
{
    QByteArray m = Hex("F043007F00");
    // The upper half of a dump's third byte is 0, so the device number alone is the whole byte; it
    // has to stay within 0 to 15, or Read no longer sees a dump.
    m[2] = static_cast<char>(device);
    m.append(static_cast<char>(data.size() >> 8)).append(static_cast<char>(data.size() & 0xFF));
    // With empty data the count is 00 00 and the address is followed directly by the checksum,
    // which is the form of the header and footer dumps.
    m += address + data;
    int sum = 0;
    for (qsizetype i = 5; i < m.size(); ++i)
        sum += Byte(m, i);
    // The outer remainder covers a sum that is already a multiple of 128: 128 - 0 would give 128,
    // which is no 7-bit value, and becomes 0. A sum of 19 gives 109.
    m.append(static_cast<char>((128 - sum % 128) % 128)).append('\xF7');
    return m;
}

// The short form, without an interval, and always for device 0. The address has to be three bytes:
// 0E 00 05 gives F0 43 20 7F 00 0E 00 05 F7.
QByteArray Request(const QByteArray& address)
{
    return Hex("F043207F00") + address + Hex("F7");
}

// Recognisable data limited to 7 bits, as SysEx requires. Since 7 is odd, the values repeat only
// after 128 bytes, so a shifted or misplaced block shows up, and two seeds less than 128 apart
// differ in every byte. Seed 3 starts 03, 0A, 11.
QByteArray Pattern(qsizetype size, int seed)
{
    QByteArray out(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        out[i] = static_cast<char>((i * 7 + seed) & 0x7F);
    return out;
}

// The installed main definition file with each text of `from` (found exactly once) replaced by
// the text of `to` at the same index, written into `folder`.
bool WriteVariant(const QString& folder, const QByteArrayList& from, const QByteArrayList& to)
{
    QFile source(QStringLiteral(KT_INSTALLATION_DIR "/") + QLatin1String(SimMemoryMap::kMainFile));
    // Opened without the Text flag, so the file's line ends stay as they are; the search texts
    // contain \r\n and would not match otherwise. Lists of unequal length are refused because
    // texts are paired by index.
    if (!source.open(QIODevice::ReadOnly) || from.size() != to.size())
        return false;
    QByteArray bytes = source.readAll();
    for (qsizetype i = 0; i < from.size(); ++i) {
        // Counted in the bytes as changed so far, so an earlier replacement must not add or remove
        // a later search text. A text that is absent or found twice fails here; otherwise a test
        // could run on an unchanged or doubly changed set.
        if (bytes.count(from.at(i)) != 1)
            return false;
        bytes.replace(from.at(i), to.at(i));
    }
    QFile variant(QDir(folder).filePath(QLatin1String(SimMemoryMap::kMainFile)));
    // A short write counts as failure too. The file is closed when the function returns, so
    // callers can load the folder straight away.
    return variant.open(QIODevice::WriteOnly) && variant.write(bytes) == bytes.size();
}

// Storage frames for bulk-out categories 0 and 1, put in front of the bulk-out list.
const QByteArray kBulkOutList = "[bulk_out_list]";
// Ends with the section title it is meant to replace, so WriteVariant adds the new section in
// front and the bulk-out list itself stays in place. A single bad line can be passed in to build a
// malformed set.
QByteArray WithStorage(const QByteArray& lines)
{
    return "[multiple_bulk_control]\r\nWaitTime=100\r\n" + lines + "\r\n" + kBulkOutList;
}
// Category 0 is framed by 0E 70 00 and 0F 70 00, category 1 by 0E 71 00 and 0F 71 00. The storage
// tests send dumps to exactly these addresses, so the two have to change together.
const QByteArray kStorageLines = "header0=0,0E7000,0E7000,0E7000,0\r\nfooter0=0,0F7000,0F7000,0F7000,0\r\n"
                                 "header1=0,0E7100,0E7100,0E7100,0\r\nfooter1=0,0F7100,0F7100,0F7100,0";

// Three address spaces whose parameter changes are channel messages, each with a block of its own:
//   type 1, control change, 1-byte addresses: volume 07, pan 0A (controller = address), and a
//           two-byte bend at E0 (status = address, both data bytes value);
//   type 2, control change, 2-byte addresses B0 10 and B0 11 (status and controller = address);
//   type 3, single value, template C0: the program number at 00.
const QByteArrayList kChannelFrom = {
    "[midi_format]\r\nsize=1\r\n0=0,1,2,3", "[midi_format_list]\r\nsize=4",
    "[block_list]\r\nsize=113", "[FmtPrmChange]"};
// Each text takes the place of the one at the same index in kChannelFrom. The sizes and new
// entries have to agree: the block list grows from 113 to 116 for entries 113 to 115, and the
// format list from 4 to 7 for entries 4 to 6. The last text ends with the title it replaces, so
// that section is kept after the new ones.
const QByteArrayList kChannelTo = {
    "[midi_format]\r\nsize=4\r\n0=0,1,2,3\r\n1=4,1,2,3\r\n2=5,1,2,3\r\n3=6,1,2,3",
    "[midi_format_list]\r\nsize=7\r\n4=FmtCc1\r\n5=FmtCc2\r\n6=FmtSingle",
    "[block_list]\r\nsize=116\r\n113=CcBlock\r\n114=CcPairBlock\r\n115=SingleBlock",
    "[FmtCc1]\r\nmidi_type=1\r\nmidi_format=1,B0\r\ndevice_num_pos=0\r\nbyte_count_pos=-1\r\n"
    "adrs_pos=1\r\nchecksum=-1,0\r\nheader=0\r\nadrsLen=1\r\nmodify_flag=0\r\n"
    "[FmtCc2]\r\nmidi_type=2\r\nmidi_format=1,B0\r\ndevice_num_pos=0\r\nbyte_count_pos=-1\r\n"
    "adrs_pos=1\r\nchecksum=-1,0\r\nheader=0\r\nadrsLen=2\r\nmodify_flag=0\r\n"
    "[FmtSingle]\r\nmidi_type=3\r\nmidi_format=1,C0\r\ndevice_num_pos=0\r\nbyte_count_pos=-1\r\n"
    "adrs_pos=1\r\nchecksum=-1,0\r\nheader=0\r\nadrsLen=1\r\nmodify_flag=0\r\n"
    "[CcBlock]\r\nMemSize=4\r\nmidi=1\r\nadrsInfoSize=2\r\ninfo0=07,0A,00,00,4\r\n"
    "info1=E0,E0,00,00,2\r\nName=CcBlock\r\nBlkPrmSize=3\r\nsize=4\r\n"
    "0=07,0,0,1,00,7F,64,0,8,-1,Volume\r\n1=0A,0,1,1,00,7F,40,0,8,-1,Pan\r\n"
    "2=E0,1,2,2,00,7F,00,0,8,-1,Bend\r\n3=E0,1,2,2,00,7F,40,0,8,-1,Bend\r\n"
    "[CcPairBlock]\r\nMemSize=2\r\nmidi=2\r\nadrsInfoSize=1\r\ninfo0=B010,B011,0000,0000,2\r\n"
    "Name=CcPairBlock\r\nBlkPrmSize=2\r\nsize=2\r\n0=B010,0,0,1,00,7F,00,0,8,-1,General 1\r\n"
    "1=B011,0,1,1,00,7F,00,0,8,-1,General 2\r\n"
    "[SingleBlock]\r\nMemSize=1\r\nmidi=3\r\nadrsInfoSize=1\r\ninfo0=00,00,00,00,1\r\n"
    "Name=SingleBlock\r\nBlkPrmSize=1\r\nsize=1\r\n0=00,0,0,1,00,7F,00,0,8,-1,Program\r\n"
    "[FmtPrmChange]"};

// A block of four instances in the middle address byte (50 00 00 .. 50 03 02), three bytes
// apart: a one-byte parameter (default 11) and a two-byte one (default 22 33).
const QByteArrayList kRepeatFrom = {"[block_list]\r\nsize=113", "[FmtPrmChange]"};
// MemSize covers all the instances, 4 times 3 bytes = 12, while the parameter lines describe one
// instance. The block is added to the list as entry 113, which is why the size becomes 114. The
// defaults make every fresh instance read 11 22 33.
const QByteArrayList kRepeatTo = {
    "[block_list]\r\nsize=114\r\n113=RepeatBlock",
    "[RepeatBlock]\r\nMemSize=12\r\nmidi=0\r\nadrsInfoSize=1\r\ninfo0=500000,500302,000000,000300,3\r\n"
    "Name=RepeatBlock\r\nBlkPrmSize=2\r\nsize=3\r\n0=500000,0,0,1,00,7F,11,0,8,-1,One\r\n"
    "1=500001,0,1,2,00,7F,22,0,8,-1,Two\r\n2=500001,0,1,2,00,7F,33,0,8,-1,Two\r\n[FmtPrmChange]"};

// The data blocks of a reply between its header and footer dumps, concatenated.
QByteArray BlockData(const QList<QByteArray>& reply)
{
    QByteArray out;
    // Starts after the header and stops before the footer, so an empty reply or one of a header
    // and footer alone gives no data. An unframed message adds nothing, and the comparison by the
    // caller then fails.
    for (qsizetype i = 1; i + 1 < reply.size(); ++i)
        out += Dump::Read(reply.at(i)).data;
    return out;
}

// The name and main category of a voice record (common block 1 first: name at 0-9, category
// at 12).
QByteArray NameOf(const QByteArray& voice) { return voice.left(10); }
int CategoryOf(const QByteArray& voice) { return Byte(voice, 12); }

} // namespace

// Drives SimInstrument in memory, without a process or a real port: bytes go in through Write,
// replies come back through TakeOutput or a callback, and TrafficRecord shows what was received
// and whether it was accepted. Most tests use the blank simulator that init builds; those about
// seeded voices or failing loads make their own. Tests that need storage frames, channel messages
// or repeating blocks write a changed definition file into a temporary folder and load that.
class TestSimInstrument : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests and points the standard writable locations at test folders, away
    // from the user's own files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init();

    void refusesFolderWithoutDefinitionSet();
    void refusesMalformedDefinitionSet_data();
    void refusesMalformedDefinitionSet();
    void answersIdentityRequest_data();
    void answersIdentityRequest();
    void storesParameterChange_data();
    void storesParameterChange();
    void answersVoiceRequestWithValidDumps_data();
    void answersVoiceRequestWithValidDumps();
    void answersOnlyEditBufferRequestOfItsKind_data();
    void answersOnlyEditBufferRequestOfItsKind();
    void choosesEditBufferVoice_data();
    void choosesEditBufferVoice();
    void editBufferDumpCarriesParameterChanges_data();
    void editBufferDumpCarriesParameterChanges();
    void answersRequestSplitAcrossWrites();
    void storesIncomingVoiceDump();
    void storesIncomingEditBufferDump();
    void takesTheFittedBoardsNativeBlock_data();
    void takesTheFittedBoardsNativeBlock();
    void refusesMalformedDump_data();
    void refusesMalformedDump();
    void faultSpoilsReply_data();
    void faultSpoilsReply();
    void countedFaultSpoilsOnlyItsReplies();
    void slowRepliesWaitForTheClock();
    void recordsAllTraffic();
    void dropsOldestTrafficBeyondItsLimit();
    void tracksStorageFrames_data();
    void tracksStorageFrames();
    void storesBankSentInsideStorageFrame();
    void storesParameterChangeSentAsChannelMessage_data();
    void storesParameterChangeSentAsChannelMessage();
    void storesParameterChangeInItsInstance_data();
    void storesParameterChangeInItsInstance();
    void dumpsAndStoresEachInstanceOfRepeatingBlock();
    void storesConsolesMultipleBulkSend();
    void seededVoicesAreNamedAndWithinRange();
    void seededVoicesSoundAndHaveShapes_data();
    void seededVoicesSoundAndHaveShapes();
    void seedDecidesTheVoices();
    void blankMemoryHoldsTheTemplateVoice();

private:
    // Returns whatever output is waiting, so replies left over from an earlier Write would be
    // included. With slow replies it comes back empty, since nothing is due yet. Several messages
    // may be passed at once.
    QList<QByteArray> Ask(const QByteArray& message)
    {
        m_sim->Write(message);
        return m_sim->TakeOutput();
    }

    // Made anew for every test and data row, so faults, device number and stored voices do not
    // carry over.
    std::unique_ptr<SimInstrument> m_sim;
    // The simulator's time in milliseconds. It moves only when a test changes it, which makes
    // delays and time stamps exact.
    qint64 m_now = 0;
};

// Qt Test calls this before every test function and again before every data row. A failed check
// here keeps the test from running on a simulator without a definition set.
void TestSimInstrument::init()
{
    m_sim = std::make_unique<SimInstrument>();
    m_now = 1000;
    // Captures the test object and not the value, so a later change of m_now is seen at the next
    // reading of the clock without setting it again.
    m_sim->SetClock([this] { return m_now; });
    // The protocol tests compare with the definition set's defaults: a blank memory.
    QVERIFY2(m_sim->Load(QStringLiteral(KT_INSTALLATION_DIR), SimInstrument::Memory::Blank),
             qPrintable(m_sim->Error()));
}

// A failed Load must leave an object that can still be used: it has an error text, answers the
// identity request and stays silent on a voice request.
void TestSimInstrument::refusesFolderWithoutDefinitionSet()
{
    QTemporaryDir empty;
    SimInstrument sim;
    QVERIFY(!sim.Load(empty.path()));
    QVERIFY(!sim.Error().isEmpty());
    sim.Write(Hex("F07E7F0601F7"));
    QVERIFY(!sim.TakeOutput().isEmpty());   // identity needs no definition set
    // Voice addresses come from the definition set, so without one this request matches nothing.
    sim.Write(Request(Hex("0E0005")));
    QVERIFY(sim.TakeOutput().isEmpty());
}

// Each row spoils one place in the main file and gives a word that the error text has to contain,
// so a Load that fails for some other reason does not pass.
void TestSimInstrument::refusesMalformedDefinitionSet_data()
{
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<QString>("named");
    // 4C 70 01 is one past the start of a block; a bank's voice has to be put together from
    // addresses at which blocks begin.
    QTest::newRow("voice block that starts no block")
        << QByteArray("[BankPlugin]\r\nsize=9\r\n0=0,4C7000")
        << QByteArray("[BankPlugin]\r\nsize=9\r\n0=0,4C7001") << QStringLiteral("BankPlugin");
    // Misspelling the title makes the section impossible to find, though its lines are still
    // there. The set itself writes it "hooter".
    QTest::newRow("no footer patterns") << QByteArray("[hooter]") << QByteArray("[hootr]")
                                        << QStringLiteral("hooter");
    // The position counts address bytes from 0, so 2 is the last byte of a three-byte address and
    // 3 lies outside it.
    QTest::newRow("number position beyond the address")
        << QByteArray("0=0,0E0F00,0E0F00,0E0F00,2,13") << QByteArray("0=0,0E0F00,0E0F00,0E0F00,3,13")
        << QStringLiteral("header");
    // An edit buffer is a single place, so its header must be one address; here the end is raised
    // to 0E 0F 01.
    QTest::newRow("edit-buffer header over a range")
        << QByteArray("[OutCurrent0]\r\nheader=0,0E0F00,0E0F00,0E0F00")
        << QByteArray("[OutCurrent0]\r\nheader=0,0E0F00,0E0F00,0E0F01") << QStringLiteral("OutCurrent0");
    // Two bytes where this address space uses three. The storage section is new to the file, so
    // the row also shows that its lines are checked while loading.
    QTest::newRow("storage header with a short address")
        << kBulkOutList << WithStorage("header1=0,0E70,0E70,0E70,0") << QStringLiteral("category 1");
    // 7 is beyond both format lists of the committed set, whose sizes are 1 and 4 as the texts in
    // kChannelFrom show.
    QTest::newRow("send type without an address space")
        << QByteArray("Name=NrmCommon1") << QByteArray("midiformat=7\r\nName=NrmCommon1")
        << QStringLiteral("NrmCommon1");
}

void TestSimInstrument::refusesMalformedDefinitionSet()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QString, named);
    QTemporaryDir folder;
    // The folder holds the main file and nothing else. The storage and channel tests load such
    // folders successfully, so the missing files are not what makes Load fail here.
    QVERIFY(WriteVariant(folder.path(), {from}, {to}));
    SimInstrument sim;
    QVERIFY(!sim.Load(folder.path()));
    QVERIFY2(sim.Error().contains(named), qPrintable(sim.Error()));
}

// An empty reply column means that nothing may be sent. Device 7F addresses every instrument, but
// the answer carries the instrument's own number: with device 3 the third byte is 03. The family
// code shows up as the ninth byte, 34 or 33.
void TestSimInstrument::answersIdentityRequest_data()
{
    QTest::addColumn<int>("device");
    QTest::addColumn<int>("family");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("own device") << 0 << 0x34 << Hex("F07E000601F7")
                                << Hex("F07E00060243004134060000007FF7");
    QTest::newRow("all devices") << 3 << 0x34 << Hex("F07E7F0601F7")
                                 << Hex("F07E03060243004134060000007FF7");
    QTest::newRow("other family") << 0 << 0x33 << Hex("F07E7F0601F7")
                                  << Hex("F07E00060243004133060000007FF7");
    QTest::newRow("other device") << 3 << 0x34 << Hex("F07E050601F7") << QByteArray();
    // The byte after 06 is 02 in a reply and 01 in a request. Answering replies would let two
    // instruments on one line keep each other busy.
    QTest::newRow("identity reply is no request") << 0 << 0x34
                                                  << Hex("F07E00060243004134060000007FF7")
                                                  << QByteArray();
}

void TestSimInstrument::answersIdentityRequest()
{
    QFETCH(int, device);
    QFETCH(int, family);
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    m_sim->SetDeviceNumber(device);
    m_sim->SetFamilyCode(static_cast<uint8_t>(family));
    const QList<QByteArray> out = Ask(request);
    // Silence is an empty list, not a list with one empty message, hence the two forms of the
    // expected value.
    QCOMPARE(out, reply.isEmpty() ? QList<QByteArray>() : QList<QByteArray> {reply});
}

// The value column is what the address holds afterwards: the new value if the change is accepted,
// the default if it is refused.
void TestSimInstrument::storesParameterChange_data()
{
    QTest::addColumn<int>("device");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("board");   // the board fitted, by its short name; empty: none
    // Voice name byte 1 defaults to the "I" of "Init Voice" (0x49).
    QTest::newRow("voice name byte") << 0 << Hex("F043107F0040700041F7") << Hex("407000")
                                     << Hex("41") << true << QString();
    // The third byte 15 combines 1 for a parameter change with device 5.
    QTest::newRow("on its device") << 5 << Hex("F043157F0040700041F7") << Hex("407000")
                                   << Hex("41") << true << QString();
    QTest::newRow("parameter in a later range of its block")
        << 0 << Hex("F043107F0040004003F7") << Hex("400040") << Hex("03") << true << QString();
    QTest::newRow("other device") << 5 << Hex("F043107F0040700041F7") << Hex("407000")
                                  << Hex("49") << false << QString();
    QTest::newRow("two-byte parameter") << 0 << Hex("F043107F004001000102F7") << Hex("400100")
                                        << Hex("0102") << true << QString();
    // Refused as a whole: the first byte is not taken on its own, so the name keeps its 49.
    QTest::newRow("more bytes than the parameter")
        << 0 << Hex("F043107F004070004142F7") << Hex("407000") << Hex("49") << false << QString();
    // Half of a two-byte parameter is not stored either; both bytes keep their default 01 00.
    QTest::newRow("fewer bytes than the parameter")
        << 0 << Hex("F043107F0040010001F7") << Hex("400100") << Hex("0100") << false << QString();
    QTest::newRow("no parameter at the address")
        << 0 << Hex("F043107F0040707F41F7") << Hex("407000") << Hex("49") << false << QString();
    // The native block is the fitted board's: B1's Tempo (5..300, 120 by default) has two bytes,
    // each line giving the 7-bit pieces of the whole range; without a board the main file's
    // one-byte stand-ins hold.
    const QString b1 = QStringLiteral("B1");
    // Two 7-bit pieces: 01 02 is 1 * 128 + 2 = 130. In the next row 00 79 is 121, and the default
    // 120 reads 00 78.
    QTest::newRow("B1 Tempo 130") << 0 << Hex("F043107F004C20020102F7") << Hex("4C2002")
                                  << Hex("0102") << true << b1;
    QTest::newRow("B1 Tempo 121") << 0 << Hex("F043107F004C20020079F7") << Hex("4C2002")
                                  << Hex("0079") << true << b1;
    QTest::newRow("B1 Tempo, one byte") << 0 << Hex("F043107F004C200205F7") << Hex("4C2002")
                                        << Hex("0078") << false << b1;
    // The address lies inside Tempo and starts no parameter, so the change is refused and reading
    // there gives no bytes.
    QTest::newRow("B1 Tempo's second byte alone") << 0 << Hex("F043107F004C200305F7")
                                                  << Hex("4C2003") << QByteArray() << false << b1;
    QTest::newRow("B1 one-byte parameter") << 0 << Hex("F043107F004C200401F7") << Hex("4C2004")
                                           << Hex("01") << true << b1;
    // The same message that is refused with B1 fitted: which parameter lives at 4C 20 02 depends
    // on the board.
    QTest::newRow("native byte without a board") << 0 << Hex("F043107F004C200205F7")
                                                 << Hex("4C2002") << Hex("05") << true << QString();
}

void TestSimInstrument::storesParameterChange()
{
    QFETCH(int, device);
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, address);
    QFETCH(QByteArray, value);
    QFETCH(bool, accepted);
    QFETCH(QString, board);
    QString error;
    // The board has to be fitted before the message arrives, since it decides the size of the
    // native parameters.
    if (!board.isEmpty())
        QVERIFY2(m_sim->ChooseEditVoice(QStringLiteral("board=") + board, &error),
                 qPrintable(error));
    m_sim->SetDeviceNumber(device);
    QVERIFY(Ask(message).isEmpty());
    QCOMPARE(m_sim->ParameterBytes(0, address), value);
    // A refused message is recorded as well, so there is exactly one entry either way; choosing
    // the board adds none.
    const QList<SimInstrument::Traffic> record = m_sim->TrafficRecord();
    QCOMPARE(record.size(), 1);
    QCOMPARE(record.first().accepted, accepted);
}

// The block counts follow from the kind of voice: 21 for a normal one, 80 for a drum kit and 9 for
// a plug-in voice. The last address byte is the voice number, so 1F asks for voice 31.
void TestSimInstrument::answersVoiceRequestWithValidDumps_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("bank");
    QTest::addColumn<int>("voice");
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("footer");
    QTest::addColumn<int>("blocks");
    QTest::newRow("normal voice") << Request(Hex("0E0005")) << 0 << 5 << Hex("0E0005")
                                  << Hex("0F0005") << 21;
    QTest::newRow("last drum voice") << Request(Hex("0E021F")) << 2 << 31 << Hex("0E021F")
                                     << Hex("0F021F") << 80;
    QTest::newRow("plug-in voice") << Request(Hex("0E0407")) << 4 << 7 << Hex("0E0407")
                                   << Hex("0F0407") << 9;
    QTest::newRow("single-address preset bank") << Request(Hex("0E0C00")) << 12 << 0
                                                << Hex("0E0C00") << Hex("0F0C00") << 80;
    // The interval form starts its address with 12 where the short form has 0E and puts one more
    // byte, here 14, before F7. The reply still uses 0E and 0F.
    QTest::newRow("interval form") << Hex("F043207F0012000514F7") << 0 << 5 << Hex("0E0005")
                                   << Hex("0F0005") << 21;
}

// Fills the voice with a pattern before asking for it. In blank memory many voices are alike, so a
// reply from the wrong voice, or with blocks in the wrong order, could pass unnoticed.
void TestSimInstrument::answersVoiceRequestWithValidDumps()
{
    QFETCH(QByteArray, request);
    QFETCH(int, bank);
    QFETCH(int, voice);
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, footer);
    QFETCH(int, blocks);
    // Taking the size from the simulator keeps the pattern as long as the voice record, whatever
    // the kind of voice.
    const QByteArray stored = Pattern(m_sim->VoiceData(bank, voice).size(), bank + voice);
    QVERIFY(m_sim->SetVoiceData(bank, voice, stored));

    const QList<QByteArray> reply = Ask(request);
    // The two extra messages are the header and the footer, both checked below to carry no data.
    QCOMPARE(reply.size(), blocks + 2);
    for (const QByteArray& message : reply)
        QVERIFY2(Dump::Read(message).Valid(), message.toHex().constData());
    QCOMPARE(Dump::Read(reply.first()).address, header);
    QCOMPARE(Dump::Read(reply.first()).count, 0);
    QCOMPARE(Dump::Read(reply.last()).address, footer);
    QCOMPARE(Dump::Read(reply.last()).count, 0);
    QCOMPARE(BlockData(reply), stored);
}

void TestSimInstrument::answersOnlyEditBufferRequestOfItsKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<int>("blocks");
    QTest::newRow("normal") << 0 << Hex("0E0F00") << 21;
    QTest::newRow("drum") << 1 << Hex("0E2F00") << 80;
    QTest::newRow("plug-in") << 2 << Hex("0E1F00") << 9;
}

// Three requests arrive in one write, and just the one for the kind now in the edit buffer gets an
// answer. The reply length proves the silence on the other two: 23 messages for a normal voice, 82
// for a drum kit, 11 for a plug-in voice.
void TestSimInstrument::answersOnlyEditBufferRequestOfItsKind()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, header);
    QFETCH(int, blocks);
    m_sim->SetEditBufferKind(kind);
    // The console asks for all three kinds at once, in the interval form.
    const QList<QByteArray> reply = Ask(Hex("F043207F00120F0014F7") + Hex("F043207F00122F0014F7")
                                        + Hex("F043207F00121F0014F7"));
    QCOMPARE(reply.size(), blocks + 2);
    QCOMPARE(Dump::Read(reply.first()).address, header);
    QByteArray footer = header;
    // A footer has the address of its header with 0F in place of 0E, so 0E 2F 00 is closed by 0F
    // 2F 00.
    footer[0] = 0x0F;
    QCOMPARE(Dump::Read(reply.last()).address, footer);
    for (const QByteArray& message : reply)
        QVERIFY(Dump::Read(message).Valid());
}

// Refused choices are marked by kind -1 and give the full error text, which lists the boards of
// the definition set. Rows without a board leave the last two byte columns empty, and the test
// then stops after the header check.
void TestSimInstrument::choosesEditBufferVoice_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<int>("kind");          // -1: refused
    QTest::addColumn<QByteArray>("header"); // of the one edit-buffer dump answered
    QTest::addColumn<QByteArray>("boardElement");   // 4C 10 00 .. 02 and 4C 20 40 .. 42
    QTest::addColumn<QByteArray>("native");         // the first bytes of 4C 20 00 ..
    QTest::addColumn<QString>("error");
    QTest::newRow("normal") << "normal" << 0 << Hex("0E0F00") << QByteArray() << QByteArray()
                            << QString();
    QTest::newRow("drum") << "drum" << 1 << Hex("0E2F00") << QByteArray() << QByteArray()
                          << QString();
    // The board's identity (MSB, LSB, product number), its first voice (bank 64/0, program 0)
    // and its native defaults from its board file.
    QTest::newRow("board by its short name")
        << "board=B3" << 2 << Hex("0E1F00") << Hex("400000030013") << Hex("2400406440") << QString();
    // The first three bytes, 40 00 00, are bank 64/0 and program 0; the last three, 07 00 17,
    // identify the board.
    QTest::newRow("board by its name")
        << "board=XPB300-B7" << 2 << Hex("0E1F00") << Hex("400000070017") << Hex("4000") << QString();
    QTest::newRow("board not in the set")
        << "board=B9" << -1 << QByteArray() << QByteArray() << QByteArray()
        << "no board \"B9\" in the definition set (XPB300-B1, XPB300-B2, XPB300-B3, XPB300-B4, "
           "XPB300-B5, XPB300-B6, XPB300-B7)";
    QTest::newRow("board without a name")
        << "board=" << -1 << QByteArray() << QByteArray() << QByteArray()
        << "no board \"\" in the definition set (XPB300-B1, XPB300-B2, XPB300-B3, XPB300-B4, "
           "XPB300-B5, XPB300-B6, XPB300-B7)";
    QTest::newRow("unknown kind") << "performance" << -1 << QByteArray() << QByteArray()
                                  << QByteArray()
                                  << "unknown edit-buffer voice \"performance\" (normal, drum or board=NAME)";
}

void TestSimInstrument::choosesEditBufferVoice()
{
    QFETCH(QString, choice);
    QFETCH(int, kind);
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, boardElement);
    QFETCH(QByteArray, native);
    QFETCH(QString, error);
    // Starts from the drum kind so that a refused choice can be seen to leave it alone. For the
    // drum row this means that the kind is the same before and after.
    m_sim->SetEditBufferKind(1);
    QString reason;
    QCOMPARE(m_sim->ChooseEditVoice(choice, &reason), kind >= 0);
    QCOMPARE(reason, error);
    if (kind < 0) {
        QCOMPARE(m_sim->EditBufferKind(), 1);   // as it was
        return;
    }
    QCOMPARE(m_sim->EditBufferKind(), kind);
    // Asks for all three kinds, so the address of the first dump tells which kind the choice has
    // really put into the edit buffer.
    const QList<QByteArray> reply = Ask(Hex("F043207F00120F0014F7") + Hex("F043207F00122F0014F7")
                                        + Hex("F043207F00121F0014F7"));
    QVERIFY(!reply.isEmpty());
    QCOMPARE(Dump::Read(reply.first()).address, header);
    if (boardElement.isEmpty())
        return;
    // What the editor receives names a board of its definition set, with that board's values.
    QByteArray element, nativeBlock;
    // Finds the two blocks by address instead of by position. If one is missing from the reply its
    // variable stays empty and the comparison after the loop fails.
    for (const QByteArray& message : reply) {
        const Dump dump = Dump::Read(message);
        QVERIFY(dump.Valid());
        if (dump.address == Hex("4C1000"))
            element = dump.data;
        else if (dump.address == Hex("4C2000"))
            nativeBlock = dump.data;
    }
    // Joins bytes 0 to 2 and 36 to 38 of the block sent at 4C 10 00, the two places the data
    // column describes.
    QCOMPARE(element.left(3) + element.mid(36, 3), boardElement);
    // Compares as many bytes as the row gives, since the native blocks of the boards differ and a
    // short beginning is enough to tell them apart.
    QCOMPARE(nativeBlock.left(native.size()), native);
}

void TestSimInstrument::editBufferDumpCarriesParameterChanges_data()
{
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("dump");       // data dump of the reply, from 0
    QTest::addColumn<int>("position");   // byte in that dump's data
    // The common block at 40 00 00 spans 40 00 00-10, 40 00 40-43 and 40 01 00-23.
    QTest::newRow("first byte of the first block") << Hex("407000") << Hex("01") << 0 << 0;
    // The first range, 40 00 00 to 10, holds 17 bytes, so 40 00 40 is byte 17 of the block. The
    // second range adds 4, which puts 40 01 00 at byte 21 in the next row.
    QTest::newRow("second range of a block") << Hex("400040") << Hex("01") << 1 << 17;
    QTest::newRow("two-byte parameter in the third range") << Hex("400100") << Hex("0102") << 1 << 21;
    QTest::newRow("element block") << Hex("410125") << Hex("01") << 10 << 5;
}

// A dump must show a change at the right byte and nowhere else. The expected block is the default
// one with the value put in, which works because the simulator starts blank.
void TestSimInstrument::editBufferDumpCarriesParameterChanges()
{
    QFETCH(QByteArray, address);
    QFETCH(QByteArray, value);
    QFETCH(int, dump);
    QFETCH(int, position);
    QVERIFY(Ask(Hex("F043107F00") + address + value + Hex("F7")).isEmpty());
    QVERIFY(m_sim->TrafficRecord().first().accepted);
    const QList<QByteArray> reply = Ask(Request(Hex("0E0F00")));
    // Makes sure that the message looked at is a data block: with dump 10 the reply has at least
    // 13 messages, so number 11 is not the footer.
    QVERIFY(reply.size() > dump + 2);
    // Looks the block up through the plan of the first edit-buffer dump, the normal voice, which
    // is also the one that 0E 0F 00 asks for.
    const QByteArray before = m_sim->Map().Blocks().at(
        m_sim->Map().EditDumps().first().blocks.blocks.at(dump).block).defaults;
    QByteArray expected = before;
    expected.replace(position, value.size(), value);
    // A value equal to the default would let the last check pass even if the change had been lost.
    QVERIFY(before != expected);
    QCOMPARE(Dump::Read(reply.at(dump + 1)).data, expected);
}

// One request spread over three writes. The simulator has to keep the unfinished message between
// calls and may answer only when F7 has arrived.
void TestSimInstrument::answersRequestSplitAcrossWrites()
{
    m_sim->Write(Hex("F04320"));
    m_sim->Write(Hex("7F00F80E"));   // a clock byte inside the message is no part of it
    QVERIFY(m_sim->TakeOutput().isEmpty());
    m_sim->Write(Hex("0005F7"));
    const QList<QByteArray> reply = m_sim->TakeOutput();
    QCOMPARE(reply.size(), 23);
    QCOMPARE(Dump::Read(reply.first()).address, Hex("0E0005"));
}

// Uses the instrument's own reply as a pattern for the dump to send: addresses and order are kept
// and the data is replaced, block by block, with pieces of one long pattern.
void TestSimInstrument::storesIncomingVoiceDump()
{
    // Bank 1 voice 7, in the order the instrument itself dumps it.
    const QList<QByteArray> original = Ask(Request(Hex("0E0107")));
    QCOMPARE(original.size(), 23);
    const QByteArray data = Pattern(m_sim->VoiceData(1, 7).size(), 11);
    QByteArray sent;
    qsizetype at = 0;
    for (const QByteArray& message : original) {
        const Dump dump = Dump::Read(message);
        // Header and footer have no data, so their piece is empty and the position does not move;
        // the pieces of the blocks join up to the whole voice again.
        sent += MakeDump(dump.address, data.mid(at, dump.data.size()));
        at += dump.data.size();
    }
    m_sim->Write(sent);
    QVERIFY(m_sim->TakeOutput().isEmpty());
    QCOMPARE(m_sim->VoiceData(1, 7), data);
    // Asks for the voice back as well, so storing and dumping are shown to use the same order of
    // blocks.
    QCOMPARE(BlockData(Ask(Request(Hex("0E0107")))), data);
    // The neighbouring voice must not have received the data, as it would with a voice number one
    // too high.
    const QByteArray untouched = m_sim->VoiceData(1, 8);
    QVERIFY(untouched != data);
}

void TestSimInstrument::storesIncomingEditBufferDump()
{
    // 82 is the length of the first common block, and a dump has to bring exactly that many bytes.
    const QByteArray block = Pattern(82, 3);
    // A block without a header goes to the edit buffer; so do the blocks of an edit-buffer
    // dump, whose header also sets the kind of voice the edit buffer holds.
    m_sim->Write(MakeDump(Hex("407000"), block));
    QCOMPARE(m_sim->EditBlock(0, Hex("407000")), block);
    const QByteArray drum = Pattern(82, 9);
    // The drum block has an address of its own, 46 70 00, so the normal block stored just before
    // keeps its place beside it.
    m_sim->Write(MakeDump(Hex("0E2F00"), {}) + MakeDump(Hex("467000"), drum)
                 + MakeDump(Hex("0F2F00"), {}));
    QCOMPARE(m_sim->EditBlock(0, Hex("467000")), drum);
    QCOMPARE(m_sim->EditBufferKind(), 1);
    // Both stored voices start out blank and equal. Had the first dump, sent without a header,
    // gone into one of them, they would now differ.
    QCOMPARE(m_sim->VoiceBlock(0, 0, 0, Hex("407000")), m_sim->VoiceBlock(0, 1, 0, Hex("407000")));
}

void TestSimInstrument::takesTheFittedBoardsNativeBlock_data()
{
    QTest::addColumn<QString>("board");
    // Uses the full names, because the test looks the board up in the map by the same text.
    for (const char* board : {"XPB300-B1", "XPB300-B3", "XPB300-B7"})
        QTest::newRow(board) << board;
}

// A board voice sent into the edit buffer: its native block at the size the fitted board's file
// gives it is taken whole, and the board's own parameters read from it.
void TestSimInstrument::takesTheFittedBoardsNativeBlock()
{
    QFETCH(QString, board);
    QString error;
    QVERIFY2(m_sim->ChooseEditVoice(QStringLiteral("board=") + board, &error), qPrintable(error));
    const QList<SimMemoryMap::Board>& boards = m_sim->Map().Boards();
    // Finds the board by name in order to take the address and length of its native block from the
    // loaded set, not from numbers written here.
    const auto fitted = std::find_if(boards.begin(), boards.end(), [&](const SimMemoryMap::Board& b) {
        return QString::fromLatin1(b.name) == board;
    });
    QVERIFY(fitted != boards.end());
    const QByteArray native = Pattern(fitted->nativeDefaults.size(), 5);
    // The board is fitted before this dump comes in. Its block travels between the plug-in header
    // 0E 1F 00 and the footer 0F 1F 00.
    m_sim->Write(MakeDump(Hex("0E1F00"), {}) + MakeDump(fitted->nativeAddress, native)
                 + MakeDump(Hex("0F1F00"), {}));
    for (const SimInstrument::Traffic& t : m_sim->TrafficRecord())
        QVERIFY2(t.accepted, t.bytes.toHex(' ').constData());
    QCOMPARE(m_sim->EditBlock(0, fitted->nativeAddress), native);
    // The board's first parameter, and its last byte.
    QCOMPARE(m_sim->ParameterBytes(0, fitted->nativeAddress), native.left(1));
    QByteArray last = fitted->nativeAddress;
    // The address of the last byte is start + size - 1, added to the third address byte alone.
    // This holds as long as the block does not run past 7F in that byte.
    last[2] = char(last.at(2) + native.size() - 1);
    QCOMPARE(m_sim->ParameterBytes(0, last), native.right(1));
}

// Each row departs from one good dump in one respect, so a refusal can have only that cause.
void TestSimInstrument::refusesMalformedDump_data()
{
    QTest::addColumn<QByteArray>("message");
    const QByteArray good = MakeDump(Hex("407000"), Pattern(82, 3));
    QByteArray badSum = good;
    // The mask keeps the changed checksum a 7-bit value: 7F + 1 becomes 00.
    badSum[badSum.size() - 2] = static_cast<char>((Byte(badSum, badSum.size() - 2) + 1) & 0x7F);
    QByteArray badCount = good;
    // The count is raised from 82 to 83, and adding 127 modulo 128 lowers the checksum by one. The
    // sum still comes out at 0, so the wrong count is the sole error.
    badCount[6] = 83;
    badCount[badCount.size() - 2] = static_cast<char>((Byte(badCount, badCount.size() - 2) + 127) & 0x7F);
    QTest::newRow("wrong checksum") << badSum;
    QTest::newRow("wrong byte count") << badCount;
    // Count and checksum fit the 81 bytes sent; the message is refused because the block needs 82.
    QTest::newRow("shorter than the block") << MakeDump(Hex("407000"), Pattern(81, 3));
    // 40 70 01 lies inside the block, but a dump has to be addressed to the start of one.
    QTest::newRow("no block at the address") << MakeDump(Hex("407001"), Pattern(82, 3));
    QTest::newRow("other device") << MakeDump(Hex("407000"), Pattern(82, 3), 4);
}

// The block must be the same as before, so no part of a bad dump may be stored, and the message
// still appears in the record as refused.
void TestSimInstrument::refusesMalformedDump()
{
    QFETCH(QByteArray, message);
    const QByteArray before = m_sim->EditBlock(0, Hex("407000"));
    m_sim->Write(message);
    QCOMPARE(m_sim->EditBlock(0, Hex("407000")), before);
    const QList<SimInstrument::Traffic> record = m_sim->TrafficRecord();
    QCOMPARE(record.size(), 1);
    QVERIFY(!record.first().accepted);
}

// The blocks column counts data dumps without header and footer. Silence is given as -2, so that
// adding the two ends makes a reply of 0 messages.
void TestSimInstrument::faultSpoilsReply_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<int>("block");
    QTest::addColumn<int>("blocks");
    QTest::addColumn<bool>("badChecksum");
    QTest::addColumn<bool>("badCount");
    QTest::newRow("wrong checksum") << Fault::WrongChecksum << 0 << 21 << true << false;
    QTest::newRow("wrong checksum, later block") << Fault::WrongChecksum << 20 << 21 << true << false;
    QTest::newRow("wrong byte count") << Fault::WrongByteCount << 4 << 21 << false << true;
    QTest::newRow("missing block") << Fault::MissingBlock << 3 << 20 << false << false;
    QTest::newRow("extra block") << Fault::ExtraBlock << 3 << 22 << false << false;
    QTest::newRow("silence") << Fault::Silence << 0 << -2 << false << false;
}

void TestSimInstrument::faultSpoilsReply()
{
    QFETCH(Fault, fault);
    QFETCH(int, block);
    QFETCH(int, blocks);
    QFETCH(bool, badChecksum);
    QFETCH(bool, badCount);
    // Taken before the fault is set, as the reference for the messages that have to stay unchanged
    // and for the reply after the fault is cleared.
    const QList<QByteArray> clean = Ask(Request(Hex("0E0005")));
    m_sim->SetFault(fault);
    m_sim->SetFaultBlock(block);
    for (int round = 0; round < 2; ++round) {   // an uncounted fault stays on
        const QList<QByteArray> reply = Ask(Request(Hex("0E0005")));
        QCOMPARE(reply.size(), blocks + 2);
        for (qsizetype i = 0; i < reply.size(); ++i) {
            const Dump dump = Dump::Read(reply.at(i));
            // Fault blocks count from 0 and message 0 is the header, so block 3 is message 4. For
            // a missing block this is the one after the gap, which has no error of its own.
            const bool hit = i == block + 1;
            QVERIFY(dump.framed);
            QCOMPARE(dump.checksumOk, !(hit && badChecksum));
            QCOMPARE(dump.count == dump.data.size(), !(hit && badCount));
        }
        // With block 3 missing, messages 0 to 3 equal the clean ones, and from message 4 on they
        // equal the clean reply from message 5 on.
        if (fault == Fault::MissingBlock) {
            QCOMPARE(reply.mid(0, block + 1), clean.mid(0, block + 1));
            QCOMPARE(reply.mid(block + 1), clean.mid(block + 2));
        } else if (fault == Fault::ExtraBlock) {
            // The extra block is a copy of the chosen one, sent right after it.
            QCOMPARE(reply.at(block + 2), reply.at(block + 1));
        }
    }
    m_sim->ClearFault(fault);
    QCOMPARE(Ask(Request(Hex("0E0005"))), clean);
}

// Two faults are set at once with their own counts. A count goes down only for a reply that the
// fault can spoil, so the lengths run 0, then 22 twice, then 23.
void TestSimInstrument::countedFaultSpoilsOnlyItsReplies()
{
    const QList<QByteArray> clean = Ask(Request(Hex("0E0005")));
    m_sim->SetFault(Fault::Silence, 1);
    m_sim->SetFault(Fault::MissingBlock, 2);
    // The identity reply has no data block: it uses up the silence, not the missing block.
    QVERIFY(Ask(Hex("F07E7F0601F7")).isEmpty());
    QCOMPARE(Ask(Request(Hex("0E0005"))).size(), clean.size() - 1);
    QCOMPARE(Ask(Request(Hex("0E0005"))).size(), clean.size() - 1);
    QCOMPARE(Ask(Request(Hex("0E0005"))), clean);
}

// With a delay of 100 each message is due 100 ms after the one before. The request comes at 1000,
// so the first reply message is due at 1100 and the last, number 23, at 3300.
void TestSimInstrument::slowRepliesWaitForTheClock()
{
    m_sim->SetReplyDelay(100);
    m_sim->SetFault(Fault::SlowReplies);
    QVERIFY(Ask(Request(Hex("0E0005"))).isEmpty());
    QCOMPARE(m_sim->NextReplyIn(), 100);
    m_now += 99;
    // At 1099 nothing may come out yet. A change of the clock has no effect by itself: Poll is the
    // call that hands over what is due.
    m_sim->Poll();
    QVERIFY(m_sim->TakeOutput().isEmpty());
    m_now += 1;
    m_sim->Poll();
    QCOMPARE(m_sim->TakeOutput().size(), 1);
    QCOMPARE(m_sim->NextReplyIn(), 100);
    m_now += 100 * 22;
    // The clock jumps over all the remaining times, and a single Poll delivers the 22 messages
    // together. Afterwards -1 says that nothing is waiting.
    m_sim->Poll();
    QCOMPARE(m_sim->TakeOutput().size(), 22);
    QCOMPARE(m_sim->NextReplyIn(), -1);
    const QList<SimInstrument::Traffic> record = m_sim->TrafficRecord();
    // Entry 0 is the request. The times are those of sending, not of the request, so they show the
    // spacing of the slow replies.
    QCOMPARE(record.at(1).timeMs, 1100);
    QCOMPARE(record.last().timeMs, 3300);
}

void TestSimInstrument::recordsAllTraffic()
{
    QList<QByteArray> delivered;
    // With an output callback the replies go there and TakeOutput stays empty, as checked below.
    m_sim->SetOutput([&delivered](const QByteArray& bytes) { delivered.append(bytes); });
    m_sim->Write(Hex("F07E7F0601F7"));
    m_now = 1010;
    // Two messages in one write have to become two entries. The second is a note-on, which the
    // simulator does not use but still records, as Other and refused.
    m_sim->Write(Hex("F043107F0040700041F7") + Hex("903C40"));
    m_now = 1020;
    m_sim->Write(Request(Hex("0E0005")));
    QVERIFY(m_sim->TakeOutput().isEmpty());

    const QList<SimInstrument::Traffic> record = m_sim->TrafficRecord();
    // The 5 are the identity request and its reply, the parameter change, the note and the voice
    // request; the 23 are the voice dump.
    QCOMPARE(record.size(), 5 + 23);
    struct Row {
        Direction direction;
        Kind kind;
        bool accepted;
        qint64 time;
    };
    // The first six entries in order; the last row is the header dump of the voice reply. Times
    // change with m_now, so a reply bears the time of the request it answers.
    const Row rows[] = {
        {Direction::In, Kind::IdentityRequest, true, 1000},
        {Direction::Out, Kind::IdentityReply, true, 1000},
        {Direction::In, Kind::ParameterChange, true, 1010},
        {Direction::In, Kind::Other, false, 1010},
        {Direction::In, Kind::BulkRequest, true, 1020},
        {Direction::Out, Kind::BulkDump, true, 1020},
    };
    for (qsizetype i = 0; i < qsizetype(std::size(rows)); ++i) {
        QCOMPARE(record.at(i).direction, rows[i].direction);
        QCOMPARE(record.at(i).kind, rows[i].kind);
        QCOMPARE(record.at(i).accepted, rows[i].accepted);
        QCOMPARE(record.at(i).timeMs, rows[i].time);
    }
    QCOMPARE(record.at(3).bytes, Hex("903C40"));
    QList<QByteArray> out;
    for (const SimInstrument::Traffic& entry : record) {
        if (entry.direction == Direction::Out)
            out.append(entry.bytes);
    }
    // Outgoing entries must match the bytes delivered, in order and number.
    QCOMPARE(out, delivered);
    m_sim->ClearTraffic();
    QVERIFY(m_sim->TrafficRecord().isEmpty());
}

// Three identity exchanges make six entries; with a limit of 5 the oldest is dropped, so the
// record now begins with the first reply.
void TestSimInstrument::dropsOldestTrafficBeyondItsLimit()
{
    m_sim->SetTrafficLimit(5);
    for (int i = 0; i < 3; ++i) {
        m_now = 1000 + i;
        Ask(Hex("F07E7F0601F7"));
    }
    QList<SimInstrument::Traffic> record = m_sim->TrafficRecord();
    QCOMPARE(record.size(), 5);
    QCOMPARE(m_sim->DroppedTraffic(), 1);
    QCOMPARE(record.first().direction, Direction::Out);   // the first request went
    QCOMPARE(record.first().timeMs, 1000);
    QCOMPARE(record.last().kind, Kind::IdentityReply);
    QCOMPARE(record.last().timeMs, 1002);

    // A reply longer than the limit keeps only its newest messages.
    const QList<QByteArray> reply = Ask(Request(Hex("0E0005")));
    QCOMPARE(reply.size(), 23);
    record = m_sim->TrafficRecord();
    QCOMPARE(record.size(), 5);
    // 6 entries from before and 24 for this exchange make 30 in all, of which 5 are kept: 25
    // dropped. The lower limit further down raises that to 28.
    QCOMPARE(m_sim->DroppedTraffic(), 6 + 24 - 5);
    QCOMPARE(record.last().bytes, reply.last());
    QCOMPARE(record.first().bytes, reply.at(reply.size() - 5));

    // A lower limit drops at once; the count goes on until the record is cleared.
    m_sim->SetTrafficLimit(2);
    QCOMPARE(m_sim->TrafficRecord().size(), 2);
    QCOMPARE(m_sim->DroppedTraffic(), 6 + 24 - 2);
    QCOMPARE(m_sim->TrafficRecord().first().bytes, reply.at(reply.size() - 2));
    m_sim->ClearTraffic();
    QCOMPARE(m_sim->DroppedTraffic(), 0);
    QVERIFY(m_sim->TrafficRecord().isEmpty());
}

// After the messages, open is the category whose frame has not been closed, or -1 for none, and
// closed is the number of complete frames.
void TestSimInstrument::tracksStorageFrames_data()
{
    QTest::addColumn<bool>("framed");           // the set has storage frames
    QTest::addColumn<QList<QByteArray>>("addresses");
    QTest::addColumn<QList<bool>>("accepted");
    QTest::addColumn<QList<Kind>>("kinds");
    QTest::addColumn<int>("open");
    QTest::addColumn<int>("closed");
    const QByteArray h0 = Hex("0E7000"), f0 = Hex("0F7000"), h1 = Hex("0E7100"), f1 = Hex("0F7100");
    const Kind H = Kind::StorageHeader, F = Kind::StorageFooter;
    QTest::newRow("header and its footer") << true << QList {h0, f0} << QList {true, true}
                                           << QList {H, F} << -1 << 1;
    QTest::newRow("two frames") << true << QList {h1, f1, h0, f0} << QList {true, true, true, true}
                                << QList {H, F, H, F} << -1 << 2;
    QTest::newRow("footer without header") << true << QList {f0} << QList {false} << QList {F}
                                           << -1 << 0;
    // The footer of category 1 does not close the frame of category 0: it is refused, and category
    // 0 stays open.
    QTest::newRow("footer of another category") << true << QList {h0, f1} << QList {true, false}
                                                << QList {H, F} << 0 << 0;
    // The new header takes the place of the open one without being refused. The abandoned frame is
    // not counted, so closed is 1 and not 2.
    QTest::newRow("second header starts a new frame") << true << QList {h0, h1, f1}
                                                      << QList {true, true, true}
                                                      << QList {H, H, F} << -1 << 1;
    // Without the storage section these addresses mean nothing special: the dumps are recorded as
    // ordinary ones and refused.
    QTest::newRow("set without storage frames")
        << false << QList {h0, f0} << QList {false, false}
        << QList {Kind::BulkDump, Kind::BulkDump} << -1 << 0;
}

void TestSimInstrument::tracksStorageFrames()
{
    QFETCH(bool, framed);
    QFETCH(QList<QByteArray>, addresses);
    QFETCH(QList<bool>, accepted);
    QFETCH(QList<Kind>, kinds);
    QFETCH(int, open);
    QFETCH(int, closed);
    QTemporaryDir folder;
    // Rows without frames keep the committed set that init has loaded; the others load the changed
    // one into the same simulator.
    if (framed) {
        QVERIFY(WriteVariant(folder.path(), {kBulkOutList}, {WithStorage(kStorageLines)}));
        QVERIFY2(m_sim->Load(folder.path()), qPrintable(m_sim->Error()));
    }
    for (const QByteArray& address : addresses)
        QVERIFY(Ask(MakeDump(address, {})).isEmpty());
    const QList<SimInstrument::Traffic> record = m_sim->TrafficRecord();
    QCOMPARE(record.size(), addresses.size());
    for (qsizetype i = 0; i < record.size(); ++i) {
        QCOMPARE(record.at(i).accepted, accepted.at(i));
        QCOMPARE(record.at(i).kind, kinds.at(i));
    }
    QCOMPARE(m_sim->OpenStorage(), open);
    QCOMPARE(m_sim->ClosedStorageFrames(), closed);
}

// Storage frames must not get in the way of the voices inside them: two voices with frames of
// their own are sent between one storage header and footer, all in a single write.
void TestSimInstrument::storesBankSentInsideStorageFrame()
{
    QTemporaryDir folder;
    QVERIFY(WriteVariant(folder.path(), {kBulkOutList}, {WithStorage(kStorageLines)}));
    QVERIFY2(m_sim->Load(folder.path()), qPrintable(m_sim->Error()));
    // Voices 0 and 1 of bank 0 as the console sends a category: header, blocks, footer each.
    QByteArray sent = MakeDump(Hex("0E7000"), {});
    QList<QByteArray> data;
    for (int voice = 0; voice < 2; ++voice) {
        // Always asks for voice 0, because the reply is needed only for its order and block sizes;
        // its header and footer are then given the number of the voice to store.
        const QList<QByteArray> original = Ask(Request(Hex("0E0000")));
        QCOMPARE(original.size(), 23);
        data.append(Pattern(m_sim->VoiceData(0, voice).size(), 40 + voice));
        qsizetype at = 0;
        for (const QByteArray& message : original) {
            Dump dump = Dump::Read(message);
            // The data blocks have the same addresses for every voice. Which voice they belong to
            // is said by the header alone, so just 0E 00 xx and 0F 00 xx are changed.
            if (dump.address.startsWith(Hex("0E00")) || dump.address.startsWith(Hex("0F00")))
                dump.address[2] = static_cast<char>(voice);
            sent += MakeDump(dump.address, data.last().mid(at, dump.data.size()));
            at += dump.data.size();
        }
    }
    sent += MakeDump(Hex("0F7000"), {});
    // Removes the two requests and their replies, so that the record counted below holds the sent
    // messages alone: 2 for the storage frame and 23 for each voice, 48 in all.
    m_sim->ClearTraffic();
    m_sim->Write(sent);
    QVERIFY(m_sim->TakeOutput().isEmpty());
    QCOMPARE(m_sim->VoiceData(0, 0), data.at(0));
    QCOMPARE(m_sim->VoiceData(0, 1), data.at(1));
    QCOMPARE(m_sim->ClosedStorageFrames(), 1);
    const QList<SimInstrument::Traffic> record = m_sim->TrafficRecord();
    QCOMPARE(record.size(), 2 + 2 * 23);
    for (const SimInstrument::Traffic& entry : record)
        QVERIFY2(entry.accepted, entry.bytes.toHex().constData());
    QCOMPARE(record.first().kind, Kind::StorageHeader);
    QCOMPARE(record.last().kind, Kind::StorageFooter);
}

void TestSimInstrument::storesParameterChangeSentAsChannelMessage_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<bool>>("accepted");   // per message received
    QTest::addColumn<QByteArray>("volume");      // type 1 at 07, default 64
    QTest::addColumn<QByteArray>("bend");        // type 1 at E0, default 00 40
    QTest::addColumn<QByteArray>("general");     // type 2 at B0 10, default 00
    QTest::addColumn<QByteArray>("program");     // type 3 at 00, default 00
    // The defaults; a column that still holds one of these shows that the message left that
    // parameter alone.
    const QByteArray v = Hex("64"), b = Hex("0040"), g = Hex("00"), p = Hex("00");
    QTest::newRow("controller named by the address") << 0 << Hex("B00755") << QList {true}
                                                     << Hex("55") << b << g << p;
    // Channels count from 0, so channel 3 listens to the status byte B3 and, in the next row,
    // ignores B0.
    QTest::newRow("on the instrument's channel") << 3 << Hex("B30711") << QList {true}
                                                 << Hex("11") << b << g << p;
    QTest::newRow("on another channel") << 3 << Hex("B00711") << QList {false} << v << b << g << p;
    QTest::newRow("both data bytes are the value") << 0 << Hex("E01234") << QList {true} << v
                                                   << Hex("1234") << g << p;
    // In the two-byte address space B0 10 is the address and the single remaining byte, 22, is the
    // value.
    QTest::newRow("status and controller from a two-byte address")
        << 0 << Hex("B01022") << QList {true} << v << b << Hex("22") << p;
    QTest::newRow("single value") << 0 << Hex("C005") << QList {true} << v << b << g << Hex("05");
    // Three messages with one status byte: B0 07 77, then 10 22 and 70 05 without their own.
    // Controller 70 has no parameter in the set, so the third is refused.
    QTest::newRow("running status") << 0 << Hex("B0077710227005") << QList {true, true, false}
                                    << Hex("77") << b << Hex("22") << p;
    QTest::newRow("controller without a parameter") << 0 << Hex("B00801") << QList {false} << v
                                                    << b << g << p;
    QTest::newRow("note on") << 0 << Hex("903C40") << QList {false} << v << b << g << p;
    // The controller message lacks its value when F0 arrives. It is recorded as refused, the
    // volume keeps 64, and the SysEx message that follows is taken as usual.
    QTest::newRow("cut short by SysEx") << 0 << Hex("B007F043107F0040700041F7")
                                        << QList {false, true} << v << b << g << p;
    // SysEx ends running status, so the lone 07 at the end may not be read as the start of another
    // controller message; it becomes a refused entry of its own.
    QTest::newRow("no running status after SysEx")
        << 0 << Hex("B00701F043107F0040700041F707") << QList {true, true, false}
        << Hex("01") << b << g << p;
}

void TestSimInstrument::storesParameterChangeSentAsChannelMessage()
{
    QFETCH(int, channel);
    QFETCH(QByteArray, bytes);
    QFETCH(QList<bool>, accepted);
    QFETCH(QByteArray, volume);
    QFETCH(QByteArray, bend);
    QFETCH(QByteArray, general);
    QFETCH(QByteArray, program);
    QTemporaryDir folder;
    QVERIFY(WriteVariant(folder.path(), kChannelFrom, kChannelTo));
    // Runs every row twice, first in one write and then byte by byte. The result must not depend
    // on how the bytes are divided, not even within a message or under running status.
    for (const bool split : {false, true}) {
        QVERIFY2(m_sim->Load(folder.path()), qPrintable(m_sim->Error()));
        m_sim->SetReceiveChannel(channel);
        // Clears the entries of the round before, since the record is counted against this round's
        // messages.
        m_sim->ClearTraffic();
        if (split) {
            for (const char byte : bytes)
                m_sim->Write(QByteArray(1, byte));
        } else {
            m_sim->Write(bytes);
        }
        QVERIFY(m_sim->TakeOutput().isEmpty());
        const QList<SimInstrument::Traffic> record = m_sim->TrafficRecord();
        QCOMPARE(record.size(), accepted.size());
        for (qsizetype i = 0; i < record.size(); ++i)
            QCOMPARE(record.at(i).accepted, accepted.at(i));
        // The first argument is the address space, so the bytes 07, B0 10 and 00 are looked up
        // among the addresses of types 1, 2 and 3.
        QCOMPARE(m_sim->ParameterBytes(1, Hex("07")), volume);
        QCOMPARE(m_sim->ParameterBytes(1, Hex("E0")), bend);
        QCOMPARE(m_sim->ParameterBytes(2, Hex("B010")), general);
        QCOMPARE(m_sim->ParameterBytes(3, Hex("00")), program);
    }
}

// Each row lists all four instances, so a change that reaches a neighbour is seen as well as one
// that is lost.
void TestSimInstrument::storesParameterChangeInItsInstance_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QByteArrayList>("instances");   // the four instances afterwards
    const QByteArray d = Hex("112233");
    QTest::newRow("first instance") << Hex("F043107F0050000044F7") << true
                                    << QByteArrayList {Hex("442233"), d, d, d};
    QTest::newRow("third instance") << Hex("F043107F0050020044F7") << true
                                    << QByteArrayList {d, d, Hex("442233"), d};
    // The two-byte parameter starts at offset 1, so 11 stays and 22 33 become 55 66.
    QTest::newRow("two bytes in the last instance") << Hex("F043107F005003015566F7") << true
                                                    << QByteArrayList {d, d, d, Hex("115566")};
    QTest::newRow("beyond the last instance") << Hex("F043107F0050040044F7") << false
                                              << QByteArrayList {d, d, d, d};
    // Offset 2 is the second byte of the two-byte parameter, not the start of one.
    QTest::newRow("inside a parameter") << Hex("F043107F0050010244F7") << false
                                        << QByteArrayList {d, d, d, d};
}

void TestSimInstrument::storesParameterChangeInItsInstance()
{
    QFETCH(QByteArray, message);
    QFETCH(bool, accepted);
    QFETCH(QByteArrayList, instances);
    QTemporaryDir folder;
    QVERIFY(WriteVariant(folder.path(), kRepeatFrom, kRepeatTo));
    QVERIFY2(m_sim->Load(folder.path()), qPrintable(m_sim->Error()));
    QVERIFY(Ask(message).isEmpty());
    QCOMPARE(m_sim->TrafficRecord().first().accepted, accepted);
    for (int r = 0; r < instances.size(); ++r) {
        // Puts the instance number into the middle address byte: instance 2 is read at 50 02 00.
        const QByteArray address = Hex("500000").replace(1, 1, QByteArray(1, static_cast<char>(r)));
        QCOMPARE(m_sim->EditBlock(0, address), instances.at(r));
        QCOMPARE(m_sim->ParameterBytes(0, address), instances.at(r).left(1));
    }
}

void TestSimInstrument::dumpsAndStoresEachInstanceOfRepeatingBlock()
{
    QTemporaryDir folder;
    QVERIFY(WriteVariant(folder.path(), kRepeatFrom, kRepeatTo));
    QVERIFY2(m_sim->Load(folder.path()), qPrintable(m_sim->Error()));
    QCOMPARE(m_sim->EditBlock(0, Hex("500300")), Hex("112233"));
    QVERIFY(m_sim->EditBlock(0, Hex("500400")).isEmpty());   // beyond the instances
    QVERIFY(m_sim->EditBlock(0, Hex("500001")).isEmpty());   // no instance starts there

    // A dump into instance 2 changes that instance alone; the whole block is no dump.
    m_sim->Write(MakeDump(Hex("500200"), Hex("010203")));
    // Twelve bytes are all four instances together. A dump carries one instance of 3 bytes, so
    // this one is refused although its frame, count and checksum are right.
    m_sim->Write(MakeDump(Hex("500000"), Pattern(12, 5)));
    const QList<SimInstrument::Traffic> record = m_sim->TrafficRecord();
    QCOMPARE(record.size(), 2);
    QVERIFY(record.at(0).accepted);
    QVERIFY(!record.at(1).accepted);
    const QByteArrayList expected = {Hex("112233"), Hex("112233"), Hex("010203"), Hex("112233")};
    for (int r = 0; r < 4; ++r) {
        const QByteArray address = Hex("500000").replace(1, 1, QByteArray(1, static_cast<char>(r)));
        // A request for a block's own address gives that one dump, without the header and footer
        // that surround a voice.
        const QList<QByteArray> reply = Ask(Request(address));
        QCOMPARE(reply.size(), 1);
        const Dump dump = Dump::Read(reply.first());
        QVERIFY(dump.Valid());
        QCOMPARE(dump.address, address);
        QCOMPARE(dump.data, expected.at(r));
    }
}

// The console's multiple-bulk send of bank 0 (storage header, the category, storage footer), from
// a model built on the same definition set with storage frames, paced one message per tick.
void TestSimInstrument::storesConsolesMultipleBulkSend()
{
    // Holds a copy of the whole installation laid out as a bundle, so that the console's model and
    // the simulator can read the same changed set.
    QTemporaryDir bundle;
    const QString module = bundle.filePath(QStringLiteral("Contents"));
    const QString source = QStringLiteral(KT_INSTALLATION_DIR);
    const QString folder = module + QStringLiteral("/KPEDITOR/KT5_7");
    QDirIterator it(source, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // Keeps the path below the installation folder, including its leading slash, so subfolders
        // come out the same in the copy.
        const QString target = folder + file.mid(source.size());
        // QFile::copy neither creates folders nor overwrites a file, so the target's folder has to
        // exist first.
        QVERIFY(QDir().mkpath(QFileInfo(target).path()));
        QVERIFY(QFile::copy(file, target));
    }
    // Removing the copied main file first lets WriteVariant create it anew, whatever permissions
    // the copy took over from the source.
    QVERIFY(QFile::remove(folder + QLatin1Char('/') + QLatin1String(SimMemoryMap::kMainFile)));
    QVERIFY(WriteVariant(folder, {kBulkOutList}, {WithStorage(kStorageLines)}));
    QVERIFY2(m_sim->Load(folder), qPrintable(m_sim->Error()));

    // Joins the two sides: what the console's model writes goes straight into the simulator. The
    // pointer does not own the simulator, and the port is declared before the model that uses it,
    // so it is destroyed after it.
    struct SimPort : RecordingPort {
        SimInstrument* sim = nullptr;
        int write(int length, const void* bytes) override
        {
            sim->Write(QByteArray(static_cast<const char*>(bytes), length));
            return 0;
        }
    } port;
    port.sim = m_sim.get();
    KtPlatform::registerBundleFolder(NS_Utilities::kPluginBundleIdentifier, bundle.path());
    CPrmCtrl ctrl(nullptr);
    const bool built = ctrl.CreatePrmCtrl(0);
    // Comes before the check of the result on purpose: QVERIFY returns on failure, and the
    // registration would be left pointing at a temporary folder that is deleted on return.
    KtPlatform::unregisterBundle(NS_Utilities::kPluginBundleIdentifier);
    QVERIFY(built);
    ctrl.SetMIDI(&port, 0);
    const int voices = m_sim->Map().Banks().at(0).voices;
    for (int v = 0; v < voices; ++v) {
        int size = 0;
        unsigned char* image = ctrl.GetVoiceMem(0, static_cast<short>(v), &size);
        // The size check shows that model and simulator lay out the voice alike, without which the
        // byte comparison at the end would mean nothing.
        QVERIFY(image && size == m_sim->VoiceData(0, v).size());
        const QByteArray data = Pattern(size, v);
        // Writes into the model's own voice memory, so the later send takes its data from there.
        // The voice number is the seed, which gives each voice its own content.
        std::copy(data.cbegin(), data.cend(), image);
    }

    CBulk& bulk = *ctrl.Bulk();
    // The three calls have to come in this order, as the simulator counts a closed frame only for
    // a footer that follows its own header.
    bulk.BulkOutMultipleBulkHeader();
    bulk.BulkOutCategory(0);
    QVERIFY(bulk.BulkOutMultipleBulkFooter());
    // Calls the sender back to back until it reports that nothing is left, in place of the timer
    // ticks that would space out the messages.
    while (bulk.ContinueSend()) {
    }
    QCOMPARE(m_sim->OpenStorage(), -1);
    QCOMPARE(m_sim->ClosedStorageFrames(), 1);
    for (int v = 0; v < voices; ++v)
        QCOMPARE(m_sim->VoiceData(0, v), Pattern(m_sim->VoiceData(0, v).size(), v));
    const QList<SimInstrument::Traffic> record = m_sim->TrafficRecord();
    // One message for each end of the storage frame and 23 for each voice; a message lost or sent
    // twice would change the total.
    QCOMPARE(record.size(), 2 + voices * 23);
    QCOMPARE(record.first().kind, Kind::StorageHeader);
    QCOMPARE(record.last().kind, Kind::StorageFooter);
    for (const SimInstrument::Traffic& entry : record)
        QVERIFY2(entry.accepted, entry.bytes.toHex().constData());
}

// Every voice of every bank has a name of its own within the name characters, a main category
// of its kind, and every parameter a value within its range.
void TestSimInstrument::seededVoicesAreNamedAndWithinRange()
{
    // Made here because the shared simulator is blank; Load without a memory argument fills the
    // voices from the default seed.
    SimInstrument sim;
    QVERIFY2(sim.Load(QStringLiteral(KT_INSTALLATION_DIR)), qPrintable(sim.Error()));
    const SimMemoryMap& map = sim.Map();
    QCOMPARE(map.Banks().size(), 16);
    for (int bank = 0; bank < map.Banks().size(); ++bank) {
        const int layout = map.Banks().at(bank).layout;
        for (int v = 0; v < map.Banks().at(bank).voices; ++v) {
            const QByteArray voice = sim.VoiceData(bank, v);
            const QByteArray where = QByteArray::number(bank) + "/" + QByteArray::number(v);
            const QByteArray name = NameOf(voice);
            // Names fill ten bytes and may be padded, so at least four characters have to be left
            // without the spaces around them.
            QVERIFY2(name.trimmed().size() >= 4, where + " " + name);
            QVERIFY2(std::all_of(name.begin(), name.end(),
                                 [](char c) { return c >= 0x20 && c <= 0x7E; }),
                     where);
            // Layout 1 is the drum kit, for which 13 is required; the other layouts may have 1 to
            // 16 except 13. The 0 of a blank voice fits neither.
            const int category = CategoryOf(voice);
            if (layout == 1)
                QCOMPARE(category, 13);   // "Dr"
            else
                QVERIFY2(category >= 1 && category <= 16 && category != 13, where);
            // A voice record is a row of pieces of blocks, and a piece may start in the middle of
            // its block. The parameters are listed for the whole block, so their places have to be
            // converted to places in the record.
            for (const SimMemoryMap::VoiceBlock& part : map.Layouts().at(layout).blocks) {
                for (const SimMemoryMap::NamedParameter& parameter :
                     map.Blocks().at(part.block).parameters) {
                    // For a piece at 82 in the record that starts at byte 17 of its block, a
                    // parameter at byte 21 would be at 82 + 21 - 17 = 86. The result is meaningful
                    // only if the test below finds the parameter wholly inside the piece.
                    const int at = part.offset + parameter.offset - part.blockOffset;
                    if (parameter.offset < part.blockOffset
                        || parameter.offset + parameter.size > part.blockOffset + part.size)
                        continue;
                    // Taken as one number, a byte above its own limit could hide behind a smaller
                    // byte before it, so the three are compared one by one.
                    if (parameter.size == 3) {   // bank and program: each byte on its own
                        for (int k = 0; k < 3; ++k)
                            QVERIFY(Byte(voice, at + k) >= Byte(parameter.low, k)
                                    && Byte(voice, at + k) <= Byte(parameter.high, k));
                        continue;
                    }
                    const int value = SimMemoryMap::SevenBitNumber(voice.mid(at, parameter.size));
                    QVERIFY2(value >= SimMemoryMap::SevenBitNumber(parameter.low)
                                 && value <= SimMemoryMap::SevenBitNumber(parameter.high),
                             where + " " + map.Blocks().at(part.block).name + " " + parameter.name);
                }
            }
        }
    }
}

// Record offsets of the block plan: a normal voice's element e (from 0) starts at
// 312 + 159 e (switch +0, wave +3-4, level +59, envelope times +63-66, envelope levels
// +67-70, filter cutoff +90-91, filter envelope times +103-107); a drum kit's key k at
// 265 + 50 k (wave type +1, wave +6-7, level +22).
void TestSimInstrument::seededVoicesSoundAndHaveShapes_data()
{
    // Covers both layouts that the offsets above describe, each with a user and a preset bank, and
    // the General MIDI bank.
    QTest::addColumn<int>("bank");
    QTest::newRow("normal user") << 0;
    QTest::newRow("normal preset") << 7;
    QTest::newRow("general MIDI") << 10;
    QTest::newRow("drum user") << 2;
    QTest::newRow("drum preset") << 11;
}

// Seeded voices must be audible and not flat, so the bytes that decide this are read straight from
// the record at the offsets given above.
void TestSimInstrument::seededVoicesSoundAndHaveShapes()
{
    QFETCH(int, bank);
    SimInstrument sim;
    QVERIFY(sim.Load(QStringLiteral(KT_INSTALLATION_DIR)));
    const bool drum = sim.Map().Banks().at(bank).layout == 1;
    for (int v = 0; v < sim.Map().Banks().at(bank).voices; ++v) {
        const QByteArray voice = sim.VoiceData(bank, v);
        if (drum) {
            // The record ends with the last key: 265 + 50 * 73 = 3915. If the block plan changes,
            // this fails before the offsets are misread.
            QCOMPARE(voice.size(), 3915);
            for (int key = 0; key < 73; ++key) {
                const int at = 265 + 50 * key;
                QCOMPARE(Byte(voice, at + 1), 0);   // a wave, not a voice
                QVERIFY(SimMemoryMap::SevenBitNumber(voice.mid(at + 6, 2)) >= 1);
                QVERIFY(Byte(voice, at + 22) >= 70);
            }
            // A drum kit has keys and no elements, so the checks below do not apply to it.
            continue;
        }
        // Four elements after the common part: 312 + 159 * 4 = 948.
        QCOMPARE(voice.size(), 948);
        int sounding = 0;
        for (int e = 0; e < 4; ++e) {
            const int at = 312 + 159 * e;
            // An element that is switched off may hold anything; the count after the loop makes
            // sure that at least two are on.
            if (Byte(voice, at) != 1)
                continue;
            ++sounding;
            QVERIFY(SimMemoryMap::SevenBitNumber(voice.mid(at + 3, 2)) >= 1);
            QVERIFY(Byte(voice, at + 59) >= 80);
            // The envelope decays and sustains below its peak; the filter is open and moves.
            QVERIFY(Byte(voice, at + 64) > 0 && Byte(voice, at + 65) > 0
                    && Byte(voice, at + 66) > 0);
            // Compares the second of the four envelope levels with the last, so the sound has to
            // fall from its peak.
            QVERIFY(Byte(voice, at + 68) > Byte(voice, at + 70));
            QVERIFY(SimMemoryMap::SevenBitNumber(voice.mid(at + 90, 2)) >= 100);
            QVERIFY(Byte(voice, at + 104) > 0 && Byte(voice, at + 105) > 0);
        }
        QVERIFY2(sounding >= 2, QByteArray::number(v));
    }
}

// The voices come from the seed alone: the same seed gives the same names in every bank,
// another seed others. The edit buffer holds the first voice of each kind's first bank.
void TestSimInstrument::seedDecidesTheVoices()
{
    SimInstrument first, again, other;
    QVERIFY(first.Load(QStringLiteral(KT_INSTALLATION_DIR)));
    // Names the memory and seed that the first Load leaves out, so equal voices also prove that
    // these are the defaults.
    QVERIFY(again.Load(QStringLiteral(KT_INSTALLATION_DIR), SimInstrument::Memory::Seeded,
                       SimInstrument::kDefaultSeed));
    QVERIFY(other.Load(QStringLiteral(KT_INSTALLATION_DIR), SimInstrument::Memory::Seeded, 7));
    int differ = 0;
    for (int bank = 0; bank < first.Map().Banks().size(); ++bank) {
        for (int v = 0; v < first.Map().Banks().at(bank).voices; ++v) {
            QCOMPARE(again.VoiceData(bank, v), first.VoiceData(bank, v));
            // Adds 1 for each voice whose record differs in any byte.
            differ += other.VoiceData(bank, v) != first.VoiceData(bank, v);
        }
    }
    // A few voices may happen to agree under two seeds, so a large number is asked for and not
    // every one.
    QVERIFY(differ > 1000);
    // The edit buffer holds the blocks of all three kinds side by side. Their first 82 bytes come
    // from banks 0, 2 and 3, the first banks for normal, drum and plug-in voices.
    QCOMPARE(first.EditBlock(0, Hex("407000")), first.VoiceData(0, 0).left(82));
    QCOMPARE(first.EditBlock(0, Hex("467000")), first.VoiceData(2, 0).left(82));
    QCOMPARE(first.EditBlock(0, Hex("4C7000")), first.VoiceData(3, 0).left(82));
}

// A blank memory holds the definition set's template voice everywhere: "Init Voice", no
// element sounding.
void TestSimInstrument::blankMemoryHoldsTheTemplateVoice()
{
    // Samples several banks, with bank 2 for the drum layout, at a voice number other than 0, so
    // more than the start of each bank is seen to be filled.
    for (int bank : {0, 2, 5, 10}) {
        const QByteArray voice = m_sim->VoiceData(bank, 9);
        QCOMPARE(NameOf(voice), QByteArray("Init Voice"));
        QCOMPARE(CategoryOf(voice), 0);
    }
    const QByteArray normal = m_sim->VoiceData(1, 0);
    // Reads the switches of the four elements at 312, 471, 630 and 789; the seeded voices have 1
    // in at least two of them.
    for (int e = 0; e < 4; ++e)
        QCOMPARE(Byte(normal, 312 + 159 * e), 0);
    QCOMPARE(m_sim->EditBlock(0, Hex("407000")).left(10), QByteArray("Init Voice"));
}

// Runs the tests in a plain core application, so no display is needed. The moc output is included
// after it because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestSimInstrument)
#include "tst_siminstrument.moc"
