#pragma once
// A receiver for notifiers: records every reported value (and the notifier's user data for
// the slot that takes the notifier), and can answer one report with a value of its own.

#include "simplenotifier.h"

#include <QList>
#include <QObject>
#include <utility>

class TValueReceiver : public QObject {
    Q_OBJECT
public:
    QList<int> values;
    QList<void*> userData;
    CSimpleNotifier* writeBackFrom = nullptr; // answers the next report with setValue(value + 1)

public Q_SLOTS:
    void onValue(int value)
    {
        values.append(value);
        if (CSimpleNotifier* notifier = std::exchange(writeBackFrom, nullptr))
            notifier->setValue(value + 1);
    }
    void onValueObj(int value, CSimpleNotifier* notifier)
    {
        values.append(value);
        userData.append(notifier->userData());
    }
};
