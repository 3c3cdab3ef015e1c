#pragma once
// A bound on the memory this process may take while a TMemoryLimit lives: `bytes` more than it
// has now. Code that reads an endless device into memory then fails an allocation (a test sees
// the exception) instead of taking the machine's memory.

#include <QByteArray>
#include <QFile>

#include <sys/resource.h>
#include <unistd.h>

class TMemoryLimit {
public:
    explicit TMemoryLimit(rlim_t bytes)
    {
        // The address space in use now: the first field of /proc/self/statm, in pages.
        QFile statm(QStringLiteral("/proc/self/statm"));
        const long pages =
            statm.open(QIODevice::ReadOnly) ? statm.readLine().split(' ').value(0).toLong() : 0;
        m_set = pages > 0 && ::getrlimit(RLIMIT_AS, &m_before) == 0;
        const rlim_t used = rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE));
        const rlimit limit{used + bytes < m_before.rlim_max ? used + bytes : m_before.rlim_max,
                           m_before.rlim_max};
        m_set = m_set && ::setrlimit(RLIMIT_AS, &limit) == 0;
    }
    ~TMemoryLimit()
    {
        if (m_set)
            ::setrlimit(RLIMIT_AS, &m_before);
    }
    TMemoryLimit(const TMemoryLimit&) = delete;
    TMemoryLimit& operator=(const TMemoryLimit&) = delete;

    bool set() const { return m_set; }

private:
    rlimit m_before{};
    bool m_set = false;
};
