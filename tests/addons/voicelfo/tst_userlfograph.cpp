// The user LFO step graph: step positions for every step count (a negative index as two
// steps), the lines of each slope as segments, the templates' levels and slopes as the console
// stores them with the messages at the port, "Random" under a fixed clock, the silent rewrite
// of the levels, the graph following the console, a drag, and a console without voice data.

#include "appserver.h"
#include "consolerig.h"
#include "docusaveload.h"
#include "fakememapi.h"
#include "graphtestsupport.h"
#include "iquarnvoicedata.h"
#include "simplenotifier.h"
#include "userlfoaddresses.h"
#include "userlfograph.h"
#include "userwave.h"
#include "valuereceiver.h"

#include <QTest>

using namespace NS_GraphTests;

namespace {

// The voice stores this many levels whatever the step count is; the graph shows only the first
// ones.
constexpr int kSteps = 16;
// The common LFO block of the normal voice: the slope and step 1 at these address bytes.
constexpr int kSlopeByte = 0x14;
// Step n lies at this byte plus n - 1, so step 16 is at 0x24.
constexpr int kFirstStepByte = 0x15;

// A parameter change of the common LFO block: F0 43 10 7F 00 40 06 <byte> <value> F7.
QByteArray lfoMessage(int addressByte, int value)
{
    // The casts make each operand a single appended byte, zero included. A value must stay within
    // 0 to 127 to be a valid MIDI data byte. Slope 3, for example, ends in 14 03 F7.
    return QByteArray::fromHex("f043107f004006") + char(addressByte) + char(value) + char(0xF7);
}
// Steps count from 1 here, while points() and wave.steps count from 0: stepMessage(3, 7) belongs
// to point 2.
QByteArray stepMessage(int step, int value) { return lfoMessage(kFirstStepByte + step - 1, value); }

// The user LFO graph at the window's size, bound on server channel 0 of a console holding a
// normal voice, as the window binds it.
struct TGraphRig {
    // The member order matters. The wave is built from the console's interface, so the rig must
    // come first, and the window is destroyed before the rig, while the console still exists.
    ConsoleRig rig;
    QWidget window;
    CUserLFO* graph = new CUserLFO(&window, nullptr);
    TUserWave wave{rig.api()};

    TGraphRig()
    {
        // The expected pixel positions in this file hold for a graph of 241 by 256, so the size is
        // set before anything is laid out.
        graph->setGeometry(119, 32, 241, 256);
        data().loadToEditBuffer(0, 0, false);
    }
    IMemAPI* api() const { return rig.api(); }
    IQuarnVoiceData& data() const { return *voiceDataOf(rig.api()); }
    // The console's document, whose modified flag every changed write sets.
    NS_Utilities::TDocuSaveLoad& document() const
    {
        return *dynamic_cast<NS_Utilities::TDocuSaveLoad*>(api()->MAPI_qself());
    }
    // Presets go into the wave before this call: connecting makes the graph take over the
    // console's step count and slope. The port is cleared last, so a test sees only the messages
    // caused after binding.
    void bind()
    {
        api()->MAPI_assignServer(&window, 0);
        graph->connectNotifiers();
        rig.port.messages.clear();
    }
};

// Unbound copies of the graph's points, each at the level given (cycled) in a range 0 to 127.
CGraphEdit::PointList laidOut(CUserLFO& graph, const QList<int>& levels)
{
    QList<int> values;
    // A point takes six numbers, of which the last three are the level and its range. The first
    // three stay 0, since a step has no x parameter. With levels {10, 100} odd steps get 10 and
    // even steps 100.
    for (size_t i = 0; i < graph.points().size(); ++i)
        values << 0 << 0 << 0 << levels[qsizetype(i) % levels.size()] << 0 << 127;
    return layOut(graph, values);
}

// The flat list alternates x and y, so offset 0 picks the x positions and offset 1 the y
// positions.
QList<int> column(const QList<int>& flat, int offset)
{
    QList<int> out;
    for (qsizetype i = offset; i < flat.size(); i += 2)
        out << flat[i];
    return out;
}

} // namespace

class TestUserLFOGraph : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CAppServer::Instance(); }

    void stepPositions_data();
    void stepPositions();
    void lines_data();
    void lines();
    void templates_data();
    void templates();
    void randomRepeatsWithinOneSecond();
    void initPointsRewritesSilently_data();
    void initPointsRewritesSilently();
    void initPointsKeepsASuppressionInForce();
    void followsStepCountAndSlopeFromTheConsole();
    void dragRaisesAStepsLevel();
    void consoleWithoutVoiceDataRewritesNothing();
};

void TestUserLFOGraph::stepPositions_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QList<int>>("levels");
    QTest::addColumn<QList<int>>("xs");
    QTest::addColumn<QList<int>>("ys");
    // The 232 pixels from x 4 to x 236 are divided by the step count and the fraction is dropped.
    // For sixteen steps the distance is 14.5, so step 2 is at 18 (from 18.5) and step 3 at 33.
    const QList<int> sixteen{4, 18, 33, 47, 62, 76, 91, 105, 120, 134, 149, 163, 178, 192, 207, 221};
    QList<int> ys;
    // Level 0 is at the bottom, y 251, and level 127 at the top, y 4. Level 64 lies 64 * 247 / 127
    // = 124 whole pixels above the bottom, at 127.
    for (int i = 0; i < 16; ++i)
        ys << QList<int>{251, 127, 4}[i % 3];
    QTest::newRow("sixteen steps, levels 0, 64, 127") << 6 << QList<int>{0, 64, 127} << sixteen << ys;
    QTest::newRow("index 7 gives sixteen") << 7 << QList<int>{0, 64, 127} << sixteen << ys;
    QTest::newRow("index 1000 gives sixteen") << 1000 << QList<int>{0, 64, 127} << sixteen << ys;
    QTest::newRow("two steps") << 0 << QList<int>{10, 100} << QList<int>{4, 120}
                               << QList<int>{232, 57};
    QTest::newRow("negative index gives two") << -1 << QList<int>{10, 100} << QList<int>{4, 120}
                                              << QList<int>{232, 57};
    // Here the distance is 232 / 6, about 38.67. Each position is cut down from the exact one and
    // not added up from a rounded distance: step 3 is at 4 + 77.33, which gives 81.
    QTest::newRow("six steps") << 3 << QList<int>{127} << QList<int>{4, 42, 81, 120, 158, 197}
                               << QList<int>(6, 4);
}

void TestUserLFOGraph::stepPositions()
{
    QFETCH(int, index);
    QFETCH(QList<int>, levels);
    QFETCH(QList<int>, xs);
    QFETCH(QList<int>, ys);
    CUserLFO graph;
    graph.resize(241, 256);
    // Called directly, as no console is bound; the graph makes its points from the index alone.
    graph.stepsChanged(index);
    QCOMPARE(int(graph.points().size()), int(xs.size()));
    for (int step = 1; step <= int(xs.size()); ++step) {
        const CGraphEdit::GraphPoint& point = graph.points()[size_t(step - 1)];
        // An empty x name means that no parameter stands behind the horizontal position, so a step
        // can only change its level.
        QVERIFY(point.xName.isEmpty());
        QCOMPARE(point.yName, QStringLiteral("FEkNormalCommonLFO/kNrmComUserWaveStepValue%1").arg(step));
    }
    const QList<int> flat = positions(laidOut(graph, levels));
    QCOMPARE(column(flat, 0), xs);
    QCOMPARE(column(flat, 1), ys);
}

void TestUserLFOGraph::lines_data()
{
    QTest::addColumn<int>("slope");
    QTest::addColumn<bool>("points");
    QTest::addColumn<QList<QLine>>("segments");
    // Step 1 at level 10 (4, 232), step 2 at level 100 (120, 57); the right end is x 236.
    const QLine first(4, 232, 4, 232);
    // Each step gives two segments here, the hold up to its x and the jump to its level. For step
    // 1 both have no length, hence first twice.
    QTest::newRow("slope 0 holds then jumps, holds to the end")
        << 0 << true
        << QList<QLine>{first, first, {4, 232, 120, 232}, {120, 232, 120, 57}, {120, 57, 236, 57}};
    QTest::newRow("slope 1 ramps up, holds to the end")
        << 1 << true << QList<QLine>{first, {4, 232, 120, 57}, {120, 57, 236, 57}};
    // The last line ends at y 232, the level of step 1, because the wave starts again there.
    // Slopes 0 and 1 stay at y 57 up to the right end instead.
    QTest::newRow("slope 2 holds and jumps up, ramps back to the first level")
        << 2 << true
        << QList<QLine>{first, {4, 232, 120, 232}, {120, 232, 120, 57}, {120, 57, 236, 232}};
    QTest::newRow("slope 3 ramps, ramps back") << 3 << true
                                               << QList<QLine>{first, {4, 232, 120, 57},
                                                               {120, 57, 236, 232}};
    QTest::newRow("slope 4 draws nothing") << 4 << true << QList<QLine>{};
    QTest::newRow("slope -1 draws nothing") << -1 << true << QList<QLine>{};
    QTest::newRow("no points yet draws nothing") << 0 << false << QList<QLine>{};
}

void TestUserLFOGraph::lines()
{
    QFETCH(int, slope);
    QFETCH(bool, points);
    QFETCH(QList<QLine>, segments);
    CUserLFO graph;
    graph.resize(241, 256);
    if (points)
        graph.stepsChanged(0);
    graph.slopeChanged(slope);
    // The graph keeps the slope number as given, even 4 or -1; such a value shows only in the
    // drawing, which then has no lines.
    QCOMPARE(graph.slopeMode(), slope);
    CGraphEdit::PointList laid = points ? laidOut(graph, {10, 100}) : CGraphEdit::PointList();
    QCOMPARE(curveLines(graph, laid), segments);
}

// Each row presets all sixteen levels and the slope, applies a template and lists the messages
// expected in order. A value equal to the stored one sends nothing, so the presets decide which
// messages appear.
void TestUserLFOGraph::templates_data()
{
    QTest::addColumn<int>("stepIndex");
    QTest::addColumn<int>("presetLevel");
    QTest::addColumn<int>("presetSlope");
    QTest::addColumn<int>("index");
    QTest::addColumn<QList<int>>("levels"); // of the steps the count shows
    QTest::addColumn<int>("slope");
    QTest::addColumn<QList<QByteArray>>("messages");

    // Step n gets (n - 1) * 127 / 15 with the fraction dropped: step 2 gets 8 from 8.47, and step
    // 16 exactly 127.
    const QList<int> sawUp16{0, 8, 16, 25, 33, 42, 50, 59, 67, 76, 84, 93, 101, 110, 118, 127};
    QList<QByteArray> sawUp16Messages;
    // Starts at step 2 because step 1 is already at 0. The slope's message comes after those of
    // the levels.
    for (int step = 2; step <= 16; ++step)
        sawUp16Messages << stepMessage(step, sawUp16[step - 1]);
    sawUp16Messages << lfoMessage(kSlopeByte, 3);

    QTest::newRow("Saw Up over 16") << 6 << 0 << 0 << 4 << sawUp16 << 3 << sawUp16Messages;
    // The middle level is 127 / 2 cut to 63, hex 3F. The bytes are written out in full here, so
    // this row also checks the message helpers against fixed data.
    QTest::newRow("Saw Up over 3")
        << 1 << 0 << 0 << 4 << QList<int>{0, 63, 127} << 3
        << QList<QByteArray>{QByteArray::fromHex("f043107f004006163ff7"),
                             QByteArray::fromHex("f043107f004006177ff7"),
                             QByteArray::fromHex("f043107f0040061403f7")};
    // The falling ramp takes the cut value away from 127, so the middle is 127 - 63 = 64 and not
    // 63. Step 3 is at 0 already and sends nothing.
    QTest::newRow("Saw Down over 3")
        << 1 << 0 << 0 << 5 << QList<int>{127, 64, 0} << 3
        << QList<QByteArray>{stepMessage(1, 127), stepMessage(2, 64), lfoMessage(kSlopeByte, 3)};
    // The preset slope is already 3, so the only message is step 1's level.
    QTest::newRow("Saw Down over 2") << 0 << 0 << 3 << 5 << QList<int>{127, 0} << 3
                                     << QList<QByteArray>{stepMessage(1, 127)};
    // Counted from 1, index 6 raises steps 1 and 3, and index 7 in the next row steps 2 and 4. The
    // others are at 0 beforehand and stay silent.
    QTest::newRow("Even Step over 4")
        << 2 << 0 << 3 << 6 << QList<int>{127, 0, 127, 0} << 0
        << QList<QByteArray>{stepMessage(1, 127), stepMessage(3, 127), lfoMessage(kSlopeByte, 0)};
    QTest::newRow("Odd Step over 4")
        << 2 << 0 << 0 << 7 << QList<int>{0, 127, 0, 127} << 0
        << QList<QByteArray>{stepMessage(2, 127), stepMessage(4, 127)};
    QTest::newRow("All 64 over 6") << 3 << 64 << 0 << 2 << QList<int>(6, 64) << 0
                                   << QList<QByteArray>{};
    QTest::newRow("All 127 over 2") << 0 << 5 << 2 << 3 << QList<int>{127, 127} << 0
                                    << QList<QByteArray>{stepMessage(1, 127), stepMessage(2, 127),
                                                         lfoMessage(kSlopeByte, 0)};
    QTest::newRow("All 0 over zeros sends nothing") << 6 << 0 << 0 << 1 << QList<int>(16, 0) << 0
                                                    << QList<QByteArray>{};
    // Templates have the indexes 0 to 7. Outside that range levels and slope keep their presets,
    // which are 9 and 2 here so that a reset to 0 would be noticed.
    QTest::newRow("index 8 changes nothing") << 2 << 9 << 2 << 8 << QList<int>(4, 9) << 2
                                             << QList<QByteArray>{};
    QTest::newRow("index -1 changes nothing") << 2 << 9 << 2 << -1 << QList<int>(4, 9) << 2
                                              << QList<QByteArray>{};
}

void TestUserLFOGraph::templates()
{
    QFETCH(int, stepIndex);
    QFETCH(int, presetLevel);
    QFETCH(int, presetSlope);
    QFETCH(int, index);
    QFETCH(QList<int>, levels);
    QFETCH(int, slope);
    QFETCH(QList<QByteArray>, messages);
    TGraphRig g;
    g.wave.write(g.wave.totalStep, stepIndex);
    g.wave.write(g.wave.slope, presetSlope);
    g.wave.writeLevels(presetLevel);
    g.bind();
    QCOMPARE(int(g.graph->points().size()), int(levels.size()));

    g.graph->setFromTemplate(index);
    QCOMPARE(g.rig.port.messages, messages);
    // The steps beyond the count keep their levels.
    QCOMPARE(g.wave.levels(), levels + QList<int>(kSteps - levels.size(), presetLevel));
    QCOMPARE(g.wave.value(g.wave.slope), slope);
    // The slope is checked in the console and in the graph, since a template must leave both in
    // agreement.
    QCOMPARE(g.graph->slopeMode(), slope);
    QVERIFY(g.graph->isEnabled());
    // The points hold what the console holds.
    for (qsizetype i = 0; i < levels.size(); ++i)
        QCOMPARE(g.graph->points()[size_t(i)].yValue, levels[i]);
}

void TestUserLFOGraph::randomRepeatsWithinOneSecond()
{
    TGraphRig g;
    g.bind();
    // Random takes its start from the clock in whole seconds, so a fixed clock makes two draws
    // equal.
    g.graph->setClock([] { return std::time_t(1700000000); });
    const auto draw = [&g] {
        g.graph->setFromTemplate(0);
        // The list holds the slope, the step count index and then the sixteen levels, which is why
        // the levels are read from position 2 on.
        return QList<int>{g.wave.value(g.wave.slope), g.wave.value(g.wave.totalStep)} + g.wave.levels();
    };
    const QList<int> first = draw();
    QVERIFY(first[0] >= 0 && first[0] <= 3);
    QVERIFY(first[1] >= 0 && first[1] <= 6);
    const int count = CUserLFO::stepCount(first[1]);
    QCOMPARE(int(g.graph->points().size()), count);
    for (int i = 0; i < count; ++i)
        QVERIFY(first[2 + i] >= 0 && first[2 + i] <= 127);

    // Flattens the drawn levels and the graph's slope in between, so the second draw has to
    // produce its values again and cannot pass on what the first one left.
    g.graph->setFromTemplate(1);
    g.graph->slopeChanged(0);
    QCOMPARE(draw(), first);
    QVERIFY(g.graph->isEnabled());
}

void TestUserLFOGraph::initPointsRewritesSilently_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("editBufferDirty");
    QTest::addColumn<QList<int>>("heard");
    QTest::addColumn<bool>("documentModified");
    // The rewrite sends a level through 0 and back, so a listener hears 0 and then 100. Both are
    // changes, and they mark the document as modified.
    QTest::newRow("level 100, clean") << 100 << false << QList<int>{0, 100} << true;
    QTest::newRow("level 100, dirty") << 100 << true << QList<int>{0, 100} << true;
    // Writing 0 over 0 changes nothing: no value is heard and the document stays unmodified.
    QTest::newRow("all at 0") << 0 << false << QList<int>{} << false;
}

void TestUserLFOGraph::initPointsRewritesSilently()
{
    QFETCH(int, level);
    QFETCH(bool, editBufferDirty);
    QFETCH(QList<int>, heard);
    QFETCH(bool, documentModified);
    TGraphRig g;
    g.wave.write(g.wave.steps[2], level);
    // The steps of bind() are done singly here, because the flags and the listener must be in
    // place after the assignment but before connectNotifiers starts the rewrite.
    g.api()->MAPI_assignServer(&g.window, 0);
    g.data().setEditBufferDirty(editBufferDirty);
    g.document().m_dirty = false;
    TValueReceiver receiver;
    // The leading 1 is what Qt's SLOT macro puts before a slot's signature. Step 3 is the
    // parameter behind wave.steps[2]. A value delivered on creation is dropped by the clear that
    // follows.
    CSimpleNotifier::Create(*g.api(), &receiver, NS_UserLFOAddresses::step(3), 0, "1onValue(int)");
    receiver.values.clear();
    g.rig.port.messages.clear();

    g.graph->connectNotifiers();
    QCOMPARE(receiver.values, heard);
    QCOMPARE(g.wave.value(g.wave.steps[2]), level);
    QVERIFY(g.rig.port.messages.isEmpty());
    // The edit buffer's flag must come out as it went in, clean or dirty, while the document's
    // flag may change.
    QCOMPARE(g.data().isEditBufferDirty(), editBufferDirty);
    QCOMPARE(g.document().m_dirty, documentModified);
    // The output works again afterwards.
    g.graph->setPointYValue(2, 7);
    QCOMPARE(g.rig.port.messages, QList<QByteArray>{stepMessage(3, 7)});
}

void TestUserLFOGraph::initPointsKeepsASuppressionInForce()
{
    TGraphRig g;
    g.wave.write(g.wave.steps[0], 100);
    g.bind();
    g.data().suppressMIDI(true);
    // initPoints mutes the output for its rewrite and must then put back the state it found. If it
    // simply switched the output on, the 5 written next would reach the port.
    g.graph->initPoints();
    g.graph->setPointYValue(0, 5);
    QVERIFY(g.rig.port.messages.isEmpty());
    g.data().suppressMIDI(false);
    // The value has to differ from the 5 already stored, as an unchanged level sends no message.
    g.graph->setPointYValue(0, 6);
    QCOMPARE(g.rig.port.messages, QList<QByteArray>{stepMessage(1, 6)});
}

void TestUserLFOGraph::followsStepCountAndSlopeFromTheConsole()
{
    TGraphRig g;
    g.bind();
    QCOMPARE(int(g.graph->points().size()), 16);
    QCOMPARE(g.graph->slopeMode(), 0);
    // These writes go straight to the console, so the graph can learn of them only through its
    // notifiers. Index 2 stands for four steps.
    g.api()->MAPI_setIndParam(g.wave.totalStep.element, g.wave.totalStep.param, g.wave.totalStep.channel, 2,
                              ~0u, IMemAPI::ePostNothing);
    QCOMPARE(int(g.graph->points().size()), 4);
    g.api()->MAPI_setIndParam(g.wave.slope.element, g.wave.slope.param, g.wave.slope.channel, 2, ~0u,
                              IMemAPI::ePostNothing);
    QCOMPARE(g.graph->slopeMode(), 2);
    g.api()->MAPI_setIndParam(g.wave.steps[1].element, g.wave.steps[1].param, g.wave.steps[1].channel, 90, ~0u,
                              IMemAPI::ePostNothing);
    QCOMPARE(g.graph->points()[1].yValue, 90);
}

void TestUserLFOGraph::dragRaisesAStepsLevel()
{
    TGraphRig g;
    g.wave.write(g.wave.totalStep, 0);
    g.wave.write(g.wave.steps[1], 50);
    g.bind();
    // Renders the graph without showing the window, before the place of point 1 is read for the
    // drag.
    g.graph->grab();
    const QPoint from = at(*g.graph, 1);
    drag(g.graph, from, {from - QPoint(0, 5), from - QPoint(0, 10)});
    // Ten pixels up add ten levels, 50 to 60. The drag counts one level for each pixel, although
    // the drawing uses nearly two pixels for a level.
    QCOMPARE(g.wave.value(g.wave.steps[1]), 60);
    // The pointer moves in two stages, so only the last message is fixed.
    QCOMPARE(g.rig.port.messages.last(), stepMessage(2, 60));
    QCOMPARE(g.wave.value(g.wave.steps[0]), 0);
}

void TestUserLFOGraph::consoleWithoutVoiceDataRewritesNothing()
{
    CFakeMemAPI memory;
    CFakeMemAPI::TParam level;
    // A level other than 0 matters: a rewrite through 0 would then show up in writes().
    level.value = 100;
    for (int step = 1; step <= kSteps; ++step) {
        memory.defineAddress(NS_UserLFOAddresses::step(step), {CFakeMemAPI::entry(1, 0, short(step))});
        memory.defineParam(1, short(step), 0, level);
    }
    CFakeMemAPI::TParam index;
    // Index 1 stands for three steps, so the graph still follows this console's step count
    // although the silent rewrite is left out.
    index.value = 1;
    index.max = 6;
    memory.defineAddress(QString::fromLatin1(NS_UserLFOAddresses::kTotalStep),
                         {CFakeMemAPI::entry(1, 0, 30)});
    memory.defineParam(1, 30, 0, index);
    QWidget window;
    auto* graph = new CUserLFO(&window, nullptr);
    memory.MAPI_assignServer(&window, 0);
    graph->connectNotifiers();
    QCOMPARE(int(graph->points().size()), 3);
    QVERIFY(memory.writes().isEmpty());
}

QTEST_MAIN(TestUserLFOGraph)
#include "tst_userlfograph.moc"
