#pragma once
// The console's task thread: drains the parameter controller's set of changed addresses and
// alerts each address's observers, so that every control showing a dependent parameter
// refreshes. Created on first use (MAPI_memApiTaskObject), ended by the console's teardown.
//
// It takes the memory-API lock only inside the alert and the controller's mutex only while it
// takes an address out of the set, never both at once.

#include "memapitask.h"

class QuarnIMemAPI;

class QuarnMemAPITask : public MemAPITask {
public:
    explicit QuarnMemAPITask(QuarnIMemAPI* console);
    ~QuarnMemAPITask() override;

    // Alerts every parameter of a block, last to first, without ever blocking on the
    // memory-API lock. Nothing in the system calls it.
    void processSingleElement(int block) override;

protected:
    void run() override;

private:
    QuarnIMemAPI* m_console;
};
