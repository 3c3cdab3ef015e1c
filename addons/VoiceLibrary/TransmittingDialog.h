#pragma once
// The voice library's progress dialog for one transmission to the instrument. The monitor
// transmission derives from it and starts its own send in startTransmit(); the dialog follows
// the console's bulk progress and closes itself at 100, at an error and at a stop of the send
// made elsewhere. The progress may be reported from any
// thread: it reaches the bar on the GUI thread. It closes whenever asked; a close before the end
// stops the transmission.
//
// The dialogs add-on has a dialog of the same name with other rules; this one lives in the
// library's namespace so that both can be linked into one program.

#include <QDialog>

class IMemAPI;
class QProgressBar;

namespace NS_VoiceLibrary {

class TransmittingDialog : public QDialog {
    Q_OBJECT
public:
    explicit TransmittingDialog(QWidget* parent = nullptr, const char* name = nullptr,
                                bool modal = false, Qt::WindowFlags flags = {});

    // Starts the subclass's transmission; answers whether the dialog is to be shown.
    virtual bool startTransmit() { return false; }
    // The console; null for the form on its own.
    virtual IMemAPI* memapi() const { return nullptr; }

    QProgressBar* TransmitProgressBar;

public Q_SLOTS:
    // Sends the multi set-up, shows the progress until the end (taking no input) and schedules
    // the dialog's deletion.
    virtual void execute();
    // Runs startTransmit() and, when it started something, shows the progress until the end
    // (taking no input); then schedules the dialog's deletion.
    virtual void transmit();
    virtual void setProgress(int progress);
    // The console refused the send before it started: the window closes and a notice says why.
    void sendRefused(const QString& text);
    // The send was stopped elsewhere (a stop of the console: another output port or none, a
    // host's recall, the session's end): the window closes, and its loop ends.
    void sendStopped();
    // Escape closes as the close box does.
    void reject() override;

Q_SIGNALS:
    void startBulkTransfer();

protected:
    // A close before the end stops the transmission.
    void closeEvent(QCloseEvent* event) override;

    bool transferFinished = false;

protected Q_SLOTS:
    virtual void languageChange();

private:
    void progressConnection(IMemAPI* console, bool connect);
};

} // namespace NS_VoiceLibrary
