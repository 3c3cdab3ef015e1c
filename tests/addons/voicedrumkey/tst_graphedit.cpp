// The graph base, the envelope graph and the note/velocity limit graph: the positions each
// layout computes from values and ranges (zero ranges and values outside the limits included),
// hit testing, drag modes and the label's place; bound to the console, a drag writes its
// parameters within their limits and the messages reach the port, the label of a dragged
// note/velocity corner, compare mode and rebinding.

#include "appserver.h"
#include "consolerig.h"
#include "envelopeedit.h"
#include "fakeclientservices.h"
#include "graphtestsupport.h"
#include "iquarnvoicedata.h"
#include "notevelolimit.h"
#include "simplenotifier.h"

#include <QTest>

using namespace NS_GraphTests;

namespace {

// The attack time and level of element 1's pitch envelope (element 0x42, channel 0).
constexpr short kPitchElement = 0x42;
constexpr short kAttackTime = 6;
constexpr short kAttackLevel = 12;
constexpr short kHoldTime = 5, kHoldLevel = 10, kDecay1Time = 7;
// Element 1's note and velocity limits (element 0x41, channel 0).
constexpr short kElement = 0x41;
constexpr short kNoteLow = 12, kNoteHigh = 13, kVeloLow = 14, kVeloHigh = 15;

// A parameter change message of element 1 (channel 0) of a one-byte parameter.
QByteArray elementMessage(int element, int param, int value)
{
    QByteArray message = QByteArray::fromHex("f043107f00");
    // Value, parameter and element each take one byte, and the fixed 0 between element and
    // parameter is the channel. For element 0x42, parameter 6 and value 15 the result is f0 43 10
    // 7f 00 42 00 06 0f f7. F7 ends a MIDI system exclusive message, whose data bytes stay below
    // 0x80, so a value must be 0 .. 127 here.
    message.append(char(element)).append(char(0)).append(char(param)).append(char(value));
    message.append(char(0xF7));
    return message;
}

// The message of the pitch envelope's attack level, a two-byte parameter.
QByteArray attackLevelMessage(int value)
{
    // The value's upper byte is the fixed 00 at the end of the hex text, so this holds for values
    // up to 127 only. 67 gives f0 43 10 7f 00 42 00 0c 00 43 f7. fromHex keeps the zero bytes, at
    // which a plain C string would end.
    return QByteArray::fromHex("f043107f0042000c00") + char(value) + char(0xF7);
}

// Element 1's pitch envelope with the attack point at the given time and level 64, the hold
// point in the lower left corner and the Decay 1 point far right, so that only the attack point
// lies under the mouse.
void setPitchAttack(IMemAPI* api, int time)
{
    // The order of arguments is element, parameter, channel, value, so the 0 before each value is
    // the channel. With hold time and level 0 the hold point lies at (4, 69) in a 142 x 74 graph,
    // far below the attack point's y of 37.
    api->MAPI_setIndParam(kPitchElement, kHoldTime, 0, 0, ~0u, IMemAPI::ePostNothing);
    api->MAPI_setIndParam(kPitchElement, kHoldLevel, 0, 0, ~0u, IMemAPI::ePostNothing);
    // Each time adds its width to the x of the point before it. The largest Decay 1 time therefore
    // puts that point, and the ones after it, a full 22 pixels to the right of the attack point,
    // outside the reach of findPoint.
    api->MAPI_setIndParam(kPitchElement, kDecay1Time, 0, 127, ~0u, IMemAPI::ePostNothing);
    api->MAPI_setIndParam(kPitchElement, kAttackTime, 0, time, ~0u, IMemAPI::ePostNothing);
    api->MAPI_setIndParam(kPitchElement, kAttackLevel, 0, 64, ~0u, IMemAPI::ePostNothing);
}

// Element channel + 1's note and velocity limits.
void setLimits(IMemAPI* api, short channel, int lowNote, int highNote, int lowVelocity,
               int highVelocity)
{
    // Both notes come first and then both velocities, in this array and in the function's
    // arguments. The layout tests below list note and velocity of one corner together, so their
    // numbers can't be copied into a call of setLimits unchanged.
    const short params[] = {kNoteLow, kNoteHigh, kVeloLow, kVeloHigh};
    const int values[] = {lowNote, highNote, lowVelocity, highVelocity};
    for (int i = 0; i < 4; ++i)
        api->MAPI_setIndParam(kElement, params[i], channel, values[i], ~0u, IMemAPI::ePostNothing);
}

// Only the screen position is set; values, ranges and notifiers keep their defaults. That is
// enough for hit testing, the label's place and the sectors, which these tests check from
// positions alone.
CGraphEdit::GraphPoint placed(int x, int y)
{
    CGraphEdit::GraphPoint point;
    point.screenX = x;
    point.screenY = y;
    return point;
}

} // namespace

// Qt Test runs each private slot as a test, in the order declared. A slot with a partner ending in
// _data runs once for each row of that partner, and the _data slots are not tests themselves. The
// tests create their own graphs, so a drag left open in one does not carry over to the next.
class TestGraphEdit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the first test. The return value is dropped: the call is made for the
    // instance it sets up, before a test needs a console.
    void initTestCase() { CAppServer::Instance(); }

    void graphScale_data();
    void graphScale();
    void findPoint_data();
    void findPoint();
    void dragModes_data();
    void dragModes();
    void labelPlacement_data();
    void labelPlacement();
    void envelopeLayout_data();
    void envelopeLayout();
    void envelopePointsAndOwnAddress_data();
    void envelopePointsAndOwnAddress();
    void noteVelocityLayout_data();
    void noteVelocityLayout();
    void noteVelocitySectors_data();
    void noteVelocitySectors();
    void noteVelocityFills_data();
    void noteVelocityFills();
    void noteVelocityFilledRects_data();
    void noteVelocityFilledRects();

    // The tests from here on have no _data partner and run once each. They need a ConsoleRig,
    // which supplies the parameters and a port that records the messages sent.
    void dragWritesWithinTheLimitsAndReachesThePort();
    void dragAlongASingleAxisAndReversed();
    void unboundGraphDragsNothing();
    void compareModeAndDisabledGraphIgnorePresses();
    void applyConnectionRebindsOnlyForANewChannel();
    void envelopeOwnAddressResolvesForTheWindowsChannel();
    void windowAssignmentShowsTheConsoleValues();
    void draggedCornerIsLabelledWithNoteOctaveAndVelocity();
    void hoveredPointShowsTheDisplayTexts();
};

void TestGraphEdit::graphScale_data()
{
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<qint64>("span");
    QTest::addColumn<qint64>("range");
    QTest::addColumn<int>("result");
    // The result is offset * span / range in whole pixels: 64 * 22 / 127 = 11.08, so 11.
    QTest::newRow("middle") << qint64(64) << qint64(22) << qint64(127) << 11;
    // A level is drawn upwards, with a negative span. 64 * -65 / 127 = -32.76 must become -32, not
    // -33, or the points of the layout tests would sit one pixel higher.
    QTest::newRow("negative truncates towards zero") << qint64(64) << qint64(-65) << qint64(127)
                                                     << -32;
    // A parameter that has not been resolved has the range 0 .. 0. It must give 0 rather than
    // divide by zero.
    QTest::newRow("zero range") << qint64(5) << qint64(22) << qint64(0) << 0;
    // The product is close to 2^62, which fits 64 bits but not 32. The quotient is then cut to
    // kFarPixel, so that it can be added to other coordinates as an int.
    QTest::newRow("huge product") << qint64(INT32_MAX) << qint64(INT32_MAX) << qint64(1)
                                  << CGraphEdit::kFarPixel;
    QTest::newRow("huge negative") << qint64(INT32_MIN) << qint64(103) << qint64(1)
                                   << -CGraphEdit::kFarPixel;
}

void TestGraphEdit::graphScale()
{
    QFETCH(qint64, offset);
    QFETCH(qint64, span);
    QFETCH(qint64, range);
    QFETCH(int, result);
    QCOMPARE(CGraphEdit::graphScale(offset, span, range), result);
}

void TestGraphEdit::findPoint_data()
{
    QTest::addColumn<QList<QPoint>>("points");
    QTest::addColumn<QPoint>("mouse");
    QTest::addColumn<int>("found");
    const QList<QPoint> apart{{10, 10}, {40, 20}, {70, 30}};
    QTest::newRow("on a point") << apart << QPoint(40, 20) << 1;
    // The reach is two pixels on each axis, both ends included: (42, 18) is 2 off in x and in y
    // and still hits, while x 43 is 3 off and misses.
    QTest::newRow("two pixels off") << apart << QPoint(42, 18) << 1;
    QTest::newRow("three pixels off") << apart << QPoint(43, 20) << -1;
    QTest::newRow("nothing near") << apart << QPoint(100, 50) << -1;
    const QList<QPoint> close{{10, 10}, {12, 11}, {11, 12}};
    // When several points lie under the mouse, the second one hit in list order wins, not the
    // nearest and not the last. A single hit is returned as it is.
    QTest::newRow("two hit: the second") << close.mid(0, 2) << QPoint(11, 10) << 1;
    QTest::newRow("three hit: still the second") << close << QPoint(11, 11) << 1;
    // 10 - INT32_MIN does not fit an int. The distance has to be taken in a wider type, or the far
    // point could seem to be a hit.
    QTest::newRow("a point far off the int range's ends")
        << QList<QPoint>{{INT32_MIN, INT32_MAX}, {10, 10}} << QPoint(10, 10) << 1;
    // Point 0 misses, so point 1 is the first hit and point 2 the second. This tells "the second
    // hit" apart from "index 1", which the rows above can't do.
    QTest::newRow("second and third hit") << QList<QPoint>{{50, 50}, {12, 11}, {11, 12}}
                                          << QPoint(11, 11) << 2;
}

void TestGraphEdit::findPoint()
{
    QFETCH(QList<QPoint>, points);
    QFETCH(QPoint, mouse);
    QFETCH(int, found);
    CGraphEdit graph;
    for (const QPoint& p : points)
        graph.AddPoint(placed(p.x(), p.y()));
    QCOMPARE(graph.findPoint(mouse.x(), mouse.y()), found);
}

void TestGraphEdit::dragModes_data()
{
    QTest::addColumn<QList<int>>("ranges"); // xMin, xMax, yMin, yMax
    QTest::addColumn<int>("mode");
    QTest::newRow("both axes") << QList<int>{0, 127, 0, 127} << int(CGraphEdit::DragBoth);
    QTest::newRow("x only") << QList<int>{0, 127, 0, 0} << int(CGraphEdit::DragHorizontal);
    QTest::newRow("y only") << QList<int>{5, 5, -64, 63} << int(CGraphEdit::DragVertical);
    // An axis can be dragged when its minimum and maximum differ; the numbers themselves don't
    // matter. With both axes fixed the mode is still DragVertical, so callers can't read "not
    // draggable" from the mode. It is the range of a single value that keeps such a point in
    // place.
    QTest::newRow("neither") << QList<int>{3, 3, 3, 3} << int(CGraphEdit::DragVertical);
}

void TestGraphEdit::dragModes()
{
    QFETCH(QList<int>, ranges);
    QFETCH(int, mode);
    CGraphEdit graph;
    CGraphEdit::GraphPoint point;
    point.xMin = ranges[0];
    point.xMax = ranges[1];
    point.yMin = ranges[2];
    point.yMax = ranges[3];
    QCOMPARE(graph.GetAllowedDragModes(point, 0, 0), mode);
}

void TestGraphEdit::labelPlacement_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<bool>("leftOfPoint");
    QTest::addColumn<bool>("abovePoint");
    QTest::newRow("upper left") << QPoint(20, 10) << false << false;
    // In a graph of 142 x 74 the middle is 142 / 2 = 71 and 74 / 2 = 37. The label changes sides
    // only beyond it, at x 72 or y 38, so that it opens towards the larger part of the graph.
    QTest::newRow("middle counts as left and upper") << QPoint(71, 37) << false << false;
    QTest::newRow("right half") << QPoint(72, 10) << true << false;
    QTest::newRow("lower half") << QPoint(20, 38) << false << true;
    QTest::newRow("lower right") << QPoint(130, 60) << true << true;
}

void TestGraphEdit::labelPlacement()
{
    QFETCH(QPoint, point);
    QFETCH(bool, leftOfPoint);
    QFETCH(bool, abovePoint);
    CGraphEdit graph;
    graph.resize(142, 74);
    const QString text = QStringLiteral("64,-12");
    const QRect rect = graph.valueLabelRect(placed(point.x(), point.y()), text);
    const QRect bounds = graph.fontMetrics().boundingRect(text);
    QCOMPARE(rect.size(), bounds.size() + QSize(1, 1));
    // The edge facing the point is 5 pixels away on both axes. QRect's right() and bottom() are
    // the last pixels inside the rectangle, so for the point (130, 60) the label ends at x 125 and
    // y 55.
    if (leftOfPoint)
        QCOMPARE(rect.right(), point.x() - 5);
    else
        QCOMPARE(rect.left(), point.x() + 5);
    if (abovePoint)
        QCOMPARE(rect.bottom(), point.y() - 5);
    else
        QCOMPARE(rect.top(), point.y() + 5);
}

void TestGraphEdit::envelopeLayout_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<QList<int>>("expected");
    // Six numbers describe a point: x value, minimum and maximum, then the same for y. The
    // expected lists hold an x and a y for each point. At 142 x 74 level 0 lies at y 69 and level
    // 127 at y 4, a span of 65 pixels.
    const QList<int> minimum{0, 0, 127, 0, 0, 127};
    const QList<int> maximum{127, 0, 127, 127, 0, 127};
    const QList<int> middle{64, 0, 127, 64, 0, 127};
    // With all times at 0 the first four points share x 4, yet the last one is at 24: a plateau of
    // 20 pixels is always kept before the release. At the maximum each time adds 22, so the last
    // point is at 92 + 20 + 22 = 134.
    QTest::newRow("pitch all minimum") << 0 << minimum + minimum + minimum + minimum + minimum
                                       << QList<int>{4, 69, 4, 69, 4, 69, 4, 69, 24, 69};
    QTest::newRow("pitch all maximum") << 0 << maximum + maximum + maximum + maximum + maximum
                                       << QList<int>{26, 4, 48, 4, 70, 4, 92, 4, 134, 4};
    QTest::newRow("pitch middle") << 0 << middle + middle + middle + middle + middle
                                  << QList<int>{15, 37, 26, 37, 37, 37, 48, 37, 79, 37};
    // Levels are measured from their minimum, so level 20 in -64 .. 63 has the offset 84: 84 * 65
    // / 127 = 42, and 69 - 42 = 27. The times 10, 20, 30 and 40 add 1, 3, 5 and 6 pixels; each is
    // truncated before it is added, so the sum can fall short of the exact position.
    QTest::newRow("pitch signed levels")
        << 0
        << QList<int>{10, 0, 127, -64, -64, 63, 20, 0, 127, 63,  -64, 63, 30, 0, 127,
                      0,  -64, 63, 40, 0,  127, -1, -64, 63, 127, 0,   127, 20, -64, 63}
        << QList<int>{5, 69, 8, 4, 13, 37, 19, 37, 61, 27};
    // The x ranges are 0 .. 0, so no time adds any width and only the plateau separates the last
    // point. The levels are still laid out: 32 gives 16 pixels, which is y 53.
    QTest::newRow("filter, times unresolved: zero ranges")
        << 3
        << QList<int>{0, 0, 0, 0,  0, 127, 0, 0, 0, 127, 0, 127, 0, 0, 0,
                      64, 0, 127, 0, 0, 0, 32, 0, 127, 0, 0, 0, 0, 0, 127}
        << QList<int>{4, 69, 4, 4, 4, 37, 4, 53, 24, 69};
    // Here a full time is 27 pixels wide. 63 gives 13, so x 17; 127 gives 27, so 44; 31 gives 6,
    // so 50; the release time 90 gives 19, so 50 + 20 + 19 = 89. The last point has a y range of 0
    // .. 0, which puts it on the bottom line.
    QTest::newRow("amplitude: initial level at x 4, release on no level")
        << 1
        << QList<int>{0,   0, 0,   127, 0, 127, 63, 0, 127, 127, 0, 127, 127, 0, 127,
                      100, 0, 127, 31,  0, 127, 80, 0, 127, 90,  0, 127, 0,   0, 0}
        << QList<int>{4, 4, 17, 4, 44, 18, 50, 29, 89, 69};
    // The plateau ends at 30 + 20 = 50. Release and sustain are both measured from there, 50 + 13
    // = 63 and 50 + 27 = 77, so the sixth point does not follow on from the fifth as the others do
    // from their predecessors.
    QTest::newRow("amplitude with sustain time from the plateau end")
        << 2
        << QList<int>{0,  0, 0,   0,  0, 127, 0,  0, 127, 127, 0, 127, 64,  0, 127, 100, 0, 127,
                      64, 0, 127, 80, 0, 127, 64, 0, 127, 0,   0, 0,   127, 0, 127, 0,   0, 0}
        << QList<int>{4, 69, 4, 4, 17, 18, 30, 29, 63, 69, 77, 69};
    // Only the middle point has a level. The first has a y range of 0 .. 0 as well but is placed
    // at the top, unlike the last, so its y can't come from the scaling. A full time is 40 pixels
    // wide, and there is no plateau.
    QTest::newRow("drum key: peak at the top, end at the bottom")
        << 4 << QList<int>{0, 0, 127, 0, 0, 0, 127, 0, 127, 64, 0, 127, 64, 0, 127, 0, 0, 0}
        << QList<int>{4, 4, 44, 37, 64, 69};
    QTest::newRow("drum key maximum")
        << 4 << QList<int>{127, 0, 127, 0, 0, 0, 127, 0, 127, 127, 0, 127, 127, 0, 127, 0, 0, 0}
        << QList<int>{44, 4, 84, 4, 124, 69};
    // Values are not clamped for drawing. Time 200 gives 34 pixels and x 38, level -10 lies below
    // the bottom line at y 74, and time -50 moves 8 pixels back to x 30.
    QTest::newRow("values outside the limits are laid out as they are")
        << 0
        << QList<int>{200, 0, 127, -10, 0, 127, -50, 0, 127, 300, 0, 127, 0, 0, 127,
                      0,   0, 127, 0,   0, 127, 0,   0, 127, 0,   0, 127, 0,   0, 127}
        << QList<int>{38, 74, 30, -84, 30, 69, 30, 69, 50, 69};
    // The range INT32_MIN .. INT32_MAX spans 2^32 - 1, so the differences must be taken in 64
    // bits. The offset then equals the range and the time gives exactly its full 22 pixels.
    QTest::newRow("extreme values stay finite")
        << 0
        << QList<int>{INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MIN, INT32_MAX,
                      0, 0, 127, 0, 0, 127, 0, 0, 127, 0, 0, 127, 0, 0, 127, 0, 0, 127,
                      0, 0, 127, 0, 0, 127}
        << QList<int>{26, 69, 26, 69, 26, 69, 26, 69, 46, 69};
}

void TestGraphEdit::envelopeLayout()
{
    QFETCH(int, kind);
    QFETCH(QList<int>, values);
    QFETCH(QList<int>, expected);
    CEnvelopeEdit graph{CEnvelopeEdit::EnvType(kind)};
    graph.resize(142, 74);
    // The constructor stores the kind but builds no points. Without this call there would be
    // nothing to lay out.
    graph.setEnvType(CEnvelopeEdit::EnvType(kind));
    // Checked before the values are handed out to the points, so that a row of the wrong length
    // fails here and not through odd positions.
    QCOMPARE(int(graph.points().size()) * kFieldsPerPoint, values.size());
    QCOMPARE(positions(layOut(graph, values)), expected);
}

void TestGraphEdit::envelopePointsAndOwnAddress_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("xNames");
    QTest::addColumn<QStringList>("yNames");
    QTest::addColumn<QString>("ownAddress");
    // In both envelopes listed, the graph's own address is the x name of the second point: the
    // Decay 1 time for the drum key, the attack time for the amplitude. An empty name marks an
    // axis without a parameter.
    QTest::newRow("drum key")
        << 4
        << QStringList{"FEkDrumKeyAmplitude/kDrmKeyAEGAttackTime",
                       "FEkDrumKeyAmplitude/kDrmKeyAEGDecay1Time",
                       "FEkDrumKeyAmplitude/kDrmKeyAEGDecay2Time"}
        << QStringList{"", "FEkDrumKeyAmplitude/kDrmKeyAEGDecay1Level", ""}
        << "FEkDrumKeyAmplitude/kDrmKeyAEGDecay1Time";
    QTest::newRow("amplitude with sustain")
        << 2
        << QStringList{"", "FEkNormalElementAmplitude/kNrmElmAEGAttackTime",
                       "FEkNormalElementAmplitude/kNrmElmAEGDecay1Time",
                       "FEkNormalElementAmplitude/kNrmElmAEGDecay2Time",
                       "FEkNormalElementAmplitude/kNrmElmAEGReleaseTime",
                       "FEkNormalElementAmplitude/kNrmElmAEGSustainTime"}
        << QStringList{"FEkNormalElementAmplitude/kNrmElmAEGInitLevel",
                       "FEkNormalElementAmplitude/kNrmElmAEGAttackLevel",
                       "FEkNormalElementAmplitude/kNrmElmAEGDecay1Level",
                       "FEkNormalElementAmplitude/kNrmElmAEGDecay2Level", "", ""}
        << "FEkNormalElementAmplitude/kNrmElmAEGAttackTime";
    // A number outside the enum's kinds must leave both the point list and the address empty,
    // rather than keep those of another kind.
    QTest::newRow("unknown kind") << 7 << QStringList{} << QStringList{} << "";
}

void TestGraphEdit::envelopePointsAndOwnAddress()
{
    QFETCH(int, kind);
    QFETCH(QStringList, xNames);
    QFETCH(QStringList, yNames);
    QFETCH(QString, ownAddress);
    CEnvelopeEdit graph(CEnvelopeEdit::PitchEnvelope);
    QVERIFY(graph.points().empty()); // a kind alone builds no points
    graph.setEnvType(CEnvelopeEdit::EnvType(kind));
    QStringList x, y;
    for (const CGraphEdit::GraphPoint& point : graph.points())
        x << point.xName, y << point.yName;
    QCOMPARE(x, xNames);
    QCOMPARE(y, yNames);
    QCOMPARE(graph.namedAddress(), ownAddress);
}

void TestGraphEdit::noteVelocityLayout_data()
{
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<QList<int>>("expected");
    QTest::addColumn<QList<int>>("members"); // low note, octave, velocity, then high
    // At 112 x 51 a note is placed at 4 + note * 103 / 127, so 36 lies at 33 and 96 at 81.
    // Velocities start at 1, and their y is 46 - (velocity - 1) * 42 / 126. The members hold the
    // note within its octave and the octave, note / 12 - 2: 96 is note 0 of octave 6.
    QTest::newRow("C1 to C6, all velocities")
        << QList<int>{36, 0, 127, 1, 1, 127, 96, 0, 127, 127, 1, 127}
        << QList<int>{33, 46, 81, 4} << QList<int>{0, 1, 1, 0, 6, 127};
    QTest::newRow("one key") << QList<int>{60, 0, 127, 20, 1, 127, 60, 0, 127, 100, 1, 127}
                             << QList<int>{52, 40, 52, 13} << QList<int>{0, 3, 20, 0, 3, 100};
    // Both corners fall to the lower left, but the members still follow the values: 70 is note 10
    // of octave 3. They don't depend on the ranges.
    QTest::newRow("unresolved: zero ranges")
        << QList<int>{60, 0, 0, 20, 0, 0, 70, 0, 0, 100, 0, 0} << QList<int>{4, 46, 4, 46}
        << QList<int>{0, 3, 20, 10, 3, 100};
    // A low limit above the high one is kept, not swapped: the low corner stays the first point
    // and lies to the right of the high corner. Note 20 is 8 in octave -1.
    QTest::newRow("wrapped") << QList<int>{100, 0, 127, 120, 1, 127, 20, 0, 127, 10, 1, 127}
                             << QList<int>{85, 7, 20, 43} << QList<int>{4, 6, 120, 8, -1, 10};
    QTest::newRow("note 0 and 127") << QList<int>{0, 0, 127, 1, 1, 127, 127, 0, 127, 127, 1, 127}
                                    << QList<int>{4, 46, 107, 4}
                                    << QList<int>{0, -2, 1, 7, 8, 127};
}

void TestGraphEdit::noteVelocityLayout()
{
    QFETCH(QList<int>, values);
    QFETCH(QList<int>, expected);
    QFETCH(QList<int>, members);
    CNoteVeloLimit graph;
    graph.resize(112, 51);
    QCOMPARE(positions(layOut(graph, values)), expected);
    // The extra parentheses keep the preprocessor from taking the commas inside the braces as
    // further arguments of QCOMPARE. Other comparisons of lists here need them for the same
    // reason.
    QCOMPARE((QList<int>{graph.lowNote(), graph.lowOctave(), graph.lowVelocity(),
                         graph.highNote(), graph.highOctave(), graph.highVelocity()}),
             members);
}

void TestGraphEdit::noteVelocitySectors_data()
{
    QTest::addColumn<int>("n");
    // Sectors are numbered by rows from the upper left. The left column ends at the high corner's
    // x and the right one starts at the low corner's; the top row ends at the low corner's y and
    // the bottom one starts at the high corner's. For limits in order such bands overlap, as 1 and
    // 3 do here; they part when the limits are wrapped.
    QTest::addColumn<QList<int>>("rect"); // left, top, right, bottom
    // Low corner at (40, 30), high corner at (80, 10) in 112 x 51.
    QTest::newRow("1") << 1 << QList<int>{4, 4, 79, 29};
    QTest::newRow("2") << 2 << QList<int>{40, 4, 79, 29};
    QTest::newRow("3") << 3 << QList<int>{40, 4, 106, 29};
    QTest::newRow("4") << 4 << QList<int>{4, 10, 79, 29};
    QTest::newRow("5") << 5 << QList<int>{40, 10, 79, 29};
    QTest::newRow("6") << 6 << QList<int>{40, 10, 106, 29};
    QTest::newRow("7") << 7 << QList<int>{4, 10, 79, 45};
    QTest::newRow("8") << 8 << QList<int>{40, 10, 79, 45};
    QTest::newRow("9") << 9 << QList<int>{40, 10, 106, 45};
    // QRect calls a rectangle empty when right is left - 1, so 4, 4, 3, 3 has no width and no
    // height. Numbers outside 1 .. 9 give this instead of failing.
    QTest::newRow("0: empty") << 0 << QList<int>{4, 4, 3, 3};
    QTest::newRow("10: empty") << 10 << QList<int>{4, 4, 3, 3};
}

void TestGraphEdit::noteVelocitySectors()
{
    QFETCH(int, n);
    QFETCH(QList<int>, rect);
    CNoteVeloLimit graph;
    graph.resize(112, 51);
    CGraphEdit::PointList points{placed(40, 30), placed(80, 10)};
    const QRect sector = graph.GetSector(n, points);
    QCOMPARE((QList<int>{sector.left(), sector.top(), sector.right(), sector.bottom()}), rect);
}

void TestGraphEdit::noteVelocityFills_data()
{
    QTest::addColumn<QList<int>>("limits"); // low note, low velocity, high note, high velocity
    QTest::addColumn<QList<int>>("sectors");
    // Limits in order fill the middle sector. A wrapped axis accepts values up to the high limit
    // and from the low limit on, so it fills the two outer bands on that axis; with both wrapped
    // only the corners remain.
    QTest::newRow("inside") << QList<int>{36, 1, 96, 127} << QList<int>{5};
    QTest::newRow("notes wrapped: left and right bands") << QList<int>{96, 1, 36, 127}
                                                         << QList<int>{4, 6};
    QTest::newRow("velocities wrapped") << QList<int>{36, 100, 96, 20} << QList<int>{2, 8};
    QTest::newRow("both wrapped: four corners") << QList<int>{96, 100, 36, 20}
                                                << QList<int>{1, 3, 7, 9};
    // Equal limits put both corners on one x, and the sector between them has no width. Nothing is
    // filled, although the one key is within the limits; equal velocities do the same for the
    // height.
    QTest::newRow("one key") << QList<int>{60, 1, 60, 127} << QList<int>{};
    QTest::newRow("one velocity") << QList<int>{36, 64, 96, 64} << QList<int>{};
}

void TestGraphEdit::noteVelocityFills()
{
    QFETCH(QList<int>, limits);
    QFETCH(QList<int>, sectors);
    CNoteVeloLimit graph;
    graph.resize(112, 51);
    layOut(graph, {limits[0], 0, 127, limits[1], 1, 127, limits[2], 0, 127, limits[3], 1, 127});
    QCOMPARE(graph.filledSectors(), sectors);
}

void TestGraphEdit::noteVelocityFilledRects_data()
{
    QTest::addColumn<QList<int>>("limits"); // low note, low velocity, high note, high velocity
    QTest::addColumn<QList<QRect>>("rects");
    // Corners at (33, 46) and (81, 4): sector 5 is 33 .. 80 by 4 .. 45, filled one pixel in.
    QTest::newRow("inside") << QList<int>{36, 1, 96, 127} << QList<QRect>{QRect(34, 5, 47, 41)};
    // Notes 60 and 61 lie at x 52 and 53: the sector is 52 .. 52, too narrow to fill.
    QTest::newRow("one semitone apart") << QList<int>{60, 1, 61, 127} << QList<QRect>{};
}

void TestGraphEdit::noteVelocityFilledRects()
{
    QFETCH(QList<int>, limits);
    QFETCH(QList<QRect>, rects);
    CNoteVeloLimit graph;
    graph.resize(112, 51);
    CGraphEdit::PointList points = layOut(
        graph, {limits[0], 0, 127, limits[1], 1, 127, limits[2], 0, 127, limits[3], 1, 127});
    // The expected QRect(34, 5, 47, 41) covers x 34 .. 80 and y 5 .. 45: the fill is moved in at
    // the left and the top, while the right and bottom edges are those of the sector. A sector one
    // pixel wide has nothing left after that.
    QCOMPARE(filledRects(graph, points), rects);
}

// ---- bound to the console -----------------------------------------------------------------

void TestGraphEdit::dragWritesWithinTheLimitsAndReachesThePort()
{
    // Declared before the graph and so destroyed after it: the console outlives the widget bound
    // to it. The other tests keep this order too.
    ConsoleRig rig;
    IMemAPI* api = rig.api();
    setPitchAttack(api, 10);
    CEnvelopeEdit graph(CEnvelopeEdit::PitchEnvelope);
    graph.resize(142, 74);
    // Besides binding, the first assignment builds the five points, so points() may be indexed
    // only after it.
    api->MAPI_assignServer(&graph, 0);
    QCOMPARE(graph.points().size(), size_t(5));
    const CGraphEdit::GraphPoint& attack = graph.points()[1];
    QCOMPARE((QList<int>{attack.xValue, attack.xMin, attack.xMax}), (QList<int>{10, 0, 127}));
    QCOMPARE((QList<int>{attack.yValue, attack.yMin, attack.yMax}), (QList<int>{64, 0, 127}));
    // grab() paints the widget at once without showing it. It comes before at(), so that the
    // position pressed belongs to the values the points have now.
    graph.grab();
    rig.port.messages.clear();

    // Five pixels right and three up: five time steps and three level steps.
    const QPoint start = at(graph, 1);
    drag(&graph, start, {start + QPoint(5, -3)});
    QCOMPARE(api->MAPI_getIndParam(kPitchElement, kAttackTime, 0, false, nullptr), 15);
    QCOMPARE(api->MAPI_getIndParam(kPitchElement, kAttackLevel, 0, false, nullptr), 67);
    QCOMPARE(rig.port.messages,
             (QList<QByteArray>{elementMessage(kPitchElement, kAttackTime, 15),
                                attackLevelMessage(67)}));

    // Far past both ends: the values stop at the limits, and nothing outside them is written.
    rig.port.messages.clear();
    graph.grab();
    const QPoint again = at(graph, 1);
    // The second move goes further out, but both values are already at 127 and don't change. That
    // is why only one message per parameter is expected for two moves.
    drag(&graph, again, {again + QPoint(400, -400), again + QPoint(500, -500)});
    QCOMPARE(graph.points()[1].xValue, 127);
    QCOMPARE(graph.points()[1].yValue, 127);
    QCOMPARE(rig.port.messages,
             (QList<QByteArray>{elementMessage(kPitchElement, kAttackTime, 127),
                                attackLevelMessage(127)}));
    rig.port.messages.clear();
    graph.grab();
    const QPoint top = at(graph, 1);
    drag(&graph, top, {top + QPoint(-1000, 1000)});
    QCOMPARE(api->MAPI_getIndParam(kPitchElement, kAttackTime, 0, false, nullptr), 0);
    QCOMPARE(api->MAPI_getIndParam(kPitchElement, kAttackLevel, 0, false, nullptr), 0);
    QCOMPARE(rig.port.messages,
             (QList<QByteArray>{elementMessage(kPitchElement, kAttackTime, 0),
                                attackLevelMessage(0)}));
    QCOMPARE(graph.dragIndex(), -1);
}

void TestGraphEdit::dragAlongASingleAxisAndReversed()
{
    ConsoleRig rig;
    IMemAPI* api = rig.api();
    setLimits(api, 0, 36, 127, 20, 127);
    CNoteVeloLimit graph;
    graph.resize(112, 51);
    api->MAPI_assignServer(&graph, 0);
    graph.grab();

    // The low corner follows one step per pixel on both axes.
    rig.port.messages.clear();
    const QPoint low = at(graph, 0);
    // Offsets count from the press, not from the last move: the note ends at 36 + 3 = 39 and the
    // velocity at 20 + 4 = 24. The first move leaves the velocity as it was, so it sends the note
    // alone, and three messages arrive in total.
    drag(&graph, low, {low + QPoint(2, 0), low + QPoint(3, -4)});
    QCOMPARE(api->MAPI_getIndParam(kElement, kNoteLow, 0, false, nullptr), 39);
    QCOMPARE(api->MAPI_getIndParam(kElement, kVeloLow, 0, false, nullptr), 24);
    QCOMPARE(rig.port.messages,
             (QList<QByteArray>{elementMessage(kElement, kNoteLow, 38),
                                elementMessage(kElement, kNoteLow, 39),
                                elementMessage(kElement, kVeloLow, 24)}));

    // A reversed x axis: dragging right lowers the value.
    CEnvelopeEdit reversed(CEnvelopeEdit::PitchEnvelope);
    reversed.resize(142, 74);
    setPitchAttack(api, 50);
    api->MAPI_assignServer(&reversed, 0);
    reversed.grab();
    const QPoint start = at(reversed, 1);
    // points() gives read access only, and the cast lets the test turn one axis round. With xScale
    // -1 six pixels to the right take six steps off the time: 50 - 6 = 44.
    CGraphEdit::PointList& points = const_cast<CGraphEdit::PointList&>(reversed.points());
    points[1].xScale = -1;
    drag(&reversed, start, {start + QPoint(6, 0)});
    QCOMPARE(api->MAPI_getIndParam(kPitchElement, kAttackTime, 0, false, nullptr), 44);
}

void TestGraphEdit::unboundGraphDragsNothing()
{
    // Without a console every range is 0 .. 0: the point stays, nothing is written.
    CEnvelopeEdit graph(CEnvelopeEdit::DrumKeyAmplitudeEnvelope);
    graph.resize(142, 74);
    graph.setEnvType(CEnvelopeEdit::DrumKeyAmplitudeEnvelope);
    graph.grab();
    const QPoint start = at(graph, 1);
    drag(&graph, start, {start + QPoint(20, -20)});
    graph.grab();
    QCOMPARE(at(graph, 1), start);
    QCOMPARE(graph.points()[1].xValue, 0);
    QCOMPARE(graph.points()[1].yValue, 0);

    // Bound, with an envelope time that does not resolve: that axis stays put.
    ConsoleRig rig;
    CEnvelopeEdit sustain(CEnvelopeEdit::AmplitudeEnvelopeWithSustain);
    sustain.resize(142, 74);
    rig.api()->MAPI_assignServer(&sustain, 0);
    // Makes sure the case is the one meant: the notifier for the sustain time exists, but its
    // address leads to no parameter. If it ever resolves, the checks below would no longer test a
    // fixed axis.
    QVERIFY(!sustain.points()[5].xNotifier->memAPIReady());
    sustain.grab();
    rig.port.messages.clear();
    const QPoint sustainPoint = at(sustain, 5);
    drag(&sustain, sustainPoint, {sustainPoint + QPoint(10, 0)});
    sustain.grab();
    QCOMPARE(at(sustain, 5), sustainPoint);
    QVERIFY(rig.port.messages.isEmpty());
}

void TestGraphEdit::compareModeAndDisabledGraphIgnorePresses()
{
    ConsoleRig rig;
    // Compare mode opens editors through the client services.
    FakeClientServices services;
    rig.console->MAPI_associate(&rig.port, &rig.prefs, 0, &services);
    CNoteVeloLimit graph;
    graph.resize(112, 51);
    rig.api()->MAPI_assignServer(&graph, 0);
    QVERIFY(graph.isEditable());
    graph.grab();
    const QPoint low = at(graph, 0);

    graph.setEnabled(false);
    QVERIFY(!graph.isEditable());
    sendMouse(&graph, QEvent::MouseButtonPress, low, Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(graph.dragIndex(), -1);
    graph.setEnabled(true);

    auto* voiceData = dynamic_cast<IQuarnVoiceData*>(rig.api()->MAPI_qself());
    QVERIFY(voiceData);
    voiceData->setCompareMode(true);
    // isEditable() reflects compare mode as soon as it is switched, with no new server assignment
    // in between.
    QVERIFY(!graph.isEditable());
    rig.port.messages.clear();
    drag(&graph, low, {low + QPoint(5, -5)});
    QVERIFY(rig.port.messages.isEmpty());
    voiceData->setCompareMode(false);
    QVERIFY(graph.isEditable());
    // The same position as in the refused presses now starts a drag, which shows that those were
    // turned down for the state of the graph and did not simply miss the point.
    sendMouse(&graph, QEvent::MouseButtonPress, low, Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(graph.dragIndex(), 0);
}

void TestGraphEdit::applyConnectionRebindsOnlyForANewChannel()
{
    ConsoleRig rig;
    CEnvelopeEdit graph(CEnvelopeEdit::PitchEnvelope);
    rig.api()->MAPI_assignServer(&graph, 0);
    CSimpleNotifier* first = graph.points()[2].yNotifier;
    QVERIFY(first);
    QCOMPARE(first->channel, short(0));
    graph.applyConnection(0);
    // The same pointer means that the notifiers were kept, not replaced by equal ones. After the
    // change to channel 2 below, first must not be used any more.
    QCOMPARE(graph.points()[2].yNotifier, first);

    rig.api()->MAPI_assignServer(&graph, 2);
    QCOMPARE(graph.serverChannel(), 2);
    // Five points with two axes each make 10. Notifiers of channel 0 still held as children would
    // raise the count and keep moving the graph on writes to element 1.
    QCOMPARE(graph.findChildren<CSimpleNotifier*>().size(), qsizetype(10));
    for (const CGraphEdit::GraphPoint& point : graph.points()) {
        QCOMPARE(point.xNotifier->channel, short(2));
        QCOMPARE(point.yNotifier->channel, short(2));
    }
    // A write to element 3 moves the graph; one to element 1 no longer does.
    rig.api()->MAPI_setIndParam(kPitchElement, kAttackTime, 2, 77, ~0u, IMemAPI::ePostNothing);
    QCOMPARE(graph.points()[1].xValue, 77);
    rig.api()->MAPI_setIndParam(kPitchElement, kAttackTime, 0, 33, ~0u, IMemAPI::ePostNothing);
    QCOMPARE(graph.points()[1].xValue, 77);
}

// The envelope builds its points, and names its own address (the attack time), inside the
// window's first server assignment: the address resolves for that channel, so its edit state
// greys the graph in compare mode and enables it again afterwards.
void TestGraphEdit::envelopeOwnAddressResolvesForTheWindowsChannel()
{
    ConsoleRig rig;
    FakeClientServices services;
    rig.console->MAPI_associate(&rig.port, &rig.prefs, 0, &services);
    QWidget window;
    // The window owns the graph and deletes it. The assignment goes to the window and reaches the
    // graph as its child.
    auto* graph = new CEnvelopeEdit(CEnvelopeEdit::PitchEnvelope, &window, "pitch_env_edit");
    rig.api()->MAPI_assignServer(&window, 2);
    QCOMPARE((QList<int>{graph->element, graph->param, graph->channel}),
             (QList<int>{kPitchElement, kAttackTime, 2}));
    QVERIFY(graph->isEnabled());

    auto* voiceData = dynamic_cast<IQuarnVoiceData*>(rig.api()->MAPI_qself());
    QVERIFY(voiceData);
    voiceData->setCompareMode(true);
    // The enabled state is brought up to date by an assignment, so the window is assigned again
    // after each switch of compare mode, with the channel unchanged.
    rig.api()->MAPI_assignServer(&window, 2);
    QVERIFY(!graph->isEnabled());
    voiceData->setCompareMode(false);
    rig.api()->MAPI_assignServer(&window, 2);
    QVERIFY(graph->isEnabled());
}

void TestGraphEdit::windowAssignmentShowsTheConsoleValues()
{
    ConsoleRig rig;
    IMemAPI* api = rig.api();
    QWidget window;
    auto* graph = new CNoteVeloLimit(&window, "note_vel_limit");
    graph->setGeometry(39, 177, 112, 51);
    setLimits(api, 1, 40, 90, 10, 110);
    // Cleared after the limits are set and before the window is assigned, so that the empty list
    // at the end speaks for the assignment alone: binding reads the console's values and sends
    // nothing.
    rig.port.messages.clear();
    api->MAPI_assignServer(&window, 1);
    const CGraphEdit::PointList& points = graph->points();
    QCOMPARE((QList<int>{points[0].xValue, points[0].yValue, points[1].xValue, points[1].yValue}),
             (QList<int>{40, 10, 90, 110}));
    QVERIFY(rig.port.messages.isEmpty());
}

void TestGraphEdit::draggedCornerIsLabelledWithNoteOctaveAndVelocity()
{
    ConsoleRig rig;
    IMemAPI* api = rig.api();
    setLimits(api, 0, 60, 127, 100, 127);
    CNoteVeloLimit graph;
    graph.resize(112, 51);
    api->MAPI_assignServer(&graph, 0);
    graph.grab();
    sendMouse(&graph, QEvent::MouseButtonPress, at(graph, 0), Qt::LeftButton, Qt::LeftButton);
    // The label's text is checked after a new paint, both here and after the release. Note 60 is C
    // of octave 3.
    graph.grab();
    QCOMPARE(graph.labelText(), QStringLiteral("C  3, 100"));
    sendMouse(&graph, QEvent::MouseButtonRelease, at(graph, 0), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(graph.dragIndex(), -1);
    graph.grab();
    QCOMPARE(graph.labelText(), QString());
}

void TestGraphEdit::hoveredPointShowsTheDisplayTexts()
{
    ConsoleRig rig;
    IMemAPI* api = rig.api();
    setLimits(api, 0, 0, 127, 100, 127);
    CNoteVeloLimit graph;
    graph.resize(112, 51);
    api->MAPI_assignServer(&graph, 0);
    graph.grab();
    // A move with no button pressed only sets the hover index and starts no drag. The low corner
    // lies at (4, 13), far from the high corner at (107, 4), so there is one candidate.
    sendMouse(&graph, QEvent::MouseMove, at(graph, 0), Qt::NoButton, Qt::NoButton);
    QCOMPARE(graph.hoverIndex(), 0);
    // The console's display texts of note 0 and velocity 100.
    QCOMPARE(graph.valueLabelText(graph.points()[0]), QStringLiteral("C-2,100"));
    // An x-only point shows its x text alone; a point with single-value x shows y alone.
    CGraphEdit::GraphPoint xOnly = graph.points()[0];
    xOnly.yNotifier = nullptr;
    QCOMPARE(graph.valueLabelText(xOnly), QStringLiteral("C-2"));
    CGraphEdit::GraphPoint yOnly = graph.points()[0];
    yOnly.xMax = yOnly.xMin;
    QCOMPARE(graph.valueLabelText(yOnly), QStringLiteral("100"));
}

// QTEST_MAIN creates the application object that widgets need before they can be constructed. The
// moc file is included below because the Q_OBJECT class is defined in this source file and not in
// a header.
QTEST_MAIN(TestGraphEdit)
#include "tst_graphedit.moc"
