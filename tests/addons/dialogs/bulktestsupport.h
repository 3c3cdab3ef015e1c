#pragma once
// What every bulk dialog test uses: work inside a dialog's modal loop, work on a thread of its
// own, and whether a dialog's controls agree with the transfer they show.

#include "modalrun.h"
#include "receivedialog.h"
#include "transmitdialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>

// Time-outs short enough for a test to wait for.
constexpr int kShortTimeoutMs = 20;

// Start hidden and Stop shown exactly while a transfer runs; Close and the list disabled then.
template <class Dialog>
bool controlsAgree(const Dialog& dialog, const QComboBox& list)
{
    const bool running = dialog.StopButton->isVisible();
    return dialog.StartButton->isVisible() == !running
        && dialog.CloseButton->isEnabled() == !running && list.isEnabled() == !running;
}
inline bool controlsAgree(const ReceiveDialog& dialog)
{
    return controlsAgree(dialog, *dialog.ReceiveTypeComboBox);
}
inline bool controlsAgree(const TransmitDialog& dialog)
{
    return controlsAgree(dialog, *dialog.TransmitTypeComboBox);
}

// Runs a piece of work on a thread of its own while the GUI thread waits for it without
// handling events: work that waited for the GUI thread would never end. False when the work
// did not end (it is then left running and the test fails).
inline bool runOnWorkerWithoutEvents(const std::function<void()>& work)
{
    auto ended = std::make_shared<std::promise<void>>();
    std::future<void> end = ended->get_future();
    std::thread worker([work, ended] {
        work();
        ended->set_value();
    });
    // Not a measure of speed: only work stuck for good ends the wait this way.
    if (end.wait_for(std::chrono::minutes(1)) != std::future_status::ready) {
        worker.detach();
        return false;
    }
    worker.join();
    return true;
}
