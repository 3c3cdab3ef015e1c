#pragma once
// The integer-keyed preferences of one host document: device number, MIDI ports and channel,
// bulk transmit interval and a few flags. They travel with the host project; readers that find
// no value fall back to the user's settings store themselves.

#include "iprefsquery.h"

#include <QByteArray>
#include <QMap>
#include <QVariant>

class CompIHXInitialise;

class EditorIPrefsQuery : public IPrefsQuery {
public:
    explicit EditorIPrefsQuery(CompIHXInitialise* owner);

    QVariant getProperty(int id) const override;
    QUuid getGUID(bool output) const override;
    long setProperty(int id, const QVariant& value) override;
    long getClientInfo(IHXClientInfo** info) override;
    long writeToStream(QDataStream& stream) override;
    long readFromStream(QDataStream& stream) override;
    // The layout of the open editor windows, through the user-interface server. Both run on
    // the GUI thread, where the windows live: a host thread waits for them, with a bound.
    long writeUIPrefsToStream(QDataStream& stream) override;
    long readUIPrefsFromStream(QDataStream& stream) override;

    QVariant getDefault(int id) const;
    void setDefault(int id, const QVariant& value);
    bool propertyValueAvailable(int id, QVariant* value) const;
    void setDefaults();

private:
    QMap<int, QVariant> m_values[2];
    uint32_t m_current = 0;
    QMap<int, QVariant> m_defaults;
    CompIHXInitialise* m_owner;
    // The layout as last captured on the GUI thread: written instead when the GUI thread does
    // not answer in time.
    QByteArray m_lastLayout;
};
