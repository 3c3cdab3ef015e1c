/*
 * Builds a one-page form from a table of fourteen parameter rows. The table is turned into
 * parameter rows, expanded into form rows and adjusted once, then handed to the base class as a
 * span. The constructor builds the form from that description and requests label fitting, which
 * waits until the dialog is first shown.
 */
#include "pluginelementdetail.h"

#include "detailformrows.h"

using namespace NS_DetailForms;

namespace {

constexpr QSize kSize(487, 339);
// Columns are 155 pixels apart, which leaves 25 pixels between labels 130 wide.
constexpr int kColumnX[] = {15, 170, 325};

// Each row's label (130 x 16) above its value field (5 pixels right, 16 below) and fader.
QList<TParameterRow> parameterRows()
{
    struct Row {
        int column;
        int y;
        const char* caption;
        const char* parameter; // after "00kNormalElement/kNrmElm"
    };
    // The order matters: object names are numbered by position, so inserting or moving an entry
    // renames the widgets of the rows after it.
    static const Row kRows[] = {
        {0, 30, "Velocity Sense Depth", "VeloSensDepth"},
        {0, 62, "Velocity Sense Offset", "VeloSensOffset"},
        {0, 126, "HPF Cutoff Frequency", "HPFCutoffFreq"},
        {1, 30, "Pitch EG Initial Level", "PitchEGInitialLevel"},
        {1, 62, "Pitch EG Attack Time", "PitchEGAttackTime"},
        {1, 94, "Pitch EG Release Level", "PitchEGReleaseLevel"},
        {1, 126, "Pitch EG Release Time", "PitchEGReleaseTime"},
        {1, 190, "LFO Speed", "LFOSpeed"},
        {1, 222, "LFO Pitch Depth", "LFOPitchDepth"},
        {1, 254, "LFO Delay", "LFODelay"},
        {2, 30, "EQ Low Frequency (kHz)", "EQLowFreq"},
        {2, 62, "EQ Low Gain", "EQLowGain"},
        {2, 94, "EQ High Frequency (kHz)", "EQHighFreq"},
        {2, 126, "EQ High Gain", "EQHighGain"},
    };
    QList<TParameterRow> rows;
    int k = 0;
    for (const Row& row : kRows) {
        // Labels count up by one, while fields and faders share one series in steps of two. For k
        // = 9 this gives textLabel2490, cTextSlider2471 and cFader2472.
        rows.append({.label = QStringLiteral("textLabel%1").arg(2481 + k),
                     .field = QStringLiteral("cTextSlider%1").arg(2453 + 2 * k),
                     .fader = QStringLiteral("cFader%1").arg(2454 + 2 * k),
                     .labelPos = QPoint(kColumnX[row.column], row.y),
                     .address = QStringLiteral("00kNormalElement/kNrmElm") +
                                QLatin1String(row.parameter),
                     .kind = TLabelKind::Caption,
                     .caption = QLatin1String(row.caption),
                     .labelSize = QSize(130, 16)});
        ++k;
    }
    return rows;
}

std::span<const NS_Forms::TFormRow> formRows()
{
    // Static because the returned span owns nothing: the list must outlive the call. It is built
    // on the first call and shared by later dialogs.
    static const QList<NS_Forms::TFormRow> rows = [] {
        QList<NS_Forms::TFormRow> built{tabWidgetRow(kSize), pageRow("tab0", "ELEMENT")};
        built << expandParameterRows("tab0", parameterRows(), TCreationOrder::ControlsThenLabels);
        // The "LFO Delay" fader stands one pixel below its field.
        for (NS_Forms::TFormRow& row : built) {
            // The match is by generated name, so it holds only while "LFO Delay" is the tenth
            // table entry (2454 + 2 * 9 = 2472).
            if (row.name == QLatin1String("cFader2472"))
                row.geometry.translate(0, 1);
        }
        return built;
    }();
    return rows;
}

} // namespace

PluginElementDetail::PluginElementDetail(QWidget* parent, const char* name, bool modal,
                                         Qt::WindowFlags flags)
    : CPopulatedDetailForm(parent, name, modal, flags,
                  {"PluginElementDetail", kSize, "Plugin Element Detail", formRows()})
{
    buildForm();
    fitLabelTextsWhenShown();
}
