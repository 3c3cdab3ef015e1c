// Special parameter functions read from data/changes/functions.tpm and variants of it: the list,
// the per-part entries stepped from the first, and malformed function sections. What the
// functions do to the model is tested through the controller (tst_prmctrlchanges).

#include "deffixture.h"
#include "listfixture.h"
#include "prmfuncinfo.h"

#include <QTest>

namespace {

using Bytes = QByteArray;
constexpr char kFixture[] = "changes/functions.tpm";

// The type and entry count of every function read, e.g. "100x16".
QList<Bytes> functionsOf(const CSpecialPrmInfo& info)
{
    // Only the first address list is counted here, so a second list of another size goes
    // unnoticed. The tests that care check it on the function itself.
    QList<Bytes> out;
    for (int i = 0; i < info.GetFunctionNum(); ++i) {
        const SPECIAL_PRM_DATA& f = info.GetFunction(i);
        out.append(Bytes::number(f.type) + "x" + Bytes::number(f.first.size()));
    }
    return out;
}

} // namespace

class TestSpecialPrmInfo : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsListedFunctionsWithTheirParts();
    void skipsMalformedFunctions_data();
    void skipsMalformedFunctions();
    void failsOnlyForUnreadableFile();
};

void TestSpecialPrmInfo::readsListedFunctionsWithTheirParts()
{
    CSpecialPrmInfo info;
    info.InitSet(nullptr, nullptr);
    QVERIFY(info.MakeList(DefFixture::path(kFixture)));
    // The name without a section adds nothing.
    QCOMPARE(functionsOf(info), (QList<Bytes>{"100x16", "7x1"}));

    const SPECIAL_PRM_DATA& arp = info.GetFunction(0);
    QCOMPARE(arp.second.size(), 16);
    // Each part's address is the listed one plus part index times the step: 100005 with step
    // 000100 gives 100105 for part 1, and the second address 100006 reaches 100f06 at part 15.
    QCOMPARE(addressesOf(arp.first.mid(0, 2)), (QList<Bytes>{"0:100005", "0:100105"}));
    QCOMPARE(addressesOf(arp.second.mid(15)), QList<Bytes>{"0:100f06"});
    // The second step's length is the address length of the function.
    const SPECIAL_PRM_DATA& other = info.GetFunction(1);
    QCOMPARE(addressesOf(other.first), QList<Bytes>{"0:1000"});
    QCOMPARE(addressesOf(other.second), QList<Bytes>{"1:1001"});
}

void TestSpecialPrmInfo::skipsMalformedFunctions_data()
{
    // The text replaced in the fixture, its replacement, and the functions expected to remain, in
    // the form functionsOf gives.
    QTest::addColumn<Bytes>("from");
    QTest::addColumn<Bytes>("to");
    QTest::addColumn<QList<Bytes>>("functions");

    QTest::newRow("line missing") << Bytes("0=0,100005,0,100006") << Bytes("1=0,100005,0,100006")
                                  << QList<Bytes>{"7x1"};
    // The pattern runs on to the comma after 1000 so that it hits the second function; the first
    // has the same param_size line but goes on with 100005.
    QTest::newRow("no lines") << Bytes("param_size=1\r\n0=0,1000,")
                              << Bytes("param_size=0\r\n0=0,1000,")
                              << QList<Bytes>{"100x16"};
    // A count out of range drops the whole function; it is not cut down to a smaller number of
    // parts.
    QTest::newRow("huge part count") << Bytes("repeat_cnt=16") << Bytes("repeat_cnt=1000000")
                                     << QList<Bytes>{"7x1"};
    QTest::newRow("negative part count") << Bytes("repeat_cnt=16") << Bytes("repeat_cnt=-1")
                                         << QList<Bytes>{"7x1"};
    QTest::newRow("steps of different lengths") << Bytes("repeat_address=000100,000100")
                                                << Bytes("repeat_address=0100,000100")
                                                << QList<Bytes>{"7x1"};
    QTest::newRow("address shorter than the steps") << Bytes("0=0,100005,0,100006")
                                                    << Bytes("0=0,100005,0,10")
                                                    << QList<Bytes>{"7x1"};
    QTest::newRow("no step") << Bytes("repeat_address=0001,0002") << Bytes("repeat_address=")
                             << QList<Bytes>{"100x16"};
    // A negative size gives an empty list, yet loading still reports success.
    QTest::newRow("negative list size") << Bytes("size=3") << Bytes("size=-3") << QList<Bytes>{};
    // Both lines are valid, and the function keeps 16 entries instead of growing to 32. The count
    // alone can't tell which line won, so the test body checks an address too.
    QTest::newRow("later line replaces earlier")
        << Bytes("param_size=1\r\n0=0,100005,0,100006")
        << Bytes("param_size=2\r\n0=0,100005,0,100006\r\n1=0,200005,0,200006")
        << QList<Bytes>{"100x16", "7x1"};
}

void TestSpecialPrmInfo::skipsMalformedFunctions()
{
    QFETCH(Bytes, from);
    QFETCH(Bytes, to);
    QFETCH(QList<Bytes>, functions);
    QTemporaryDir dir;
    CSpecialPrmInfo info;
    info.InitSet(nullptr, nullptr);
    // A bad section costs only its own function, so MakeList must return true in every row.
    QVERIFY(info.MakeList(DefFixture::variant(dir, kFixture, {from}, {to})));
    QCOMPARE(functionsOf(info), functions);
    // The row is found by its name, so renaming it there without changing it here would silently
    // skip this check. Part 1 of the later line is 200005 plus 000100.
    if (QTest::currentDataTag() == QByteArray("later line replaces earlier"))
        QCOMPARE(addressesOf(info.GetFunction(0).first.mid(1, 1)), QList<Bytes>{"0:200105"});
}

void TestSpecialPrmInfo::failsOnlyForUnreadableFile()
{
    CSpecialPrmInfo info;
    QTemporaryDir dir;
    QVERIFY(!info.MakeList(dir.filePath(QStringLiteral("missing.tpm"))));
    QCOMPARE(info.GetFunctionNum(), 0);
    // This is the first address of the fixture's first function, looked up here in a list that
    // stayed empty.
    const unsigned char address[3] = {0x10, 0x00, 0x05};
    QVERIFY(!info.CheckSpParam(0, address, 3));
}

QTEST_GUILESS_MAIN(TestSpecialPrmInfo)
#include "tst_prmfuncinfo.moc"
