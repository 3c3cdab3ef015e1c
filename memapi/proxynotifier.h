#pragma once
// A range notifier without behaviour of its own; no constructor is offered.

#include "simplenotifierrange.h"

class CProxyNotifier : public CSimpleNotifierRange {
    Q_OBJECT
public:
    CProxyNotifier() = delete;
    ~CProxyNotifier() override;
};
