#pragma once
// A user bank received from the simulated instrument through the console's document object, as
// the editor receives it: preferences with a transmit interval, the instrument's seeded voices,
// and the replies in the order they came, for benchmarks that replay or use them.

#include "iprefsquery.h"
#include "quarnimemapi.h"
#include "quarnimemapiqobject.h"
#include "resultcodes.h"
#include "siminstrument.h"
#include "simport.h"

#include <QMap>
#include <QObject>

class BenchPrefs : public IPrefsQuery {
public:
    static constexpr int kTransmitIntervalId = 516;
    static constexpr int kTransmitInterval = 30;
    QMap<int, QVariant> values{{kTransmitIntervalId, kTransmitInterval}};

    QVariant getProperty(int id) const override { return values.value(id); }
    QUuid getGUID(bool) const override { return QUuid(); }
    long setProperty(int id, const QVariant& value) override
    {
        values.insert(id, value);
        return KtResult::Ok;
    }
    long getClientInfo(IHXClientInfo**) override { return KtResult::Failure; }
    long writeToStream(QDataStream&) override { return KtResult::Ok; }
    long readFromStream(QDataStream&) override { return KtResult::Ok; }
    long writeUIPrefsToStream(QDataStream&) override { return KtResult::Ok; }
    long readUIPrefsFromStream(QDataStream&) override { return KtResult::Ok; }
};

// Receives user bank `bank` of the instrument made from `definitions` into the console, then
// associates the console with `after` and `prefs`. Answers why it failed, or nothing; the
// replies (each from its F0) go to `replies` when given.
inline QString receiveSimulatedUserBank(QuarnIMemAPI* api, const QString& definitions, int bank,
                                        TMIDIProxyInOut* after, BenchPrefs* prefs,
                                        QList<QByteArray>* replies = nullptr)
{
    SimInstrument sim;
    if (!sim.Load(definitions))
        return sim.Error();
    int completions = 0;
    const QMetaObject::Connection counting =
        QObject::connect(api->qself(), &QuarnIMemAPIQObject::voiceLibraryModified, api->qself(),
                         [&completions] { ++completions; });
    SimPort instrumentPort(sim);
    api->MAPI_associate(&instrumentPort, prefs, 0, nullptr);
    api->qself()->requestUserVoiceBulk(bank);
    for (QList<QByteArray> out = sim.TakeOutput(); !out.isEmpty(); out = sim.TakeOutput()) {
        for (const QByteArray& reply : out) {
            if (replies)
                replies->append(reply);
            api->MAPI_readMIDIFromPort(0, reply.constData() + 1, int(reply.size()) - 1, true,
                                       false);
        }
    }
    api->MAPI_associate(after, prefs, 0, nullptr);
    QObject::disconnect(counting);
    if (completions != 1)
        return QStringLiteral("the receive from the simulated instrument did not end");
    return {};
}
