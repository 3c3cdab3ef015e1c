#include "guithreadqueue.h"

#include <QThread>

void TGuiThreadQueue::run(std::function<void()> job)
{
    if (QThread::currentThread() == thread()) {
        job();
        return;
    }
    // One wake-up per batch: runQueued takes every job queued until it runs. The wake-up is
    // posted under the lock, so that its event, made here, is visibly handed over with the jobs.
    const std::lock_guard<std::mutex> lock(m_mutex);
    const bool wake = m_jobs.empty();
    m_jobs.push_back(std::move(job));
    if (wake)
        QMetaObject::invokeMethod(this, "runQueued", Qt::QueuedConnection);
}

void TGuiThreadQueue::runQueued()
{
    std::vector<std::function<void()>> jobs;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        jobs.swap(m_jobs);
    }
    for (const std::function<void()>& job : jobs)
        job();
}
