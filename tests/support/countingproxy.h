#pragma once
// The least a proxy needs to be reached by its observer: a QObject with the process slot.
// Counts the calls.

#include "memproxybasic.h"

#include <QObject>

class TCountingProxy : public QObject, public TMemProxyBasic {
    Q_OBJECT
public:
    int calls = 0;

public Q_SLOTS:
    void process(const quint8*, int, quint32) override { ++calls; }
};
