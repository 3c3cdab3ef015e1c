// The common LFO graph: where the four time points lie for given values and ranges, the seven
// lines of the band, and against the console: binding, drags that write one time within its
// range (one step per pixel), coincident points, and a time whose range is empty.

#include "appserver.h"
#include "commonlfo.h"
#include "consolerig.h"
#include "graphtestsupport.h"
#include "simplenotifier.h"

#include <QTest>

#include <array>
#include <functional>

using namespace NS_GraphTests;

namespace {

// The common LFO block (40 06) and its four times.
constexpr short kCommonLFO = 0x40, kCommonLFOChannel = 0x06;
// Each number is also the last address byte of the messages the tests compare: the delay, 5, is
// written as 40 06 05, and the fade-out, 8, as 40 06 08.
constexpr short kDelay = 5, kFadeIn = 6, kHold = 7, kFadeOut = 8;

// Sets the times by parameter number, with the values in the order the graph strings its points:
// delay, fade-in, hold, fade-out. A graph that is already bound needs another grab before its
// positions reflect the new values.
void setTimes(IMemAPI* api, int delay, int fadeIn, int hold, int fadeOut)
{
    const short params[] = {kDelay, kFadeIn, kHold, kFadeOut};
    const int values[] = {delay, fadeIn, hold, fadeOut};
    for (int i = 0; i < 4; ++i)
        api->MAPI_setIndParam(kCommonLFO, params[i], kCommonLFOChannel, values[i], ~0u,
                              IMemAPI::ePostNothing);
}

// Reads from the console instead of the graph, so a check after a drag shows that the value really
// was written there.
int timeOf(IMemAPI* api, short param)
{
    return api->MAPI_getIndParam(kCommonLFO, param, kCommonLFOChannel, false, nullptr);
}

// Four points, each with an x value and range and no y axis.
QList<int> times(std::initializer_list<std::array<int, 3>> points)
{
    // Flattens to six numbers per point: x value, minimum and maximum, then three zeros for the
    // absent y axis. Four points give 24 numbers, the form layOut takes.
    QList<int> values;
    for (const auto& [value, minimum, maximum] : points)
        values << value << minimum << maximum << 0 << 0 << 0;
    return values;
}

// A graph of the window's size bound to a console whose four times are set, laid out once.
struct BoundGraph {
    // Declared before the graph so that it is destroyed after it; the graph is bound to this rig's
    // console.
    ConsoleRig rig;
    CCommonLFO graph;

    BoundGraph(std::array<int, 4> values,
               const std::function<void(const TInstalledBundle&)>& editSet = {})
        : rig(ConsoleRig::Set::Installed, editSet)
    {
        // The times go in before the graph is assigned, so the first layout already shows them.
        setTimes(rig.api(), values[0], values[1], values[2], values[3]);
        graph.resize(145, 80);
        rig.api()->MAPI_assignServer(&graph, 0);
        // Rendering lays the points out. The drags press at pixel positions, so without this they
        // would have no valid point to hit.
        graph.grab();
        // Drops whatever setting up has sent, leaving the tests to compare only the messages their
        // own drags cause.
        rig.port.messages.clear();
    }
    int time(short param) const { return timeOf(rig.api(), param); }
    // The positions after a fresh layout.
    QList<int> laidOut()
    {
        graph.grab();
        return NS_GraphTests::positions(graph.points());
    }
};

} // namespace

class TestCommonLFO : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CAppServer::Instance(); }

    void positions_data();
    void positions();
    void bandLines_data();
    void bandLines();
    void pointsBindTheFourTimes();
    void dragMovesOneTimeAndTheLaterPoints();
    void coincidentPointsPickTheLaterOne();
    void dragsStopAtTheRangesEnds();
    void timeWithAnEmptyRangeDoesNotMove();
};

void TestCommonLFO::positions_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<QList<int>>("expected"); // x, y of the four points
    // At this width the points run from x 4 to x 140, which leaves (140 - 4) / 4 = 34 pixels for
    // each time at its maximum. Each point starts where the one before it ended, so x is a running
    // sum. The outer points lie on the centre line, y 40, and the middle two 20 pixels above it.
    const QSize graph(145, 80);
    // An empty range must count as a share of nothing instead of dividing by zero.
    QTest::newRow("as built: no ranges") << graph << times({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}})
                                         << QList<int>{4, 40, 4, 20, 4, 20, 4, 40};
    QTest::newRow("all at zero") << graph
                                 << times({{0, 0, 127}, {0, 0, 127}, {0, 0, 127}, {0, 0, 127}})
                                 << QList<int>{4, 40, 4, 20, 4, 20, 4, 40};
    QTest::newRow("all at maximum")
        << graph << times({{127, 0, 127}, {127, 0, 127}, {127, 0, 127}, {127, 0, 127}})
        << QList<int>{38, 40, 72, 20, 106, 20, 140, 40};
    // 64 * 34 / 127 is 17.1, cut to 17. The fade-in and fade-out at zero add nothing, so each
    // shares its x with the point before it.
    QTest::newRow("64 of 127 is 17 pixels")
        << graph << times({{64, 0, 127}, {0, 0, 127}, {64, 0, 127}, {0, 0, 127}})
        << QList<int>{21, 40, 21, 20, 38, 20, 38, 40};
    // 34 / 127 is 0.27 of a pixel and is cut to 0 for each time separately; the fractions are not
    // carried along to later points.
    QTest::newRow("1 of 127 is no pixel")
        << graph << times({{1, 0, 127}, {1, 0, 127}, {1, 0, 127}, {1, 0, 127}})
        << QList<int>{4, 40, 4, 20, 4, 20, 4, 40};
    // The share is measured from the minimum: 74 - 10 = 64 steps give 17 pixels, 137 gives the
    // full 34, and 10 gives none.
    QTest::newRow("range not starting at zero")
        << graph << times({{74, 10, 137}, {137, 10, 137}, {10, 10, 137}, {0, 0, 0}})
        << QList<int>{21, 40, 55, 20, 55, 20, 55, 40};
    // With no width to share out, even maximum times add nothing. The 20 pixel rise does not
    // shrink with the height, so the middle points land at 15 - 20 = -5, above the widget.
    QTest::newRow("narrow graph: segments of 0")
        << QSize(8, 30) << times({{127, 0, 127}, {127, 0, 127}, {127, 0, 127}, {127, 0, 127}})
        << QList<int>{4, 15, 4, -5, 4, -5, 4, 15};
}

void TestCommonLFO::positions()
{
    QFETCH(QSize, size);
    QFETCH(QList<int>, values);
    QFETCH(QList<int>, expected);
    CCommonLFO graph;
    graph.resize(size);
    QCOMPARE(NS_GraphTests::positions(layOut(graph, values)), expected);
}

void TestCommonLFO::bandLines_data()
{
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<QList<QLine>>("lines");
    QTest::newRow("all at zero: a bar at x 4")
        << times({{0, 0, 127}, {0, 0, 127}, {0, 0, 127}, {0, 0, 127}})
        << QList<QLine>{{4, 40, 4, 40}, {4, 40, 4, 20}, {4, 20, 4, 20}, {4, 20, 4, 40},
                        {4, 40, 4, 60}, {4, 60, 4, 60}, {4, 60, 4, 40}};
    // The first four lines run from the left edge through the four points. The last three mirror
    // the upper outline below the centre line, y 20 becoming 60, and start from the delay's point
    // and close at the fade-out's.
    QTest::newRow("all at maximum")
        << times({{127, 0, 127}, {127, 0, 127}, {127, 0, 127}, {127, 0, 127}})
        << QList<QLine>{{4, 40, 38, 40},  {38, 40, 72, 20},  {72, 20, 106, 20},
                        {106, 20, 140, 40}, {38, 40, 72, 60}, {72, 60, 106, 60},
                        {106, 60, 140, 40}};
}

void TestCommonLFO::bandLines()
{
    QFETCH(QList<int>, values);
    QFETCH(QList<QLine>, lines);
    CCommonLFO graph;
    graph.resize(145, 80);
    CGraphEdit::PointList points = layOut(graph, values);
    QCOMPARE(curveLines(graph, points), lines);
}

void TestCommonLFO::pointsBindTheFourTimes()
{
    ConsoleRig rig;
    setTimes(rig.api(), 20, 30, 40, 50);
    CCommonLFO graph;
    QVERIFY(graph.centreLine());
    QCOMPARE(graph.namedAddress(), QStringLiteral("FEkNormalCommonLFO/kNrmComLFODelayTime"));
    QCOMPARE(graph.points().size(), size_t(4));
    rig.api()->MAPI_assignServer(&graph, 0);
    QList<int> bound;
    // The graph is assigned channel 0, yet its points must show the times set on channel 6. With
    // no y notifier, a point has no parameter for vertical movement to write.
    for (const CGraphEdit::GraphPoint& point : graph.points()) {
        QVERIFY(point.xNotifier && !point.yNotifier);
        QCOMPARE(point.xNotifier->element, kCommonLFO);
        bound << point.xNotifier->param << point.xValue << point.xMin << point.xMax;
    }
    QCOMPARE(bound, (QList<int>{kDelay, 20, 0, 127, kFadeIn, 30, 0, 127, kHold, 40, 0, 127,
                                kFadeOut, 50, 0, 127}));
}

void TestCommonLFO::dragMovesOneTimeAndTheLaterPoints()
{
    BoundGraph bound({20, 64, 64, 64});
    // 20 * 34 / 127 is cut to 5 pixels and 64 to 17, hence 4 + 5 = 9, then 26, 43 and 60.
    QCOMPARE(bound.laidOut(), (QList<int>{9, 40, 26, 20, 43, 20, 60, 40}));
    // Ten pixels: ten steps of the delay; the delay's segment grows from 5 to 8 pixels.
    drag(&bound.graph, QPoint(9, 40), {QPoint(14, 40), QPoint(19, 40)});
    QCOMPARE((QList<int>{bound.time(kDelay), bound.time(kFadeIn), bound.time(kHold),
                         bound.time(kFadeOut)}),
             (QList<int>{30, 64, 64, 64}));
    // One message for each mouse move, holding the value reached so far: 20 + 5 = 25 (hex 19),
    // then 20 + 10 = 30 (hex 1e).
    QCOMPARE(bound.rig.port.messages,
             (QList<QByteArray>{QByteArray::fromHex("f043107f0040060519f7"),
                                QByteArray::fromHex("f043107f004006051ef7")}));
    // All four points shift by 3 pixels although only the delay changed, because the later ones
    // are placed after it.
    QCOMPARE(bound.laidOut(), (QList<int>{12, 40, 29, 20, 46, 20, 63, 40}));
}

void TestCommonLFO::coincidentPointsPickTheLaterOne()
{
    // Fade-in and hold take no pixel: points 1 and 2 lie on one spot, and the press takes the
    // hold.
    BoundGraph bound({0, 0, 2, 64});
    QCOMPARE(bound.graph.findPoint(4, 20), int(CCommonLFO::Hold));
    drag(&bound.graph, QPoint(4, 20), {QPoint(9, 20)});
    // The drag adds its 5 pixels to the stored 2. Working the value back from the point's position
    // would lose the 2, which takes no pixel.
    QCOMPARE(bound.time(kHold), 7);
    QCOMPARE(bound.time(kFadeIn), 0);

    // Fade-in, hold and fade-out take no pixel: points 0 and 3 meet as well, and the press takes
    // the fade-out.
    setTimes(bound.rig.api(), 64, 0, 0, 1);
    QCOMPARE(bound.laidOut(), (QList<int>{21, 40, 21, 20, 21, 20, 21, 40}));
    drag(&bound.graph, QPoint(21, 40), {QPoint(24, 40)});
    QCOMPARE(bound.time(kFadeOut), 4);
    QCOMPARE(bound.time(kDelay), 64);
}

void TestCommonLFO::dragsStopAtTheRangesEnds()
{
    // Starting at 120, the first move gives 125 (hex 7d) and the second, far outside the widget,
    // stops at 127 (hex 7f).
    BoundGraph bound({0, 0, 0, 120});
    const QPoint fadeOut = at(bound.graph, CCommonLFO::FadeOut);
    drag(&bound.graph, fadeOut, {fadeOut + QPoint(5, 0), fadeOut + QPoint(600, 0)});
    QCOMPARE(bound.time(kFadeOut), 127);
    QCOMPARE(bound.rig.port.messages,
             (QList<QByteArray>{QByteArray::fromHex("f043107f004006087df7"),
                                QByteArray::fromHex("f043107f004006087ff7")}));

    bound.rig.port.messages.clear();
    // The fade-out's point has moved with its value, so a new layout is needed before its position
    // is read for the next press.
    bound.graph.grab();
    const QPoint end = at(bound.graph, CCommonLFO::FadeOut);
    drag(&bound.graph, end, {end + QPoint(-1000, 0)});
    QCOMPARE(bound.time(kFadeOut), 0);
    QCOMPARE(bound.rig.port.messages,
             (QList<QByteArray>{QByteArray::fromHex("f043107f0040060800f7")}));
}

void TestCommonLFO::timeWithAnEmptyRangeDoesNotMove()
{
    // The hold time's range is 0 to 0 in this set.
    BoundGraph bound({0, 64, 0, 64}, [](const TInstalledBundle& bundle) {
        // Only the maximum changes, from 7F to 00. The text searched for has to match the
        // definition file's line.
        bundle.replace(QStringLiteral("VEKT5_7.tpm"), "7=400607,0,7,1,00,7F,00,0,0,-1,LFOHold Time",
                       "7=400607,0,7,1,00,00,00,0,0,-1,LFOHold Time");
    });
    const CGraphEdit::GraphPoint hold = bound.graph.points()[CCommonLFO::Hold];
    QCOMPARE((QList<int>{hold.xMin, hold.xMax}), (QList<int>{0, 0}));
    QCOMPARE(bound.laidOut(), (QList<int>{4, 40, 21, 20, 21, 20, 38, 40}));
    // Fade-in and hold share this spot and the press takes the hold, so the fade-in must keep its
    // 64. The second move adds a vertical part, which must write nothing either.
    drag(&bound.graph, QPoint(21, 20), {QPoint(40, 20), QPoint(40, 0)});
    QVERIFY(bound.rig.port.messages.isEmpty());
    QCOMPARE(bound.time(kHold), 0);
    QCOMPARE(bound.time(kFadeIn), 64);
}

QTEST_MAIN(TestCommonLFO)
#include "tst_commonlfo.moc"
