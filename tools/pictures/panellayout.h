#pragma once
// What a page background shows around the voice edit form's controls: titled section frames and
// the small captions that name single controls. The table names controls; every rectangle is
// computed from the form's rows, so the panel follows the form's geometry.

#include "formbuilder.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <span>

namespace NS_Pictures {

// Where a caption sits beside its control.
enum class CaptionPlace { Below, Above, Left };

struct PanelCaption {
    const char* control;
    const char* text;
    CaptionPlace place;
    int width;
    // Moves the caption from its place: a row or column title where its own row or column has
    // no control borrows a neighbour's.
    QPoint shift{};
};

// Above the first control a titled frame leaves room for the title that interrupts its top edge.
inline constexpr int kTitleMargin = 10;

// A section: the controls it frames (their captions included), or a region of the page that no
// row describes (the keyboard's well). An empty title draws a plain frame.
struct PanelGroup {
    const char* title;
    std::span<const char* const> controls;
    QRect region{};
    int margin = 5;
    // Room above the first control for a title; sections stacked closely take less.
    int titleMargin = kTitleMargin;
};

struct PanelLayout {
    const char* background; // the picture's name
    const char* frame;      // the page's frame row: the controls' parent
    std::span<const PanelGroup> groups;
    std::span<const PanelCaption> captions;
};

// The backgrounds that carry a panel layout.
std::span<const PanelLayout> panelLayouts();
const PanelLayout* panelLayoutOf(const char* background);

// Caption text is this many pixels high.
inline constexpr int kCaptionHeight = 9;

struct PanelFrame {
    QString title;
    QRect rect;
    // Where the title may be drawn: across the top edge, inside the frame's width.
    QRect titleBand() const;
    bool isWell = false;
};

struct PanelText {
    QString control;
    QString text;
    QRect rect;
};

struct PanelDrawing {
    QList<PanelFrame> frames;
    QList<PanelText> captions;
    QStringList unknownControls; // names the rows do not place on the page
};

// A control's rectangle on its page (through the button groups that hold radio buttons); an
// invalid rectangle when the row is missing or not on that page.
QRect controlRect(std::span<const NS_Forms::TFormRow> rows, const QString& name,
                  const QString& pageFrame);

PanelDrawing panelDrawing(const PanelLayout& layout, std::span<const NS_Forms::TFormRow> rows);

} // namespace NS_Pictures
