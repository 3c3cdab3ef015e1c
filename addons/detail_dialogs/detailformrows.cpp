#include "detailformrows.h"

#include <QColor>
#include <QCursor>
#include <QRect>

using namespace NS_Forms;

namespace NS_DetailForms {

namespace {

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
    const QPoint field = row.labelPos + row.fieldOffset;
    QList<TFormRow> rows{{.name = row.field,
                          .className = QStringLiteral("CTextSlider"),
                          .parent = page,
                          .geometry = QRect(field, row.fieldSize),
                          .namedAddress = row.address}};
    if (!row.fader.isEmpty())
        rows.append({.name = row.fader,
                     .className = QStringLiteral("CFader"),
                     .parent = page,
                     .geometry = QRect(field + QPoint(row.faderGap, 0), row.faderSize),
                     .namedAddress = row.address});
    return rows;
}

} // namespace

QList<TFormRow> expandParameterRows(const QString& page, std::span<const TParameterRow> rows,
                                    TCreationOrder order)
{
    QList<TFormRow> out;
    if (order == TCreationOrder::RowByRow) {
        for (const TParameterRow& row : rows)
            out << labelRow(page, row) << controlRows(page, row);
        return out;
    }
    for (const TParameterRow& row : rows)
        out << controlRows(page, row);
    for (const TParameterRow& row : rows)
        out << labelRow(page, row);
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

std::map<QString, QString> nameLabelEntries(std::span<const TParameterRow> rows)
{
    std::map<QString, QString> entries;
    for (const TParameterRow& row : rows) {
        if (row.kind == TLabelKind::Name)
            entries.emplace(row.label, row.address);
    }
    return entries;
}

std::span<const TClassDefaults> classDefaults()
{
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
