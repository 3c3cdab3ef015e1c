#pragma once
// Holds a memory API's lock for a scope. The lock is recursive, so a scope may nest in another
// that holds it already. A null memory API locks nothing.

#include "imemapi.h"

class TMemAPILocker {
public:
    explicit TMemAPILocker(const IMemAPI* memory) : m_memory(memory)
    {
        if (m_memory)
            m_memory->MAPI_lock(true);
    }
    ~TMemAPILocker()
    {
        if (m_memory)
            m_memory->MAPI_lock(false);
    }
    TMemAPILocker(const TMemAPILocker&) = delete;
    TMemAPILocker& operator=(const TMemAPILocker&) = delete;

private:
    const IMemAPI* m_memory;
};
