#pragma once
// A bound on the memory this process may take while a TMemoryLimit lives: `bytes` more than it
// has now. Code that reads an endless device into memory then fails an allocation (a test sees
// the exception) instead of taking the machine's memory.

#include <QByteArray>
#include <QFile>
#include <QStringList>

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

// The command words that start a child process under a bound of `mebibytes` on its memory. A
// sanitizer reserves terabytes of address space as the child starts, so a sanitized build bounds
// the child's resident memory by the sanitizer's own limit in place of its address space.
inline QStringList childMemoryBound(int mebibytes)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    constexpr bool sanitized = true;
#elif defined(__has_feature)
    constexpr bool sanitized = __has_feature(address_sanitizer) || __has_feature(thread_sanitizer);
#else
    constexpr bool sanitized = false;
#endif
    if (!sanitized)
        return {QStringLiteral("prlimit"),
                QStringLiteral("--as=%1").arg(qint64(mebibytes) * 1024 * 1024)};
    const QString limit = QStringLiteral(":hard_rss_limit_mb=%1").arg(mebibytes);
    return {QStringLiteral("env"),
            QStringLiteral("ASAN_OPTIONS=") + qEnvironmentVariable("ASAN_OPTIONS") + limit,
            QStringLiteral("TSAN_OPTIONS=") + qEnvironmentVariable("TSAN_OPTIONS") + limit};
}
