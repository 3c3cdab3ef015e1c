#pragma once
// The dialog that fetches the instrument's preset voices while the editor does not know them
// yet (preference 518 is 0): an explanation, a Setup button that opens the setup dialog over it,
// and Start and Stop of the console's preset request. Progress and receive errors may come from
// any thread; they reach the widgets on the GUI thread through the runtime's marshalling.

#include "dialogform.h"

class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpacerItem;
class QTimer;
class QVBoxLayout;
class QWidget;

class PresetReceiveDialog : public CDialogForm {
    Q_OBJECT
public:
    explicit PresetReceiveDialog(QWidget* parent = nullptr, const char* name = nullptr,
                                 bool modal = false, Qt::WindowFlags flags = {});

    QLabel* textLabel1;
    QPushButton* CloseButton;
    QPushButton* SetupButton;
    QPushButton* StartButton;
    QProgressBar* ReceiveProgressBar;
    QLabel* Status;        // the error line, in the progress bar's place
    QPushButton* StopButton;
    QTimer* timeoutTimer = nullptr;   // made by execute()

    // How long the dialog waits for progress before it gives the receive up; 8000 ms unless
    // set (tests make it short).
    void setBulkTimeouts(int noProgressMs);
    // True from Start until the receive ends (completion, Stop, error, time-out or closing).
    bool receiving() const;

public Q_SLOTS:
    virtual void init();
    // Connects to the console and runs the dialog modally while preference 518 is 0; then
    // disconnects and schedules the dialog's deletion.
    virtual void execute();
    virtual void StartTransfer();
    virtual void stopTransfer();
    // Both may be called by the console on any thread.
    virtual void setProgress(int percent);
    virtual void getBulkRcvError(int code);
    virtual void timeout();
    virtual void launchSetup();

Q_SIGNALS:
    void startBulkTransfer();
    void stopBulkTransfer();

protected:
    // Closing the dialog (Close, the close box, Escape) while it receives stops the request:
    // no window would be left to show its end.
    void done(int result) override;

    QWidget* layout9Widget;
    QHBoxLayout* layout9;
    QSpacerItem* spacer1;
    QVBoxLayout* layout8;
    QSpacerItem* spacer2;
    QSpacerItem* spacer3;

protected Q_SLOTS:
    virtual void languageChange();

private:
    // Makes or undoes the four connections with the console's document object.
    void connectConsole(bool connect);
    void showWaiting();

    int m_noProgressMs = 8000;
};

// Marshalling targets: call the dialog's slot on the GUI thread; nothing for a target that is
// gone or of another class.
void PresetReceiveDialog_setProgress_bridge(QObject* target, int percent);
void PresetReceiveDialog_getBulkRcvError_bridge(QObject* target, int code);
