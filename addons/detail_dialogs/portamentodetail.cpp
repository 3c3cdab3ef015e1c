/*
 * Describes a single page of five parameter rows and builds the dialog from it. The table supplies
 * captions, addresses and widget names; the rows made from it are expanded under the page, and the
 * base class receives the result as a span before the constructor body builds the form.
 */
#include "portamentodetail.h"

#include "detailformrows.h"

using namespace NS_DetailForms;

namespace {

constexpr QSize kSize(327, 244);

// Rows 32 pixels apart; each label 16 pixels above its row's controls.
QList<TParameterRow> parameterRows()
{
    struct Row {
        const char* caption;
        const char* address;
        const char* label;
        const char* field;
        const char* fader;
    };
    // Widget names are written out here, so reordering entries moves rows on the page without
    // renaming their widgets.
    static const Row kRows[] = {
        {"Switch", "00kNormalCommon/kNrmComQEDPortamentoSw", "textLabel1872", "cTextSlider1862",
         "cFader1863"},
        {"Time", "00kNormalCommon/kNrmComQEDPortamentoTime", "textLabel1873", "cTextSlider1864",
         "cFader1865"},
        {"Time Mode", "00kNormalCommon/kNrmComPortamentoMode", "textLabel1874", "cTextSlider1866",
         "cFader1867"},
        {"Mode", "00kNormalCommon/kNrmComQEDPortamentoMode", "textLabel1875", "cTextSlider1868",
         "cFader1869"},
        {"Legato Slope", "00kNormalCommon/kNrmComLegatoSlope", "textLabel1876",
         "cTextSlider1870", "cFader1871"},
    };
    QList<TParameterRow> rows;
    int k = 0;
    for (const Row& row : kRows) {
        // The increment sits inside the position, so k advances once per row: the first label is
        // at y = 8, the fifth at 8 + 32 * 4 = 136.
        rows.append({.label = row.label,
                     .field = row.field,
                     .fader = row.fader,
                     .labelPos = QPoint(15, 8 + 32 * k++),
                     .address = row.address,
                     .kind = TLabelKind::Caption,
                     .caption = row.caption});
    }
    return rows;
}

std::span<const NS_Forms::TFormRow> formRows()
{
    // The span returned below points into this list, so it has to be static; a local list would be
    // gone when the caller reads it.
    static const QList<NS_Forms::TFormRow> rows = [] {
        const QList<TParameterRow> parameters = parameterRows();
        // The page and the parameter rows are tied by the name "tab0", so both uses must change
        // together.
        return QList<NS_Forms::TFormRow>{tabWidgetRow(kSize), pageRow("tab0", "PORTAMENTO")}
               + expandParameterRows("tab0", parameters, TCreationOrder::ControlsThenLabels);
    }();
    return rows;
}

} // namespace

PortamentoDetail::PortamentoDetail(QWidget* parent, const char* name, bool modal,
                                   Qt::WindowFlags flags)
    : CPopulatedDetailForm(parent, name, modal, flags,
                  {"PortamentoDetail", kSize, "Portamento Detail", formRows()})
{
    buildForm();
}
