/*
 * Runs bulk transmissions to the console behind two modal windows, one with controls and one that
 * shows progress only. Each run joins the dialog's signals and slots to the console by a
 * connection table, starts or waits for the send, and takes the joins apart again if the dialog
 * still exists. Progress, refusal and stop reports come back through those joins; progress from
 * another thread goes through a bridge function to the GUI thread. A flag in each dialog
 * (m_transmitting, transferFinished) tells whether a send is running. It has to change before a
 * step that may report back at once, so that late or nested reports are ignored.
 */
#include "transmitdialog.h"

#include "bulkdialogparts.h"
#include "controlutilities.h"
#include "dialogs.h"
#include "iquarnvoicedata.h"
#include "utilities.h"

#include <QCursor>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>

using namespace BulkDialogs;

namespace {

// Compared for equality: a report of 99 leaves the transmission running, and exactly 100 ends it.
constexpr int kCompletePercent = 100;
// Used both as the limit for filling the combo box and as its visible row count, so the open list
// shows all its entries without scrolling.
constexpr int kMaxCategories = 20;
constexpr int kSendCategoryTable = 4;

// The strings are what Qt's SLOT() and SIGNAL() macros produce: a leading 1 marks a slot, a
// leading 2 a signal. The dialog's member comes first and the console's second, whichever way the
// call goes. Qt looks the signatures up at run time, so renaming a slot or changing its parameters
// must be repeated here; the compiler will not notice.
const std::initializer_list<TConnection> kTransmitConnections = {
    {TConnection::ToConsoleSlot, "2startBulkTransfer(int)", "1sendUserVoiceBulk(int)"},
    {TConnection::FromConsoleSignal, "1setProgress(int)", "2bulkProgressChanged(int)"},
    {TConnection::FromConsoleSignal, "1sendRefused(QString)", "2bulkSendErrorOccurred(QString)"},
    {TConnection::ToConsoleSlot, "2stopBulkTransfer()", "1stopBulkRequest()"},
};

// There is no stop signal in this table: TransmittingDialog cancels from closeEvent(), straight
// through the voice data interface.
const std::initializer_list<TConnection> kMultiSetUpConnections = {
    {TConnection::ToConsoleSlot, "2startBulkTransfer()", "1sendMultiBulk()"},
    {TConnection::FromConsoleSignal, "1setProgress(int)", "2bulkProgressChanged(int)"},
    {TConnection::FromConsoleSignal, "1sendRefused(QString)", "2bulkSendErrorOccurred(QString)"},
    {TConnection::FromConsoleSignal, "1sendStopped()", "2bulkSendStopped()"},
};

// A transmission the form's subclass starts itself (compare mode's sends): its progress, the
// console's refusal of a send without an output port, and a stop made elsewhere (another port,
// a host's project or recall).
const std::initializer_list<TConnection> kOwnTransmissionConnections = {
    {TConnection::FromConsoleSignal, "1setProgress(int)", "2bulkProgressChanged(int)"},
    {TConnection::FromConsoleSignal, "1sendRefused(QString)", "2bulkSendErrorOccurred(QString)"},
    {TConnection::FromConsoleSignal, "1sendStopped()", "2bulkSendStopped()"},
};

} // namespace

// ---------------------------------------------------------------------------------------------
// TransmitDialog

TransmitDialog::TransmitDialog(QWidget* parent, const char* name, bool modal,
                               Qt::WindowFlags flags)
    : CDialogForm(parent, name ? name : "TransmitDialog", modal, flags)
{
    resize(313, 214);
    setMinimumSize(313, 214);
    CloseButton = makeChild<QPushButton>(this, "CloseButton", {190, 170, 101, 31});
    GroupBox = makeChild<QGroupBox>(this, "GroupBox", {10, 60, 281, 100});
    GroupBox->setAlignment(Qt::AlignHCenter);
    TransmitProgressBar = makeChild<QProgressBar>(GroupBox, "TransmitProgressBar", {10, 20, 261, 31});
    TransmitProgressBar->setTextVisible(false);
    StartButton = makeChild<QPushButton>(GroupBox, "StartButton", {90, 60, 101, 31});
    // Lies exactly over StartButton: one of the two is shown at a time, so both keep the same
    // geometry.
    StopButton = makeChild<QPushButton>(GroupBox, "StopButton", {90, 60, 101, 31});
    TransmitTypeComboBox = makeChild<QComboBox>(this, "TransmitTypeComboBox", {80, 20, 210, 20});
    TransmitTypeComboBox->setEditable(false);
    TransmitTypeComboBox->setMaxCount(kMaxCategories);
    TransmitTypeComboBox->setMaxVisibleItems(kMaxCategories);
    TransmitTypeLabel = makeChild<QLabel>(this, "TransmitTypeLabel", {10, 10, 65, 41});
    // Has to follow the creation of the children, because it sets their texts through the member
    // pointers.
    languageChange();

    connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);
    connect(StartButton, &QPushButton::clicked, this, &TransmitDialog::StartTransfer);
    connect(StopButton, &QPushButton::clicked, this, &TransmitDialog::stopTransfer);
    setTabOrder(TransmitTypeComboBox, StopButton);
    setTabOrder(StopButton, StartButton);
    setTabOrder(StartButton, CloseButton);
}

void TransmitDialog::languageChange()
{
    setWindowTitle(tr("Transmit"));
    CloseButton->setText(tr("Close"));
    GroupBox->setTitle(tr("Transmit"));
    StartButton->setText(tr("Start"));
    StopButton->setText(tr("Stop"));
    TransmitTypeLabel->setText(tr("TransmitType"));
    NS_Utilities::keepTextFitted(TransmitTypeLabel);
}

void TransmitDialog::execute()
{
    // exec() runs a nested event loop in which the dialog may be deleted. After it, members may be
    // touched only if this guard is still set.
    const QPointer<TransmitDialog> guard(this);
    fixSize(*this);
    if (IMemAPI* console = memapi()) {
        TransmitProgressBar->setTextVisible(true);
        // Joined before exec(), so the connections exist by the time the user can press Start.
        joinConsole(*console, this, kTransmitConnections, true);
        fillCategories(*console, kSendCategoryTable, kMaxCategories, *TransmitTypeComboBox);
        // Stop covers Start, so it must be out of the way before the dialog first appears.
        StopButton->hide();
        exec();
        if (guard) {
            joinConsole(*console, this, kTransmitConnections, false);
        } else if (IQuarnVoiceData* data = voiceDataOf(console)) {
            // Destroyed during its run: nobody is left to stop the transmission.
            data->stopBulkRequest();
        }
    }
    if (guard)
        deleteLater();
}

void TransmitDialog::StartTransfer()
{
    // A second start during a running transmission is dropped here, as is a call from outside the
    // GUI thread.
    if (!NS_Utilities::mainThreadRunning() || m_transmitting)
        return;
    TransmitProgressBar->setValue(0);
    // The transmitting state comes first: progress may be reported inside the request.
    m_transmitting = true;
    showTransferControls(true, *TransmitTypeComboBox, *StartButton, *StopButton, *CloseButton);
    GroupBox->setTitle(tr("Transmitting..."));
    // The override cursor belongs to QGuiApplication, so it is left alone under a plain
    // QCoreApplication. The answer is kept in a local so that set and restore stay paired.
    const bool cursorShown = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (cursorShown)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    // The index of the combo box row is the category number the console receives. The wait cursor
    // covers this call alone, not a transmission that goes on after it returns.
    emit startBulkTransfer(TransmitTypeComboBox->currentIndex());
    if (cursorShown)
        QGuiApplication::restoreOverrideCursor();
}

void TransmitDialog::stopTransfer()
{
    if (!NS_Utilities::mainThreadRunning())
        return;
    // Cleared before the stop signal goes out: a progress report or refusal that the console sends
    // while stopping then finds no transmission and cannot overwrite the idle title and the empty
    // bar.
    m_transmitting = false;
    GroupBox->setTitle(tr("Transmit"));
    showIdle();
    TransmitProgressBar->setValue(0);
    emit stopBulkTransfer();
}

void TransmitDialog::setProgress(int percent)
{
    if (!NS_Utilities::mainThreadRunning()) {
        // The bridge calls setProgress() again on the GUI thread, where the value takes the path
        // below. The m_transmitting test is therefore made on arrival, not when the value was
        // posted.
        postToGui(this, TransmitDialog_setProgress_bridge, percent);
        return;
    }
    // A report after the transmission ended (late, or after Stop) changes nothing.
    if (!m_transmitting)
        return;
    TransmitProgressBar->setValue(percent);
    // The bar keeps showing 100 after completion; the next StartTransfer() sets it back to 0.
    if (percent == kCompletePercent) {
        m_transmitting = false;
        GroupBox->setTitle(tr("Transmit completed successfully"));
        showIdle();
    }
}

void TransmitDialog::sendRefused(const QString& text)
{
    // A refusal counts only while a start is pending or running, so one that arrives after Stop
    // does not replace the title.
    if (!m_transmitting)
        return;
    m_transmitting = false;
    TransmitProgressBar->setValue(0);
    GroupBox->setTitle(text);
    showIdle();
}

// Shared end of a stop, a completion and a refusal. Title and bar are left to the caller, since
// they differ between the three.
void TransmitDialog::showIdle()
{
    showTransferControls(false, *TransmitTypeComboBox, *StartButton, *StopButton, *CloseButton);
}

void TransmitDialog::reject()
{
    // Escape reaches a QDialog through reject(). Handing it to close() sends it through
    // closeEvent(), which stops a running transmission.
    if (NS_Utilities::mainThreadRunning())
        close();
}

// Close is disabled while a transmission runs, but the dialog still closes when asked otherwise
// (close box, Escape, the host): the transmission is stopped first.
void TransmitDialog::closeEvent(QCloseEvent* event)
{
    // The connections are still in place here, because execute() undoes them after exec() has
    // returned; the stop signal therefore still reaches the console.
    if (m_transmitting)
        stopTransfer();
    answerClose(*this, *event, true);
}

// ---------------------------------------------------------------------------------------------
// TransmittingDialog

TransmittingDialog::TransmittingDialog(QWidget* parent, const char* name, bool modal,
                                       Qt::WindowFlags flags)
    : CDialogForm(parent, name ? name : "TransmittingDialog", modal, flags)
{
    resize(340, 77);
    setMinimumSize(340, 77);
    TransmitProgressBar = makeChild<QProgressBar>(this, "TransmitProgressBar", {30, 30, 300, 31});
    // Lasts only until run() sets the bar to 0.
    TransmitProgressBar->setValue(20);
    languageChange();
}

void TransmittingDialog::languageChange() { setWindowTitle(tr("Transmitting bulk data.....")); }

void TransmittingDialog::execute() { run(Start::MultiSetUp); }

void TransmittingDialog::transmit()
{
    if (NS_Utilities::mainThreadRunning())
        run(Start::OwnTransmission);
}

bool TransmittingDialog::startTransmit() { return false; }

// Common course of both kinds of run: join, reset, start, wait if there is something to wait for,
// then disconnect and schedule deletion. A report that ends the transmission during the start sets
// transferFinished, and the window is then never shown.
void TransmittingDialog::run(Start start)
{
    // Both the start and exec() can run code that deletes the dialog, so each later use of a
    // member checks this first.
    const QPointer<TransmittingDialog> guard(this);
    fixSize(*this);
    if (IMemAPI* console = memapi()) {
        const auto& connections =
            start == Start::MultiSetUp ? kMultiSetUpConnections : kOwnTransmissionConnections;
        joinConsole(*console, this, connections, true);
        TransmitProgressBar->setValue(0);
        // Cleared before the start: the transmission may end inside it.
        transferFinished = false;
        // The signal gives no answer, so a multi set-up counts as started; if the console refuses
        // it at once, transferFinished tells instead.
        bool started = true;
        if (start == Start::MultiSetUp)
            emit startBulkTransfer();
        else
            started = startTransmit();
        // Nothing started means no progress will come: there is nothing to wait for.
        if (guard && started && !transferFinished)
            exec();
        if (guard)
            joinConsole(*console, this, connections, false);
    }
    if (guard)
        deleteLater();
}

void TransmittingDialog::setProgress(int percent)
{
    if (!NS_Utilities::mainThreadRunning()) {
        postToGui(this, TransmittingDialog_setProgress_bridge, percent);
        return;
    }
    if (transferFinished)
        return;
    TransmitProgressBar->setValue(percent);
    if (percent == kCompletePercent) {
        // Set before close(): closeEvent() would otherwise take the close for a cancel and send a
        // stop request after a finished transmission.
        transferFinished = true;
        close();
    }
}

void TransmittingDialog::sendRefused(const QString& text)
{
    if (transferFinished)
        return;
    // Marks the transmission as ended first, so that the close sends no stop request for a send
    // that was refused.
    transferFinished = true;
    close();
    // The notice gets the parent widget as its owner, since this window has just been closed.
    NS_Utilities::CDialogs::current().notice(QMessageBox::Warning, parentWidget(),
                                             windowTitle(), text);
}

void TransmittingDialog::sendStopped()
{
    if (transferFinished)
        return;
    // The send has already been stopped, so the flag keeps closeEvent() from asking for another
    // stop.
    transferFinished = true;
    close();
}

void TransmittingDialog::reject()
{
    if (NS_Utilities::mainThreadRunning())
        close();
}

// A hidden dialog leaves the request unanswered. A shown one always closes: asked before the
// transmission ended (close box, Escape, the host ending the session), it stops the transmission
// first, so that nothing is left sending for a window that is gone.
void TransmittingDialog::closeEvent(QCloseEvent* event)
{
    if (!isVisible()) {
        event->ignore();
        return;
    }
    if (!transferFinished) {
        // Set before the request: if the console answers with bulkSendStopped() inside it,
        // sendStopped() returns at once and does not call close() again from within this close.
        transferFinished = true;
        if (IQuarnVoiceData* data = voiceDataOf(memapi()))
            data->stopBulkRequest();
    }
    answerClose(*this, *event, true);
}

// ---------------------------------------------------------------------------------------------
// Bridges

void TransmitDialog_setProgress_bridge(QObject* target, int percent)
{
    // The cast gives null for a target that is null or of another class, and the value is then
    // dropped.
    if (auto* dialog = qobject_cast<TransmitDialog*>(target))
        dialog->setProgress(percent);
}

void TransmittingDialog_setProgress_bridge(QObject* target, int percent)
{
    if (auto* dialog = qobject_cast<TransmittingDialog*>(target))
        dialog->setProgress(percent);
}
