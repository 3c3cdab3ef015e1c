#include "TransmittingDialog.h"

#include "appserver.h"
#include "dialogs.h"
#include "imemapi.h"
#include "iquarnvoicedata.h"
#include "marshallevent.h"
#include "utilities.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QPointer>
#include <QProgressBar>

namespace NS_VoiceLibrary {

namespace {

// Applies a progress posted from another thread; a dialog gone meanwhile gets nothing.
void setProgressBridge(QObject* target, int progress)
{
    if (auto* dialog = qobject_cast<TransmittingDialog*>(target))
        dialog->setProgress(progress);
}

} // namespace

TransmittingDialog::TransmittingDialog(QWidget* parent, const char* name, bool modal,
                                       Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setObjectName(name ? QString::fromLatin1(name) : QStringLiteral("TransmittingDialog"));
    setModal(modal);
    TransmitProgressBar = new QProgressBar(this);
    TransmitProgressBar->setObjectName(QStringLiteral("TransmitProgressBar"));
    TransmitProgressBar->setGeometry(30, 30, 300, 31);
    TransmitProgressBar->setValue(20);
    languageChange();
    resize(QSize(340, 77).expandedTo(minimumSizeHint()));
}

void TransmittingDialog::languageChange()
{
    setWindowTitle(QCoreApplication::translate("TransmittingDialog", "Transmitting bulk data....."));
}

void TransmittingDialog::progressConnection(IMemAPI* console, bool connect)
{
    console->MAPI_signalSlot(SIGNAL(bulkProgressChanged(int)), this, SLOT(setProgress(int)),
                             connect);
    console->MAPI_signalSlot(SIGNAL(bulkSendErrorOccurred(QString)), this,
                             SLOT(sendRefused(QString)), connect);
    console->MAPI_signalSlot(SIGNAL(bulkSendStopped()), this, SLOT(sendStopped()), connect);
}

void TransmittingDialog::execute()
{
    QPointer<TransmittingDialog> self(this);
    transferFinished = false;
    if (IMemAPI* console = memapi()) {
        progressConnection(console, true);
        console->MAPI_slotSignal(SLOT(sendMultiBulk()), this, SIGNAL(startBulkTransfer()), true);
        TransmitProgressBar->setValue(0);
        emit startBulkTransfer();
        if (self && !transferFinished)
            NS_Utilities::showTakingNoInput(this);
        if (self) {
            progressConnection(console, false);
            console->MAPI_slotSignal(SLOT(sendMultiBulk()), this, SIGNAL(startBulkTransfer()),
                                     false);
        }
    }
    if (self)
        deleteLater();
}

void TransmittingDialog::transmit()
{
    IMemAPI* console = memapi();
    if (!console)
        return;
    QPointer<TransmittingDialog> self(this);
    QPointer<QObject> document(console->MAPI_qself());
    transferFinished = false;
    progressConnection(console, true);
    TransmitProgressBar->setValue(0);
    // A transmission may end inside its start (nothing to send): then nothing is left to wait for.
    if (startTransmit() && self && !transferFinished)
        NS_Utilities::showTakingNoInput(this);
    // A document object that went during the run took its connection with it.
    if (self && document)
        progressConnection(console, false);
    if (self)
        deleteLater();
}

void TransmittingDialog::setProgress(int progress)
{
    if (!NS_Utilities::mainThreadRunning()) {
        // The application server's dispatcher runs the bridge on the GUI thread.
        if (CMarshallDispatcher* dispatcher = CAppServer::MS())
            QCoreApplication::postEvent(dispatcher,
                                        new TMarshallEvent(this, &setProgressBridge, progress));
        return;
    }
    TransmitProgressBar->setValue(progress);
    if (progress >= 100) {
        transferFinished = true;
        close();
    }
}

void TransmittingDialog::sendRefused(const QString& text)
{
    if (transferFinished)
        return;
    transferFinished = true;
    close();
    NS_Utilities::CDialogs::current().notice(QMessageBox::Warning, parentWidget(), windowTitle(),
                                             text);
}

void TransmittingDialog::sendStopped()
{
    if (transferFinished)
        return;
    transferFinished = true;
    close();
}

void TransmittingDialog::reject()
{
    if (NS_Utilities::mainThreadRunning())
        close();
}

// A hidden dialog leaves the request unanswered. A shown one always closes: asked before the
// transmission ended (close box, Escape, a window manager closing it), it stops the transmission
// first, so that nothing is left sending for a window that is gone.
void TransmittingDialog::closeEvent(QCloseEvent* event)
{
    if (isHidden()) {
        event->ignore();
        return;
    }
    if (!transferFinished) {
        transferFinished = true;
        if (IQuarnVoiceData* data = voiceDataOf(memapi()))
            data->stopBulkRequest();
    }
    event->accept();
}

} // namespace NS_VoiceLibrary
