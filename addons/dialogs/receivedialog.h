#pragma once
// The bulk receive dialogs. ReceiveDialog lets the user pick a receive category (or the preset
// voices), start and stop the receive and watch it; it stays open for further receives.
// ReceivingDialog has no controls: it receives the multi set-up as soon as it runs and closes
// itself when the receive ends, fails or times out. Both close whenever they are asked to; a
// close during a receive stops it.
//
// The console reports progress and errors in whatever thread advances the transfer, often the
// MIDI input thread inside the memory-API lock. Those reports are handed to the GUI thread with
// marshalling events; the reporting thread never waits for the GUI thread.

#include "bulkdialogparts.h"
#include "dialogform.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

// The time-outs of a receive: from the start to the first progress, and after each progress
// below completion.
struct TBulkTimeouts {
    int startMs = 8000;
    int progressMs = 4000;
};

class ReceiveDialog : public CDialogForm {
    Q_OBJECT
public:
    explicit ReceiveDialog(QWidget* parent = nullptr, const char* name = nullptr,
                           bool modal = false, Qt::WindowFlags flags = {});

    QGroupBox* GroupBox;
    QPushButton* StartButton;
    QPushButton* StopButton;
    QProgressBar* ReceiveProgressBar;
    QPushButton* CloseButton;
    QComboBox* ReceiveTypeComboBox;
    QLabel* ReceiveTypeLabel;
    QTimer* timeoutTimer = nullptr;

    // Shorter time-outs (tests); before execute().
    void setBulkTimeouts(int startMs, int progressMs) { m_timeouts = {startMs, progressMs}; }

    // Where a receive stands: none running, asked for with nothing received yet, or data coming.
    enum class Transfer { Idle, Requested, Receiving };
    Transfer transfer() const { return m_transfer; }

    // The GUI thread's end of a marshalled progress report.
    void deliverPostedProgress();

public Q_SLOTS:
    // Fills the list of receive categories, runs the dialog modally with the console's
    // connections made and schedules its deletion afterwards. Without a console it only
    // schedules its deletion.
    virtual void execute();
    virtual void StartTransfer();
    virtual void stopTransfer();
    // Any thread.
    virtual void setProgress(int percent);
    virtual void getBulkRcvError(int code);
    virtual void timeout();
    void reject() override;

Q_SIGNALS:
    void startBulkTransfer(int category);
    void stopBulkTransfer();
    void startPresetTransfer();
    void timeoutBulkReceive();

protected:
    void closeEvent(QCloseEvent* event) override;

protected Q_SLOTS:
    virtual void languageChange();

private:
    // Start shown, Stop hidden, Close and the list enabled.
    void showIdle();
    // Ends the running transfer: asks the console to cancel it when data came (the library has
    // changed), otherwise only to stop the request.
    void endTransfer();

    Transfer m_transfer = Transfer::Idle;
    TBulkTimeouts m_timeouts;
    BulkDialogs::TProgressHandOver m_progress;
};

class ReceivingDialog : public CDialogForm {
    Q_OBJECT
public:
    explicit ReceivingDialog(QWidget* parent = nullptr, const char* name = nullptr,
                             bool modal = false, Qt::WindowFlags flags = {});

    QGroupBox* groupBox6;
    QProgressBar* ReceiveProgressBar;
    QTimer* timeoutTimer = nullptr;
    // The receive has ended (completed, failed, timed out or stopped by a close).
    bool transferFinished = false;

    void setBulkTimeouts(int startMs, int progressMs) { m_timeouts = {startMs, progressMs}; }
    void deliverPostedProgress();

public Q_SLOTS:
    // Starts receiving the multi set-up and runs modally until the receive ends.
    virtual void execute();
    // Any thread.
    virtual void setProgress(int percent);
    virtual void getBulkRcvError(int code);
    virtual void timeout();
    void reject() override;

Q_SIGNALS:
    void startBulkTransfer();
    void stopBulkTransfer();

protected:
    void closeEvent(QCloseEvent* event) override;

protected Q_SLOTS:
    virtual void languageChange();

private:
    void finish();
    void showMessage(const QString& text);

    TBulkTimeouts m_timeouts;
    BulkDialogs::TProgressHandOver m_progress;
};

// The GUI-thread ends of the marshalled reports; a target that is gone or of another class is
// ignored.
void ReceiveDialog_setProgress_bridge(QObject* target, int percent);
void ReceiveDialog_getBulkRcvError_bridge(QObject* target, int code);
void ReceivingDialog_setProgress_bridge(QObject* target, int percent);
void ReceivingDialog_getBulkRcvError_bridge(QObject* target, int code);
