#pragma once
// The native-parameter dialogs of the expansion boards B1 to B7 (editors 29 to 35). A board
// dialog is a table of parameter rows and nothing else: a label, a value field and a fader on a
// grid of columns 155 pixels and rows 32 pixels apart, both controls bound to one native
// parameter of the board. Each board is one description (size, pages, rows, creation order);
// one builder turns a description into the form's rows and names every row widget by its place
// in the creation order ("cTextSlider0", "cFader1", "textLabel42"), counted across both pages.

#include "detailformrows.h"
#include "populateddetailform.h"

#include <QList>
#include <QString>

#include <span>

namespace NS_BoardForms {

// One parameter row: its grid cell (column 1 to 4, grid row 0 to 7), the label's text, the
// parameter's name after the board's prefix ("UnisonSw" for "kPlgNtvB1UnisonSw"), the label's
// width, and how far the label stands off its grid line (its controls stay on the grid).
struct TBoardRow {
    int column;
    int gridRow;
    const char* caption;
    const char* parameter;
    int labelWidth = 130;
    int labelOffset = 0;
};

// One step of a page's creation order over its rows first to last (from 0): their value fields
// and faders (ControlsOnly), their labels (LabelsOnly), or each row's label, field and fader in
// turn (RowByRow).
struct TCreationStep {
    NS_DetailForms::TCreationOrder order;
    int first;
    int last;
};

struct TBoardPage {
    const char* title; // null: the board key followed by " NATIVE PARAMETER"
    std::span<const TBoardRow> rows;
    std::span<const TCreationStep> steps; // empty: every field and fader, then every label
};

struct TBoardDescription {
    const char* className; // the form class: default object name and translation context
    int board;             // 1 to 7: the parameters' group and prefix
    int width;             // every board dialog is 339 high
    const char* caption;
    std::span<const TBoardPage> pages;
};

inline constexpr int kBoardCount = 7;
inline constexpr int kBoardHeight = 339;

// The description of board 1 to 7 (boardtables.cpp).
const TBoardDescription& boardDescription(int board);
// "XPB300-B1" .. "XPB300-B7": the board kind, the key of the console's dialog registry.
QString boardKey(int board);
// "FEkPluginNativeB1/kPlgNtvB1UnisonSw": relative to the dialog's server channel.
QString namedAddress(int board, const TBoardRow& row);
// The form rows of a board dialog: the tab widget, then each page and its row widgets in
// creation order.
QList<NS_Forms::TFormRow> boardFormRows(const TBoardDescription& description);

} // namespace NS_BoardForms

// The shape every board dialog shares: the rows of its description; once bound, the frame asked
// to set up and refresh its pages; label texts kept whole once shown. The seven board classes
// only name their board.
class CBoardForm : public CPopulatedDetailForm {
    Q_OBJECT
public:
    int board() const { return m_board; }

protected:
    CBoardForm(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags, int board);

    // Empty; nothing calls it.
    virtual void init() {}

private:
    const int m_board;
};
