#pragma once
// A wait of whole seconds, present and called nowhere in the system. In simulate mode the wait
// only records its length.

class CWait {
public:
    virtual ~CWait() = default;
    void SetWait3(int seconds);

    static bool c_bSimulateMode;
    static unsigned long c_dwWaitTime;
};
