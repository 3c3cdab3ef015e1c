#pragma once
// A FIFO with a program's writer behind it: while a TFifoWithWriter lives, every ordinary open
// of the FIFO for reading finds a writer, gets `bytes` and then the end. Code that should never
// open a FIFO then fails a test by what it read, instead of hanging the suite waiting for a
// writer. When it goes, the writer is let go and joined: the FIFO is opened for reading without
// waiting (for a writer waiting in its open) and read (for one waiting in a write, after a reader
// that kept the FIFO open and read no more let it fill).

#include <QByteArray>
#include <QFile>
#include <QString>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

class TFifoWithWriter {
public:
    TFifoWithWriter(const QString& path, QByteArray bytes)
        : m_path(QFile::encodeName(path)), m_bytes(std::move(bytes))
    {
        if (::mkfifo(m_path.constData(), 0644) == 0)
            m_writer = std::thread([this] { serve(); });
    }
    ~TFifoWithWriter()
    {
        if (!m_writer.joinable())
            return;
        m_stop = true;
        const int reader = ::open(m_path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        char sink[4096];
        while (!m_done) {
            if (reader < 0 || ::read(reader, sink, sizeof sink) <= 0)
                ::poll(nullptr, 0, 1);
        }
        m_writer.join();
        if (reader >= 0)
            ::close(reader);
    }
    TFifoWithWriter(const TFifoWithWriter&) = delete;
    TFifoWithWriter& operator=(const TFifoWithWriter&) = delete;

    bool made() const { return m_writer.joinable(); }

private:
    void serve()
    {
        // A reader that closes early makes the write fail, not end the process.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        while (!m_stop) {
            const int handle = ::open(m_path.constData(), O_WRONLY | O_CLOEXEC);
            if (handle < 0)
                break;
            for (qsizetype done = 0; done < m_bytes.size();) {
                const ssize_t written =
                    ::write(handle, m_bytes.constData() + done, size_t(m_bytes.size() - done));
                if (written <= 0)
                    break;
                done += written;
            }
            ::close(handle);
        }
        m_done = true;
    }

    QByteArray m_path;
    QByteArray m_bytes;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_done{false};
    std::thread m_writer;
};
