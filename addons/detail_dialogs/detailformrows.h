#pragma once
// The detail forms as data. Every detail form is a fixed-size dialog holding the tab widget
// "tabWidget2" with its pages, and on the pages mostly parameter rows: a label with a value field
// below it and a horizontal fader right of the field, both carrying one named address. A row
// table expands into the form builder's rows here, once for every form; the odd widgets of a
// form are plain builder rows beside them. The class defaults give every value field, fader,
// pop-up and hot-spot label of the detail forms its standard look.

#include "formbuilder.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <map>
#include <span>

namespace NS_DetailForms {

// The tab widget every detail form holds at (0, 0) with the form's size.
inline constexpr const char* kTabWidget = "tabWidget2";

// What a row's label shows: a fixed caption; a name label ("StaticText", entered with the row's
// address in the form's address lookup table); or an address label (its text is the row's named
// address, which the frame finds by the text). The frame renames name and address labels with
// the console's name of the parameter.
enum class TLabelKind { Caption, Name, Address };

struct TParameterRow {
    QString label{};   // the label's object name
    QString field{};   // the value field's row name
    QString fader{};   // the fader's row name; empty: the row has no fader
    QPoint labelPos{}; // the label's top-left on its page
    QString address{}; // the named address of the field and the fader
    TLabelKind kind = TLabelKind::Caption;
    QString caption{}; // the label text of a caption row
    QSize labelSize{80, 16};
    QPoint fieldOffset{5, 16}; // the field's top-left from the label's
    QSize fieldSize{60, 16};
    int faderGap = 70; // the fader's x from the field's, on the field's line
    QSize faderSize{55, 16};
    int faderRise = 0; // a fader drawn this many pixels above the field's line
};

// A parameter row as a form's table lists it: the value field is "cTextSlider<field>" and the
// fader "cFader<field + 1>"; the field lies fieldDx right of the label and fieldDrop below it,
// the fader 75 right of the label. A caption only for caption labels.
struct TRowEntry {
    const char* label;
    TLabelKind kind;
    const char* caption;
    int x, y;
    int field;
    const char* address;
    int labelWidth = 130;
    int fieldDx = 5;
    int fieldDrop = 16;
    int faderRise = 0;
};

TParameterRow parameterRow(const TRowEntry& entry);

// The order in which a page's row widgets are created (and so their stacking and the order the
// frame finds them in): each row's label, field and fader in turn; or every row's field and
// fader first, then the labels in row order; or only the fields and faders, or only the labels
// (a form whose page mixes the orders expands its rows part by part).
enum class TCreationOrder { RowByRow, ControlsThenLabels, ControlsOnly, LabelsOnly };

// The builder rows of parameter rows on one page.
QList<NS_Forms::TFormRow> expandParameterRows(const QString& page,
                                              std::span<const TParameterRow> rows,
                                              TCreationOrder order);

// The tab widget row of a form of the given size, and a page row with its tab label.
NS_Forms::TFormRow tabWidgetRow(const QSize& size);
NS_Forms::TFormRow pageRow(const QString& name, const QString& title);

// A label with a fixed text at a place of a page (a section title, a caption).
NS_Forms::TFormRow plainLabelRow(const QString& page, const QString& name, const QRect& rect,
                                 const QString& text);

// A section box's title: a plain label that covers the box's line behind its text.
NS_Forms::TFormRow sectionTitleRow(const QString& page, const QString& name, const QRect& rect,
                                   const QString& text);

// A section box of a page: a sunken box around a group of rows (its title is a label of its own).
NS_Forms::TFormRow sectionFrameRow(const QString& page, const QString& name, const QRect& rect);

// The address lookup entries of the name-label rows: label object name -> named address.
std::map<QString, QString> nameLabelEntries(std::span<const TParameterRow> rows);

// Keeps the text of every plain label of a built form whole in the label's fixed width, in any
// font the shell gives the window (the font shrinks as far as needed).
void keepLabelTextsFitted(const NS_Forms::TFormWidgets& widgets);

// The standard look of the detail forms' value fields, faders, pop-ups and hot-spot labels.
std::span<const NS_Forms::TClassDefaults> classDefaults();

// The faders' pictures, served by the detail dialogs add-on.
inline constexpr const char* kFaderTrack = "quarn_horzfader.png";
inline constexpr const char* kFaderThumb = "quarn_horzfaderthumb.png";

} // namespace NS_DetailForms
