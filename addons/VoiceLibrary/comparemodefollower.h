#pragma once
// Runs a job each time the console reports compare mode switched (its enterCompareMode signal),
// so that what depends on the mode keeps in step however the mode changes.

#include <QObject>

#include <functional>
#include <utility>

class TCompareModeFollower : public QObject {
    Q_OBJECT
public:
    explicit TCompareModeFollower(std::function<void()> job) : m_job(std::move(job)) {}

public Q_SLOTS:
    void OnEnterCompareMode(bool)
    {
        if (m_job)
            m_job();
    }

private:
    std::function<void()> m_job;
};
