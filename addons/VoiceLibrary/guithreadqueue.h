#pragma once
// Work handed to the GUI thread: a job called on the queue's own thread runs at once; from any
// other thread it is queued and runs there, in call order, when the event loop comes round. The
// jobs pass through a standard mutex, so that the hand-over is visible to thread checkers as well
// as safe. Jobs still queued when the queue goes are dropped.

#include <QObject>

#include <functional>
#include <mutex>
#include <vector>

class TGuiThreadQueue : public QObject {
    Q_OBJECT
public:
    explicit TGuiThreadQueue(QObject* parent = nullptr) : QObject(parent) {}

    void run(std::function<void()> job);

private Q_SLOTS:
    void runQueued();

private:
    std::mutex m_mutex;
    std::vector<std::function<void()>> m_jobs; // guarded by m_mutex
};
