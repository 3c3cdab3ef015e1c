// The filter graph: the row of each type (rows found by type, with the two swapped rows), the
// points and own address each type builds, the layout of every family as numbers, the slope
// run (a gain range whose maximum is 0 gives no run instead of an infinite one), a few curves as
// recorded lines, and a drag through the console.

#include "appserver.h"
#include "consolerig.h"
#include "filteredit.h"
#include "graphtestsupport.h"
#include "simplenotifier.h"

#include <QTest>

using namespace NS_GraphTests;

namespace {

// The names that the expected point lists share. The drum key type uses names of its own, which
// are spelled out in its row.
const QString kResonance = QStringLiteral("FEkNormalElementFilter/kNrmElmFilterResonance");
const QString kCutoff = QStringLiteral("FEkNormalElementFilter/kNrmElmFilterCutoffFreq");
const QString kGain = QStringLiteral("FEkNormalElementFilter/kNrmElmFilterGain");
const QString kDistance = QStringLiteral("FEkNormalElementFilter/kNrmElmDistance");

// A filter graph of the element editors' size with the given type.
struct Graph {
    CFilterEdit graph;
    explicit Graph(int type)
    {
        // All pixel numbers below depend on this size: the plot runs from x 4 to 137 and from y 4
        // to 69, and 37 is the middle of the height.
        graph.resize(142, 74);
        graph.setFilterType(CFilterEdit::FilterType(type));
    }
};

} // namespace

class TestFilterEdit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the first test function, ahead of any graph or console rig.
    void initTestCase() { CAppServer::Instance(); }

    void rowByType_data();
    void rowByType();
    void pointsByType_data();
    void pointsByType();
    void familyLayout_data();
    void familyLayout();
    void slopeEnd_data();
    void slopeEnd();
    void curves_data();
    void curves();
    void typeOutsideTheTableLeavesTheGraphEmpty();
    void switchingToBandPassRebuildsThePoints();
    void widthPointDraggedRightLowersTheResonance();
};

void TestFilterEdit::rowByType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<int>>("constants"); // peak width, slope width, centre line, points
    QTest::newRow("0") << 0 << 0 << "Lpf24D" << QList<int>{20, 8, 1, 2};
    QTest::newRow("3") << 3 << 3 << "Lpf18S" << QList<int>{40, 16, 1, 2};
    QTest::newRow("5") << 5 << 5 << "Lpf6" << QList<int>{30, 32, 1, 2};
    QTest::newRow("7") << 7 << 7 << "Hpf12A" << QList<int>{30, 24, 1, 2};
    QTest::newRow("8") << 8 << 8 << "Bpf12D" << QList<int>{20, 24, 0, 2};
    // Types 9 and 10 sit in each other's rows, so using the type as an index would pick the wrong
    // name here. The lookup has to compare the type stored in the row.
    QTest::newRow("9 is in row 10") << 9 << 10 << "Bpfw" << QList<int>{20, 32, 0, 2};
    QTest::newRow("10 is in row 9") << 10 << 9 << "Bpf6" << QList<int>{20, 32, 0, 2};
    QTest::newRow("12") << 12 << 12 << "Bef6" << QList<int>{20, 32, 0, 3};
    QTest::newRow("15") << 15 << 15 << "DualBPF" << QList<int>{30, 24, 0, 3};
    QTest::newRow("16") << 16 << 16 << "DualBEF" << QList<int>{20, 24, 0, 4};
    QTest::newRow("17") << 17 << 17 << "Lpf12_Bpf6" << QList<int>{20, 24, 1, 3};
    QTest::newRow("18") << 18 << 18 << "Thru" << QList<int>{20, 24, 1, 1};
    QTest::newRow("19") << 19 << 19 << "DrumKey" << QList<int>{30, 24, 1, 2};
}

void TestFilterEdit::rowByType()
{
    QFETCH(int, type);
    QFETCH(int, row);
    QFETCH(QString, name);
    QFETCH(QList<int>, constants);
    const CFilterEdit::FilterTypeInfo* info = CFilterEdit::findFilterType(type);
    // Compares addresses: the lookup must return the entry of the table itself, not an equal copy.
    QCOMPARE(info, &CFilterEdit::s_MasterFilterList[row]);
    QCOMPARE(QString::fromLatin1(info->name), name);
    QCOMPARE((QList<int>{info->peakWidth, info->slopeWidth, info->centreLine, info->pointCount}),
             constants);
    // The graph has to take over the constants of the row that was found, not only the lookup.
    Graph g(type);
    QCOMPARE(g.graph.peakWidth(), constants[0]);
    QCOMPARE(g.graph.slopeWidth(), constants[1]);
    QCOMPARE(int(g.graph.centreLine()), constants[2]);
}

void TestFilterEdit::pointsByType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("xNames");
    QTest::addColumn<QStringList>("yNames");
    QTest::addColumn<QList<int>>("xScales");
    QTest::addColumn<QString>("ownAddress");
    // The gain point has no x parameter, as it stays at the edge of the plot. In these rows the
    // graph's own address is the x name of the last point, here the cutoff.
    QTest::newRow("Lpf24D") << 0 << QStringList{"", kCutoff} << QStringList{kGain, kResonance}
                            << QList<int>{1, 1} << kCutoff;
    QTest::newRow("Lpf6: no resonance") << 5 << QStringList{"", kCutoff} << QStringList{kGain, ""}
                                        << QList<int>{1, 1} << kCutoff;
    // The scale of -1 belongs to the width point: moving it right widens the band, which means
    // less resonance.
    QTest::newRow("Bpf12D: width reversed, own address the resonance")
        << 8 << QStringList{kCutoff, kResonance} << QStringList{kGain, ""} << QList<int>{1, -1}
        << kResonance;
    QTest::newRow("DualBEF") << 16 << QStringList{"", kCutoff, kResonance, kDistance}
                             << QStringList{kGain, "", "", ""} << QList<int>{1, 1, -1, 1}
                             << kDistance;
    QTest::newRow("Lpf12_Bpf6: resonance on y is not reversed")
        << 17 << QStringList{"", kCutoff, kDistance} << QStringList{kGain, kResonance, ""}
        << QList<int>{1, 1, 1} << kDistance;
    // With no x name on its only point, the type leaves the own address empty.
    QTest::newRow("Thru: no own address") << 18 << QStringList{""} << QStringList{kGain}
                                          << QList<int>{1} << "";
    // The one row where the own address is the x name of the first point instead of the last.
    QTest::newRow("DrumKey builds its own points")
        << 19
        << QStringList{"FEkDrumKeyFilter/kDrmKeyHPFCutoffFreq",
                       "FEkDrumKeyFilter/kDrmKeyFilterCutoffFreq"}
        << QStringList{"", "FEkDrumKeyFilter/kDrmKeyFilterResonance"} << QList<int>{1, 1}
        << "FEkDrumKeyFilter/kDrmKeyHPFCutoffFreq";
}

void TestFilterEdit::pointsByType()
{
    QFETCH(int, type);
    QFETCH(QStringList, xNames);
    QFETCH(QStringList, yNames);
    QFETCH(QList<int>, xScales);
    QFETCH(QString, ownAddress);
    Graph g(type);
    QStringList x, y;
    QList<int> scales;
    for (const CGraphEdit::GraphPoint& point : g.graph.points())
        x << point.xName, y << point.yName, scales << point.xScale;
    QCOMPARE(x, xNames);
    QCOMPARE(y, yNames);
    QCOMPARE(scales, xScales);
    QCOMPARE(g.graph.namedAddress(), ownAddress);
}

void TestFilterEdit::familyLayout_data()
{
    // Six numbers per point, as in the EQ rows: x value, minimum and maximum, then the same for y.
    // Zeros fill the axes that have no parameter.
    QTest::addColumn<int>("type");
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<QList<int>>("expected");
    // Gain 128 of 255 covers half of the 32 pixels between the bottom line and 37, so y is 69 - 16
    // = 53. The resonance is counted upwards from that gain line, not from the bottom: 64 of 127
    // lifts the cutoff point by another 16, to 37.
    QTest::newRow("Lpf24D") << 0
        << QList<int>{0, 0, 0, 128, 0, 255, 128, 0, 255, 64, 0, 127}
        << QList<int>{4, 53, 67, 37};
    QTest::newRow("Lpf6 maximum") << 5
        << QList<int>{0, 0, 0, 255, 0, 255, 255, 0, 255, 0, 0, 0}
        << QList<int>{4, 37, 86, 37};
    QTest::newRow("Lpf18S minimum") << 3
        << QList<int>{0, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0, 127}
        << QList<int>{4, 69, 40, 69};
    // The high-pass types are mirrored: their gain point stands at the right edge, x 137.
    QTest::newRow("Hpf12A") << 7
        << QList<int>{0, 0, 0, 200, 0, 255, 100, 0, 255, 127, 0, 127}
        << QList<int>{137, 44, 64, 10};
    // Band-pass types have no resonance peak above the gain, so the gain reaches higher than in
    // the low-pass rows, up to y 22 at its maximum. The width point lies on the bottom line, to
    // the right of the cutoff.
    QTest::newRow("Bpf12D") << 8
        << QList<int>{128, 0, 255, 128, 0, 255, 64, 0, 127, 0, 0, 0}
        << QList<int>{44, 46, 77, 69};
    // Resonance 0 gives the widest band, 54 pixels from 69 to 123. The next row has the same slope
    // width and resonance 127, which leaves 22 pixels, from 4 to 26.
    QTest::newRow("Bpfw type 9") << 9
        << QList<int>{255, 0, 255, 255, 0, 255, 0, 0, 127, 0, 0, 0}
        << QList<int>{69, 22, 123, 69};
    // A range is empty whenever minimum and maximum are equal, not only when both are 0: 5 to 5
    // puts the gain on the bottom line.
    QTest::newRow("Bpf6 zero gain range") << 10
        << QList<int>{0, 0, 255, 5, 5, 5, 127, 0, 127, 0, 0, 0}
        << QList<int>{4, 69, 26, 69};
    // The band elimination types turn the band-pass upside down: the cutoff point is on the bottom
    // line and the width point is at the height of the gain, 27.
    QTest::newRow("Bef12") << 11
        << QList<int>{0, 0, 0, 255, 0, 255, 128, 0, 255, 0, 0, 0, 64, 0, 127, 0, 0, 0}
        << QList<int>{4, 27, 76, 69, 109, 27};
    QTest::newRow("Bef6 zero maxima") << 12
        << QList<int>{0, 0, 0, 9, 0, 0, 50, 0, 0, 0, 0, 0, 30, 0, 0, 0, 0, 0}
        << QList<int>{4, 69, 69, 69, 91, 69};
    // The third point stands for the distance to the second filter and lies on the bottom line, to
    // the right of the cutoff here (64 to 137) and to its left in the DualHPF row below (80 to
    // 62).
    QTest::newRow("DualLPF") << 13
        << QList<int>{0, 0, 0, 255, 0, 255, 128, 0, 255, 64, 0, 127, 255, 0, 255, 0, 0, 0}
        << QList<int>{4, 37, 64, 21, 137, 69};
    QTest::newRow("DualHPF") << 14
        << QList<int>{0, 0, 0, 128, 0, 255, 128, 0, 255, 127, 0, 127, 100, 0, 255, 0, 0, 0}
        << QList<int>{137, 53, 80, 20, 62, 69};
    QTest::newRow("DualHPF zero cutoff range") << 14
        << QList<int>{0, 0, 0, 0, 0, 255, 128, 0, 0, 0, 0, 127, 0, 0, 255, 0, 0, 0}
        << QList<int>{137, 69, 39, 69, 0, 69};
    QTest::newRow("DualBPF") << 15
        << QList<int>{128, 0, 255, 255, 0, 255, 64, 0, 127, 0, 0, 0, 255, 0, 255, 0, 0, 0}
        << QList<int>{44, 22, 77, 69, 118, 69};
    // The distance is measured from the width point, not from the cutoff: 77 + 41 = 118. All
    // points but the cutoff are at the gain's height, 48.
    QTest::newRow("DualBEF") << 16
        << QList<int>{0, 0, 0, 128, 0, 255, 128, 0, 255, 0, 0, 0, 128, 0, 255, 0, 0, 0, 128, 0, 255, 0, 0, 0}
        << QList<int>{4, 48, 44, 69, 77, 48, 118, 48};
    QTest::newRow("DualBEF zero maxima") << 16
        << QList<int>{0, 0, 0, 7, 0, 0, 128, 0, 0, 0, 0, 0, 128, 0, 0, 0, 0, 0, 128, 0, 0, 0, 0, 0}
        << QList<int>{4, 69, 4, 69, 26, 69, 26, 69};
    QTest::newRow("Lpf12_Bpf6") << 17
        << QList<int>{0, 0, 0, 255, 0, 255, 255, 0, 255, 127, 0, 127, 128, 0, 255, 0, 0, 0}
        << QList<int>{4, 37, 94, 4, 54, 37};
    QTest::newRow("Thru") << 18
        << QList<int>{0, 0, 0, 128, 0, 255}
        << QList<int>{4, 53};
    // There is no gain here, so the curve rests on the centre line: the high-pass point stays at y
    // 37 and the resonance lifts the other point from 37 up to 4.
    QTest::newRow("DrumKey") << 19
        << QList<int>{64, 0, 127, 0, 0, 0, 100, 0, 127, 127, 0, 127}
        << QList<int>{70, 37, 88, 4};
    // Both cutoffs fall back to the same left end, x 39, and the resonance to the centre line,
    // whether the maximum is 0 or equals the minimum.
    QTest::newRow("DrumKey zero ranges") << 19
        << QList<int>{64, 0, 0, 0, 0, 0, 100, 9, 9, 50, 3, 3}
        << QList<int>{39, 37, 39, 37};
    // Extreme values are held at kFarPixel instead of overflowing. The cutoff point is twice that
    // far up because its height adds the resonance to a gain that is already held.
    QTest::newRow("Lpf24D, values far outside the limits")
        << 0 << QList<int>{0, 0, 0, INT32_MAX, 0, 255, INT32_MIN, 0, 255, INT32_MAX, 0, 127}
        << QList<int>{4, 69 - CGraphEdit::kFarPixel, 20 - CGraphEdit::kFarPixel,
                      69 - 2 * CGraphEdit::kFarPixel};
}

void TestFilterEdit::familyLayout()
{
    QFETCH(int, type);
    QFETCH(QList<int>, values);
    QFETCH(QList<int>, expected);
    Graph g(type);
    // A row with the wrong number of values fails here, before its values are laid out on the
    // points.
    QCOMPARE(int(g.graph.points().size()) * kFieldsPerPoint, values.size());
    QCOMPARE(positions(layOut(g.graph, values)), expected);
}

void TestFilterEdit::slopeEnd_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("slopeWidth");
    QTest::addColumn<int>("gain");
    QTest::addColumn<int>("gainMaximum");
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("end");
    QTest::newRow("full gain runs the slope width") << 77 << 8 << 255 << 255 << 1 << 85;
    // The run is the slope width times gain over maximum: 8 * 128 / 255 is 4.02, and 77 + 4.02 is
    // cut to 81.
    QTest::newRow("half gain") << 77 << 8 << 128 << 255 << 1 << 81;
    QTest::newRow("zero gain: no run") << 77 << 8 << 0 << 255 << 1 << 77;
    // The sum is cut, not the run: 50 - 4.02 = 45.98 becomes 45, where a run cut to 4 first would
    // give 46.
    QTest::newRow("leftwards truncates towards zero") << 50 << 8 << 128 << 255 << -1 << 45;
    // A division by the zero maximum would give an infinite run, so the end has to stay at the
    // start, whatever the gain holds.
    QTest::newRow("zero maximum: no run") << 77 << 24 << 9 << 0 << 1 << 77;
    QTest::newRow("zero maximum leftwards") << 30 << 24 << 200 << 0 << -1 << 30;
    QTest::newRow("huge run is held far off") << 10 << 32 << INT32_MAX << 1 << 1
                                              << CGraphEdit::kFarPixel;
}

void TestFilterEdit::slopeEnd()
{
    QFETCH(int, start);
    QFETCH(int, slopeWidth);
    QFETCH(int, gain);
    QFETCH(int, gainMaximum);
    QFETCH(int, direction);
    QFETCH(int, end);
    // Only the two fields that the calculation needs are set; start, width and direction come as
    // arguments.
    CGraphEdit::GraphPoint gainPoint;
    gainPoint.yValue = gain;
    gainPoint.yMax = gainMaximum;
    QCOMPARE(CFilterEdit::slopeEnd(start, slopeWidth, gainPoint, direction), end);
}

void TestFilterEdit::curves_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<int>("count");
    QTest::addColumn<QLine>("first");
    QTest::addColumn<QLine>("last");
    // Gain line to the arc, 20 arc steps, slope to the bottom line 4 pixels on.
    QTest::newRow("Lpf24D") << 0 << QList<int>{0, 0, 0, 128, 0, 255, 128, 0, 255, 64, 0, 127}
                            << 22 << QLine(4, 53, 57, 53) << QLine(77, 53, 81, 69);
    // The gain does not resolve (maximum 0) but holds 9: the slope falls straight down.
    QTest::newRow("Lpf24D, gain maximum 0")
        << 0 << QList<int>{0, 0, 0, 9, 0, 0, 128, 0, 255, 64, 0, 127} << 22
        << QLine(4, 68, 57, 68) << QLine(77, 68, 77, 69);
    // Mirrored, so the gain line runs from the right edge to the left and the 20 arc steps go from
    // 28 to 8. Without a run the last line drops straight down at x 8. The level is drawn at 68,
    // one pixel above the bottom line, so that this line still has a length.
    QTest::newRow("Hpf24D, gain maximum 0")
        << 6 << QList<int>{0, 0, 0, 9, 0, 0, 0, 0, 255, 0, 0, 127} << 22
        << QLine(137, 68, 28, 68) << QLine(8, 68, 8, 69);
    QTest::newRow("Thru") << 18 << QList<int>{0, 0, 0, 128, 0, 255} << 1 << QLine(4, 53, 137, 53)
                          << QLine(4, 53, 137, 53);
    // The left slope starts 24 pixels before the high-pass point, 70 - 24 = 46. The arc ends half
    // a peak width after the other point, 88 + 15 = 103, and the right slope takes 24 more, to
    // 127.
    QTest::newRow("DrumKey")
        << 19 << QList<int>{64, 0, 127, 0, 0, 0, 100, 0, 127, 127, 0, 127} << 34
        << QLine(46, 69, 70, 37) << QLine(103, 37, 127, 69);
}

void TestFilterEdit::curves()
{
    QFETCH(int, type);
    QFETCH(QList<int>, values);
    QFETCH(int, count);
    QFETCH(QLine, first);
    QFETCH(QLine, last);
    Graph g(type);
    CGraphEdit::PointList points = layOut(g.graph, values);
    const QList<QLine> lines = curveLines(g.graph, points);
    // The count comes first, so an empty list ends the test before first() and last() are called
    // on it.
    QCOMPARE(lines.size(), count);
    QCOMPARE(lines.first(), first);
    QCOMPARE(lines.last(), last);
}

void TestFilterEdit::typeOutsideTheTableLeavesTheGraphEmpty()
{
    // Starts from a valid type, so that there are points to drop and an address that could be
    // overwritten.
    Graph g(0);
    g.graph.setNamedAddress(QStringLiteral("kept"));
    // 20 is the first number after the table's last type, 19. The points must go, while the
    // address set by the caller stays.
    g.graph.setFilterType(CFilterEdit::FilterType(20));
    QVERIFY(g.graph.points().empty());
    QCOMPARE(g.graph.namedAddress(), QStringLiteral("kept"));
    CGraphEdit::PointList none;
    QVERIFY(curveLines(g.graph, none).isEmpty());
    // Painting without points must work too, as a paint can come at any time while the type is
    // unknown.
    g.graph.grab();
}

void TestFilterEdit::switchingToBandPassRebuildsThePoints()
{
    ConsoleRig rig;
    Graph g(CFilterEdit::Lpf24A);
    rig.api()->MAPI_assignServer(&g.graph, 0);
    QVERIFY(g.graph.centreLine());
    // Gain, cutoff and resonance: the gain point has no x parameter to bind.
    QCOMPARE(g.graph.findChildren<CSimpleNotifier*>().size(), qsizetype(3));
    g.graph.setFilterType(CFilterEdit::Bpf12D);
    QVERIFY(!g.graph.centreLine());
    QCOMPARE(g.graph.namedAddress(), kResonance);
    // The number is the same as before the switch, so it only shows that no old notifiers are left
    // over. The parameter numbers below prove the rebuild: the first point now holds the cutoff on
    // x and the gain on y, and the resonance has moved to the x of the second.
    QCOMPARE(g.graph.findChildren<CSimpleNotifier*>().size(), qsizetype(3));
    QCOMPARE(g.graph.points()[0].xNotifier->param, short(1));  // cutoff
    QCOMPARE(g.graph.points()[0].yNotifier->param, short(12)); // gain
    QCOMPARE(g.graph.points()[1].xNotifier->param, short(5));  // resonance
}

void TestFilterEdit::widthPointDraggedRightLowersTheResonance()
{
    ConsoleRig rig;
    IMemAPI* api = rig.api();
    // A resonance away from both ends leaves the drag room to change it.
    api->MAPI_setIndParam(0x43, 5, 0, 40, ~0u, IMemAPI::ePostNothing);
    Graph g(CFilterEdit::Bpf6);
    rig.api()->MAPI_assignServer(&g.graph, 0);
    g.graph.grab();
    // Drops whatever was sent during the set-up, so that the comparison at the end sees the drag
    // alone.
    rig.port.messages.clear();
    const QPoint width = at(g.graph, 1);
    drag(&g.graph, width, {width + QPoint(3, 0)});
    // Three pixels to the right take 40 down to 37, because the x scale of the width point is -1.
    // The message holds the same value, hex 25.
    QCOMPARE(api->MAPI_getIndParam(0x43, 5, 0, false, nullptr), 37);
    QCOMPARE(rig.port.messages, QList<QByteArray>{QByteArray::fromHex("f043107f0043000525f7")});
}

QTEST_MAIN(TestFilterEdit)
#include "tst_filteredit.moc"
