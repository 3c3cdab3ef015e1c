#pragma once
// The bulk transmit dialogs. TransmitDialog lets the user pick a send category, start and stop
// the transmission and watch it. TransmittingDialog is a progress window without controls: run
// through execute() it transmits the multi set-up; run through transmit() it lets a subclass
// start a transmission of its own (startTransmit()) and shows its progress.
//
// Progress may be reported in any thread; off the GUI thread every value is posted, in order,
// to the GUI thread. Neither dialog has a time-out; both can always be closed, and a close
// during a transmission cancels it.

#include "dialogform.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;

class TransmitDialog : public CDialogForm {
    Q_OBJECT
public:
    explicit TransmitDialog(QWidget* parent = nullptr, const char* name = nullptr,
                            bool modal = false, Qt::WindowFlags flags = {});

    QPushButton* CloseButton;
    QGroupBox* GroupBox;
    QProgressBar* TransmitProgressBar;
    QPushButton* StartButton;
    QPushButton* StopButton;
    QComboBox* TransmitTypeComboBox;
    QLabel* TransmitTypeLabel;

    bool transmitting() const { return m_transmitting; }

public Q_SLOTS:
    // Fills the list of send categories and runs the dialog modally with the console's
    // connections made; schedules its deletion afterwards.
    virtual void execute();
    virtual void stopTransfer();
    virtual void StartTransfer();
    // Any thread.
    virtual void setProgress(int percent);
    // The console refused the send before it started: its text takes the title's place.
    void sendRefused(const QString& text);
    void reject() override;

Q_SIGNALS:
    void startBulkTransfer(int category);
    void stopBulkTransfer();

protected:
    void closeEvent(QCloseEvent* event) override;

protected Q_SLOTS:
    virtual void languageChange();

private:
    void showIdle();

    bool m_transmitting = false;
};

class TransmittingDialog : public CDialogForm {
    Q_OBJECT
public:
    explicit TransmittingDialog(QWidget* parent = nullptr, const char* name = nullptr,
                                bool modal = false, Qt::WindowFlags flags = {});

    QProgressBar* TransmitProgressBar;
    // The transmission has ended (or was cancelled by a close). Cleared before every run.
    bool transferFinished = false;

public Q_SLOTS:
    // Transmits the multi set-up and runs modally until it has been sent.
    virtual void execute();
    // Runs the transmission that startTransmit() starts, modally until it has been sent; not
    // shown when nothing was started or the transmission ended inside the start.
    virtual void transmit();
    // Starts the transmission of transmit() and answers whether it started one; nothing here
    // (false): subclasses start their own.
    virtual bool startTransmit();
    // Any thread.
    virtual void setProgress(int percent);
    // The console refused the send before it started: the window closes and a notice says why.
    void sendRefused(const QString& text);
    // The send was stopped elsewhere (another output port, a host's project or recall): the
    // window closes and its loop ends.
    void sendStopped();
    // Escape closes as the close box does.
    void reject() override;

Q_SIGNALS:
    void startBulkTransfer();

protected:
    // A close before the end cancels the transmission.
    void closeEvent(QCloseEvent* event) override;

protected Q_SLOTS:
    virtual void languageChange();

private:
    enum class Start { MultiSetUp, OwnTransmission };
    void run(Start start);
};

void TransmitDialog_setProgress_bridge(QObject* target, int percent);
void TransmittingDialog_setProgress_bridge(QObject* target, int percent);
