#pragma once
// A disk that fills up, made without a file system of its own: while a TFileSizeLimit lives, no
// file this process writes may grow past `bytes`. The system then does to a write what a full
// disk does: it takes the part that fits, and refuses the next with its own cause ("File too
// large"). The signal that would end the process is ignored meanwhile.

#include <csignal>
#include <sys/resource.h>

class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t bytes)
    {
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        m_set = ::getrlimit(RLIMIT_FSIZE, &m_before) == 0;
        const rlim_t most = m_before.rlim_max;
        const rlimit limit{bytes < most ? bytes : most, most};
        m_set = m_set && ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~TFileSizeLimit()
    {
        if (m_set)
            ::setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_signal);
    }
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

    bool set() const { return m_set; }

private:
    rlimit m_before{};
    bool m_set = false;
    void (*m_signal)(int) = SIG_DFL;
};
