/*
 * Compares the name table and the link-flush table with a layout written out by hand. kGroupRows
 * holds the expected groups and kNameTableOnly the expected difference between the two tables. The
 * data functions turn the rows of these arrays into test cases that carry an index, and the test
 * looks its expectations up again under that index. Records are read by walking a group from its
 * first entry to a terminator with a null name. The tests share no changing state, so they can run
 * in any order.
 */
#include "parameternametable.h"

#include <QSet>
#include <QTest>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Negative because 0x00 is a real channel, as in kNormalCommon.
constexpr int kFromAddress = -1;

// The instrument's groups in table order: element, channel (from the named address where the
// block holds the element alone), lowest and highest param, names in each table.
struct GroupRow {
    const char* name;
    int element;
    int channel;
    // The first record must have exactly lowParam and the last exactly highParam. Numbers between
    // them may be unused: kNormalCommonExtra spans 0 to 74, which is 75 params, with 54 names.
    int lowParam;
    int highParam;
    // Counts records, not distinct params: kPluginNativeB2 has 17 because one of its params has
    // two names.
    int nameCount;
    // One lower than nameCount in the groups that kNameTableOnly lists, and equal to it in the
    // others.
    int linkFlushCount;
};

// A row's position is its expected index in groups(), so a new group must be inserted here at the
// same place as in the tables. The totals in holdsAllGroupsAndNames_data have to follow: 45 rows,
// with the two count columns adding up to 852 and 847.
const GroupRow kGroupRows[] = {
    {"kNormalCommonExtra", 0x40, 0x70, 0, 74, 54, 53},
    {"kNormalCommon", 0x40, 0x00, 1, 64, 15, 15},
    {"kNormalCommonReverb", 0x40, 0x01, 0, 35, 19, 19},
    {"kNormalCommonChorus", 0x40, 0x02, 0, 36, 20, 20},
    {"kNormalCommonInsA", 0x40, 0x03, 0, 32, 17, 17},
    {"kNormalCommonInsB", 0x40, 0x04, 0, 32, 17, 17},
    {"kNormalCommonController", 0x40, 0x05, 0, 28, 18, 18},
    {"kNormalCommonLFO", 0x40, 0x06, 0, 37, 35, 35},
    {"kNormalElement", 0x41, kFromAddress, 0, 28, 18, 17},
    {"kNormalElementAmplitude", 0x41, kFromAddress, 32, 61, 24, 24},
    {"kNormalElementPitch", 0x42, kFromAddress, 0, 29, 24, 24},
    {"kNormalElementFilter", 0x43, kFromAddress, 0, 49, 35, 35},
    {"kNormalElementEQ", 0x44, kFromAddress, 0, 7, 6, 6},
    {"kNormalElementLFO", 0x44, kFromAddress, 64, 83, 12, 12},
    {"kDrumCommonExtra", 0x46, 0x70, 0, 73, 48, 47},
    {"kDrumCommon", 0x46, 0x00, 0, 66, 8, 8},
    {"kDrumCommonReverb", 0x46, 0x01, 0, 35, 19, 19},
    {"kDrumCommonChorus", 0x46, 0x02, 0, 36, 20, 20},
    {"kDrumCommonInsA", 0x46, 0x03, 0, 32, 17, 17},
    {"kDrumCommonInsB", 0x46, 0x04, 0, 32, 17, 17},
    {"kDrumCommonController", 0x46, 0x05, 0, 28, 18, 18},
    {"kDrumKey", 0x47, kFromAddress, 0, 18, 14, 14},
    {"kDrumKeyAmplitude", 0x47, kFromAddress, 32, 41, 6, 6},
    {"kDrumKeyPitch", 0x48, kFromAddress, 0, 2, 3, 3},
    {"kDrumKeyFilter", 0x49, kFromAddress, 1, 6, 4, 4},
    {"kDrumKeyEQ", 0x4A, kFromAddress, 0, 7, 6, 6},
    {"kPluginCommonExtra", 0x4C, 0x70, 0, 74, 49, 48},
    {"kPluginCommon", 0x4C, 0x00, 0, 12, 9, 9},
    {"kPluginCommonReverb", 0x4C, 0x01, 0, 35, 19, 19},
    {"kPluginCommonChorus", 0x4C, 0x02, 0, 36, 20, 20},
    {"kPluginCommonInsA", 0x4C, 0x03, 0, 32, 17, 17},
    {"kPluginCommonInsB", 0x4C, 0x04, 0, 32, 17, 17},
    {"kPluginCommonController", 0x4C, 0x05, 0, 8, 6, 6},
    {"kPluginElement", 0x4C, 0x10, 0, 34, 32, 32},
    {"kPluginNative", 0x4C, 0x20, 64, 64, 1, 1},
    {"kPluginNativeB1", 0x4C, 0x20, 0, 32, 32, 32},
    {"kPluginNativeB2", 0x4C, 0x20, 0, 23, 17, 16},
    {"kPluginNativeB3", 0x4C, 0x20, 0, 46, 32, 32},
    {"kPluginNativeB4", 0x4C, 0x20, 0, 19, 20, 20},
    {"kPluginNativeB5", 0x4C, 0x20, 0, 46, 32, 32},
    {"kPluginNativeB6", 0x4C, 0x20, 0, 31, 24, 24},
    {"kPluginNativeB7", 0x4C, 0x20, 0, 21, 22, 22},
    {"kNormalAudition", 0x40, 0x07, 0, 3, 3, 3},
    {"kDrumAudition", 0x46, 0x06, 0, 3, 3, 3},
    {"kPluginAudition", 0x4C, 0x06, 0, 3, 3, 3},
};

// Names that the link-flush table leaves out, with their group and param.
struct NameOnlyRow {
    const char* group;
    const char* name;
    int param;
};

// These five rows account for the whole difference between the tables, 852 - 847 = 5. Adding one
// also means lowering linkFlushCount in its group's row.
const NameOnlyRow kNameTableOnly[] = {
    {"kNormalCommonExtra", "kNrmComKnobFunc", 52},
    {"kNormalElement", "kNrmElmWaveSelect", 1},
    {"kDrumCommonExtra", "kDrmComKnobFunc", 52},
    {"kPluginCommonExtra", "kPlgComKnobFunc", 52},
    // A second name of the B2 mode, which the board's dialog binds.
    {"kPluginNativeB2", "kPlgNtvB2B6Mode", 0},
};

bool isNameTableOnly(const char* name)
{
    // Compares text, not pointers, and ignores the group. The name alone is enough because
    // noParameterNameAppearsTwice keeps names unique across groups.
    return std::any_of(std::begin(kNameTableOnly), std::end(kNameTableOnly),
                       [&](const NameOnlyRow& o) { return !std::strcmp(o.name, name); });
}

// The records of a group up to (not including) its terminator.
std::vector<const valentry*> recordsOf(const valentry* first)
{
    // Holds pointers into the table rather than copies. A group that starts with its terminator
    // gives an empty vector.
    std::vector<const valentry*> records;
    for (const valentry* r = first; r->name; ++r)
        records.push_back(r);
    return records;
}

const valentry* terminatorOf(const valentry* first)
{
    while (first->name)
        ++first;
    return first;
}

const ParameterNameTable& tableNamed(const QByteArray& which)
{
    // Any text other than "name" selects the link-flush table.
    return which == "name" ? ParameterNameTable::nameTable() : ParameterNameTable::linkFlushTable();
}

} // namespace

class TestParameterNameTable : public QObject {
    Q_OBJECT

private slots:
    // --- sizes of both tables
    void holdsAllGroupsAndNames_data();
    void holdsAllGroupsAndNames();

    // --- every group against the instrument's group table
    void groupMatchesInstrumentLayout_data();
    void groupMatchesInstrumentLayout();

    // --- how the two tables differ
    void linkFlushTableLeavesOutOnlyTheNameTableNames();
    void nameTableOnlyNamesSitAtTheirParams_data();
    void nameTableOnlyNamesSitAtTheirParams();

    // --- data faults a hand-kept list invites
    void noParameterNameAppearsTwice();
    void mapFindsGroupsByNameText();
};

void TestParameterNameTable::holdsAllGroupsAndNames_data()
{
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<int>("groups");
    QTest::addColumn<int>("names");
    QTest::newRow("name table") << QByteArray("name") << 45 << 852;
    QTest::newRow("link-flush table") << QByteArray("linkFlush") << 45 << 847;
}

void TestParameterNameTable::holdsAllGroupsAndNames()
{
    QFETCH(QByteArray, table);
    QFETCH(int, groups);
    QFETCH(int, names);
    const ParameterNameTable& t = tableNamed(table);
    QCOMPARE(int(t.groups().size()), groups);
    // A group that is in the list but cannot be looked up by name shows here as a smaller map.
    QCOMPARE(int(t.map().size()), groups);
    int total = 0;
    for (const valgroup& g : t.groups())
        total += int(recordsOf(g.first).size());
    QCOMPARE(total, names);
}

void TestParameterNameTable::groupMatchesInstrumentLayout_data()
{
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<int>("index");
    // Gives two cases per row, 90 in all. The index starts again at 0 for the second table because
    // both must list the groups in the same order.
    for (const char* table : {"name", "linkFlush"}) {
        int index = 0;
        for (const GroupRow& row : kGroupRows)
            QTest::addRow("%s %s", table, row.name) << QByteArray(table) << index++;
    }
}

void TestParameterNameTable::groupMatchesInstrumentLayout()
{
    QFETCH(QByteArray, table);
    QFETCH(int, index);
    const GroupRow& row = kGroupRows[index];
    const ParameterNameTable& t = tableNamed(table);
    // A failed check returns from the test, so a table that is too short is reported here instead
    // of being read past its end.
    QVERIFY(index < int(t.groups().size()));
    const valgroup& group = t.groups()[size_t(index)];

    QCOMPARE(QByteArray(group.name), QByteArray(row.name));
    const auto found = t.map().find(row.name);
    QVERIFY(found != t.map().end());
    // Compares addresses: the map must lead to the very records the group list holds, not to an
    // equal copy.
    QCOMPARE(found->second, group.first);

    const std::vector<const valentry*> records = recordsOf(group.first);
    // Must come before front() and back(), which need a record; every expected count is at least
    // 1.
    QCOMPARE(int(records.size()), table == "name" ? row.nameCount : row.linkFlushCount);
    QCOMPARE(records.front()->param, row.lowParam);
    QCOMPARE(records.back()->param, row.highParam);

    // With a channel the block is element and channel in two bytes: 0x40 and 0x70 give 0x4070.
    // Without one it is the element alone, such as 0x41.
    const int expectedBlock = row.channel == kFromAddress ? row.element : (row.element << 8) | row.channel;
    // Below every expected param, so a group may begin at param 0.
    int previousParam = -1;
    for (const valentry* r : records) {
        QCOMPARE(r->block, expectedBlock);
        QCOMPARE(r->size, uint8_t(1));
        // Ascending; a second name of a parameter (name table only) follows its first.
        const bool secondName = r->param == previousParam && isNameTableOnly(r->name);
        // Two records at param 0 in kPluginNativeB2 pass only if the later one is kPlgNtvB2B6Mode.
        // In the opposite order the ordinary name would fail, being neither higher nor listed.
        QVERIFY2(r->param > previousParam || secondName, r->name);
        previousParam = r->param;
    }

    // The walk stops on the null name alone, so the terminator's other fields need this check of
    // their own.
    const valentry* end = terminatorOf(group.first);
    QCOMPARE(end->block, int16_t(-1));
    QCOMPARE(end->param, int16_t(-1));
    QCOMPARE(end->size, uint8_t(255));
}

void TestParameterNameTable::linkFlushTableLeavesOutOnlyTheNameTableNames()
{
    const auto& names = ParameterNameTable::nameTable().groups();
    const auto& linkFlush = ParameterNameTable::linkFlushTable().groups();
    QCOMPARE(linkFlush.size(), names.size());
    int leftOut = 0;
    for (size_t g = 0; g < names.size(); ++g) {
        QCOMPARE(QByteArray(linkFlush[g].name), QByteArray(names[g].name));
        // What the link-flush group should hold: the name table's records in the same order, less
        // the listed names.
        std::vector<const valentry*> expected;
        for (const valentry* r : recordsOf(names[g].first)) {
            if (isNameTableOnly(r->name))
                ++leftOut;
            else
                expected.push_back(r);
        }
        const std::vector<const valentry*> actual = recordsOf(linkFlush[g].first);
        // Guards the loop below, which indexes both vectors by the same i.
        QCOMPARE(actual.size(), expected.size());
        for (size_t i = 0; i < actual.size(); ++i) {
            QCOMPARE(QByteArray(actual[i]->name), QByteArray(expected[i]->name));
            QCOMPARE(actual[i]->block, expected[i]->block);
            QCOMPARE(actual[i]->param, expected[i]->param);
        }
    }
    // Catches a listed name that the name table no longer has; the group comparisons alone would
    // not notice it.
    QCOMPARE(leftOut, int(std::size(kNameTableOnly)));
}

void TestParameterNameTable::nameTableOnlyNamesSitAtTheirParams_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < int(std::size(kNameTableOnly)); ++i)
        QTest::newRow(kNameTableOnly[i].name) << i;
}

void TestParameterNameTable::nameTableOnlyNamesSitAtTheirParams()
{
    QFETCH(int, index);
    const NameOnlyRow& row = kNameTableOnly[index];
    // Kept in a variable because begin() and end() must come from the same vector, and recordsOf
    // returns a new one on each call.
    const auto records = recordsOf(ParameterNameTable::nameTable().map().at(row.group));
    const auto it = std::find_if(records.begin(), records.end(),
                                 [&](const valentry* r) { return !std::strcmp(r->name, row.name); });
    QVERIFY(it != records.end());
    QCOMPARE((*it)->param, row.param);
}

void TestParameterNameTable::noParameterNameAppearsTwice()
{
    // Lives outside both loops, so a name repeated in another group is found too. The link-flush
    // table needs no such pass, since its names are compared one by one with the name table's.
    QSet<QByteArray> seen;
    for (const valgroup& g : ParameterNameTable::nameTable().groups()) {
        for (const valentry* r : recordsOf(g.first)) {
            QVERIFY2(!seen.contains(r->name), r->name);
            seen.insert(r->name);
        }
    }
}

void TestParameterNameTable::mapFindsGroupsByNameText()
{
    // A name from outside the table, not the table's own pointer.
    const QByteArray copy("kDrumKey");
    for (const char* table : {"name", "linkFlush"}) {
        const ParamNameMap& map = tableNamed(table).map();
        const auto it = map.find(copy.constData());
        QVERIFY(it != map.end());
        // Other group names begin with the same text, such as kDrumKeyPitch, so the first record's
        // name confirms that the exact group was found.
        QCOMPARE(QByteArray(it->second->name), QByteArray("kDrmKeyAssign"));
    }
}

// No application object is created; these tests read tables and need no event loop.
QTEST_APPLESS_MAIN(TestParameterNameTable)
#include "tst_parameternametable.moc"
