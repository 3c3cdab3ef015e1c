#pragma once
// While a TWithoutFilePowers lives, the calling thread checks file modes as any user does: the
// superuser's powers to read, write and search past them (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH)
// are taken from its effective set and given back when it goes. A process without them is left
// as it is. Other threads keep theirs: only code that runs on this thread is affected.

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

class TWithoutFilePowers {
public:
    TWithoutFilePowers()
    {
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        m_header.pid = 0;
        if (::syscall(SYS_capget, &m_header, m_before) != 0)
            return;
        __user_cap_data_struct without[2] = {m_before[0], m_before[1]};
        without[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_set = ::syscall(SYS_capset, &m_header, without) == 0;
    }
    ~TWithoutFilePowers()
    {
        if (m_set)
            (void)::syscall(SYS_capset, &m_header, m_before);
    }
    TWithoutFilePowers(const TWithoutFilePowers&) = delete;
    TWithoutFilePowers& operator=(const TWithoutFilePowers&) = delete;

private:
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_before[2]{};
    bool m_set = false;
};
