// Library header items of stored voices: names, parameter values and voice numbers, as texts
// and as bytes, over the controller fixture with a header template of every item kind. A stored
// voice of the fixture is 12 bytes: System block (Tune, Level 2 bytes, Mode) then Part block.

#include "installedmodel.h"
#include "prmctrl.h"

#include <QStandardPaths>
#include <QTest>

#include <cstring>

namespace {

using Bytes = QByteArray;

const Bytes kHeaderTemplate("[HdrVoice]\r\nsize=1\r\n0=1,3,0,000000,000000,10,0,Name");
const Bytes kItems("[HdrVoice]\r\nsize=10\r\n"
                   "0=1,3,0,000000,000000,10,0,Name\r\n"      // name, 10 characters
                   "1=1,3,0,000000,000000,20,0,LongName\r\n"  // longer than the stored voice
                   "2=0,3,0,000003,000003,1,0,Mode\r\n"       // value with a string table
                   "3=0,3,0,000001,000001,2,0,Level\r\n"      // value without text
                   "4=0,0,0,00,00,1,3,No.\r\n"                // number, shown as n + 1
                   "5=0,0,0,00,00,1,100,Switch\r\n"           // number, string table
                   "6=0,0,0,00,00,2,0,Wide\r\n"               // number, two bytes
                   "7=0,2,0,0000,0000,1,0,Short\r\n"          // address shorter than its type's
                   "8=0,3,0,000002,000002,1,0,NoParam\r\n"    // no parameter there
                   "9=0,0,0,00,00,300,0,Huge");               // wider than any buffer
enum Item { Name, LongName, Mode, Level, Number, Switch, Wide, Short, NoParam, Huge, PastEnd };

constexpr int kCategory = 0;
constexpr int kVoiceSize = 12;

// Voice 1 of the fixture's category: name "Pad" padded with blanks, Level 01 05 (14 bits: 133),
// Mode 20 (data form 02: "Auto").
Bytes voiceBytes(const char* name)
{
    Bytes voice(kVoiceSize, ' ');
    std::memcpy(voice.data(), name, std::strlen(name));
    return voice;
}

class Model {
public:
    Model() : installation({kHeaderTemplate}, {kItems}), controller(nullptr)
    {
        if (!controller.CreatePrmCtrl(0))
            qFatal("controller fixture does not build");
    }
    void setVoice(int voice, const Bytes& bytes)
    {
        int size = 0;
        unsigned char* stored = controller.GetVoiceMem(kCategory, static_cast<short>(voice), &size);
        QCOMPARE(size, kVoiceSize);
        std::memcpy(stored, bytes.constData(), kVoiceSize);
    }
    Installation installation;
    CPrmCtrl controller;
};

} // namespace

class TestPrmCtrlLibItems : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void showsItemText_data();
    void showsItemText();
    void givesItemBytes_data();
    void givesItemBytes();
};

void TestPrmCtrlLibItems::showsItemText_data()
{
    QTest::addColumn<Bytes>("voice");
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("text");

    Bytes values = voiceBytes("Pad");
    values[1] = 0x01;
    values[2] = 0x05;
    values[3] = 0x20;
    Bytes withNul = voiceBytes("Pa");
    withNul[2] = '\0';
    const Bytes full("ABCDEFGHIJKL");

    QTest::newRow("name, trailing blanks removed") << voiceBytes("Pad") << int(Name) << 1 << "Pad";
    QTest::newRow("name ends at a zero byte") << withNul << int(Name) << 1 << "Pa";
    QTest::newRow("name cut at its data length") << full << int(Name) << 1 << "ABCDEFGHIJ";
    QTest::newRow("name never read past the stored voice")
        << full << int(LongName) << 1 << "ABCDEFGHIJKL";
    QTest::newRow("value shown by its display style") << values << int(Mode) << 1 << "Auto";
    QTest::newRow("value without text as decimal data form")
        << values << int(Level) << 1 << "133";
    QTest::newRow("number shown by its display style") << full << int(Number) << 4 << "  5";
    QTest::newRow("number from a string table") << full << int(Switch) << 1 << "On";
    QTest::newRow("voice past the category") << values << int(Mode) << 2 << QString();
    QTest::newRow("item past the template") << values << int(PastEnd) << 1 << QString();
    QTest::newRow("address shorter than its type") << values << int(Short) << 1 << QString();
    QTest::newRow("no parameter at the address") << values << int(NoParam) << 1 << QString();
    QTest::newRow("number wider than any buffer") << values << int(Huge) << 1 << QString();
}

void TestPrmCtrlLibItems::showsItemText()
{
    QFETCH(Bytes, voice);
    QFETCH(int, item);
    QFETCH(int, number);
    QFETCH(QString, text);
    Model model;
    model.setVoice(1, voice);

    // Name and value items read stored voice `number`; number items show `number` itself.
    QCOMPARE(model.controller.GetLibItemName(0, kCategory, item, number), text);
    QCOMPARE(model.controller.GetLibItemName(1, kCategory, item, number), QString());
}

void TestPrmCtrlLibItems::givesItemBytes_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("given");
    QTest::addColumn<Bytes>("bytes");

    QTest::newRow("value in its data form") << int(Mode) << 1 << true << Bytes::fromHex("02");
    QTest::newRow("two-byte value") << int(Level) << 1 << true << Bytes::fromHex("0085");
    QTest::newRow("number big-endian") << int(Wide) << 0x1234 << true << Bytes::fromHex("1234");
    QTest::newRow("number cut to its length") << int(Switch) << 0x1234 << true
                                              << Bytes::fromHex("34");
    QTest::newRow("name item has no bytes") << int(Name) << 1 << false << Bytes();
    QTest::newRow("voice past the category") << int(Mode) << 2 << false << Bytes();
    QTest::newRow("item past the template") << int(PastEnd) << 1 << false << Bytes();
    QTest::newRow("address shorter than its type") << int(Short) << 1 << false << Bytes();
    QTest::newRow("number wider than any buffer") << int(Huge) << 1 << false << Bytes();
}

void TestPrmCtrlLibItems::givesItemBytes()
{
    QFETCH(int, item);
    QFETCH(int, number);
    QFETCH(bool, given);
    QFETCH(Bytes, bytes);
    Model model;
    Bytes voice = voiceBytes("Pad");
    voice[1] = 0x01;
    voice[2] = 0x05;
    voice[3] = 0x20;
    model.setVoice(1, voice);

    unsigned char out[CPrmCtrl::kLibItemDataSize];
    std::memset(out, 0xAA, sizeof(out));
    QCOMPARE(model.controller.GetLibItemData(0, kCategory, item, number, out), given);
    // What is not given stays as the caller left it.
    const Bytes expected = bytes + Bytes(CPrmCtrl::kLibItemDataSize - bytes.size(), '\xAA');
    QCOMPARE(Bytes(reinterpret_cast<char*>(out), sizeof(out)), expected);
}

QTEST_GUILESS_MAIN(TestPrmCtrlLibItems)
#include "tst_prmctrllibitems.moc"
