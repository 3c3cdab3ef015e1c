/*
 * Runs a modal dialog that asks the console for the preset voices and shows progress, errors and
 * time-outs. execute() joins the dialog's signals and slots to the console, runs the event loop
 * and undoes the connections afterwards. StartTransfer() sends the request and arms a timer that
 * each progress report restarts; completion, Stop, an error or silence brings the Start button
 * back. Whether a receive is running is not kept in a flag but read from the visibility of the
 * Stop button, so showing or hiding that button changes the dialog's state. Reports from other
 * threads are posted as events and come back through the bridge functions.
 */
#include "presetreceivedialog.h"

#include "appserver.h"
#include "imemapi.h"
#include "iprefsquery.h"
#include "marshallevent.h"
#include "utilities.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSpacerItem>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kPrefPresetVoicesStored = 518;
constexpr int kComplete = 100;

// The dialog's ends and the document object's ends of the connections made while it runs.
struct ConsoleLink {
    bool toConsole;   // true: a signal of the dialog to a slot of the document
    const char* dialogEnd;
    const char* consoleEnd;
};
// The leading 1 and 2 are the codes that Qt's SLOT() and SIGNAL() macros put before a signature.
// The strings are matched at run time, so a renamed slot or signal must be changed here too.
constexpr ConsoleLink kConsoleLinks[] = {
    {true, "2startBulkTransfer()", "1requestPresetVoiceBulk()"},
    {false, "1setProgress(int)", "2bulkProgressChanged(int)"},
    {false, "1getBulkRcvError(int)", "2bulkRcvErrorOccurred(int)"},
    {true, "2stopBulkTransfer()", "1stopBulkRequest()"},
};

// Any code other than 1 to 3 gives an empty text, which the caller does not copy into the status
// line.
QString errorText(int code)
{
    switch (code) {
    case 1:
        return QCoreApplication::translate("@default", "Bulk Data Checksum Error!");
    case 2:
        return QCoreApplication::translate("@default", "Bulk Data Byte Count Error!");
    case 3:
        return QCoreApplication::translate("@default", "Bulk Data Number Error!");
    default:
        return {};
    }
}

QPushButton* button(QWidget* parent, const char* name)
{
    auto* made = new QPushButton(parent);
    made->setObjectName(QString::fromLatin1(name));
    return made;
}

} // namespace

// Second half of the way from another thread: the posted event leads here, and setProgress() runs
// again, this time on the GUI thread.
void PresetReceiveDialog_setProgress_bridge(QObject* target, int percent)
{
    if (auto* dialog = qobject_cast<PresetReceiveDialog*>(target))
        dialog->setProgress(percent);
}

void PresetReceiveDialog_getBulkRcvError_bridge(QObject* target, int code)
{
    if (auto* dialog = qobject_cast<PresetReceiveDialog*>(target))
        dialog->getBulkRcvError(code);
}

PresetReceiveDialog::PresetReceiveDialog(QWidget* parent, const char* name, bool modal,
                                         Qt::WindowFlags flags)
    : CDialogForm(parent, name ? name : "PresetReceiveDialog", modal, flags)
{
    setCursor(Qt::ArrowCursor);

    // Only the explanation and the Close and Setup buttons are laid out, inside this widget; the
    // other children of the dialog stand at fixed coordinates.
    layout9Widget = new QWidget(this);
    layout9Widget->setObjectName(QStringLiteral("layout9"));
    layout9Widget->setGeometry(12, 12, 284, 146);
    layout9 = new QHBoxLayout(layout9Widget);
    layout9->setObjectName(QStringLiteral("layout9"));
    layout9->setContentsMargins(11, 11, 11, 11);
    layout9->setSpacing(6);

    textLabel1 = new QLabel(layout9Widget);
    textLabel1->setObjectName(QStringLiteral("textLabel1"));
    textLabel1->setWordWrap(true);
    textLabel1->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    layout9->addWidget(textLabel1);
    spacer1 = new QSpacerItem(20, 47, QSizePolicy::Minimum, QSizePolicy::Expanding);
    layout9->addItem(spacer1);

    layout8 = new QVBoxLayout;
    layout8->setObjectName(QStringLiteral("layout8"));
    layout8->setContentsMargins(0, 0, 0, 0);
    layout8->setSpacing(6);
    CloseButton = button(layout9Widget, "CloseButton");
    CloseButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout8->addWidget(CloseButton);
    spacer2 = new QSpacerItem(16, 30, QSizePolicy::Minimum, QSizePolicy::Expanding);
    layout8->addItem(spacer2);
    SetupButton = button(layout9Widget, "SetupButton");
    layout8->addWidget(SetupButton);
    spacer3 = new QSpacerItem(22, 30, QSizePolicy::Minimum, QSizePolicy::Expanding);
    layout8->addItem(spacer3);
    layout9->addLayout(layout8);

    StartButton = button(this, "StartButton");
    StartButton->setGeometry(112, 201, 82, 25);
    StopButton = button(this, "StopButton");
    // Start and Stop lie on the same spot, one pixel apart, so one of them has to be hidden at any
    // time.
    StopButton->setGeometry(111, 201, 82, 25);
    ReceiveProgressBar = new QProgressBar(this);
    ReceiveProgressBar->setObjectName(QStringLiteral("ReceiveProgressBar"));
    ReceiveProgressBar->setGeometry(12, 172, 282, 22);
    ReceiveProgressBar->setRange(0, 100);
    ReceiveProgressBar->setValue(0);
    Status = new QLabel(this);
    Status->setObjectName(QStringLiteral("Status"));
    // Covers the progress bar's place: both start at y 172. StartTransfer() shows the bar and
    // hides this label, and an error or time-out does the reverse.
    Status->setGeometry(10, 172, 291, 21);
    Status->setAlignment(Qt::AlignCenter);
    QPalette red = Status->palette();
    red.setColor(QPalette::WindowText, QColor(255, 0, 0));
    Status->setPalette(red);

    languageChange();
    resize(QSize(303, 237).expandedTo(minimumSizeHint()));

    connect(StartButton, SIGNAL(clicked()), this, SLOT(StartTransfer()));
    connect(StopButton, SIGNAL(clicked()), this, SLOT(stopTransfer()));
    connect(CloseButton, SIGNAL(clicked()), this, SLOT(close()));
    connect(SetupButton, SIGNAL(clicked()), this, SLOT(launchSetup()));
    init();
}

void PresetReceiveDialog::init()
{
    Status->hide();
    StopButton->hide();
    // Made here rather than in execute(), so that the dialog's states hold also before it runs.
    timeoutTimer = new QTimer(this);
    timeoutTimer->setObjectName(QStringLiteral("timeoutTimer"));
    timeoutTimer->setSingleShot(true);
    connect(timeoutTimer, SIGNAL(timeout()), this, SLOT(timeout()));
}

void PresetReceiveDialog::setBulkTimeouts(int noProgressMs) { m_noProgressMs = noProgressMs; }

// isVisibleTo() asks whether the button would show if the dialog did, so the answer also holds
// while the dialog itself is hidden.
bool PresetReceiveDialog::receiving() const { return StopButton->isVisibleTo(this); }

void PresetReceiveDialog::connectConsole(bool connect)
{
    IMemAPI* console = memapi();
    if (!console)
        return;
    // Connecting and disconnecting walk the same table, so every link that is made is also undone.
    for (const ConsoleLink& link : kConsoleLinks) {
        if (link.toConsole)
            console->MAPI_slotSignal(link.consoleEnd, this, link.dialogEnd, connect);
        else
            console->MAPI_signalSlot(link.consoleEnd, this, link.dialogEnd, connect);
    }
}

void PresetReceiveDialog::execute()
{
    // exec() runs an event loop in which the dialog can be deleted; after it, members may be
    // touched only while this pointer is still set.
    const QPointer<PresetReceiveDialog> self(this);
    setFixedSize(size());
    if (layout())
        layout()->setSizeConstraint(QLayout::SetFixedSize);
    if (IMemAPI* console = memapi()) {
        connectConsole(true);
        StopButton->hide();
        IPrefsQuery* prefs = console->MAPI_prefs();
        // With any other preference value no window appears, yet the connections are undone and
        // the deletion is scheduled all the same.
        if (prefs && prefs->getProperty(kPrefPresetVoicesStored).toInt() == 0)
            exec();
        if (self)
            connectConsole(false);
    }
    // The dialog deletes itself once control is back in the event loop, so a caller must not keep
    // using it after execute().
    if (self)
        deleteLater();
}

void PresetReceiveDialog::StartTransfer()
{
    CloseButton->setEnabled(false);
    SetupButton->setEnabled(false);
    StopButton->show();
    StartButton->hide();
    ReceiveProgressBar->show();
    Status->hide();
    // The timer is armed and Stop is shown before the request goes out. If the console reports
    // within the emit, setProgress() already finds a running receive; arming afterwards could
    // leave the timer running after a completed one.
    timeoutTimer->start(m_noProgressMs);
    emit startBulkTransfer();
}

void PresetReceiveDialog::showWaiting()
{
    // Leaves the bar and the status line alone, so a full bar stays visible after completion.
    SetupButton->setEnabled(true);
    CloseButton->setEnabled(true);
    StopButton->hide();
    StartButton->show();
}

void PresetReceiveDialog::stopTransfer()
{
    // A stopped receive has nothing left to time out.
    timeoutTimer->stop();
    // The controls change before the signal is sent, so receiving() is already false for a report
    // that the console makes while it stops.
    showWaiting();
    emit stopBulkTransfer();
}

void PresetReceiveDialog::setProgress(int percent)
{
    if (!NS_Utilities::mainThreadRunning()) {
        // The event carries the function to call and its argument; postEvent() takes ownership of
        // it.
        QApplication::postEvent(CAppServer::MS(), new TMarshallEvent(
            this, &PresetReceiveDialog_setProgress_bridge, percent));
        return;
    }
    // The limit is for silence, not for the whole receive: at 8000 ms, reports at 0, 7 and 14
    // seconds keep it alive, and it ends at 22 seconds if nothing more comes.
    timeoutTimer->stop();
    ReceiveProgressBar->setValue(percent);
    // Completion needs no stop signal: the controls go back and the timer stays off.
    if (percent == kComplete)
        showWaiting();
    else if (receiving())
        // A late report after Stop or an error must not arm a time-out of a receive that ended.
        timeoutTimer->start(m_noProgressMs);
}

void PresetReceiveDialog::getBulkRcvError(int code)
{
    // Code 0 is no error and must not end a running receive.
    if (code == 0)
        return;
    if (!NS_Utilities::mainThreadRunning()) {
        QApplication::postEvent(CAppServer::MS(), new TMarshallEvent(
            this, &PresetReceiveDialog_getBulkRcvError_bridge, code));
        return;
    }
    timeoutTimer->stop();
    stopTransfer();
    ReceiveProgressBar->hide();
    const QString text = errorText(code);
    if (!text.isEmpty())
        Status->setText(text);
    Status->show();
}

void PresetReceiveDialog::timeout()
{
    // stopTransfer() tells the console to give up and restores the buttons; only then does the
    // error line replace the bar.
    stopTransfer();
    ReceiveProgressBar->hide();
    Status->setText(QCoreApplication::translate("@default", "Bulk Data Timeout Error!"));
    Status->show();
}

void PresetReceiveDialog::launchSetup() { setupDialog(); }

void PresetReceiveDialog::done(int result)
{
    // Must come before the base call: execute() undoes the connections only after exec() returns,
    // so the stop signal still reaches the console here.
    if (receiving())
        stopTransfer();
    CDialogForm::done(result);
}

void PresetReceiveDialog::languageChange()
{
    setWindowTitle(tr("Receive Preset Voices"));
    textLabel1->setText(
        tr("Preset Voice data must be loaded.\nIn order to load Preset Voice data appropriate "
           "ports must be selected. \nPress the \"Setup\" button and select the ports, then "
           "press the \"Start\" button."));
    CloseButton->setText(tr("&Close"));
    CloseButton->setShortcut(QKeySequence(tr("Alt+C")));
    SetupButton->setText(tr("&Setup"));
    SetupButton->setShortcut(QKeySequence(tr("Alt+S")));
    StartButton->setText(tr("Start"));
    StopButton->setText(tr("Stop"));
    Status->setText(tr("textLabel1"));
}
