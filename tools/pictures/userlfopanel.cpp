/*
 * Builds the frame and caption tables for the User LFO panel. Step names are generated once in
 * stepNames(), and both public functions hand out pointers into that store, so it must stay
 * unchanged after construction. The groups are a view of a static list, while the captions are a
 * new list on each call.
 */
#include "userlfopanel.h"

#include "userlforows.h"

#include <QByteArray>

namespace NS_Pictures {
namespace {

// Row names as the panel tables keep them: texts that live as long as the program.
struct StepNames {
    QList<QByteArray> knobs, fields, numbers;
    QList<const char*> controls; // knobs and fields
    StepNames()
    {
        for (int step = 1; step <= NS_UserLFOForm::kSteps; ++step) {
            knobs << NS_UserLFOForm::stepKnobName(step).toLatin1();
            fields << NS_UserLFOForm::stepFieldName(step).toLatin1();
            numbers << QByteArray::number(step);
        }
        // Knob and field alternate by step: knob 1, field 1, knob 2, field 2. The pointers refer
        // to text owned by the two lists above, so those must be filled first.
        for (int i = 0; i < NS_UserLFOForm::kSteps; ++i)
            controls << knobs[i].constData() << fields[i].constData();
    }
};

const StepNames& stepNames()
{
    static const StepNames names;
    return names;
}

const char* const kWave[] = {NS_UserLFOForm::kTotalSteps, NS_UserLFOForm::kSlope};
const char* const kTemplates[] = {NS_UserLFOForm::kTemplate, NS_UserLFOForm::kReset};

} // namespace

std::span<const PanelGroup> userLFOGroups()
{
    static const QList<PanelGroup> groups = {
        {"WAVE", kWave, {}, 6},
        {"", kTemplates, NS_UserLFOForm::kGraphGeometry, 4},
        {"STEP VALUES", stepNames().controls, {}, 6},
    };
    return groups;
}

QList<PanelCaption> userLFOCaptions()
{
    QList<PanelCaption> captions = {
        {NS_UserLFOForm::kTotalSteps, "STEPS", CaptionPlace::Above, 40},
        {NS_UserLFOForm::kSlope, "SLOPE", CaptionPlace::Above, 78},
    };
    const StepNames& names = stepNames();
    // Index i stands for step i + 1: fields[0] gets the caption "1".
    for (int i = 0; i < NS_UserLFOForm::kSteps; ++i)
        captions.append({names.fields[i].constData(), names.numbers[i].constData(),
                         CaptionPlace::Below, 25});
    return captions;
}

} // namespace NS_Pictures
