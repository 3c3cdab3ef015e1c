#pragma once
// The user wave's parameters in the console (step count, slope, the sixteen levels), resolved
// for server channel 0, written as another window or a bulk dump leaves them (stored, sent, and
// every observer told) and read back.

#include "imemapi.h"
#include "simplenotifier.h"
#include "userlfoaddresses.h"
#include "valuereceiver.h"

#include <QList>

struct TLFOParam {
    short element = -1, param = -1, channel = -1;

    static TLFOParam of(IMemAPI* api, const QString& address)
    {
        TValueReceiver receiver;
        CSimpleNotifier* notifier =
            CSimpleNotifier::Create(*api, &receiver, address, 0, "1onValue(int)");
        return {notifier->element, notifier->param, notifier->channel};
    }
};

struct TUserWave {
    IMemAPI* console;
    TLFOParam totalStep, slope;
    QList<TLFOParam> steps;

    explicit TUserWave(IMemAPI* api)
        : console(api),
          totalStep(TLFOParam::of(api, QString::fromLatin1(NS_UserLFOAddresses::kTotalStep))),
          slope(TLFOParam::of(api, QString::fromLatin1(NS_UserLFOAddresses::kSlope)))
    {
        for (int step = 1; step <= 16; ++step)
            steps << TLFOParam::of(api, NS_UserLFOAddresses::step(step));
    }

    void write(const TLFOParam& p, int value) const
    {
        console->MAPI_setIndParam(p.element, p.param, p.channel, value, ~0u, IMemAPI::ePostNothing);
    }
    int value(const TLFOParam& p) const
    {
        return console->MAPI_getIndParam(p.element, p.param, p.channel, false, nullptr);
    }
    void writeLevels(int level) const
    {
        for (const TLFOParam& step : steps)
            write(step, level);
    }
    QList<int> levels() const
    {
        QList<int> all;
        for (const TLFOParam& step : steps)
            all << value(step);
        return all;
    }
};
