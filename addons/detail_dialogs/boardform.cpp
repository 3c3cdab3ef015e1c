/*
 * Turns the description of an expansion board into form rows and builds the board's dialog from
 * them. For each page, boardFormRows has parameterRows place the entries on the grid with their
 * addresses, then expands them step by step in creation order and numbers the widgets. The lists
 * of all boards are built together on first use and kept, so the views handed to the base class
 * stay valid.
 */
#include "boardform.h"

#include <array>

using namespace NS_DetailForms;

namespace NS_BoardForms {

namespace {

// The grid: label of column c, grid row r at (15 + 155 (c - 1), 30 + 32 r).
constexpr int kColumnStep = 155;
constexpr int kRowStep = 32;
constexpr QPoint kFirstCell(15, 30);

// Any class other than the two controls gets the label stem.
QString stemOf(const QString& className)
{
    if (className == QLatin1String("CTextSlider"))
        return QStringLiteral("cTextSlider");
    if (className == QLatin1String("CFader"))
        return QStringLiteral("cFader");
    return QStringLiteral("textLabel");
}

QList<TParameterRow> parameterRows(int board, std::span<const TBoardRow> rows)
{
    QList<TParameterRow> out;
    for (const TBoardRow& row : rows) {
        // Columns count from 1 and grid rows from 0, so column 3, row 4 is at (325, 158). The
        // label offset is added to the label and taken back from fieldOffset: with -1 the label
        // rises one pixel and the field offset grows to 17.
        const QPoint cell = kFirstCell + QPoint(kColumnStep * (row.column - 1),
                                                kRowStep * row.gridRow);
        // The widgets are named once the creation order is known.
        out.append({.field = QStringLiteral("field"),
                    .fader = QStringLiteral("fader"),
                    .labelPos = cell + QPoint(0, row.labelOffset),
                    .address = namedAddress(board, row),
                    .kind = TLabelKind::Caption,
                    .caption = QString::fromLatin1(row.caption),
                    .labelSize = QSize(row.labelWidth, 16),
                    .fieldOffset = QPoint(5, 16 - row.labelOffset)});
    }
    return out;
}

} // namespace

QString boardKey(int board)
{
    return QStringLiteral("XPB300-B%1").arg(board);
}

QString namedAddress(int board, const TBoardRow& row)
{
    return QStringLiteral("FEkPluginNativeB%1/kPlgNtvB%1%2").arg(board).arg(
        QString::fromLatin1(row.parameter));
}

QList<NS_Forms::TFormRow> boardFormRows(const TBoardDescription& description)
{
    const QSize size(description.width, kBoardHeight);
    QList<NS_Forms::TFormRow> out{tabWidgetRow(size)};
    // Runs on across steps and pages, which keeps the names unique within the dialog; changing a
    // creation order renames widgets.
    int created = 0;
    int pageIndex = 0;
    for (const TBoardPage& page : description.pages) {
        // Two names serve at most two pages; a third would repeat "tab0_2".
        const QString pageName = pageIndex++ == 0 ? QStringLiteral("tab0") : QStringLiteral("tab0_2");
        const QString title = page.title ? QString::fromLatin1(page.title)
                                         : boardKey(description.board) + QLatin1String(" NATIVE PARAMETER");
        out.append(pageRow(pageName, title));
        const QList<TParameterRow> rows = parameterRows(description.board, page.rows);
        // For a page without rows this is -1, and the standard steps then cover zero rows.
        const int last = int(rows.size()) - 1;
        const std::array<TCreationStep, 2> standard{
            TCreationStep{TCreationOrder::ControlsOnly, 0, last},
            TCreationStep{TCreationOrder::LabelsOnly, 0, last}};
        const std::span<const TCreationStep> steps =
            page.steps.empty() ? std::span<const TCreationStep>(standard) : page.steps;
        for (const TCreationStep& step : steps) {
            // Both bounds are inclusive and unchecked: a step from 15 to 17 takes three rows
            // starting at 15. They must lie within the page's table.
            const auto part = std::span<const TParameterRow>(rows).subspan(
                size_t(step.first), size_t(step.last - step.first + 1));
            for (NS_Forms::TFormRow widget : expandParameterRows(pageName, part, step.order)) {
                widget.name = stemOf(widget.className) + QString::number(created++);
                out.append(widget);
            }
        }
    }
    return out;
}

} // namespace NS_BoardForms

namespace {

std::span<const NS_Forms::TFormRow> formRowsOf(int board)
{
    // Built on the first call for all boards at once; the returned span points into this static
    // storage.
    static const std::array<QList<NS_Forms::TFormRow>, NS_BoardForms::kBoardCount> rows = [] {
        std::array<QList<NS_Forms::TFormRow>, NS_BoardForms::kBoardCount> all;
        for (int b = 1; b <= NS_BoardForms::kBoardCount; ++b)
            all[size_t(b - 1)] = NS_BoardForms::boardFormRows(NS_BoardForms::boardDescription(b));
        return all;
    }();
    return rows[size_t(board - 1)];
}

} // namespace

CBoardForm::CBoardForm(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags,
                       int board)
    : CPopulatedDetailForm(parent, name, modal, flags,
                           {NS_BoardForms::boardDescription(board).className,
                            QSize(NS_BoardForms::boardDescription(board).width,
                                  NS_BoardForms::kBoardHeight),
                            NS_BoardForms::boardDescription(board).caption, formRowsOf(board)}),
      m_board(board)
{
    buildForm();
    fitLabelTextsWhenShown();
}
