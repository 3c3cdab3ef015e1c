// MIDI types and message formats read from the main definition file.

#include "deffixture.h"
#include "midiformat.h"

#include <QStandardPaths>
#include <QTest>

class TestMidiFormat : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before the other tests. Test mode sends QStandardPaths to separate
    // locations, so the user's own settings and data are not touched.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void readsTypesAndFormats();
    void optionalKeysDefaultToZero();
    void sameSubSectionGivesEqualRecordsWithOwnTemplates();
    void lookupsOutsideTheTablesGiveUnusableRecords();
    void emptyTypeListIsAllowed();
    void keepsFormatsReadBeforeAFailure();
    void rebuildReplacesEarlierList();
    void rejectsMalformedDefinition_data();
    void rejectsMalformedDefinition();

private:
    // Shared by the tests that need a changed definition; it goes away with its files when the
    // test object is destroyed.
    QTemporaryDir m_dir;
};

static QByteArray templateOf(const MIDI_FRMT& format)
{
    // The length has to be given because templates contain zero bytes, as in F0 43 00 7F 00. The
    // bytes are copied, so the result does not depend on the list.
    return QByteArray(reinterpret_cast<const char*>(format.format), format.formatLen);
}

void TestMidiFormat::readsTypesAndFormats()
{
    CMidiFormat formats;
    QVERIFY(formats.MakeList(DefFixture::path("model.tpm")));
    QCOMPARE(formats.GetMidiTypeSize(), 3);
    // One format index per byte: the lowest byte names the parameter change format 0, the next
    // ones formats 1 and 2, and the top byte the dump format 3.
    QCOMPARE(formats.GetMidiTypeInfo(0), 0x03020100);
    QCOMPARE(formats.GetMidiTypeInfo(1), 0x04040404);
    QCOMPARE(formats.GetAdrLen(0), 3);
    QCOMPARE(formats.GetAdrLen(1), 1);
    // The name is the template of the type's format in hexadecimal, with a space after the last
    // byte as well.
    QCOMPARE(formats.GetMidiTypeName(0), QStringLiteral("F0 43 10 7F 00 "));

    const MIDI_FRMT dump = formats.GetMidiFrmtInfo(3);
    QCOMPARE(templateOf(dump), QByteArray("\xF0\x43\x00\x7F\x00", 5));
    QCOMPARE(dump.midi_type, 0);
    QCOMPARE(dump.device_num_pos, 2);
    // The positions fit together: five template bytes, the two count bytes at 5 and 6, the address
    // from 7. The checksum starts at 5 and so includes the count.
    QCOMPARE(dump.byte_count_pos, 5);
    QCOMPARE(dump.adrs_pos, 7);
    QCOMPARE(dump.checksumStart, 5);
    QCOMPARE(dump.checksumSecond, 1);
    QVERIFY(dump.header);
    QCOMPARE(dump.adrsLen, 3);
    QVERIFY(dump.modify_flag);
    QCOMPARE(dump.data_pos, 4);
    QCOMPARE(dump.data_len_status, 1);
    QCOMPARE(dump.data_status, 2);
    // The offset may be negative, unlike the patch position, which is refused below 0.
    QCOMPARE(dump.data_offset, -3);

    const MIDI_FRMT request = formats.GetMidiFrmtInfo(2);
    QCOMPARE(templateOf(request), QByteArray("\xF0\x43\x20\x7F\x00", 5));
    // -1 means that the message has no checksum or no count; 0 could not say so, being a valid
    // index.
    QCOMPARE(request.checksumStart, -1);
    QCOMPARE(request.byte_count_pos, -1);
}

void TestMidiFormat::optionalKeysDefaultToZero()
{
    CMidiFormat formats;
    QVERIFY(formats.MakeList(DefFixture::path("model.tpm")));
    const MIDI_FRMT change = formats.GetMidiFrmtInfo(0);
    QCOMPARE(change.data_pos, 0);
    QCOMPARE(change.data_len_status, 0);
    QCOMPARE(change.data_status, 0);
    QCOMPARE(change.data_offset, 0);
}

void TestMidiFormat::sameSubSectionGivesEqualRecordsWithOwnTemplates()
{
    CMidiFormat formats;
    QVERIFY(formats.MakeList(DefFixture::path("model.tpm")));
    const MIDI_FRMT first = formats.GetMidiFrmtInfo(0);
    const MIDI_FRMT second = formats.GetMidiFrmtInfo(5);
    QCOMPARE(templateOf(first), templateOf(second));
    QCOMPARE(first.adrsLen, second.adrsLen);
    // Entries 0 and 5 name the same sub-section, yet each record has template memory of its own,
    // so neither depends on the other's.
    QVERIFY(first.format != second.format);
}

void TestMidiFormat::lookupsOutsideTheTablesGiveUnusableRecords()
{
    CMidiFormat formats;
    QVERIFY(formats.MakeList(DefFixture::path("model.tpm")));
    // Type 2 names format 9 for its requests and dumps: there is none.
    const int type2 = formats.GetMidiTypeInfo(2);
    // The top byte of the packed type is the dump's format index. The cast keeps it signed, so an
    // index of -1 stays -1.
    const MIDI_FRMT missing = formats.GetMidiFrmtInfo(static_cast<int8_t>(type2 >> 24));
    QVERIFY(!missing.format);
    QCOMPARE(missing.adrsLen, 0);
    // The address length is still found, since a type with a missing dump format can have other
    // formats that exist.
    QCOMPARE(formats.GetAdrLen(2), 3);
    // One below the first type, one past the last of three, and far outside.
    for (int index : {-1, 3, 1000}) {
        // 0 would be a valid answer, naming format 0 four times. -1 has FF in each byte, which
        // reads as format -1 and leads to the record without template checked below.
        QCOMPARE(formats.GetMidiTypeInfo(index), -1);
        QCOMPARE(formats.GetAdrLen(index), 0);
        QVERIFY(formats.GetMidiTypeName(index).isEmpty());
    }
    QVERIFY(!formats.GetMidiFrmtInfo(-1).format);
}

void TestMidiFormat::emptyTypeListIsAllowed()
{
    CMidiFormat formats;
    QVERIFY(formats.MakeList(
        DefFixture::variant(m_dir, "model.tpm", {"[midi_format]\r\nsize=3"}, {"[midi_format]\r\nsize=0"})));
    QCOMPARE(formats.GetMidiTypeSize(), 0);
    QCOMPARE(formats.GetAdrLen(0), 0);
}

void TestMidiFormat::keepsFormatsReadBeforeAFailure()
{
    CMidiFormat formats;
    // Format 4 is the one whose template line is broken. MakeList fails there without undoing what
    // it has read, so types and formats 0 to 3 remain and format 4 has no template.
    QVERIFY(!formats.MakeList(
        DefFixture::variant(m_dir, "model.tpm", {"midi_format=1,B0"}, {"midi_format=1"})));
    QCOMPARE(formats.GetMidiTypeSize(), 3);
    QCOMPARE(templateOf(formats.GetMidiFrmtInfo(3)), QByteArray("\xF0\x43\x00\x7F\x00", 5));
    QVERIFY(!formats.GetMidiFrmtInfo(4).format);
}

void TestMidiFormat::rebuildReplacesEarlierList()
{
    CMidiFormat formats;
    QVERIFY(formats.MakeList(DefFixture::path("model.tpm")));
    QVERIFY(formats.MakeList(
        DefFixture::variant(m_dir, "model.tpm", {"[midi_format]\r\nsize=3"}, {"[midi_format]\r\nsize=1"})));
    // One type and not four: the second call replaces the first list instead of adding to it.
    QCOMPARE(formats.GetMidiTypeSize(), 1);
    QCOMPARE(formats.GetAdrLen(0), 3);
}

void TestMidiFormat::rejectsMalformedDefinition_data()
{
    QTest::addColumn<QByteArrayList>("from");
    QTest::addColumn<QByteArrayList>("to");

    // Most rows need one replacement; the last one needs two and is written out.
    const auto row = [](const char* name, const char* from, const char* to) {
        QTest::newRow(name) << QByteArrayList{from} << QByteArrayList{to};
    };
    row("no type section", "[midi_format]", "[midi_formats]");
    row("negative type count", "[midi_format]\r\nsize=3", "[midi_format]\r\nsize=-1");
    row("type count beyond its keys", "[midi_format]\r\nsize=3", "[midi_format]\r\nsize=2000000000");
    row("missing type line", "1=4,4,4,4", "one=4,4,4,4");
    row("no format list", "[midi_format_list]", "[midi_format_lists]");
    row("format count beyond its keys", "size=6", "size=7");
    row("missing format section", "4=CtrlChange", "4=CtrlChanges");
    row("missing required key", "adrsLen=1", "adrsLn=1");
    row("template shorter than its length", "midi_format=1,B0", "midi_format=2,B0");
    row("template without length", "midi_format=1,B0", "midi_format=B0");
    row("empty template", "midi_format=1,B0", "midi_format=0,B0");
    row("negative template length", "midi_format=1,B0", "midi_format=-1,B0");
    row("negative address length", "adrsLen=1", "adrsLen=-1");
    // 127 is the largest address length accepted, so 128 is the first one refused.
    row("address length beyond a hex token", "adrsLen=1", "adrsLen=128");
    row("negative device position", "device_num_pos=0", "device_num_pos=-1");
    row("negative address position", "adrs_pos=7", "adrs_pos=-1");
    // -1 is the legal value for "none", so this row and the next use values below it.
    row("count position below none", "byte_count_pos=5", "byte_count_pos=-2");
    row("checksum start below none", "checksum=5,1", "checksum=-9,1");
    // Positions are held in signed 16 bits, up to 32767; 40000 would turn negative if it were cut
    // down to fit.
    row("position beyond 16 bits", "adrs_pos=7", "adrs_pos=40000");
    row("negative patch position", "data_pos=4", "data_pos=-4");
    // List entry and section header are renamed alike, so the section does exist and only its
    // 64-character name can cause the refusal.
    QTest::newRow("sub-section name longer than 63")
        << QByteArrayList{"4=CtrlChange", "[CtrlChange]"}
        << QByteArrayList{"4=" + QByteArray(64, 'C'), "[" + QByteArray(64, 'C') + "]"};
}

void TestMidiFormat::rejectsMalformedDefinition()
{
    QFETCH(QByteArrayList, from);
    QFETCH(QByteArrayList, to);

    CMidiFormat formats;
    QVERIFY(!formats.MakeList(DefFixture::variant(m_dir, "model.tpm", from, to)));
    // A refused list can still be queried. The loop includes one index before and one after the
    // types, and no address length may be negative, even when the file named one.
    for (int index = -1; index <= formats.GetMidiTypeSize(); ++index)
        QVERIFY(formats.GetAdrLen(index) >= 0);
}

QTEST_GUILESS_MAIN(TestMidiFormat)
#include "tst_midiformat.moc"
