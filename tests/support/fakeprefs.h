#pragma once
// Preferences for tests: a plain map of ids to values, no defaults.

#include "iprefsquery.h"

#include <QMap>

class CFakePrefs : public IPrefsQuery {
public:
    QMap<int, QVariant> values;

    QVariant getProperty(int id) const override { return values.value(id); }
    QUuid getGUID(bool output) const override;
    long setProperty(int id, const QVariant& value) override;
    long getClientInfo(IHXClientInfo** info) override;
    long writeToStream(QDataStream& stream) override;
    long readFromStream(QDataStream& stream) override;
    long writeUIPrefsToStream(QDataStream& stream) override;
    long readUIPrefsFromStream(QDataStream& stream) override;
};
