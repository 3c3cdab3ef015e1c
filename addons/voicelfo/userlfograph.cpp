#include "userlfograph.h"

#include "iquarnvoicedata.h"
#include "midisuppression.h"
#include "memapilocker.h"
#include "simplenotifier.h"
#include "userlfoaddresses.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace {

// A template's level of the step at position i of n, and the slope it writes after the levels.
struct TTemplateRule {
    int (*level)(int i, int n);
    int slope;
};

// Index 0 ("Random") draws its own values.
const TTemplateRule kTemplateRules[CUserLFO::kTemplateCount] = {
    {nullptr, 0},
    {[](int, int) { return 0; }, 0},                                       // All 0
    {[](int, int) { return 64; }, 0},                                      // All 64
    {[](int, int) { return 127; }, 0},                                     // All 127
    {[](int i, int n) { return n == 1 ? 0 : 127 * i / (n - 1); }, 3},      // Saw Up
    {[](int i, int n) { return n == 1 ? 127 : 127 + -127 * i / (n - 1); }, 3}, // Saw Down
    {[](int i, int) { return i % 2 == 0 ? 127 : 0; }, 0},                  // Even Step
    {[](int i, int) { return i % 2 == 1 ? 127 : 0; }, 0},                  // Odd Step
};

bool isTemplate(int index) { return index >= 0 && index < CUserLFO::kTemplateCount; }

} // namespace

int CUserLFO::stepCount(int index)
{
    if (index >= int(stepCountTable.size()))
        return stepCountTable.back();
    // The table starts at index 0; below it the smallest count is taken.
    return stepCountTable[size_t(std::max(index, 0))];
}

int CUserLFO::templateLevel(int index, int position, int count)
{
    if (!isTemplate(index) || !kTemplateRules[index].level)
        return 0;
    return kTemplateRules[index].level(position, count);
}

int CUserLFO::templateSlope(int index)
{
    return isTemplate(index) ? kTemplateRules[index].slope : 0;
}

CUserLFO::CUserLFO(QWidget* parent, const char* name) : CGraphEdit(parent, name)
{
    m_centreLine = true;
}

// The two notifiers leave the console's observers under its lock, before an alert can reach
// them half destroyed; the points' notifiers go in the base's destructor.
CUserLFO::~CUserLFO()
{
    TMemAPILocker lock(m_memAPI);
    for (CSimpleNotifier* notifier : {slopeNotifier, totalStepNotifier}) {
        if (notifier)
            notifier->disconnectMemAPI();
        delete notifier;
    }
}

// ---- binding --------------------------------------------------------------------------------

void CUserLFO::connectNotifiers()
{
    if (!m_memAPI)
        return;
    // A window bound again replaces its notifiers rather than doubling them.
    {
        TMemAPILocker lock(m_memAPI);
        for (CSimpleNotifier** notifier : {&slopeNotifier, &totalStepNotifier}) {
            if (*notifier)
                (*notifier)->disconnectMemAPI();
            delete *notifier;
            *notifier = nullptr;
        }
    }
    slopeNotifier = new CSimpleNotifier(this, nullptr);
    CSimpleNotifier::Create(*m_memAPI, this, QString::fromLatin1(NS_UserLFOAddresses::kSlope), 0,
                            "1slopeChanged(int)", slopeNotifier);
    totalStepNotifier = new CSimpleNotifier(this, nullptr);
    CSimpleNotifier::Create(*m_memAPI, this, QString::fromLatin1(NS_UserLFOAddresses::kTotalStep), 0,
                            "1stepsChanged(int)", totalStepNotifier);
    initPoints();
}

void CUserLFO::initPoints()
{
    IQuarnVoiceData* voiceData = voiceDataOf(m_memAPI);
    if (!voiceData)
        return;
    TMidiSuppression suppressed(*voiceData);
    const bool wasModified = voiceData->isEditBufferDirty();
    for (size_t i = 0; i < m_points.size(); ++i) {
        CSimpleNotifier* notifier = m_points[i].yNotifier;
        if (!notifier)
            continue;
        const int level = notifier->getValue();
        notifier->setValue(0);
        notifier->setValue(level);
    }
    voiceData->setEditBufferDirty(wasModified);
}

void CUserLFO::setPointYValue(int index, int value)
{
    if (index < 0 || index >= int(m_points.size()))
        return;
    if (CSimpleNotifier* notifier = m_points[size_t(index)].yNotifier)
        notifier->setValue(value);
}

// ---- slots ----------------------------------------------------------------------------------

void CUserLFO::stepsChanged(int index)
{
    ClearPoints();
    const int count = stepCount(index);
    for (int step = 1; step <= count; ++step)
        AddPoint(GraphPoint(QString(), NS_UserLFOAddresses::step(step), 0, 0));
    connectMemAPI();
    update();
}

void CUserLFO::slopeChanged(int mode)
{
    slope = mode;
    update();
}

// The graph is disabled while it fills, so that the repaints after each write show only the
// frame and no drag can start.
void CUserLFO::setFromTemplate(int index)
{
    setEnabled(false);
    if (index == 0) {
        fillRandom();
    } else if (isTemplate(index)) {
        // Each write may change what the console reports, so the count is read again each time.
        for (int i = 0; i < int(m_points.size()); ++i)
            setPointYValue(i, templateLevel(index, i, int(m_points.size())));
        if (slopeNotifier)
            slopeNotifier->setValue(templateSlope(index));
    }
    setEnabled(true);
}

// The C generator seeded with the clock's seconds: two fills within one second are alike.
void CUserLFO::fillRandom()
{
    std::srand(unsigned(m_clock ? m_clock() : std::time(nullptr)));
    const int slopeDraw = std::rand();
    const int stepsDraw = std::rand();
    if (slopeNotifier)
        slopeNotifier->setValue(slopeDraw % 4);
    // A new count rebuilds the points at once, through the step-count notifier.
    if (totalStepNotifier)
        totalStepNotifier->setValue(stepsDraw % int(stepCountTable.size()));
    for (int i = 0; i < int(m_points.size()); ++i)
        setPointYValue(i, std::rand() % 128);
}

// ---- layout and drawing ---------------------------------------------------------------------

// The steps share the width from x 4 to W - 4; a level runs from y H - 4 at the minimum up to
// y 4 at the maximum (W and H the right and bottom pixel).
void CUserLFO::UpdatePoints(PointList& points)
{
    const int right = width() - 1;
    const int bottom = height() - 1 - 4;
    const qint64 count = qint64(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        GraphPoint& point = points[i];
        point.screenX = 4 + graphScale(qint64(i), qint64(right) - 8, count);
        point.screenY = bottom + graphScale(qint64(point.yValue) - point.yMin, 4 - qint64(bottom),
                                            qint64(point.yMax) - point.yMin);
    }
}

// Per step from the previous one: slope 0 holds the previous level up to the step and jumps,
// 1 holds only where the level falls, 2 only where it rises, 3 ramps. After the last step
// slopes 0 and 1 hold to the right end, 2 and 3 ramp back to the first level.
void CUserLFO::DrawLines(QPainter& painter, PointList& points)
{
    if (points.empty())
        return;
    const int firstY = points.front().screenY;
    int px = 4;
    int py = firstY;
    for (const GraphPoint& point : points) {
        const int x = point.screenX;
        const int y = point.screenY;
        const bool hold = slope == 0 || (slope == 1 && py < y) || (slope == 2 && py > y);
        if (slope >= 0 && slope <= 3) {
            if (hold) {
                painter.drawLine(px, py, x, py);
                painter.drawLine(x, py, x, y);
            } else {
                painter.drawLine(px, py, x, y);
            }
        }
        px = x;
        py = y;
    }
    const int end = width() - 1 - 4;
    if (slope == 0 || slope == 1)
        painter.drawLine(px, py, end, py);
    else if (slope == 2 || slope == 3)
        painter.drawLine(px, py, end, firstY);
}
