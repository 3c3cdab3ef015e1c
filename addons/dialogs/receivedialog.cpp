/*
 * Holds two dialogs that receive bulk data from the console. ReceiveDialog lets the user choose a
 * category and start or stop, and tracks its transfer as Idle, Requested or Receiving;
 * ReceivingDialog sends its request as soon as it runs, has only a progress bar and closes itself
 * at the end. Both connect to the console for the time of execute() and guard the wait with a
 * single-shot timer that progress reports restart. Each way of ending a transfer first marks it
 * ended and then signals the console, so that reports arriving meanwhile are ignored. Reports from
 * other threads are posted and re-enter the same slots through the bridges at the end.
 */
#include "receivedialog.h"

#include "controlutilities.h"
#include "dialogs.h"
#include "utilities.h"

#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QThread>
#include <QTimer>

using namespace BulkDialogs;

namespace {

constexpr int kCompletePercent = 100;
// A console that never ends its list of categories still gives a finite list.
constexpr int kMaxCategories = 128;
constexpr int kReceiveCategoryTable = 3;
// The receiving window shows the full bar for a moment before it closes.
constexpr int kCompletionPauseMs = 100;

// This dialog has two ways to end a receive: stopBulkTransfer() leads to cancelBulkReceive() and
// timeoutBulkReceive() to stopBulkRequest(). endTransfer() chooses between them.
const std::initializer_list<TConnection> kReceiveConnections = {
    {TConnection::ToConsoleSlot, "2startBulkTransfer(int)", "1requestUserVoiceBulk(int)"},
    {TConnection::FromConsoleSignal, "1setProgress(int)", "2bulkProgressChanged(int)"},
    {TConnection::FromConsoleSignal, "1getBulkRcvError(int)", "2bulkRcvErrorOccurred(int)"},
    {TConnection::ToConsoleSlot, "2stopBulkTransfer()", "1cancelBulkReceive()"},
    {TConnection::ToConsoleSlot, "2startPresetTransfer()", "1requestPresetVoiceBulk()"},
    {TConnection::ToConsoleSlot, "2timeoutBulkReceive()", "1stopBulkRequest()"},
};

// Here stopBulkTransfer() leads to stopBulkRequest(), unlike the signal of the same name in the
// table above.
const std::initializer_list<TConnection> kReceivingConnections = {
    {TConnection::ToConsoleSlot, "2startBulkTransfer()", "1requestMultiBulk()"},
    {TConnection::FromConsoleSignal, "1setProgress(int)", "2bulkProgressChanged(int)"},
    {TConnection::FromConsoleSignal, "1getBulkRcvError(int)", "2bulkRcvErrorOccurred(int)"},
    {TConnection::ToConsoleSlot, "2stopBulkTransfer()", "1stopBulkRequest()"},
};

QString defaultText(const char* text) { return QCoreApplication::translate("@default", text); }

// The text of a receive error; none for codes the console does not name.
QString errorText(int code)
{
    switch (code) {
    case 1:
        return defaultText("Bulk Data Checksum Error!");
    case 2:
        return defaultText("Bulk Data Byte Count Error!");
    case 3:
        return defaultText("Bulk Data Number Error!");
    default:
        return {};
    }
}

QString timeoutText() { return defaultText("Bulk Data Timeout Error!"); }

// The preparation both dialogs share before they run: a fixed size and the time-out timer.
QTimer* prepareRun(QDialog& dialog)
{
    fixSize(dialog);
    // The dialog is the timer's parent and deletes it. The timer exists only from execute() on,
    // which is why the slots test the pointer before they use it.
    auto* timer = new QTimer(&dialog);
    timer->setSingleShot(true);
    return timer;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// ReceiveDialog

ReceiveDialog::ReceiveDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : CDialogForm(parent, name ? name : "ReceiveDialog", modal, flags)
{
    resize(313, 212);
    setMinimumSize(313, 212);
    GroupBox = makeChild<QGroupBox>(this, "GroupBox", {10, 60, 281, 100});
    GroupBox->setAlignment(Qt::AlignHCenter);
    StartButton = makeChild<QPushButton>(GroupBox, "StartButton", {90, 60, 101, 31});
    // Lies over the Start button, one pixel to the left. Coordinates are relative to the group
    // box, so x 89 is x 99 in the dialog.
    StopButton = makeChild<QPushButton>(GroupBox, "StopButton", {89, 60, 101, 31});
    ReceiveProgressBar = makeChild<QProgressBar>(GroupBox, "ReceiveProgressBar", {10, 20, 261, 31});
    ReceiveProgressBar->setTextVisible(false);
    CloseButton = makeChild<QPushButton>(this, "CloseButton", {190, 170, 101, 31});
    ReceiveTypeComboBox = makeChild<QComboBox>(this, "ReceiveTypeComboBox", {80, 20, 210, 20});
    ReceiveTypeComboBox->setEditable(false);
    ReceiveTypeLabel = makeChild<QLabel>(this, "ReceiveTypeLabel", {10, 10, 70, 41});
    languageChange();

    connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);
    connect(StartButton, &QPushButton::clicked, this, &ReceiveDialog::StartTransfer);
    connect(StopButton, &QPushButton::clicked, this, &ReceiveDialog::stopTransfer);
    setTabOrder(ReceiveTypeComboBox, StopButton);
    setTabOrder(StopButton, StartButton);
    setTabOrder(StartButton, CloseButton);
}

void ReceiveDialog::languageChange()
{
    setWindowTitle(tr("Receive"));
    GroupBox->setTitle(tr("Receive"));
    StartButton->setText(tr("Start"));
    StopButton->setText(tr("Stop"));
    CloseButton->setText(tr("Close"));
    ReceiveTypeLabel->setText(tr("ReceiveType"));
    NS_Utilities::keepTextFitted(ReceiveTypeLabel);
}

void ReceiveDialog::execute()
{
    // The dialog can be deleted while exec() runs its event loop, so everything after that call
    // depends on this pointer.
    const QPointer<ReceiveDialog> guard(this);
    timeoutTimer = prepareRun(*this);
    connect(timeoutTimer, &QTimer::timeout, this, &ReceiveDialog::timeout);
    if (IMemAPI* console = memapi()) {
        ReceiveProgressBar->setTextVisible(true);
        joinConsole(*console, this, kReceiveConnections, true);
        fillCategories(*console, kReceiveCategoryTable, kMaxCategories, *ReceiveTypeComboBox);
        // This entry must stay the last one: StartTransfer() recognises the preset request by its
        // position alone.
        ReceiveTypeComboBox->addItem(tr("Preset Voices"));
        StopButton->hide();
        exec();
        if (guard)
            joinConsole(*console, this, kReceiveConnections, false);
    }
    if (guard)
        deleteLater();
}

void ReceiveDialog::StartTransfer()
{
    // A second start while a transfer runs is ignored, so one request at most is open.
    if (!NS_Utilities::mainThreadRunning() || m_transfer != Transfer::Idle)
        return;
    showTransferControls(true, *ReceiveTypeComboBox, *StartButton, *StopButton, *CloseButton);
    GroupBox->setTitle(tr("Receiving..."));
    // The bar shows this transfer only: a completed one before it says nothing about it.
    m_progress.restart();
    ReceiveProgressBar->setValue(0);
    m_transfer = Transfer::Requested;
    const int selected = ReceiveTypeComboBox->currentIndex();
    // State and timer are set before the request is sent, because the console may report or even
    // finish within the emit.
    if (timeoutTimer)
        timeoutTimer->start(m_timeouts.startMs);
    // With three categories the combo box has four entries: index 3 equals 4 - 1 and requests the
    // presets, while index 1 sends startBulkTransfer(1).
    if (selected == ReceiveTypeComboBox->count() - 1)
        emit startPresetTransfer();
    else
        emit startBulkTransfer(selected);
}

void ReceiveDialog::endTransfer()
{
    // Has to be read before the state is cleared. What decides the signal is whether data had
    // come, not whether the user or the timer ended the transfer.
    const bool dataCame = m_transfer == Transfer::Receiving;
    // Idle comes before the signals, so a report that the console makes while stopping is dropped
    // by setProgress() and getBulkRcvError().
    m_transfer = Transfer::Idle;
    if (timeoutTimer)
        timeoutTimer->stop();
    if (dataCame)
        emit stopBulkTransfer();
    else
        emit timeoutBulkReceive();
}

void ReceiveDialog::stopTransfer()
{
    if (!NS_Utilities::mainThreadRunning() || m_transfer == Transfer::Idle)
        return;
    endTransfer();
    // Only a stop empties the bar; after a time-out or an error it keeps the last percentage.
    ReceiveProgressBar->setValue(0);
    showIdle();
}

void ReceiveDialog::setProgress(int percent)
{
    if (!NS_Utilities::mainThreadRunning()) {
        // The value waits in m_progress and an event is posted only if offer() asks for one, so
        // several reports can share one event. The posted percent itself is not used on delivery.
        if (m_progress.offer(percent))
            postToGui(this, ReceiveDialog_setProgress_bridge, percent);
        return;
    }
    // A report after the transfer ended (late, or out of order) changes nothing.
    if (m_transfer == Transfer::Idle)
        return;
    if (timeoutTimer)
        timeoutTimer->stop();
    ReceiveProgressBar->setValue(percent);
    // A finished transfer goes straight to Idle without endTransfer(), as there is nothing left to
    // stop at the console.
    if (percent >= kCompletePercent) {
        m_transfer = Transfer::Idle;
        GroupBox->setTitle(tr("Receive completed successfully"));
        showIdle();
        return;
    }
    // The first report above 0 turns Requested into Receiving, and a later 0 does not turn it
    // back. This decides which signal endTransfer() sends.
    if (percent > 0)
        m_transfer = Transfer::Receiving;
    // The request's first report says 0 before anything came: the wait for the first dump stays
    // the start's.
    if (timeoutTimer)
        timeoutTimer->start(percent > 0 ? m_timeouts.progressMs : m_timeouts.startMs);
}

void ReceiveDialog::deliverPostedProgress()
{
    // Fetches the waiting value on the GUI thread; kNone means that nothing is waiting, and the
    // bar then stays as it is.
    const int percent = m_progress.take();
    if (percent != TProgressHandOver::kNone)
        setProgress(percent);
}

void ReceiveDialog::getBulkRcvError(int code)
{
    if (code == 0)
        return;
    if (!NS_Utilities::mainThreadRunning()) {
        // Unlike progress, every error is posted with its own code, so none replaces another.
        postToGui(this, ReceiveDialog_getBulkRcvError_bridge, code);
        return;
    }
    // Every report of a failing transfer ends it once; later ones find it ended.
    if (m_transfer == Transfer::Idle)
        return;
    m_transfer = Transfer::Idle;
    if (timeoutTimer)
        timeoutTimer->stop();
    // An error sends this signal whether or not data had come, so endTransfer() is not used here.
    emit stopBulkTransfer();
    const QString text = errorText(code);
    if (!text.isEmpty())
        GroupBox->setTitle(text);
    showIdle();
}

void ReceiveDialog::timeout()
{
    // The state test covers a timer event that is delivered after the transfer has already ended.
    if (!NS_Utilities::mainThreadRunning() || m_transfer == Transfer::Idle)
        return;
    endTransfer();
    GroupBox->setTitle(timeoutText());
    showIdle();
}

void ReceiveDialog::showIdle()
{
    showTransferControls(false, *ReceiveTypeComboBox, *StartButton, *StopButton, *CloseButton);
}

void ReceiveDialog::reject()
{
    // Escape arrives at a dialog as reject(). Turning it into a close makes closeEvent() run,
    // which stops a transfer first.
    if (NS_Utilities::mainThreadRunning())
        close();
}

// Close is disabled while a transfer runs, but the dialog still closes when asked otherwise
// (close box, Escape, the host): the transfer is stopped first.
void ReceiveDialog::closeEvent(QCloseEvent* event)
{
    if (m_transfer != Transfer::Idle)
        stopTransfer();
    answerClose(*this, *event, true);
}

// ---------------------------------------------------------------------------------------------
// ReceivingDialog

ReceivingDialog::ReceivingDialog(QWidget* parent, const char* name, bool modal,
                                 Qt::WindowFlags flags)
    : CDialogForm(parent, name ? name : "ReceivingDialog", modal, flags)
{
    resize(332, 108);
    setMinimumSize(332, 108);
    setAcceptDrops(false);
    groupBox6 = makeChild<QGroupBox>(this, "groupBox6", {10, 10, 311, 81});
    groupBox6->setAlignment(Qt::AlignHCenter);
    ReceiveProgressBar = makeChild<QProgressBar>(groupBox6, "ReceiveProgressBar", {10, 30, 290, 31});
    languageChange();
}

void ReceivingDialog::languageChange()
{
    setWindowTitle(tr("Receiving Bulk Data"));
    groupBox6->setTitle(tr("Receive"));
}

void ReceivingDialog::execute()
{
    const QPointer<ReceivingDialog> guard(this);
    timeoutTimer = prepareRun(*this);
    connect(timeoutTimer, &QTimer::timeout, this, &ReceivingDialog::timeout);
    if (IMemAPI* console = memapi()) {
        joinConsole(*console, this, kReceivingConnections, true);
        ReceiveProgressBar->setValue(0);
        // Flag, progress store and timer are all reset before the request, since a report can come
        // within the emit and must find them ready.
        transferFinished = false;
        m_progress.restart();
        timeoutTimer->start(m_timeouts.startMs);
        emit startBulkTransfer();
        // A receive that already ended inside the request leaves nothing to wait for.
        if (guard && !transferFinished)
            exec();
        if (guard)
            joinConsole(*console, this, kReceivingConnections, false);
    }
    if (guard)
        deleteLater();
}

void ReceivingDialog::setProgress(int percent)
{
    if (!NS_Utilities::mainThreadRunning()) {
        if (m_progress.offer(percent))
            postToGui(this, ReceivingDialog_setProgress_bridge, percent);
        return;
    }
    // Drops late reports, which could otherwise restart the timer or finish the dialog a second
    // time.
    if (transferFinished)
        return;
    if (timeoutTimer)
        timeoutTimer->stop();
    ReceiveProgressBar->setValue(percent);
    if (percent >= kCompletePercent) {
        // Blocks the GUI thread for the 100 ms. Reports posted meanwhile are delivered afterwards
        // and find the transfer finished.
        QThread::msleep(kCompletionPauseMs);
        finish();
        return;
    }
    // A report of 0 keeps the limit for the start; from 1 percent on, the limit between two
    // reports applies.
    if (timeoutTimer)
        timeoutTimer->start(percent > 0 ? m_timeouts.progressMs : m_timeouts.startMs);
}

void ReceivingDialog::deliverPostedProgress()
{
    const int percent = m_progress.take();
    if (percent != TProgressHandOver::kNone)
        setProgress(percent);
}

void ReceivingDialog::getBulkRcvError(int code)
{
    if (code == 0)
        return;
    if (!NS_Utilities::mainThreadRunning()) {
        postToGui(this, ReceivingDialog_getBulkRcvError_bridge, code);
        return;
    }
    if (transferFinished)
        return;
    // Ended now, so that reports arriving while the message box is open find it ended.
    transferFinished = true;
    if (timeoutTimer)
        timeoutTimer->stop();
    emit stopBulkTransfer();
    // The message box runs its own event loop, in which this dialog can be deleted.
    const QPointer<ReceivingDialog> guard(this);
    const QString text = errorText(code);
    // A code without a text closes the dialog with no message.
    if (!text.isEmpty())
        showMessage(text);
    if (guard)
        close();
}

void ReceivingDialog::timeout()
{
    if (!NS_Utilities::mainThreadRunning() || transferFinished)
        return;
    // Set before the message box opens: if the dialog is closed while the box is up, closeEvent()
    // then sends no stop of its own.
    transferFinished = true;
    const QPointer<ReceivingDialog> guard(this);
    // The message comes before the stop, as the user reads it while the request still runs.
    showMessage(timeoutText());
    if (!guard)
        return;
    emit stopBulkTransfer();
    // Tested again because a slot connected to the stop signal may have led to the dialog's
    // deletion.
    if (guard)
        close();
}

void ReceivingDialog::finish()
{
    // Must precede close(): closeEvent() would otherwise take the completed transfer for a running
    // one and send a stop.
    transferFinished = true;
    if (timeoutTimer)
        timeoutTimer->stop();
    close();
}

void ReceivingDialog::showMessage(const QString& text)
{
    // The caption is looked up twice, first in the "@default" context and then, with that result
    // as the key, in the context of this class. A lookup without a translation returns its key.
    const QString caption = tr(qPrintable(defaultText("KT5/KT7 Editor")));
    NS_Utilities::CDialogs::current().message(QMessageBox::Information, this, caption, text,
                                              QMessageBox::Ok, QMessageBox::Ok);
}

void ReceivingDialog::reject()
{
    if (NS_Utilities::mainThreadRunning())
        close();
}

// A close before the receive ended (close box, Escape, the host) stops it and closes.
void ReceivingDialog::closeEvent(QCloseEvent* event)
{
    // True only for a close from outside. finish(), the error slot and the time-out set the flag
    // before they call close(), so the stop is not sent twice.
    if (!transferFinished) {
        transferFinished = true;
        if (timeoutTimer)
            timeoutTimer->stop();
        emit stopBulkTransfer();
    }
    answerClose(*this, *event, true);
}

// ---------------------------------------------------------------------------------------------
// Bridges

void ReceiveDialog_setProgress_bridge(QObject* target, int)
{
    // The argument stays unnamed because the current value is taken from the dialog's progress
    // store, which may be newer than the one posted.
    if (auto* dialog = qobject_cast<ReceiveDialog*>(target))
        dialog->deliverPostedProgress();
}

void ReceiveDialog_getBulkRcvError_bridge(QObject* target, int code)
{
    if (auto* dialog = qobject_cast<ReceiveDialog*>(target))
        dialog->getBulkRcvError(code);
}

void ReceivingDialog_setProgress_bridge(QObject* target, int)
{
    if (auto* dialog = qobject_cast<ReceivingDialog*>(target))
        dialog->deliverPostedProgress();
}

void ReceivingDialog_getBulkRcvError_bridge(QObject* target, int code)
{
    // Runs the slot again on the GUI thread with the posted code; a target of another class gives
    // a null cast and is skipped.
    if (auto* dialog = qobject_cast<ReceivingDialog*>(target))
        dialog->getBulkRcvError(code);
}
