#pragma once
// A notifier with its own value range and stepping. While inactive it keeps and reports values
// without reading or writing the memory.

#include "simplenotifier.h"

class CValueRangeProxy : public CSimpleNotifier {
    Q_OBJECT
public:
    CValueRangeProxy(QObject* parent, const char* name);
    ~CValueRangeProxy() override;

    void connectMemAPI() override;
    int clipWithinRange(int value) const override;
    bool inActiveMode() const override;
    int low() const { return m_low; }
    int high() const { return m_high; }

public Q_SLOTS:
    void enableActiveMode() { m_active = true; }
    void disableActiveMode() { m_active = false; }
    void incValue();
    void decValue();
    // The range is [low, high - 1].
    void setRange(int low, int high);

protected:
    int32_t m_low = 0;
    int32_t m_high = 0;
    bool m_active = true;
    bool m_rangeSet = false;
};
