// The host program: a main thread that runs its own event loop, without Qt of its own, and the
// plug-in's Qt application pumped from it. For now it starts the application server, carries a
// few calls from worker threads into the GUI thread, fires a Qt timer through the pump, and
// shuts Qt down again.

#include "appserver.h"
#include "eventloop.h"
#include "marshallevent.h"
#include "qtlayer.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr int kWorkers = 3;
constexpr int kCallsPerWorker = 2;
constexpr auto kDeadline = std::chrono::seconds(10);

// Written on the main thread only (the GUI thread).
struct Run {
    int callsOnGuiThread = 0;
    int callsElsewhere = 0;
    bool timerFired = false;
    bool released = false;
    bool qtShutDown = false;
    bool timedOut = false;
    CAppServer* server = nullptr;
    QObject* receiver = nullptr;
    std::chrono::steady_clock::time_point deadline;
};
Run g_run;

void marshalledCall(QObject* target, int call)
{
    const bool onGui = QThread::currentThread() == qt_get_application_thread_id();
    ++(onGui ? g_run.callsOnGuiThread : g_run.callsElsewhere);
    std::printf("call %d from worker %d ran %s (receiver %s)\n", call % 100, call / 100,
                onGui ? "on the GUI thread" : "OFF the GUI thread", target ? "alive" : "gone");
}

// A host-loop timer beside the plug-in's pump: releases the server once the work is done and
// ends the loop once Qt has gone.
void supervise(EventLoopTimerRef, void*)
{
    Run& run = g_run;
    if (std::chrono::steady_clock::now() > run.deadline) {
        run.timedOut = true;
        KtPlatform::HostMainLoop::main().quit();
        return;
    }
    const bool workDone =
        run.callsOnGuiThread + run.callsElsewhere == kWorkers * kCallsPerWorker && run.timerFired;
    if (!run.released && workDone) {
        delete run.receiver;
        run.receiver = nullptr;
        run.server->release();
        run.released = true;
        std::printf("server released; application still there: %s\n",
                    QCoreApplication::instance() ? "yes" : "no");
    } else if (run.released && !QCoreApplication::instance()) {
        run.qtShutDown = true;
        std::printf("Qt shut down at the next tick; dispatcher: %s\n",
                    CAppServer::MS() ? "still there" : "gone");
        KtPlatform::HostMainLoop::main().quit();
    }
}

int usage(const char* program)
{
    std::fprintf(stderr, "usage: %s [--bundle <bundle folder>]\n", program);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    const char* bundle = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--bundle") == 0 && i + 1 < argc)
            bundle = argv[++i];
        else
            return usage(argv[0]);
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("kt5_7_host: bundle %s\n", bundle ? bundle : "(none)");

    KtPlatform::HostMainLoop& loop = KtPlatform::HostMainLoop::main();
    g_run.deadline = std::chrono::steady_clock::now() + kDeadline;
    g_run.server = CAppServer::Instance();
    g_run.receiver = new QObject;
    std::printf("application server started; Qt application %s, pumped by the host loop\n",
                CAppServer::s_application ? "created by the server" : "of the host");

    // A real timer (QTimer::singleShot(0, ...) would post a call instead).
    auto* timer = new QTimer(qApp);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, [] {
        g_run.timerFired = true;
        std::printf("Qt timer fired through the pump\n");
    });
    timer->start(0);

    std::vector<std::thread> workers;
    QObject* receiver = g_run.receiver;
    for (int w = 0; w < kWorkers; ++w) {
        workers.emplace_back([w, receiver] {
            for (int c = 0; c < kCallsPerWorker; ++c)
                QCoreApplication::postEvent(
                    CAppServer::MS(), new TMarshallEvent(receiver, marshalledCall, w * 100 + c));
        });
    }
    for (auto& worker : workers)
        worker.join();

    EventLoopTimerRef supervisor = nullptr;
    InstallEventLoopTimer(GetMainEventLoop(), 0.001, 0.001, NewEventLoopTimerUPP(supervise),
                          nullptr, &supervisor);
    loop.run();
    RemoveEventLoopTimer(supervisor);

    const bool ok = !g_run.timedOut && g_run.callsElsewhere == 0
                    && g_run.callsOnGuiThread == kWorkers * kCallsPerWorker && g_run.timerFired
                    && g_run.qtShutDown;
    std::printf("summary: %d of %d marshalled calls on the GUI thread, Qt timer %s, Qt %s: %s\n",
                g_run.callsOnGuiThread, kWorkers * kCallsPerWorker,
                g_run.timerFired ? "fired" : "never fired",
                g_run.qtShutDown ? "shut down cleanly" : "still running",
                ok ? "OK" : "FAILED");
    return ok ? 0 : 1;
}
