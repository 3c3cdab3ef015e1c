// Copy-parameter rules read from data/changes/copyprm.tpm and variants of it: part addresses
// stepped from part 0, bank and rule lookups, the stepped copy pairs, and malformed sections.

#include "copyprminfo.h"
#include "deffixture.h"
#include "listfixture.h"

#include <QTest>

namespace {

using Bytes = QByteArray;
constexpr char kFixture[] = "changes/copyprm.tpm";

// Gives a view and not a copy: the pointer holds only while the array lives and is not modified.
const unsigned char* u8(const Bytes& bytes)
{
    return reinterpret_cast<const unsigned char*>(bytes.constData());
}

// Turns a null address into an empty array, so a failed lookup shows up as a failed comparison and
// not as a read through null. Otherwise length bytes are copied; the default of 3 is the address
// length in the fixture.
Bytes bytesAt(const unsigned char* address, int length = 3)
{
    return address ? Bytes(reinterpret_cast<const char*>(address), length) : Bytes();
}

using Rules = ReadList<CCopyPrmInfo>;

} // namespace

// The class has no data members. Each test builds the rules it needs, so none depends on what
// another left behind.
class TestCopyPrmInfo : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void addsAddressesBytewiseWithCarry_data();
    void addsAddressesBytewiseWithCarry();
    void findsPartOfTriggerAddress_data();
    void findsPartOfTriggerAddress();
    void stepsPartAddressesFromPartZero();
    void findsCategoryAndRuleOfFirstMatchingBank_data();
    void findsCategoryAndRuleOfFirstMatchingBank();
    void stepsCopyPairsToPart_data();
    void stepsCopyPairsToPart();
    void keepsWhatMalformedSectionsAllow_data();
    void keepsWhatMalformedSectionsAllow();
    void failsOnlyForUnreadableFile();
    void rebuildFromFileWithoutRulesEmptiesThem();
};

void TestCopyPrmInfo::addsAddressesBytewiseWithCarry_data()
{
    QTest::addColumn<Bytes>("address");
    QTest::addColumn<Bytes>("step");
    QTest::addColumn<Bytes>("sum");

    QTest::newRow("no carry") << Bytes::fromHex("280007") << Bytes::fromHex("000100")
                              << Bytes::fromHex("280107");
    // Bytes are added from the last to the first: 07+00 gives 07, FF+01 gives 00 with a carry of
    // 1, and 28+00 plus that carry gives 29.
    QTest::newRow("carry into first byte") << Bytes::fromHex("28FF07") << Bytes::fromHex("000100")
                                           << Bytes::fromHex("290007");
    QTest::newRow("carry through two bytes") << Bytes::fromHex("00FFFF") << Bytes::fromHex("000001")
                                             << Bytes::fromHex("010000");
    // Every byte wraps to 00, and the last carry has no byte left to go to, so the sum starts
    // again at zero.
    QTest::newRow("carry out dropped") << Bytes::fromHex("FFFFFF") << Bytes::fromHex("000001")
                                       << Bytes::fromHex("000000");
}

void TestCopyPrmInfo::addsAddressesBytewiseWithCarry()
{
    QFETCH(Bytes, address);
    QFETCH(Bytes, step);
    QFETCH(Bytes, sum);
    // Add writes the sum over its second argument, here the test's own copy of the row's value.
    // Both arrays must hold at least the 3 bytes named by the length.
    PrmAddress::Add(3, reinterpret_cast<unsigned char*>(address.data()), u8(step));
    QCOMPARE(address.toHex(), sum.toHex());
}

// The fixture gives part 0 the trigger address 280007 and a step of 000100, so part p answers to
// 28 p 07. With 16 parts the last is 280F07, and 281007 would already be part 16.
void TestCopyPrmInfo::findsPartOfTriggerAddress_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<Bytes>("address");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("part");

    QTest::newRow("part 0") << 0 << Bytes::fromHex("280007") << 3 << 0;
    QTest::newRow("part 5") << 0 << Bytes::fromHex("280507") << 3 << 5;
    QTest::newRow("last part") << 0 << Bytes::fromHex("280F07") << 3 << 15;
    QTest::newRow("past the parts") << 0 << Bytes::fromHex("281007") << 3 << -1;
    // The address is that of part 5, but the fixture's trigger has type 0, and both type and
    // address have to match.
    QTest::newRow("other type") << 1 << Bytes::fromHex("280507") << 3 << -1;
    // This lies in part 5 but is its bank MSB address, not its trigger address.
    QTest::newRow("bank address") << 0 << Bytes::fromHex("280500") << 3 << -1;
    // The first three bytes are part 5's trigger address. The fourth makes the message longer than
    // the stored address, which rules out a match.
    QTest::newRow("longer than the addresses") << 0 << Bytes::fromHex("28050700") << 4 << -1;
}

void TestCopyPrmInfo::findsPartOfTriggerAddress()
{
    QFETCH(int, type);
    QFETCH(Bytes, address);
    QFETCH(int, length);
    QFETCH(int, part);
    Rules r(DefFixture::path(kFixture));
    QVERIFY(r.made);
    QCOMPARE(r.list.CheckTriggerAddres(static_cast<short>(type), u8(address), length), part);
}

// The file names addresses for part 0 alone, and the others follow by adding the step once per
// part. Part 15 has bank LSB 280001 + 15 * 000100 = 280F01, which toHex writes in lower case.
void TestCopyPrmInfo::stepsPartAddressesFromPartZero()
{
    Rules r(DefFixture::path(kFixture));
    QCOMPARE(r.list.GetPartNum(), 16);
    QCOMPARE(bytesAt(r.list.GetBankMSB(3)).toHex(), Bytes("280300"));
    QCOMPARE(bytesAt(r.list.GetBankLSB(15)).toHex(), Bytes("280f01"));
    // 16 and -1 are the nearest indexes outside the 16 parts. They give null, so callers have to
    // check before reading an address.
    QCOMPARE(r.list.GetBankMSB(16), nullptr);
    QCOMPARE(r.list.GetBankLSB(-1), nullptr);

    QTemporaryDir dir;
    // With part 0 at 28FF07, one step of 000100 overflows the middle byte and carries into the
    // first, so part 1 gets 290007. Two parts are enough to show it.
    Rules carried(DefFixture::variant(dir, kFixture, {"repeat_cnt=16", "Trigger=0,280007"},
                                      {"repeat_cnt=2", "Trigger=0,28FF07"}));
    QCOMPARE(bytesAt(carried.list.GetTriggerAddress(1)).toHex(), Bytes("290007"));
}

// Several banks may name the same rule. The fixture's four banks share two rules, so bank 3F 02
// has its own category 4 but gets rule 0 again, as bank 3F 00 does.
void TestCopyPrmInfo::findsCategoryAndRuleOfFirstMatchingBank_data()
{
    QTest::addColumn<int>("msb");
    QTest::addColumn<int>("lsb");
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("rule");

    // Bank 3F 00 is listed twice. The earlier line supplies the category.
    QTest::newRow("first of two equal banks") << 0x3F << 0x00 << 1 << 0;
    QTest::newRow("second rule") << 0x3F << 0x01 << 2 << 1;
    QTest::newRow("rule named again") << 0x3F << 0x02 << 4 << 0;
    QTest::newRow("unlisted") << 0x3F << 0x03 << -1 << -1;
}

void TestCopyPrmInfo::findsCategoryAndRuleOfFirstMatchingBank()
{
    QFETCH(int, msb);
    QFETCH(int, lsb);
    QFETCH(int, category);
    QFETCH(int, rule);
    Rules r(DefFixture::path(kFixture));
    QCOMPARE(r.list.GetCategoryNo(uchar(msb), uchar(lsb)), category);
    QCOMPARE(r.list.GetCopyParamInfoIndex(uchar(msb), uchar(lsb)), rule);
}

// Addresses are written as type:address. A rule holds pairs of a source and a target, and each
// side advances by its own step for every part after part 0.
void TestCopyPrmInfo::stepsCopyPairsToPart_data()
{
    QTest::addColumn<int>("rule");
    QTest::addColumn<int>("part");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QList<Bytes>>("sources");
    QTest::addColumn<QList<Bytes>>("targets");

    QTest::newRow("part 0 unchanged") << 0 << 0 << 3 << true
                                      << QList<Bytes>{"0:000010", "0:0000ff"}
                                      << QList<Bytes>{"0:280010", "0:280011"};
    // The second source starts at 0000FF and advances by 000001, so three steps carry into the
    // middle byte and give 000102. Its target starts at 280011 and advances by 000100, giving
    // 280311.
    QTest::newRow("part 3, three steps each") << 0 << 3 << 3 << true
                                              << QList<Bytes>{"0:000013", "0:000102"}
                                              << QList<Bytes>{"0:280310", "0:280311"};
    // Source and target may differ in type. Stepping changes the address and leaves type 0 and
    // type 1 as they were.
    QTest::newRow("types kept") << 1 << 1 << 3 << true << QList<Bytes>{"0:000021"}
                                << QList<Bytes>{"1:280120"};
    // The fixture's rules are 0 and 1, so 2 is the first index past them.
    QTest::newRow("unknown rule") << 2 << 0 << 3 << false << QList<Bytes>{} << QList<Bytes>{};
    QTest::newRow("negative rule") << -1 << 0 << 3 << false << QList<Bytes>{} << QList<Bytes>{};
    QTest::newRow("longer than the addresses")
        << 0 << 0 << 4 << false << QList<Bytes>{} << QList<Bytes>{};
}

void TestCopyPrmInfo::stepsCopyPairsToPart()
{
    QFETCH(int, rule);
    QFETCH(int, part);
    QFETCH(int, length);
    QFETCH(bool, found);
    QFETCH(QList<Bytes>, sources);
    QFETCH(QList<Bytes>, targets);
    Rules r(DefFixture::path(kFixture));
    QList<PRM_ADDRESS> s, t;
    // When the lookup fails, nothing may be added: the lists start empty and are compared with
    // empty ones.
    QCOMPARE(r.list.GetPrmCopyAddress(rule, part, length, &s, &t), found);
    QCOMPARE(addressesOf(s), sources);
    QCOMPARE(addressesOf(t), targets);
}

// The counts left show how far reading got. An error in the part addresses or in the bank count
// comes before any bank is stored and leaves 0, 0, 0. An error in the bank lines or rules leaves
// the 4 banks.
void TestCopyPrmInfo::keepsWhatMalformedSectionsAllow_data()
{
    QTest::addColumn<Bytes>("from");
    QTest::addColumn<Bytes>("to");
    QTest::addColumn<int>("parts");
    QTest::addColumn<int>("banks");
    QTest::addColumn<int>("rules");

    // Replaces the text with itself, which gives the full counts for comparison with the other
    // rows.
    QTest::newRow("intact") << Bytes("[PrmCopyInfo]") << Bytes("[PrmCopyInfo]") << 16 << 4 << 2;
    QTest::newRow("no section") << Bytes("[PrmCopyInfo]") << Bytes("[Other]") << 0 << 0 << 0;
    // Banks read before the failure stay; part addresses and rules are discarded.
    QTest::newRow("rule without its section") << Bytes("[InfoDrum]") << Bytes("[InfoX]") << 0 << 4
                                              << 0;
    QTest::newRow("rule line missing") << Bytes("copy_param_size=2") << Bytes("copy_param_size=3")
                                       << 0 << 4 << 0;
    // Nine banks are announced and four are listed. The four already read are kept although the
    // fifth line fails.
    QTest::newRow("bank line missing") << Bytes("bank_size=4") << Bytes("bank_size=9") << 0 << 4
                                       << 0;
    QTest::newRow("negative bank count") << Bytes("bank_size=4") << Bytes("bank_size=-1") << 0 << 0
                                         << 0;
    QTest::newRow("bank MSB address missing") << Bytes("BankLSB=0,280001\r\n") << Bytes() << 0 << 0
                                              << 0;
    QTest::newRow("trigger address missing") << Bytes("Trigger=0,280007\r\n") << Bytes() << 0
                                             << 0 << 0;
    QTest::newRow("short trigger address") << Bytes("Trigger=0,280007") << Bytes("Trigger=0,2800")
                                           << 0 << 0 << 0;
    QTest::newRow("huge part count") << Bytes("repeat_cnt=16") << Bytes("repeat_cnt=2000000000")
                                     << 0 << 0 << 0;
    QTest::newRow("negative part count") << Bytes("repeat_cnt=16") << Bytes("repeat_cnt=-3") << 0
                                         << 0 << 0;
    QTest::newRow("huge pair count") << Bytes("copy_param_size=2")
                                     << Bytes("copy_param_size=2000000000") << 0 << 4 << 0;
    QTest::newRow("unknown message type") << Bytes("repeat_address=0,000100")
                                          << Bytes("repeat_address=9,000100") << 0 << 0 << 0;
    // A pair line holds source type, source address, target type and target address. Here the
    // target is cut to one byte.
    QTest::newRow("short copy address") << Bytes("0=0,000010,0,280010")
                                        << Bytes("0=0,000010,0,28") << 0 << 4 << 0;
}

void TestCopyPrmInfo::keepsWhatMalformedSectionsAllow()
{
    QFETCH(Bytes, from);
    QFETCH(Bytes, to);
    QFETCH(int, parts);
    QFETCH(int, banks);
    QFETCH(int, rules);
    QTemporaryDir dir;
    Rules r(DefFixture::variant(dir, kFixture, {from}, {to}));
    QVERIFY(r.made);
    QCOMPARE(r.list.GetPartNum(), parts);
    QCOMPARE(r.list.GetBankNum(), banks);
    QCOMPARE(r.list.GetCopyRuleNum(), rules);
    // Part addresses are either all there or all gone, so part 0 has a bank address exactly when
    // the part count is above zero.
    QCOMPARE(r.list.GetBankMSB(0) != nullptr, parts > 0);
    // Lookups on what is left stay inside the lists.
    const Bytes trigger = Bytes::fromHex("280007");
    // 280007 is part 0's trigger address, so the answer is 0 while parts remain and -1 once they
    // have been discarded.
    QCOMPARE(r.list.CheckTriggerAddres(0, u8(trigger), 3), parts > 0 ? 0 : -1);
    // The number of banks left is also the first index past them. Category -1 marks the answer for
    // an index outside the list.
    QCOMPARE(r.list.GetBankInfo(banks).category, -1);
}

void TestCopyPrmInfo::failsOnlyForUnreadableFile()
{
    CMidiFormat formats;
    CCopyPrmInfo rules;
    // The object is set up by hand here, with InitSet before MakeList. The formats are declared
    // first and so outlive the rules that were given a pointer to them.
    rules.InitSet(&formats, nullptr);
    QTemporaryDir dir;
    // A file that cannot be read makes MakeList return false, whereas a readable file with
    // malformed sections still gives true.
    QVERIFY(!rules.MakeList(dir.filePath(QStringLiteral("missing.tpm"))));
    QCOMPARE(rules.GetPartNum(), 0);
}

// The same object first holds 16 parts, 4 banks and 2 rules. Reading a file without the section
// has to succeed and also clear them, or lookups would go on answering from the earlier file.
void TestCopyPrmInfo::rebuildFromFileWithoutRulesEmptiesThem()
{
    Rules r(DefFixture::path(kFixture));
    QTemporaryDir dir;
    QVERIFY(r.list.MakeList(DefFixture::variant(dir, kFixture, {"[PrmCopyInfo]"}, {"[Other]"})));
    QCOMPARE(r.list.GetPartNum(), 0);
    QCOMPARE(r.list.GetBankNum(), 0);
    QCOMPARE(r.list.GetCopyRuleNum(), 0);
}

QTEST_GUILESS_MAIN(TestCopyPrmInfo)
#include "tst_copyprminfo.moc"
