#pragma once
// Preferences for tests: a plain map of ids to values, no defaults, and a window layout that
// travels through the layout streams as the shell's does.

#include "iprefsquery.h"

#include <QList>
#include <QMap>
#include <QRect>

class CFakePrefs : public IPrefsQuery {
public:
    QMap<int, QVariant> values;
    // readFromStream reads, then answers a failure: a store that refuses what it read.
    bool refuseReads = false;
    // Groups of four values (window key, rectangle, private state, window state). Written with
    // a terminating group of four null values; reading replaces it with the groups read.
    QList<QVariant> layout{QStringLiteral("1;{b40856e5-71f8-40a5-8b70-9191dd69d0dc}"),
                           QRect(10, 20, 400, 300), QVariant(), 0u};

    QVariant getProperty(int id) const override { return values.value(id); }
    QUuid getGUID(bool output) const override;
    long setProperty(int id, const QVariant& value) override;
    long getClientInfo(IHXClientInfo** info) override;
    long writeToStream(QDataStream& stream) override;
    long readFromStream(QDataStream& stream) override;
    long writeUIPrefsToStream(QDataStream& stream) override;
    long readUIPrefsFromStream(QDataStream& stream) override;
};
