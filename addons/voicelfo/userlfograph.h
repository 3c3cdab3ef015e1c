#pragma once
// The step graph of the User LFO window: the user wave of a normal voice's common LFO as 2 to
// 16 steps, the passage from each step to the next drawn after the wave's slope mode, a step's
// level dragged up and down (the base's vertical drag), and eight templates that fill every
// step at once. The step count and the slope follow their parameters through two notifiers of
// the graph's own; every step is a point whose y axis is bound to its level.

#include "graphedit.h"

#include <array>
#include <ctime>
#include <functional>

class CSimpleNotifier;

class CUserLFO : public CGraphEdit {
    Q_OBJECT

public:
    // Steps selected by the step-count index 0 to 6.
    static constexpr std::array<int, 7> stepCountTable{2, 3, 4, 6, 8, 12, 16};
    // The template selector's labels, in template index order.
    static constexpr const char* kTemplateLabels =
        "Random;All 0;All 64;All 127;Saw Up;Saw Down;Even Step;Odd Step";
    static constexpr int kTemplateCount = 8;
    // The template the Reset button fills ("All 64").
    static constexpr int kResetTemplate = 2;

    // Steps of a step-count index: 16 above the table; a negative index reads as index 0.
    static int stepCount(int index);
    // The level template 1 to 7 gives the step at position of count steps, and the slope it
    // leaves; template 0 ("Random") has no rule of this kind.
    static int templateLevel(int index, int position, int count);
    static int templateSlope(int index);

    // Whole seconds of the clock that seeds "Random"; the system clock unless a test sets one.
    using TClock = std::function<std::time_t()>;
    void setClock(TClock clock) { m_clock = std::move(clock); }

    CUserLFO(QWidget* parent = nullptr, const char* name = nullptr);
    ~CUserLFO() override;

    // Binds the slope and step-count notifiers (which build the points) and rewrites the levels
    // once. For a graph the console has bound on server channel 0.
    void connectNotifiers();
    // Writes every step's level again (0, then the level) with MIDI output suppressed and the
    // edit buffer's modified flag kept, so that every observer hears each level.
    void initPoints();
    // Writes value to the step at position index (0 is step 1); nothing outside the steps.
    void setPointYValue(int index, int value);

    int slopeMode() const { return slope; }

    void UpdatePoints(PointList& points) override;
    void DrawLines(QPainter& painter, PointList& points) override;

public Q_SLOTS:
    void setFromTemplate(int index);
    void slopeChanged(int mode);
    void stepsChanged(int index);

private:
    void fillRandom();

    int slope = 0;
    CSimpleNotifier* slopeNotifier = nullptr;
    CSimpleNotifier* totalStepNotifier = nullptr;
    TClock m_clock;
};
