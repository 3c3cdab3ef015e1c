/*
 * Turns the compact parameter tables of the detail forms into rows for the form builder. A table
 * entry goes through parameterRow(), which derives names and offsets, and then through
 * expandParameterRows(), which makes up to three builder rows of it: label, value field and fader.
 * The other row functions make the pages, captions and section boxes that stand beside them. The
 * class defaults are applied by the builder, while the name label entries and the text fitting
 * serve the form around and after the build.
 */
#include "detailformrows.h"

#include "controlutilities.h"

#include <QColor>
#include <QCursor>
#include <QFrame>
#include <QLabel>
#include <QRect>

using namespace NS_Forms;

namespace NS_DetailForms {

namespace {

// A name label starts with a placeholder, so its address can be found only through
// nameLabelEntries(); an address label carries the address as its own text.
TFormRow labelRow(const QString& page, const TParameterRow& row)
{
    QString text = row.caption;
    if (row.kind == TLabelKind::Name)
        text = QStringLiteral("StaticText");
    else if (row.kind == TLabelKind::Address)
        text = row.address;
    return {.name = row.label,
            .className = QStringLiteral("QLabel"),
            .parent = page,
            .geometry = QRect(row.labelPos, row.labelSize),
            .text = text};
}

QList<TFormRow> controlRows(const QString& page, const TParameterRow& row)
{
    // The field is placed from the label, and the fader from the field. With a label at (15, 222),
    // an offset of (5, 16), a gap of 70 and a rise of 1, the field lands at (20, 238) and the
    // fader at (90, 237).
    const QPoint field = row.labelPos + row.fieldOffset;
    QList<TFormRow> rows{{.name = row.field,
                          .className = QStringLiteral("CTextSlider"),
                          .parent = page,
                          .geometry = QRect(field, row.fieldSize),
                          .namedAddress = row.address}};
    // An empty fader name leaves the row with its value field alone.
    if (!row.fader.isEmpty())
        rows.append({.name = row.fader,
                     .className = QStringLiteral("CFader"),
                     .parent = page,
                     .geometry = QRect(field + QPoint(row.faderGap, -row.faderRise), row.faderSize),
                     .namedAddress = row.address});
    return rows;
}

} // namespace

// The single number of an entry yields both control names: 2256 gives cTextSlider2256 and
// cFader2257. The gap is measured from the field, so fieldDx is taken off the 75: 5 gives 70 and 4
// gives 71, and the fader stays 75 right of the label in both cases.
TParameterRow parameterRow(const TRowEntry& entry)
{
    return {.label = QString::fromLatin1(entry.label),
            .field = QStringLiteral("cTextSlider%1").arg(entry.field),
            .fader = QStringLiteral("cFader%1").arg(entry.field + 1),
            .labelPos = QPoint(entry.x, entry.y),
            .address = QString::fromLatin1(entry.address),
            .kind = entry.kind,
            .caption = QString::fromLatin1(entry.caption),
            .labelSize = QSize(entry.labelWidth, 16),
            .fieldOffset = QPoint(entry.fieldDx, entry.fieldDrop),
            .faderGap = 75 - entry.fieldDx,
            .faderRise = entry.faderRise};
}

QList<TFormRow> expandParameterRows(const QString& page, std::span<const TParameterRow> rows,
                                    TCreationOrder order)
{
    QList<TFormRow> out;
    if (order == TCreationOrder::RowByRow) {
        for (const TParameterRow& row : rows)
            out << labelRow(page, row) << controlRows(page, row);
        return out;
    }
    // The two tests below cover the three remaining orders: ControlsThenLabels passes both,
    // ControlsOnly just this one and LabelsOnly just the next. Controls therefore come before
    // labels when both are wanted.
    if (order != TCreationOrder::LabelsOnly) {
        for (const TParameterRow& row : rows)
            out << controlRows(page, row);
    }
    if (order != TCreationOrder::ControlsOnly) {
        for (const TParameterRow& row : rows)
            out << labelRow(page, row);
    }
    return out;
}

TFormRow tabWidgetRow(const QSize& size)
{
    return {.name = QString::fromLatin1(kTabWidget),
            .className = QStringLiteral("QTabWidget"),
            .geometry = QRect(QPoint(0, 0), size)};
}

TFormRow pageRow(const QString& name, const QString& title)
{
    return {.name = name,
            .className = QStringLiteral("QWidget"),
            .parent = QString::fromLatin1(kTabWidget),
            .text = title};
}

TFormRow plainLabelRow(const QString& page, const QString& name, const QRect& rect,
                       const QString& text)
{
    return {.name = name,
            .className = QStringLiteral("QLabel"),
            .parent = page,
            .geometry = rect,
            .text = text};
}

TFormRow sectionTitleRow(const QString& page, const QString& name, const QRect& rect,
                         const QString& text)
{
    TFormRow row = plainLabelRow(page, name, rect, text);
    // A QLabel paints no background by default, so without this the line of the box would run
    // through the title.
    row.settings = {property("autoFillBackground", true)};
    return row;
}

TFormRow sectionFrameRow(const QString& page, const QString& name, const QRect& rect)
{
    // Qt has no group-box panel shape for a plain frame: a sunken box draws the same etched line.
    return {.name = name,
            .className = QStringLiteral("QFrame"),
            .parent = page,
            .geometry = rect,
            .settings = {property("frameShape", QVariant::fromValue(QFrame::Box)),
                         property("frameShadow", QVariant::fromValue(QFrame::Sunken))}};
}

std::map<QString, QString> nameLabelEntries(std::span<const TParameterRow> rows)
{
    // The addresses go in as the table has them, not rewritten for a voice kind. If two rows share
    // a label name, emplace keeps the address of the first.
    std::map<QString, QString> entries;
    for (const TParameterRow& row : rows) {
        if (row.kind == TLabelKind::Name)
            entries.emplace(row.label, row.address);
    }
    return entries;
}

void keepLabelTextsFitted(const TFormWidgets& widgets)
{
    // The class is compared exactly, because a qobject_cast would let subclasses of QLabel through
    // as well.
    for (QWidget* widget : widgets.byName) {
        // Plain labels only: the value displays draw their own texts.
        if (widget->metaObject() == &QLabel::staticMetaObject)
            NS_Utilities::keepTextFitted(static_cast<QLabel*>(widget));
    }
}

std::span<const TClassDefaults> classDefaults()
{
    // The list is built at the first call and lives until the program ends, so the returned span
    // stays valid for its callers.
    static const QList<TClassDefaults> defaults = [] {
        const QColor black(0, 0, 0);
        const QColor cyan(0, 255, 255);
        const QColor focus(155, 255, 255);
        return QList<TClassDefaults>{
            {"CTextSlider",
             {foreground(cyan), background(black), property("tableId", 0),
              property("useTableId", true), property("clickStepping", true),
              property("enableFocusRect", true)},
             std::nullopt},
            {"CFader",
             {property("orientation", QVariant::fromValue(Qt::Horizontal)),
              image(QString::fromLatin1(kFaderTrack), "pixmap"),
              image(QString::fromLatin1(kFaderThumb), "thumbImage"), property("tableId", 0),
              property("focusColor", focus)},
             std::nullopt},
            {"CPopup",
             {foreground(cyan), background(black), property("enableFocusRect", true),
              property("focusPolicy", QVariant::fromValue(Qt::StrongFocus)),
              property("focusColor", focus), property("columnsCount", 1),
              property("buttonTextColor", cyan), property("grouping", false),
              property("labelSizeToContents", true), property("greyOnDisable", true)},
             std::nullopt},
            {"CHotspotLabel",
             {foreground(cyan), background(black),
              property("cursor", QVariant::fromValue(QCursor(Qt::ArrowCursor))),
              property("focusColor", focus), property("inverseColorOnFocus", true),
              property("greyOnDisable", true)},
             std::nullopt},
        };
    }();
    return defaults;
}

} // namespace NS_DetailForms
