// The control-surface manager's window tree and display pages: lookups along routes, the
// current route and its restore, the enter and leave messages of windows, the pages of the
// current window, value and fader displays, selecting a top-level entry and paging through the
// categories below it. Trees are built here, small, for what each case shows; messages are
// checked byte for byte at the rig's surface port (port 1).

#include "remoterig.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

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


// A route's bytes up to its end mark as "1-0-2"; all 16 bytes in hex when it has none.
QString routeText(const unsigned char* r)
{
    QStringList bytes;
    for (int i = 0; i < kRouteSize; ++i) {
        if (r[i] == kRouteEnd)
            return bytes.join(QLatin1Char('-'));
        bytes.append(QString::number(r[i]));
    }
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(r), kRouteSize).toHex());
}

TOP_WINDOW_TREE selectedBy(TOP_WINDOW_TREE entry, int selCh, int part, int bankGroup)
{
    entry.selChState = selCh;
    entry.partNo = part;
    entry.bankGroupNo = bankGroup;
    return entry;
}

// The tree of the selection cases, over our template's windows (0 "Mixer" with enter and leave
// messages, 1 "Voice", 2 "Blank"); with two bank groups the master is part 16. Each entry:
// GUI window id, window format, selected-channel LED, part and bank group it needs.
//   0: 3, format 1, LED on, the master                 pages [[1]]
//   1: 1, format 0, LED on, part 5                     pages [[0, 1, 2], [1]]
//   2: 0, format 0, LED off, any part                  pages [[2]]
//   3: 2, format 1, LED on, part 3 of bank group 1     pages [[0, 1]]
//   4: 1, no such format, LED on, part 6               pages [[0, 1, 2]]
//   5: 9 (not below the number of entries), format 0, LED on, part 7     pages [[0]]
//   6: 1, format 1, LED on, part 5 (after entry 1)     pages [[1]]
//   7: 5, format 2, a state that never matches         pages [[1]]
QList<TOP_WINDOW_TREE> selectionTree()
{
    return {
        selectedBy(topEntry(3, 1, {category(1, 1)}), 1, 8, -1),
        selectedBy(topEntry(1, 0, {category(3, 0), category(1, 1)}), 1, 5, 0),
        selectedBy(topEntry(0, 0, {category(1, 2)}), 0, -1, -1),
        selectedBy(topEntry(2, 1, {category(2, 0)}), 1, 3, 1),
        selectedBy(topEntry(1, 9, {category(3, 0)}), 1, 6, 0),
        selectedBy(topEntry(9, 0, {category(1, 0)}), 1, 7, 0),
        selectedBy(topEntry(1, 1, {category(1, 1)}), 1, 5, 0),
        selectedBy(topEntry(5, 2, {category(1, 1)}), 2, -1, -1),
    };
}

// The paging tree with, as entry 4, a category of 2 pages and an empty one.
QList<TOP_WINDOW_TREE> pagingTreeWithEmptyCategory()
{
    QList<TOP_WINDOW_TREE> tree = pagingTree();
    tree.append(topEntry(6, 0, {category(2, 70), windowTreeStruct {}}));
    return tree;
}

// Our template with forms over the rig's parameters:
//   window 0 "Mixer" (part mixer), its value mode: constants "VOL" at cell 0, "GROUP1" at cell 2
//     in bank group 1 only, "ABCDEFGHIJ" at cell 7 (past the line's end); variables Level (long
//     text, cell 0), Texts (own text asked for but none: short text, cell 1), Texts (long text,
//     2 cells from cell 2), Hidden (bank group 0, cell 4), Masked (mask 00F0, style OffOn,
//     cell 5), Level as "Grp1" (bank group 1, cell 6) and as "Own" (cell 7); knobs 0 to 6 in
//     this order. Its name mode is empty.
//   window 1 "Voice" (multi edit): constant "VOICE EDIT" at cell 1; lines Level (cell 0), Texts
//     (2 cells from cell 1), Hidden named "Own" (cell 3), Masked (mask and style, cell 4), Level
//     with its own name asked for but none (cell 7); knobs 0 to 4.
QByteArray pagesTemplate()
{
    return RemoteFixture::edited(
        RemoteFixture::surface(),
        {"[DispModeValue]\nConstantSize=1\nVariableSize=2\n0=-1,0,VOL\n"
         "0=-1,0,0,0,1,3C0001,0,-1,0,0\n1=0,1,1,1,1,3C0101,110002,-1,0,1,Own\n",
         "ConstantStr=0,VOICE\nParamSize=2\n0=0,0,0,1,3C0002,0,-1,0,0\n"
         "1=1,1,1,2,3C0003,0,0,1,1,Name\n"},
        {"[DispModeValue]\nConstantSize=3\nVariableSize=7\n0=-1,0,VOL\n1=1,2,GROUP1\n"
         "2=-1,7,ABCDEFGHIJ\n"
         "0=-1,0,0,0,1,3D0000,0,-1,-1,0\n1=-1,1,0,1,1,3D0002,0,-1,-1,1\n"
         "2=-1,2,0,2,2,3D0002,0,-1,-1,0\n3=0,3,0,4,1,3D0001,0,-1,-1,0\n"
         "4=-1,4,0,5,1,3D0008,0,0,0,0\n5=1,5,0,6,1,3D0000,0,-1,-1,1,Grp1\n"
         "6=-1,6,0,7,1,3D0000,0,-1,-1,1,Own\n",
         "ConstantStr=1,VOICE EDIT\nParamSize=5\n0=0,0,0,1,3D0000,0,-1,-1,0\n"
         "1=1,0,1,2,3D0002,0,-1,-1,0\n2=2,0,3,1,3D0001,0,-1,-1,1,Own\n"
         "3=3,0,4,1,3D0008,0,0,0,0\n4=4,0,7,1,3D0000,0,-1,-1,1\n"});
}

// The rig's manager started again on the template above, with the parameters Level 0x78,
// Texts 0 ("Eleven Text"), Hidden 5 and Masked 0x35 stored.
struct PagesRig : RemoteRig {
    RemoteFixture::Folder pages;

    PagesRig()
    {
        pages.writeSurface(pagesTemplate());
        manager->InitSet(controller.get(), 1, pages.path());
        if (!manager->IsEnabled() || !dialogs.messages.isEmpty())
            qFatal("the manager did not start on the pages template");
        manager->SetVoiceBanks(&banks);
        store(QByteArray::fromHex("3d0000"), QByteArray::fromHex("78"));
        store(QByteArray::fromHex("3d0002"), QByteArray::fromHex("00"));
        store(QByteArray::fromHex("3d0001"), QByteArray::fromHex("05"));
        store(QByteArray::fromHex("3d0008"), QByteArray::fromHex("35"));
        clear();
    }
};

// The messages with each display line message shortened to "lcd" and its address.
QStringList summary(const QList<QByteArray>& messages)
{
    QStringList out;
    for (const QString& m : hexOf(messages))
        out.append(m.startsWith(QLatin1String("f043103e0e60")) && m.size() == 2 * 63
                       ? QLatin1String("lcd ") + m.mid(12, 2)
                       : m);
    return out;
}

// A display message: header, address, characters, F7.
QByteArray lcd(const char* address, const QByteArray& chars)
{
    return QByteArray::fromHex("f043103e0e60") + QByteArray::fromHex(address) + chars
        + QByteArray::fromHex("f7");
}

QByteArray spaces(int n)
{
    return QByteArray(n, ' ');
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
    void pages_data();
    void pages();
    void pageFailures_data();
    void pageFailures();
    void redrawEndsTemporaryDisplays();
    void currentValues_data();
    void currentValues();
    void faderValue_data();
    void faderValue();
    void faderPage_data();
    void faderPage();
    void displayTimeTicks_data();
    void displayTimeTicks();
    void encoders_data();
    void encoders();
    void selectTopEntry_data();
    void selectTopEntry();
    void paging_data();
    void paging();
    void pageChangeMessages_data();
    void pageChangeMessages();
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

// Each row: the window, the display mode and the bank group, then the upper and the lower line
// as sent (both line messages, nothing else).
void TestRemotePages::pages_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("bankGroup");
    QTest::addColumn<QByteArray>("upper");
    QTest::addColumn<QByteArray>("lower");

    QTest::newRow("part mixer, values")
        << 0 << 0 << 0 << "VOL" + spaces(46) + "ABCDEF"
        << "120    Eleven Eleven Text   ****** on" + spaces(12) + "Own   ";
    QTest::newRow("part mixer, values, bank group 1")
        << 0 << 0 << 1 << "VOL" + spaces(11) + "GROUP1" + spaces(29) + "ABCDEF"
        << QByteArray("120    Eleven Eleven Text          on     Grp1   Own   ");
    QTest::newRow("part mixer, names: an empty page") << 0 << 1 << 0 << spaces(55) << spaces(55);
    QTest::newRow("multi edit, values")
        << 1 << 0 << 0 << "Level  Texts         Own    Masked" + spaces(15) + "Level "
        << "120    Eleven Text   ****** on" + spaces(19) + "120   ";
    QTest::newRow("multi edit, names")
        << 1 << 1 << 0 << "       VOICE EDIT" + spaces(38)
        << "Level  Texts         Own    Masked" + spaces(15) + "Level ";
}

void TestRemotePages::pages()
{
    QFETCH(int, window);
    QFETCH(int, mode);
    QFETCH(int, bankGroup);
    QFETCH(QByteArray, upper);
    QFETCH(QByteArray, lower);
    PagesRig rig;
    CRemoteCtrlMng& m = *rig.manager;
    m.m_nDispMode = mode;
    m.m_nCurBankGroup = bankGroup;
    QVERIFY(m.MakeLcdString(window));
    QCOMPARE(rig.surface.messages, (QList<QByteArray> {lcd("00", upper), lcd("40", lower)}));
    QCOMPARE(QByteArray(m.m_szLcdUpper.data(), 55), upper);
    QCOMPARE(QByteArray(m.m_szLcdLower.data(), 55), lower);
    QVERIFY(rig.instrument.messages.isEmpty());
}

enum class PageFault { ConstantWithoutText, FormMissing, FormTypeOther, PastWindowList, NoCells };

// A page that cannot be composed sends nothing and leaves the line images as they were.
void TestRemotePages::pageFailures_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<int>("fault");

    QTest::newRow("constant without text") << 0 << int(PageFault::ConstantWithoutText);
    QTest::newRow("multi edit without form") << 1 << int(PageFault::FormMissing);
    QTest::newRow("window of a format without form") << 2 << int(PageFault::FormTypeOther);
    QTest::newRow("past the window list") << 3 << int(PageFault::PastWindowList);
    QTest::newRow("-1") << -1 << int(PageFault::PastWindowList);
    QTest::newRow("no display cells") << 1 << int(PageFault::NoCells);
}

void TestRemotePages::pageFailures()
{
    QFETCH(int, window);
    QFETCH(int, fault);
    PagesRig rig;
    CRemoteCtrlMng& m = *rig.manager;
    switch (PageFault(fault)) {
    case PageFault::ConstantWithoutText:
        m.m_vWindowList[0].partMixer->dispModeValue.constants[0].text.clear();
        break;
    case PageFault::FormMissing:
        m.m_vWindowList[1].multiEdit.reset();
        break;
    case PageFault::NoCells:
        m.m_vLcdAddrList.clear();
        break;
    default:
        break;
    }
    m.m_szLcdUpper.fill('u');
    m.m_szLcdLower.fill('l');
    QVERIFY(!m.MakeLcdString(window));
    QVERIFY(rig.surface.messages.isEmpty());
    QCOMPARE(QByteArray(m.m_szLcdUpper.data(), 55), QByteArray(55, 'u'));
    QCOMPARE(QByteArray(m.m_szLcdLower.data(), 55), QByteArray(55, 'l'));
}

// A page draw ends a fader display and clears the cells' over-field counts; a route that leads
// to no window draws nothing and leaves both.
void TestRemotePages::redrawEndsTemporaryDisplays()
{
    PagesRig rig;
    CRemoteCtrlMng& m = *rig.manager;
    for (const bool resolves : {false, true}) {
        rig.clear();
        m.m_szTreeRoute = route(resolves ? "1-0-0" : "1-1-0");
        m.m_bDispFader = 1;
        m.SetLcdOverField(2, false, 3);
        QCOMPARE(m.RedrawLcdPage(), resolves);
        QCOMPARE(summary(rig.surface.messages),
                 (resolves ? QStringList {"lcd 00", "lcd 40"} : QStringList()));
        QCOMPARE(int(m.m_bDispFader), resolves ? 0 : 1);
        QCOMPARE(m.GetLcdOverField(2, false), resolves ? 0 : 3);
    }
}

// The current window's values in the lower line; the page returns after the display time
// (800 ms: 8 ticks). Each row: the route, the display mode, then the answer and the line sent.
void TestRemotePages::currentValues_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QByteArray>("lower");

    QTest::newRow("multi edit")
        << "1-0-0" << 0 << true << "120    Eleven Text   ****** on" + spaces(19) + "120   ";
    QTest::newRow("multi edit in name mode")
        << "1-0-0" << 1 << true << "120    Eleven Text   ****** on" + spaces(19) + "120   ";
    QTest::newRow("part mixer in name mode: its value lines")
        << "0" << 1 << true << "120    Eleven Eleven Text   ****** on" + spaces(12) + "Own   ";
    QTest::newRow("no window") << "1-1-0" << 0 << false << QByteArray();
}

void TestRemotePages::currentValues()
{
    QFETCH(QString, path);
    QFETCH(int, mode);
    QFETCH(bool, answer);
    QFETCH(QByteArray, lower);
    PagesRig rig;
    CRemoteCtrlMng& m = *rig.manager;
    m.m_szTreeRoute = route(path);
    m.m_nDispMode = mode;
    QCOMPARE(m.RefreshLcdValue(), answer);
    QCOMPARE(rig.surface.messages,
             answer ? QList<QByteArray> {lcd("40", lower)} : QList<QByteArray>());
    QCOMPARE(m.m_nRefreshCount, answer ? 8 : -1);
    QCOMPARE(m.m_nRefreshFlags, answer ? 1u : 0u);
}

// One part's fader value in its strip's cell: fader positions 0-1023 shown as 0-127. Each row:
// the part, its position and the current bank group, then the message sent and the countdown
// to the page's return (-1: none).
void TestRemotePages::faderValue_data()
{
    QTest::addColumn<int>("part");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("bankGroup");
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<int>("countdown");

    QTest::newRow("0") << 0 << 0 << 0 << lcd("40", "0     ") << 8;
    QTest::newRow("400") << 1 << 400 << 0 << lcd("46", " 50    ") << 8;
    QTest::newRow("512") << 2 << 512 << 0 << lcd("4d", " 64    ") << 8;
    QTest::newRow("1023, last strip") << 7 << 1023 << 0 << lcd("70", " 127   ") << 8;
    QTest::newRow("part of bank group 1 while it is current")
        << 9 << 1023 << 1 << lcd("46", " 127   ") << 8;
    QTest::newRow("part of another bank group: countdown only") << 9 << 1023 << 0 << QByteArray()
                                                                << 8;
    QTest::newRow("past the parts") << 16 << 0 << 0 << QByteArray() << -1;
    QTest::newRow("-1") << -1 << 0 << 0 << QByteArray() << -1;
}

void TestRemotePages::faderValue()
{
    QFETCH(int, part);
    QFETCH(int, position);
    QFETCH(int, bankGroup);
    QFETCH(QByteArray, sent);
    QFETCH(int, countdown);
    RemoteRig rig;
    CRemoteCtrlMng& m = *rig.manager;
    QCOMPARE(m.m_vPartInfo.size(), 16);
    if (part >= 0 && part < 16)
        m.m_vPartInfo[part].faderPos = uint32_t(position);
    m.m_nCurBankGroup = bankGroup;
    m.m_bDispFader = 1;
    m.DisplayFaderValue(part);
    QCOMPARE(rig.surface.messages, sent.isEmpty() ? QList<QByteArray>() : QList<QByteArray> {sent});
    QCOMPARE(m.m_nRefreshCount, countdown);
    QCOMPARE(m.m_nRefreshFlags, countdown == -1 ? 0u : 1u);
    QCOMPARE(int(m.m_bDispFader), 1);
}

// The eight strips of the current bank group under "FADER": the upper line first. The first four
// parts stand at 0, 400, 512 and 1023, the ninth at 1023, the others at 400 (50).
void TestRemotePages::faderPage_data()
{
    QTest::addColumn<int>("bankGroup");
    QTest::addColumn<QByteArray>("lower");

    QTest::newRow("bank group 0")
        << 0 << QByteArray("0      50     64     127    50     50     50     50    ");
    QTest::newRow("bank group 1")
        << 1 << QByteArray("127    50     50     50     50     50     50     50    ");
    QTest::newRow("past the parts") << 2 << QByteArray();
}

void TestRemotePages::faderPage()
{
    QFETCH(int, bankGroup);
    QFETCH(QByteArray, lower);
    RemoteRig rig;
    CRemoteCtrlMng& m = *rig.manager;
    // The start reads the faders' parameters, which the rig lacks: every position from 400 here.
    for (PART_INFO& part : m.m_vPartInfo)
        part.faderPos = 400;
    m.m_vPartInfo[0].faderPos = 0;
    m.m_vPartInfo[1].faderPos = 400;
    m.m_vPartInfo[2].faderPos = 512;
    m.m_vPartInfo[3].faderPos = 1023;
    m.m_vPartInfo[8].faderPos = 1023;
    m.m_nCurBankGroup = bankGroup;
    m.DisplayFaderValue();
    if (lower.isEmpty()) {
        QVERIFY(rig.surface.messages.isEmpty());
        QCOMPARE(int(m.m_bDispFader), 0);
        QCOMPARE(m.m_nRefreshCount, -1);
        return;
    }
    QCOMPARE(rig.surface.messages,
             (QList<QByteArray> {lcd("00", "FADER" + spaces(50)), lcd("40", lower)}));
    QCOMPARE(QByteArray(m.m_szLcdLower.data(), 55), lower);
    QCOMPARE(int(m.m_bDispFader), 1);
    QCOMPARE(m.m_nRefreshCount, 8);
    QCOMPARE(m.m_nRefreshFlags, 1u);
}

// The display time of the template, in ticks of 100 ms, at least one.
void TestRemotePages::displayTimeTicks_data()
{
    QTest::addColumn<int>("displayTime");
    QTest::addColumn<int>("ticks");
    QTest::newRow("1000 ms") << 1000 << 10;
    QTest::newRow("150 ms") << 150 << 1;
    QTest::newRow("0 ms") << 0 << 1;
    QTest::newRow("negative") << -300 << 1;
}

void TestRemotePages::displayTimeTicks()
{
    QFETCH(int, displayTime);
    QFETCH(int, ticks);
    RemoteRig rig;
    CRemoteCtrlMng& m = *rig.manager;
    m.m_nDispTime = displayTime;
    m.DisplayFaderValue();
    QCOMPARE(m.m_nRefreshCount, ticks);
    m.m_nRefreshCount = -1;
    m.DisplayFaderValue(0);
    QCOMPARE(m.m_nRefreshCount, ticks);
}

// A knob's turn or reset changes the parameter of the first line it turns and shows the result
// in that line's field. Each row: the form (0 part mixer, 1 multi edit), the bank group, the
// knob's encoder id (or, for a reset, the knob), the steps; then the answer, the message to the
// instrument and the one to the display.
void TestRemotePages::encoders_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<int>("bankGroup");
    QTest::addColumn<bool>("reset");
    QTest::addColumn<int>("knob");
    QTest::addColumn<int>("steps");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QStringList>("instrument");
    QTest::addColumn<QByteArray>("display");

    QTest::newRow("multi edit: Level up 2")
        << 1 << 0 << false << 0 << 2 << true << QStringList {"f043107f003d00007af7"}
        << lcd("40", "122   ");
    QTest::newRow("multi edit: Level reset")
        << 1 << 0 << true << 0 << 0 << true << QStringList {"f043107f003d000040f7"}
        << lcd("40", "64    ");
    QTest::newRow("multi edit: no line for the knob")
        << 1 << 0 << false << 7 << 2 << false << QStringList() << QByteArray();
    QTest::newRow("part mixer: Own (Level) down 3 at the last cell")
        << 0 << 0 << false << 6 << -3 << true << QStringList {"f043107f003d000075f7"}
        << lcd("70", " 117   ");
    QTest::newRow("part mixer: the knob's line is of bank group 1")
        << 0 << 0 << false << 5 << 1 << false << QStringList() << QByteArray();
    QTest::newRow("part mixer: in bank group 1")
        << 0 << 1 << false << 5 << 1 << true << QStringList {"f043107f003d000079f7"}
        << lcd("69", " 121   ");
    QTest::newRow("part mixer: reset")
        << 0 << 0 << true << 6 << 0 << true << QStringList {"f043107f003d000040f7"}
        << lcd("70", " 64    ");
    QTest::newRow("no knob for the encoder")
        << 0 << 0 << false << 40 << 1 << false << QStringList() << QByteArray();
}

void TestRemotePages::encoders()
{
    QFETCH(int, window);
    QFETCH(int, bankGroup);
    QFETCH(bool, reset);
    QFETCH(int, knob);
    QFETCH(int, steps);
    QFETCH(bool, answer);
    QFETCH(QStringList, instrument);
    QFETCH(QByteArray, display);
    PagesRig rig;
    CRemoteCtrlMng& m = *rig.manager;
    m.m_nCurBankGroup = bankGroup;
    WINDOW_INFO& w = m.m_vWindowList[window];
    ENCODER_INFO encoder;
    encoder.encoderId = uint8_t(knob);
    encoder.turnValue = steps;
    bool answered = false;
    if (window == 0)
        answered = reset ? m.DispEncoderInitValue(knob, &*w.partMixer)
                         : m.DispEncoderValue(&encoder, &*w.partMixer);
    else
        answered = reset ? m.DispEncoderInitValue(knob, &*w.multiEdit)
                         : m.DispEncoderValue(&encoder, &*w.multiEdit);
    QCOMPARE(answered, answer);
    QCOMPARE(hexOf(rig.instrument.messages), instrument);
    QCOMPARE(rig.surface.messages,
             display.isEmpty() ? QList<QByteArray>() : QList<QByteArray> {display});
    // A change reports the form line's own address bytes.
    if (!instrument.isEmpty()) {
        QVERIFY(m.m_pChangedAddress);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(m.m_pChangedAddress), 3),
                 QByteArray::fromHex("3d0000"));
        const QByteArray& own = window == 0
            ? w.partMixer->dispModeValue.variables.at(knob).address
            : w.multiEdit->params.at(knob).address;
        QCOMPARE(static_cast<const void*>(m.m_pChangedAddress),
                 static_cast<const void*>(own.constData()));
    }
    QVERIFY(!m.DispEncoderValue(nullptr, &*w.partMixer));
    QVERIFY(!m.DispEncoderValue(&encoder, static_cast<FORM_MULTI_EDIT*>(nullptr)));
    QVERIFY(!m.DispEncoderInitValue(0, static_cast<FORM_PART_MIXER*>(nullptr)));
}

// Selecting the top-level entry for the selected part and the selected-channel LED. Each row:
// the current route, the routes remembered by formats 0 and 1 ("" all zero), the LED of key 26,
// the selected part, key 44; then the route, the remembered routes, what was sent (display
// line messages shortened) and the signal's arguments with its debug text.
void TestRemotePages::selectTopEntry_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("format0");
    QTest::addColumn<bool>("ledOn");
    QTest::addColumn<int>("part");
    QTest::addColumn<bool>("shiftHeld");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("format0After");
    QTest::addColumn<QString>("format1After");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QList<int>>("signal");
    QTest::addColumn<QString>("debug");

    const QString zeros = QStringLiteral("00000000000000000000000000000000");
    const QStringList enterMixer {"b01000", "b01001", "lcd 00", "lcd 40"};
    const QStringList leaveMixer {"b01100", "b01101", "b01102"};
    QTest::newRow("to a format never visited")
        << "1-0-2" << "" << true << 11 << false << "3-0-0" << "1-0-2" << zeros << enterMixer
        << QList<int> {2, 0, 1} << "SetCurrentDisp: 2 0 (1)\n";
    QTest::newRow("to a format never visited, key 44 held")
        << "1-0-2" << "" << true << 11 << true << "3-0-0" << "1-0-2" << zeros << enterMixer
        << QList<int> {2, 0, -1} << "SetCurrentDisp: 2 0\n";
    QTest::newRow("back: the remembered route, cut at the depth left")
        << "3-0-1" << "1-1-0-5" << true << 5 << false << "1-1-0" << "1-1-0-5" << "3-0-1"
        << QStringList {"lcd 00", "lcd 40"} << QList<int> {1, 1, 2} << "SetCurrentDisp: 1 1 (2)\n";
    QTest::newRow("same format: the route below stays")
        << "1-0-0" << "" << false << 0 << false << "2-0-0" << "1-0-0" << zeros
        << leaveMixer << QList<int> {0, 0, 1}
        << "SetCurrentDisp: 0 0 (1)\n";
    QTest::newRow("the same entry again: leave and enter")
        << "3-0-0" << "" << true << 11 << false << "3-0-0" << zeros << "3-0-0"
        << leaveMixer + enterMixer
        << QList<int> {2, 0, -1} << "SetCurrentDisp: 2 0\n";
    QTest::newRow("two entries match: the earlier")
        << "0-0-0" << "" << true << 5 << false << "1-0-0" << zeros << "0-0-0" << enterMixer
        << QList<int> {1, 0, 3} << "SetCurrentDisp: 1 0 (3)\n";
    QTest::newRow("the master")
        << "1-0-2" << "" << true << 16 << false << "0-0-0" << "1-0-2" << zeros
        << QStringList {"lcd 00", "lcd 40"} << QList<int> {3, 0, 1} << "SetCurrentDisp: 3 0 (1)\n";
    QTest::newRow("no entry matches") << "1-0-2" << "" << true << 2 << false << "1-0-2" << zeros
                                      << zeros << QStringList() << QList<int>() << "";
    QTest::newRow("to an entry without window format: the route below stays")
        << "1-0-1" << "" << true << 6 << false << "4-0-1" << "1-0-1" << zeros
        << QStringList {"lcd 00", "lcd 40"} << QList<int> {1, 0, -1} << "SetCurrentDisp: 1 0\n";
    QTest::newRow("from an entry without window format: nothing remembered")
        << "4-0-1" << "2-0-0" << true << 5 << false << "1-0-0" << "2-0-0" << zeros << enterMixer
        << QList<int> {1, 0, -1} << "SetCurrentDisp: 1 0\n";
    // The GUI window id of the entry left is checked against the number of entries (8).
    QTest::newRow("GUI window id not below the number of entries: initial route")
        << "5-0-0" << "" << true << 5 << false << "1-0-0" << zeros << zeros << QStringList()
        << QList<int>() << "";
    QTest::newRow("first byte names no entry: initial route")
        << "9-0-0" << "" << true << 5 << false << "1-0-0" << zeros << zeros << QStringList()
        << QList<int>() << "";
    QTest::newRow("current route without end mark: remembered, then the initial route")
        << "1-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0" << "" << true << 11 << false << "1-0-0"
        << "01000000000000000000000000000000" << zeros << QStringList() << QList<int>() << "";
}

void TestRemotePages::selectTopEntry()
{
    QFETCH(QString, start);
    QFETCH(QString, format0);
    QFETCH(bool, ledOn);
    QFETCH(int, part);
    QFETCH(bool, shiftHeld);
    QFETCH(QString, after);
    QFETCH(QString, format0After);
    QFETCH(QString, format1After);
    QFETCH(QStringList, sent);
    QFETCH(QList<int>, signal);
    QFETCH(QString, debug);
    PagesRig rig;
    CRemoteCtrlMng& m = *rig.manager;
    m.m_vWindowTree = selectionTree();
    m.m_szTreeRoute = route(start);
    if (!format0.isEmpty()) {
        const Route stored = route(format0);
        m.m_vWindFormList[0].route = QByteArray(reinterpret_cast<const char*>(stored.data()),
                                                kRouteSize);
    }
    m.m_vKeyList[26].ledStatus = ledOn ? 0x7F : 0;
    m.m_vKeyList[44].keyStatus = shiftHeld ? 0x7F : 0;
    m.m_nSelPart = part;
    m.m_bDispFader = 1;
    QSignalSpy spy(&m, &CRemoteCtrlMng::openGuiWindow);
    if (!debug.isEmpty())
        QTest::ignoreMessage(QtDebugMsg, debug.toLatin1().constData());
    m.ChangeLcdPage();
    QCOMPARE(routeText(m.m_szTreeRoute.data()), after);
    const auto remembered = [&m](int format) {
        return routeText(reinterpret_cast<const unsigned char*>(
            m.m_vWindFormList.at(format).route.constData()));
    };
    QCOMPARE(remembered(0), format0After);
    QCOMPARE(remembered(1), format1After);
    QCOMPARE(remembered(2), QStringLiteral("00000000000000000000000000000000"));
    QCOMPARE(summary(rig.surface.messages), sent);
    QCOMPARE(spy.size(), signal.isEmpty() ? 0 : 1);
    if (!signal.isEmpty()) {
        const QList<QVariant> args = spy.at(0);
        QCOMPARE((QList<int> {args.at(0).toInt(), args.at(1).toInt(), args.at(2).toInt()}),
                 signal);
        QCOMPARE(int(m.m_bDispFader), 0);
    }
}

// Paging through the paging tree. Each row: the route, the direction, key 49; then the route
// and the signal's first two arguments (none when the route leads to no window).
void TestRemotePages::paging_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("direction");
    QTest::addColumn<bool>("shiftHeld");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QList<int>>("signal");

    QTest::newRow("next") << "0-1-2" << 1 << false << "0-1-3" << QList<int> {1, 1};
    QTest::newRow("next into the next category") << "0-1-4" << 1 << false << "0-2-0"
                                                 << QList<int> {1, 2};
    QTest::newRow("next from the last page of all") << "0-2-3" << 1 << false << "0-0-0"
                                                    << QList<int> {1, 0};
    QTest::newRow("previous from the first page of all") << "0-0-0" << -1 << false << "0-2-3"
                                                         << QList<int> {1, 2};
    QTest::newRow("previous into the previous category") << "0-1-0" << -1 << false << "0-0-1"
                                                         << QList<int> {1, 0};
    QTest::newRow("previous") << "0-1-3" << -1 << false << "0-1-2" << QList<int> {1, 1};
    QTest::newRow("redisplay") << "0-1-4" << 0 << false << "0-1-4" << QList<int> {1, 1};
    // Category 0 of entry 1 has 6 pages and shift page 3, category 1 none, category 2 page 1.
    QTest::newRow("shift: next to the shift page") << "1-0-1" << 1 << true << "1-0-3"
                                                   << QList<int> {2, 0};
    QTest::newRow("shift: next from the shift page, next category has none")
        << "1-0-3" << 1 << true << "1-1-0" << QList<int> {2, 1};
    QTest::newRow("shift: next from a later page") << "1-0-4" << 1 << true << "1-1-0"
                                                   << QList<int> {2, 1};
    QTest::newRow("shift: next wraps to the first category's shift page")
        << "1-2-1" << 1 << true << "1-0-3" << QList<int> {2, 0};
    QTest::newRow("shift: previous back to the shift page") << "1-0-5" << -1 << true << "1-0-3"
                                                            << QList<int> {2, 0};
    QTest::newRow("shift: previous from the shift page to the previous one's")
        << "1-0-3" << -1 << true << "1-2-1" << QList<int> {2, 2};
    QTest::newRow("shift: previous, previous category has none: its last page")
        << "1-2-1" << -1 << true << "1-1-2" << QList<int> {2, 1};
    QTest::newRow("shift held in a category without shift page: next as usual")
        << "1-1-2" << 1 << true << "1-2-0" << QList<int> {2, 2};
    QTest::newRow("shift released") << "1-0-1" << 1 << false << "1-0-2" << QList<int> {2, 0};
    // Pages directly below a top-level entry wrap within their list.
    QTest::newRow("depth 2: next") << "3-0" << 1 << false << "3-1" << QList<int> {4, 1};
    QTest::newRow("depth 2: next from the last page wraps") << "3-3" << 1 << false << "3-0"
                                                            << QList<int> {4, 0};
    QTest::newRow("depth 2: previous from page 0 wraps") << "3-0" << -1 << false << "3-3"
                                                         << QList<int>();
    QTest::newRow("depth 2: previous") << "3-2" << -1 << false << "3-1" << QList<int> {4, 1};
    QTest::newRow("previous into an empty category: page 0")
        << "4-0-0" << -1 << false << "4-1-0" << QList<int>();
    QTest::newRow("next out of an empty category") << "4-1-0" << 1 << false << "4-0-0"
                                                   << QList<int> {6, 0};
    QTest::newRow("depth 1: nothing") << "2" << 1 << false << "2" << QList<int>();
    QTest::newRow("no end mark: nothing")
        << "0-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0" << 1 << false
        << "00000000000000000000000000000000" << QList<int>();
}

void TestRemotePages::paging()
{
    QFETCH(QString, start);
    QFETCH(int, direction);
    QFETCH(bool, shiftHeld);
    QFETCH(QString, after);
    QFETCH(QList<int>, signal);
    RemoteRig rig;
    CRemoteCtrlMng& m = *rig.manager;
    m.m_vWindowTree = pagingTreeWithEmptyCategory();
    m.m_szTreeRoute = route(start);
    m.m_vKeyList[49].keyStatus = shiftHeld ? 0x7F : 0;
    QSignalSpy spy(&m, &CRemoteCtrlMng::openGuiWindow);
    if (!signal.isEmpty())
        QTest::ignoreMessage(QtDebugMsg, QStringLiteral("SetCurrentDisp: %1 %2\n")
                                             .arg(signal.at(0))
                                             .arg(signal.at(1))
                                             .toLatin1()
                                             .constData());
    m.ChangeLcdPage(direction);
    QCOMPARE(routeText(m.m_szTreeRoute.data()), after);
    QCOMPARE(spy.size(), signal.isEmpty() ? 0 : 1);
    if (!signal.isEmpty()) {
        const QList<QVariant> args = spy.at(0);
        QCOMPARE((QList<int> {args.at(0).toInt(), args.at(1).toInt(), args.at(2).toInt()}),
                 signal + QList<int> {-1});
    }
}

// What a page change sends: the leave messages of the window left (not for a redisplay), then
// the enter messages and the page of the new one. Entry 3 of the paging tree holds the
// windows 0 "Mixer", 1 "Voice" and 2 "Blank" as pages.
void TestRemotePages::pageChangeMessages_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("direction");
    QTest::addColumn<QStringList>("sent");

    QTest::newRow("redisplay")
        << "3-0" << 0 << QStringList {"b01000", "b01001", "lcd 00", "lcd 40"};
    QTest::newRow("next") << "3-0" << 1
                          << QStringList {"b01100", "b01101", "b01102", "lcd 00", "lcd 40"};
    QTest::newRow("previous") << "3-1" << -1
                              << QStringList {"b01000", "b01001", "lcd 00", "lcd 40"};
    QTest::newRow("to a window without form") << "3-1" << 1 << QStringList();
}

void TestRemotePages::pageChangeMessages()
{
    QFETCH(QString, start);
    QFETCH(int, direction);
    QFETCH(QStringList, sent);
    PagesRig rig;
    CRemoteCtrlMng& m = *rig.manager;
    m.m_vWindowTree = pagingTree();
    m.m_szTreeRoute = route(start);
    m.m_bDispFader = 1;
    m.SetLcdOverField(1, false, 2);
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("SetCurrentDisp: 4 \\d\n"));
    m.ChangeLcdPage(direction);
    QCOMPARE(summary(rig.surface.messages), sent);
    QCOMPARE(int(m.m_bDispFader), 0);
    QCOMPARE(m.GetLcdOverField(1, false), 0);
}

QTEST_MAIN(TestRemotePages)
#include "tst_remotepages.moc"
