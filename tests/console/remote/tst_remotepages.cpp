// The control-surface manager's window tree and display pages: lookups along routes, the
// current route and its restore, the enter and leave messages of windows, the pages of the
// current window, value and fader displays, selecting a top-level entry and paging through the
// categories below it. Trees are built here, small, for what each case shows; messages are
// checked byte for byte at the rig's surface port (port 1).

#include "remoterig.h"

#include <QSignalSpy>
#include <QtTest>

#include <array>

namespace {

using Route = std::array<unsigned char, kRouteSize>;

// "1-0-2": the bytes 01 00 02, then end marks; "" a route of depth 0.
Route route(const QString& text)
{
    Route out;
    out.fill(kRouteEnd);
    if (text.isEmpty())
        return out;
    const QStringList bytes = text.split(QLatin1Char('-'));
    for (qsizetype i = 0; i < bytes.size() && i < kRouteSize; ++i)
        out[i] = static_cast<unsigned char>(bytes.at(i).toInt());
    return out;
}

windowTreeStruct leaf(int window)
{
    windowTreeStruct node;
    node.windowNo = window;
    return node;
}

// A category of `pages` windows numbered from `firstWindow`.
windowTreeStruct category(int pages, int firstWindow, int shift = -1)
{
    windowTreeStruct node;
    node.dispShiftNum = shift;
    for (int page = 0; page < pages; ++page)
        node.children.append(leaf(firstWindow + page));
    return node;
}

TOP_WINDOW_TREE topEntry(int8_t gui, int format, QList<windowTreeStruct> children,
                         int window = -1)
{
    TOP_WINDOW_TREE entry;
    entry.guiWindowId = gui;
    entry.formatNo = format;
    entry.windowNo = children.isEmpty() ? window : -1;
    entry.children = std::move(children);
    entry.selChState = -1; // matches no selection unless a test says otherwise
    return entry;
}

// The tree of the lookup and paging cases:
//   0: categories of 2, 5 and 4 pages (windows 10-11, 20-24, 30-33)
//   1: categories of 6 pages with shift page 3, 3 pages without, 4 pages with shift page 1
//   2: itself window 0
//   3: pages directly below the entry (windows 0, 1, 2), then a node without children
QList<TOP_WINDOW_TREE> pagingTree()
{
    windowTreeStruct empty;
    return {
        topEntry(1, 0, {category(2, 10), category(5, 20), category(4, 30)}),
        topEntry(2, 1, {category(6, 40, 3), category(3, 50), category(4, 60, 1)}),
        topEntry(3, 0, {}, 0),
        topEntry(4, 2, {leaf(0), leaf(1), leaf(2), empty}),
    };
}

} // namespace

class TestRemotePages : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void treeLookups_data();
    void treeLookups();
    void searchesStayInTheirList();
    void routeRestore_data();
    void routeRestore();
    void windowMessages_data();
    void windowMessages();
};

// Each row: a route, then the window it leads to, the category size and the display shift
// number of the node it ends at.
void TestRemotePages::treeLookups_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("window");
    QTest::addColumn<int>("categorySize");
    QTest::addColumn<int>("shift");

    QTest::newRow("page") << "0-1-4" << 24 << -1 << -1;
    QTest::newRow("category") << "0-1" << -1 << 5 << -1;
    QTest::newRow("category with a shift page") << "1-0" << -1 << 6 << 3;
    QTest::newRow("page of a category with a shift page") << "1-0-5" << 45 << -1 << -1;
    QTest::newRow("depth 1 with children") << "0" << -1 << 3 << -1;
    QTest::newRow("depth 1, itself a window") << "2" << 0 << -1 << -1;
    QTest::newRow("bytes after a window entry") << "2-5-7" << 0 << -1 << -1;
    QTest::newRow("bytes after a page") << "0-1-4-3" << 24 << -1 << -1;
    QTest::newRow("page outside its category") << "0-1-9" << -1 << -1 << -1;
    QTest::newRow("page directly below the entry") << "3-1" << 1 << -1 << -1;
    QTest::newRow("node without children") << "3-3" << -1 << -1 << -1;
    QTest::newRow("no such entry") << "4" << -1 << -1 << -1;
    QTest::newRow("first byte 0x80") << "128-0-0" << -1 << -1 << -1;
    QTest::newRow("depth 0") << "" << -1 << -1 << -1;
    QTest::newRow("no end mark") << "0-1-4-0-0-0-0-0-0-0-0-0-0-0-0-0" << -1 << -1 << -1;
}

void TestRemotePages::treeLookups()
{
    QFETCH(QString, path);
    QFETCH(int, window);
    QFETCH(int, categorySize);
    QFETCH(int, shift);
    CRemoteCtrlMng m;
    m.m_vWindowTree = pagingTree();
    const Route r = route(path);
    QCOMPARE(m.GetWindowNumber(r.data()), window);
    QCOMPARE(m.GetCategorySize(r.data()), categorySize);
    QCOMPARE(m.GetDispShiftNumber(r.data()), shift);
}

// The searches below the top level: missing arguments, and a chain deeper than a route that
// is never read past the route's last byte.
void TestRemotePages::searchesStayInTheirList()
{
    CRemoteCtrlMng m;
    const QList<TOP_WINDOW_TREE> tree = pagingTree();
    const Route r = route("1-4");
    int out = 99;
    QVERIFY(!m.SearchWindowNumber(nullptr, r.data(), out));
    QVERIFY(!m.SearchCategorySize(&tree.at(0).children, nullptr, out));
    QVERIFY(!m.SearchDispShiftNumber(nullptr, nullptr, out));
    QCOMPARE(out, 99);
    QVERIFY(m.SearchWindowNumber(&tree.at(0).children, r.data(), out));
    QCOMPARE(out, 24);

    // A chain of 20 nodes ending in window 7; a route of 16 zero bytes follows it 15 levels
    // below the top and stops there.
    windowTreeStruct chain = leaf(7);
    for (int level = 0; level < 20; ++level) {
        windowTreeStruct parent;
        parent.children.append(chain);
        chain = parent;
    }
    const Route zeros = route("0-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0");
    const QList<windowTreeStruct> top {chain};
    out = 99;
    QVERIFY(!m.SearchWindowNumber(&top, zeros.data(), out));
    QVERIFY(!m.SearchCategorySize(&top, zeros.data(), out));
    QVERIFY(!m.SearchDispShiftNumber(&top, zeros.data(), out));
    QCOMPARE(out, 99);
    m.m_vWindowTree = {topEntry(1, 0, {chain})};
    QCOMPARE(m.GetWindowNumber(zeros.data()), -1);
    QCOMPARE(m.GetCategorySize(route("0-0-0-0-0-0-0-0-0-0-0-0-0-0-0").data()), 1);
}

// Each row: the initial and the current route before the restore (16 bytes as written), then
// the current route's 16 bytes after it and its depth.
void TestRemotePages::routeRestore_data()
{
    QTest::addColumn<QByteArray>("initial");
    QTest::addColumn<QByteArray>("current");
    QTest::addColumn<QByteArray>("restored");
    QTest::addColumn<int>("depth");

    const QByteArray threes = QByteArray::fromHex("03030303030303030303030303030303");
    QTest::newRow("stops after the end mark")
        << QByteArray::fromHex("010002ff070707070707070707070707") << threes
        << QByteArray::fromHex("010002ff030303030303030303030303") << 3;
    QTest::newRow("depth 0")
        << QByteArray::fromHex("ff070707070707070707070707070707") << threes
        << QByteArray::fromHex("ff030303030303030303030303030303") << 0;
    QTest::newRow("no end mark: all 16 bytes, no depth")
        << QByteArray::fromHex("01010101010101010101010101010101") << threes
        << QByteArray::fromHex("01010101010101010101010101010101") << -1;
}

void TestRemotePages::routeRestore()
{
    QFETCH(QByteArray, initial);
    QFETCH(QByteArray, current);
    QFETCH(QByteArray, restored);
    QFETCH(int, depth);
    CRemoteCtrlMng m;
    std::copy(initial.cbegin(), initial.cend(), m.m_szInitTreeRoute.begin());
    std::copy(current.cbegin(), current.cend(), m.m_szTreeRoute.begin());
    QCOMPARE(m.GetCurrentTreeSize(), -1);
    m.TreeRouteRestore();
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(m.m_szTreeRoute.data()), kRouteSize),
             restored);
    QCOMPARE(m.GetCurrentTreeSize(), depth);
}

// Our template's windows: 0 the part mixer "Mixer" with two enter and three leave messages,
// 1 the multi edit "Voice" with none, 2 "Blank" of a format without form.
void TestRemotePages::windowMessages_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<bool>("entering");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QStringList>("sent");

    QTest::newRow("part mixer, enter") << 0 << true << true << QStringList {"b01000", "b01001"};
    QTest::newRow("part mixer, leave")
        << 0 << false << true << QStringList {"b01100", "b01101", "b01102"};
    QTest::newRow("multi edit without messages") << 1 << true << true << QStringList();
    QTest::newRow("window without form") << 2 << false << true << QStringList();
    QTest::newRow("past the window list") << 3 << true << false << QStringList();
    QTest::newRow("-1") << -1 << false << false << QStringList();
}

void TestRemotePages::windowMessages()
{
    QFETCH(int, window);
    QFETCH(bool, entering);
    QFETCH(bool, answer);
    QFETCH(QStringList, sent);
    RemoteRig rig;
    CRemoteCtrlMng& m = *rig.manager;
    QCOMPARE(entering ? m.SendMsgBeforeChange(window) : m.SendMsgAfterChange(window), answer);
    QCOMPARE(hexOf(rig.surface.messages), sent);
    QVERIFY(rig.instrument.messages.isEmpty());
}

QTEST_MAIN(TestRemotePages)
#include "tst_remotepages.moc"
