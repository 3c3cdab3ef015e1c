// The EQ graph: the points of each type and voice edit type, the layout as numbers, the fixed
// lines, the two shelves and the bell as recorded lines, the binding kept while the type stays,
// and a drag through the console.

#include "appserver.h"
#include "consolerig.h"
#include "eqedit.h"
#include "graphtestsupport.h"
#include "simplenotifier.h"

#include <QTest>

using namespace NS_GraphTests;

namespace {

// The expected pixels in the layout and curve rows hold for this size only: at 142 by 74 the plot
// runs from x 4 to 137 and from y 4 to 69, with the centre line at 37. The type comes in as an int
// so that a row can also pass a number outside the enum, such as 9.
struct Graph {
    CEQEdit graph;
    explicit Graph(int type, CEQEdit::EQVoiceEditType voiceType = CEQEdit::NormalElement)
        : graph(voiceType)
    {
        graph.resize(142, 74);
        graph.setEQType(CEQEdit::EQType(type));
    }
};

} // namespace

class TestEQEdit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this once before the first test function, so the application server is asked
    // for before a graph or a console rig is built.
    void initTestCase() { CAppServer::Instance(); }

    void pointsByType_data();
    void pointsByType();
    void layout_data();
    void layout();
    void curves_data();
    void curves();
    void sameTypeKeepsTheBinding();
    void dragWritesTheGain();
};

// An empty name stands for an axis without a parameter: the second point of the parametric type
// moves sideways only, so its y name is empty. The last two rows expect no points at all.
void TestEQEdit::pointsByType_data()
{
    QTest::addColumn<int>("voiceType");
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("xNames");
    QTest::addColumn<QStringList>("yNames");
    QTest::newRow("element, two band")
        << 0 << 0
        << QStringList{"FEkNormalElementEQ/kNrmElmEQ1Freq", "FEkNormalElementEQ/kNrmElmEQ2Freq"}
        << QStringList{"FEkNormalElementEQ/kNrmElmEQ1Gain", "FEkNormalElementEQ/kNrmElmEQ2Gain"};
    QTest::newRow("element, parametric")
        << 0 << 1
        << QStringList{"FEkNormalElementEQ/kNrmElmEQ1Freq",
                       "FEkNormalElementEQ/kNrmElmEQResonance"}
        << QStringList{"FEkNormalElementEQ/kNrmElmEQ1Gain", ""};
    QTest::newRow("drum key, parametric")
        << 1 << 1
        << QStringList{"FEkDrumKeyEQ/kDrmKeyEQ1Freq", "FEkDrumKeyEQ/kDrmKeyEQResonance"}
        << QStringList{"FEkDrumKeyEQ/kDrmKeyEQ1Gain", ""};
    QTest::newRow("fixed line") << 0 << 3 << QStringList{} << QStringList{};
    QTest::newRow("outside the types") << 1 << 9 << QStringList{} << QStringList{};
}

void TestEQEdit::pointsByType()
{
    QFETCH(int, voiceType);
    QFETCH(int, type);
    QFETCH(QStringList, xNames);
    QFETCH(QStringList, yNames);
    Graph g(type, CEQEdit::EQVoiceEditType(voiceType));
    QCOMPARE(int(g.graph.eqType()), type);
    QStringList x, y;
    for (const CGraphEdit::GraphPoint& point : g.graph.points())
        x << point.xName, y << point.yName;
    QCOMPARE(x, xNames);
    QCOMPARE(y, yNames);
    // Checked for each row, so the centre line stays on even for types without points. Setting a
    // type leaves the graph's own address empty, unlike the filter graph, which takes its address
    // from the type.
    QVERIFY(g.graph.centreLine());
    QCOMPARE(g.graph.namedAddress(), QString());
}

void TestEQEdit::layout_data()
{
    // Each point takes six numbers: x value, minimum and maximum, then the same for y. The
    // expected list holds an x and a y pixel per point.
    QTest::addColumn<int>("type");
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<QList<int>>("expected");
    // Gain 64 of 127 over the 65 pixels of height is 32.7, cut to 32, so y is 69 - 32 = 37. The
    // bands have different x ranges, 39 to 137 and 75 to 137: frequency 28 is 24 of 36 steps, 41
    // of 62 pixels, which gives 75 + 41 = 116.
    QTest::newRow("two band, gains in the middle") << 0
        << QList<int>{4, 4, 40, 64, 0, 127, 28, 4, 40, 64, 0, 127}
        << QList<int>{39, 37, 116, 37};
    QTest::newRow("two band, minimum and maximum") << 0
        << QList<int>{40, 4, 40, 0, 0, 127, 4, 4, 40, 127, 0, 127}
        << QList<int>{137, 69, 75, 4};
    // With a maximum of 0 the value 10 is ignored: each point rests at the left end of its own
    // range and on the bottom line.
    QTest::newRow("two band unresolved") << 0
        << QList<int>{10, 0, 0, 10, 0, 0, 10, 0, 0, 10, 0, 0}
        << QList<int>{39, 69, 75, 69};
    // The frequency places the left foot of the bell between 24 and 97, and the width is added to
    // it twice. Here frequency 22 is half way, foot 60, and width 65 is half way too, 12 pixels:
    // the peak is at 72 and the width point at 84, on the centre line.
    QTest::newRow("parametric") << 1
        << QList<int>{22, 4, 40, 127, 0, 127, 65, 10, 120, 0, 0, 0}
        << QList<int>{72, 4, 84, 37};
    QTest::newRow("parametric narrow, low gain") << 1
        << QList<int>{4, 4, 40, 0, 0, 127, 10, 10, 120, 0, 0, 0}
        << QList<int>{29, 69, 34, 37};
    // An unresolved width falls back to the narrowest bell, 5 pixels: 97 + 5 = 102 for the peak
    // and 107 for the width point.
    QTest::newRow("parametric unresolved width") << 1
        << QList<int>{40, 4, 40, 64, 0, 127, 99, 0, 0, 0, 0, 0}
        << QList<int>{102, 37, 107, 37};
}

void TestEQEdit::layout()
{
    QFETCH(int, type);
    QFETCH(QList<int>, values);
    QFETCH(QList<int>, expected);
    Graph g(type);
    QCOMPARE(positions(layOut(g.graph, values)), expected);
}

// The flat two band row counts 44 lines because each shelf has a level line, 20 transition steps
// and another level line. The low shelf starts its transition at its point (39 to 59), the high
// shelf ends it there (96 to 116). The bell row counts 26: two level lines around 24 strokes, one
// for each pixel from 60 to 84.
void TestEQEdit::curves_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<QList<QLine>>("expected");
    QTest::addColumn<QList<int>>("indices"); // of the expected lines; empty: all lines
    QTest::addColumn<int>("count");
    // The fixed lines lie at a share of the whole height of 74, not of the plot: 40 % is 29.6, cut
    // to 29.
    QTest::newRow("40 %") << 2 << QList<int>{} << QList<QLine>{QLine(4, 29, 137, 29)} << QList<int>{} << 1;
    QTest::newRow("30 %") << 3 << QList<int>{} << QList<QLine>{QLine(4, 22, 137, 22)} << QList<int>{} << 1;
    QTest::newRow("10 %") << 4 << QList<int>{} << QList<QLine>{QLine(4, 7, 137, 7)} << QList<int>{} << 1;
    QTest::newRow("no type: centre line") << 5 << QList<int>{}
                                          << QList<QLine>{QLine(4, 37, 137, 37)} << QList<int>{}
                                          << 1;
    QTest::newRow("outside the types") << 6 << QList<int>{} << QList<QLine>{} << QList<int>{} << 0;
    // Both gains in the middle: flat, with two 20-pixel transitions of no height.
    QTest::newRow("two band flat")
        << 0 << QList<int>{4, 4, 40, 64, 0, 127, 28, 4, 40, 64, 0, 127}
        << QList<QLine>{QLine(4, 37, 39, 37), QLine(58, 37, 59, 37), QLine(137, 37, 59, 37),
                        QLine(4, 37, 96, 37), QLine(137, 37, 116, 37)}
        << QList<int>{0, 20, 21, 22, 43} << 44;
    // A minimum gain draws the bell downwards from the centre line; its lowest stroke in the
    // middle reaches the gain point.
    QTest::newRow("parametric, minimum gain")
        << 1 << QList<int>{22, 4, 40, 0, 0, 127, 65, 10, 120, 0, 0, 0}
        << QList<QLine>{QLine(4, 37, 60, 37), QLine(60, 37, 61, 41), QLine(71, 37, 72, 69),
                        QLine(137, 37, 84, 37)}
        << QList<int>{0, 1, 12, 25} << 26;
}

void TestEQEdit::curves()
{
    QFETCH(int, type);
    QFETCH(QList<int>, values);
    QFETCH(QList<QLine>, expected);
    QFETCH(QList<int>, indices);
    QFETCH(int, count);
    Graph g(type);
    CGraphEdit::PointList points = layOut(g.graph, values);
    const QList<QLine> lines = curveLines(g.graph, points);
    // A wrong count ends the test here, before the indices below could reach past the end of the
    // list.
    QCOMPARE(lines.size(), count);
    if (indices.isEmpty()) {
        QCOMPARE(lines, expected);
        return;
    }
    for (int i = 0; i < indices.size(); ++i)
        QCOMPARE(lines[indices[i]], expected[i]);
}

void TestEQEdit::sameTypeKeepsTheBinding()
{
    ConsoleRig rig;
    CEQEdit graph(CEQEdit::NormalElement);
    graph.resize(142, 74);
    graph.setNamedAddress(QStringLiteral("FEkNormalElementEQ/kNrmElmEQType"));
    rig.api()->MAPI_assignServer(&graph, 0);
    // Address and console alone create no points; they come with the first type, which also has to
    // bind them, as the console is already assigned.
    QVERIFY(graph.points().empty());
    graph.setEQType(CEQEdit::TwoBand);
    const QList<CSimpleNotifier*> notifiers{graph.points()[0].xNotifier,
                                            graph.points()[0].yNotifier,
                                            graph.points()[1].xNotifier,
                                            graph.points()[1].yNotifier};
    // Without this check the comparison below would also pass for two lists of null pointers.
    QVERIFY(!notifiers.contains(nullptr));
    graph.setEQType(CEQEdit::TwoBand);
    QCOMPARE((QList<CSimpleNotifier*>{graph.points()[0].xNotifier, graph.points()[0].yNotifier,
                                      graph.points()[1].xNotifier, graph.points()[1].yNotifier}),
             notifiers);
    // Two points with two named axes each give four notifiers; a fifth would mean that the
    // repeated type had bound again.
    QCOMPARE(graph.findChildren<CSimpleNotifier*>().size(), qsizetype(4));

    graph.setEQType(CEQEdit::Parametric);
    // Three, as the width point has no y parameter. The count also proves that the four notifiers
    // of the two band type are gone and not left as children.
    QCOMPARE(graph.findChildren<CSimpleNotifier*>().size(), qsizetype(3));
    QCOMPARE(graph.points()[1].xNotifier->param, short(1)); // resonance
    QCOMPARE(graph.namedAddress(), QStringLiteral("FEkNormalElementEQ/kNrmElmEQType"));
}

void TestEQEdit::dragWritesTheGain()
{
    // The rig is declared before the graph, so the graph is destroyed first, while the rig still
    // exists.
    ConsoleRig rig;
    IMemAPI* api = rig.api();
    api->MAPI_setIndParam(0x44, 2, 0, 4, ~0u, IMemAPI::ePostNothing);  // band 1 frequency
    api->MAPI_setIndParam(0x44, 4, 0, 64, ~0u, IMemAPI::ePostNothing); // band 1 gain
    Graph g(CEQEdit::TwoBand);
    api->MAPI_assignServer(&g.graph, 0);
    // Paints the graph once with the values set above, before the position of its point is asked
    // for.
    g.graph.grab();
    rig.port.messages.clear();
    const QPoint band1 = at(g.graph, 0);
    drag(&g.graph, band1, {band1 + QPoint(0, -2)});
    // Two pixels up from gain 64 end at 66. The single message carries the same value as hex 42,
    // so the drag must reach both the console's memory and the port.
    QCOMPARE(api->MAPI_getIndParam(0x44, 4, 0, false, nullptr), 66);
    QCOMPARE(rig.port.messages, QList<QByteArray>{QByteArray::fromHex("f043107f0044000442f7")});
}

QTEST_MAIN(TestEQEdit)
#include "tst_eqedit.moc"
