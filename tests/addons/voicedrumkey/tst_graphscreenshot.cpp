// Every graph kind and type at the element editors' sizes, bound to a console with values that
// show their curves, saved as sheets under the screenshot folder for people to look at.

#include "appserver.h"
#include "consolerig.h"
#include "envelopeedit.h"
#include "eqedit.h"
#include "filteredit.h"
#include "graphtestsupport.h"
#include "notevelolimit.h"

#include <QDir>
#include <QLabel>
#include <QTest>

#include <functional>

using namespace NS_GraphTests;

namespace {

struct TParam {
    short element, param;
    int percent; // of the parameter's range
};

// Sets the parameters of server channel channel to their share of their ranges.
template <size_t N>
void setShares(IMemAPI* api, const TParam (&values)[N], short channel)
{
    for (const TParam& value : values) {
        const int minimum = api->MAPI_getIndParamMin(value.element, value.param, channel, nullptr);
        const int maximum = api->MAPI_getIndParamMax(value.element, value.param, channel, nullptr);
        api->MAPI_setIndParam(value.element, value.param, channel,
                              minimum + (maximum - minimum) * value.percent / 100, ~0u,
                              IMemAPI::ePostNothing);
    }
}

// Element 1 (and drum key 0) with values that bend every curve, as shares of their ranges.
const TParam kValues[] = {
    // pitch envelope: hold, attack, decay 1, decay 2, release times, then the levels
    {0x42, 5, 15}, {0x42, 6, 40}, {0x42, 7, 55}, {0x42, 8, 45}, {0x42, 9, 70},
    {0x42, 10, 30}, {0x42, 12, 95}, {0x42, 14, 70}, {0x42, 16, 55}, {0x42, 18, 25},
    // filter envelope
    {0x43, 14, 10}, {0x43, 15, 25}, {0x43, 16, 65}, {0x43, 17, 40}, {0x43, 18, 80},
    {0x43, 19, 15}, {0x43, 21, 100}, {0x43, 23, 65}, {0x43, 25, 50}, {0x43, 27, 10},
    // amplitude envelope
    {0x41, 36, 15}, {0x41, 37, 45}, {0x41, 38, 70}, {0x41, 39, 55},
    {0x41, 40, 0}, {0x41, 41, 100}, {0x41, 42, 80}, {0x41, 43, 60},
    // note and velocity limits
    {0x41, 12, 28}, {0x41, 13, 75}, {0x41, 14, 15}, {0x41, 15, 85},
    // filter: cutoff, resonance, distance, gain
    {0x43, 1, 60}, {0x43, 5, 70}, {0x43, 10, 35}, {0x43, 12, 75},
    // EQ: resonance, band 1 frequency and gain, band 2 frequency and gain
    {0x44, 1, 40}, {0x44, 2, 30}, {0x44, 4, 80}, {0x44, 5, 60}, {0x44, 7, 25},
    // drum key: amplitude envelope, filter, EQ
    {0x47, 35, 25}, {0x47, 36, 45}, {0x47, 37, 70}, {0x47, 41, 65},
    {0x49, 1, 60}, {0x49, 4, 80}, {0x49, 6, 30},
    {0x4A, 1, 30}, {0x4A, 2, 35}, {0x4A, 4, 75},
};
// A sheet of captioned graphs, four to a row.
class TSheet {
public:
    explicit TSheet(ConsoleRig& rig) : m_rig(rig)
    {
        m_window.setAutoFillBackground(true);
        QPalette colours = m_window.palette();
        colours.setColor(QPalette::Window, QColor(40, 44, 52));
        colours.setColor(QPalette::WindowText, QColor(200, 220, 230));
        m_window.setPalette(colours);
    }

    // Adds a graph of the given size, bound to server channel channel.
    void add(const QString& caption, CGraphEdit* graph, QSize size, int channel,
             const std::function<void(CGraphEdit*)>& afterBinding = {})
    {
        const int x = 8 + (m_count % 4) * 160;
        const int y = 8 + (m_count / 4) * 100;
        auto* label = new QLabel(caption, &m_window);
        label->setGeometry(x, y, 150, 16);
        graph->setParent(&m_window);
        graph->setGeometry(x, y + 18, size.width(), size.height());
        m_rig.api()->MAPI_assignServer(graph, channel);
        if (afterBinding)
            afterBinding(graph);
        ++m_count;
    }

    bool save(const char* name)
    {
        const int rows = (m_count + 3) / 4;
        m_window.resize(8 + 4 * 160, 8 + rows * 100);
        m_window.show();
        const QImage image = m_window.grab().toImage();
        return QDir().mkpath(QStringLiteral(KT_SCREENSHOT_DIR)) &&
               image.save(QStringLiteral(KT_SCREENSHOT_DIR "/") + QLatin1String(name));
    }

private:
    ConsoleRig& m_rig;
    QWidget m_window;
    int m_count = 0;
};

const QSize kGraphSize(142, 74);

// Shows the label of the graph's point as a hovering mouse does.
void hover(CGraphEdit* graph, int point)
{
    graph->grab();
    sendMouse(graph, QEvent::MouseMove, at(*graph, point), Qt::NoButton, Qt::NoButton);
}

} // namespace

class TestGraphScreenshot : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        CAppServer::Instance();
        setShares(m_rig.api(), kValues, 0);
    }

    void envelopes();
    void noteVelocityLimits();
    void filters();
    void equalisers();

private:
    ConsoleRig m_rig;
};

void TestGraphScreenshot::envelopes()
{
    TSheet sheet(m_rig);
    sheet.add("pitch", new CEnvelopeEdit(CEnvelopeEdit::PitchEnvelope), kGraphSize, 0);
    sheet.add("filter", new CEnvelopeEdit(CEnvelopeEdit::FilterEnvelope), kGraphSize, 0);
    sheet.add("amplitude", new CEnvelopeEdit(CEnvelopeEdit::AmplitudeEnvelope), kGraphSize, 0,
              [](CGraphEdit* graph) { hover(graph, 2); });
    sheet.add("amplitude + sustain", new CEnvelopeEdit(CEnvelopeEdit::AmplitudeEnvelopeWithSustain),
              kGraphSize, 0);
    sheet.add("drum key", new CEnvelopeEdit(CEnvelopeEdit::DrumKeyAmplitudeEnvelope), kGraphSize,
              0);
    auto* disabled = new CEnvelopeEdit(CEnvelopeEdit::PitchEnvelope);
    sheet.add("pitch, disabled", disabled, kGraphSize, 0,
              [](CGraphEdit* graph) { graph->setEnabled(false); });
    QVERIFY(sheet.save("graphs-envelope.png"));
}

void TestGraphScreenshot::noteVelocityLimits()
{
    TSheet sheet(m_rig);
    const QSize size(112, 51);
    sheet.add("inside", new CNoteVeloLimit, size, 0);
    sheet.add("dragged low corner", new CNoteVeloLimit, size, 0, [](CGraphEdit* graph) {
        graph->grab();
        sendMouse(graph, QEvent::MouseButtonPress, at(*graph, 0), Qt::LeftButton, Qt::LeftButton);
        graph->grab();
    });
    // Element 2 with both ranges wrapped, element 3 with the notes wrapped.
    const TParam wrapped[] = {{0x41, 12, 70}, {0x41, 13, 25}, {0x41, 14, 80}, {0x41, 15, 25}};
    setShares(m_rig.api(), wrapped, 1);
    sheet.add("both wrapped", new CNoteVeloLimit, size, 1);
    const TParam notesWrapped[] = {{0x41, 12, 70}, {0x41, 13, 25}, {0x41, 14, 15}, {0x41, 15, 80}};
    setShares(m_rig.api(), notesWrapped, 2);
    sheet.add("notes wrapped", new CNoteVeloLimit, size, 2);
    QVERIFY(sheet.save("graphs-notevelocity.png"));
}

void TestGraphScreenshot::filters()
{
    TSheet sheet(m_rig);
    for (const CFilterEdit::FilterTypeInfo& row : CFilterEdit::s_MasterFilterList) {
        auto* graph = new CFilterEdit;
        graph->resize(kGraphSize);
        graph->setFilterType(CFilterEdit::FilterType(row.type));
        sheet.add(QStringLiteral("%1 %2").arg(row.type).arg(QString::fromLatin1(row.name)), graph,
                  kGraphSize, 0);
    }
    QVERIFY(sheet.save("graphs-filter.png"));
}

void TestGraphScreenshot::equalisers()
{
    TSheet sheet(m_rig);
    for (int type = 0; type <= 5; ++type) {
        auto* graph = new CEQEdit(CEQEdit::NormalElement);
        graph->resize(kGraphSize);
        graph->setEQType(CEQEdit::EQType(type));
        sheet.add(QStringLiteral("type %1").arg(type), graph, kGraphSize, 0);
    }
    auto* drumKey = new CEQEdit(CEQEdit::DrumKey);
    drumKey->setEQType(CEQEdit::Parametric);
    sheet.add("drum key parametric", drumKey, kGraphSize, 0,
              [](CGraphEdit* graph) { hover(graph, 0); });
    QVERIFY(sheet.save("graphs-eq.png"));
}

QTEST_MAIN(TestGraphScreenshot)
#include "tst_graphscreenshot.moc"
