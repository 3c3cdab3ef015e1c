/*
 * Builds the toolbars from static tables, one row per button with its looks and the slot its click
 * runs. createBar() walks the tables to make the buttons and fill the member pointers, and
 * connectBar() walks them again to wire the clicks, so creating has to come first.
 * ToolbarIEditorExtensions is its own receiver: its slots open editors through the client services
 * or switch a console mode. The monitor, compare and dirty states are not kept here but read from
 * the console, through the pointer that EX_postInitialize() stores.
 */
#include "toolbar.h"

#include "comparemode.h"
#include "editorhelpers.h"
#include "iclientservices.h"
#include "imageregistry.h"
#include "moduleguids.h"

#include <QCoreApplication>
#include <QIcon>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QToolButton>
#include <QtGlobal>

namespace {

// The size every bar grows to at least.
constexpr int kMinimumWidth = 300;
constexpr int kMinimumHeight = 34;
constexpr int kPictureSize = 16;
constexpr int kLabelIndent = 8;

} // namespace

// ---------------------------------------------------------------------------------------------
// CQuarnToolbar

CQuarnToolbar::CQuarnToolbar(QMainWindow* mainWindow, const char* name) : QToolBar(mainWindow)
{
    setObjectName(QString::fromLatin1(name ? name : "CQuarnToolbar"));
    setMovable(false);
    setIconSize(QSize(kPictureSize, kPictureSize));
    if (mainWindow)
        mainWindow->addToolBar(Qt::TopToolBarArea, this);
}

CQuarnToolbar::~CQuarnToolbar() = default;

QToolButton* CQuarnToolbar::addButton(const char* objectName, const char* picture,
                                      const char* tooltip, const char* text, unsigned form)
{
    auto* button = new QToolButton(this);
    // buttonNamed() finds the Monitor, Compare and Store buttons by this name, so a new name in a
    // table has to be changed there too.
    button->setObjectName(QString::fromLatin1(objectName));
    // Without its picture the button shows its text.
    const QPixmap pixmap = NS_Utilities::CImageRegistry::pixmap(QString::fromLatin1(picture));
    if (!pixmap.isNull())
        button->setIcon(QIcon(pixmap));
    button->setText(QCoreApplication::translate("@tooltips", text));
    button->setToolTip(QCoreApplication::translate("@tooltips", tooltip));
    button->setAutoRaise(true);
    button->setIconSize(QSize(kPictureSize, kPictureSize));
    // The form is a set of bits: StartsDisabled | SeparatorAfter is 0x2 | 0x4 = 6, which gives a
    // button that is not checkable, is disabled and has a separator behind it.
    button->setCheckable(form & Toggle);
    button->setEnabled(!(form & StartsDisabled));
    // Widgets are appended, so the order of the table rows is the order on the bar.
    addWidget(button);
    if (form & SeparatorAfter)
        addSeparator();
    return button;
}

// A button not created yet is still null and is skipped without a message, so connecting before
// creating would leave the bar silent.
void CQuarnToolbar::connectButton(QToolButton* button, QObject* receiver, const char* slot)
{
    if (!button || !receiver)
        return;
    // The slot is a string that Qt looks up at run time, so a misspelled one shows up only in this
    // warning and not in the build. Its first character is the code that SLOT() puts before a
    // signature; slot + 1 leaves it out of the message.
    if (!QObject::connect(button, SIGNAL(clicked()), receiver, slot))
        qWarning("toolbar: %s has no slot %s", qPrintable(button->objectName()), slot + 1);
}

std::span<const CQuarnToolbar::ButtonRow<CQuarnToolbar>> CQuarnToolbar::commonRows()
{
    // Static, because the returned span only points at the rows and has to stay valid after the
    // call. The slots are strings and not member pointers, so the receiver can be any QObject that
    // has slots with these signatures.
    static const ButtonRow<CQuarnToolbar> rows[] = {
        {&CQuarnToolbar::m_openButton, "OpenButton", "quarn_ToolbarOpen.png", "Open...", "Open",
         "1launchOpen()", Plain},
        {&CQuarnToolbar::m_saveButton, "SaveButton", "quarn_ToolbarSave.png", "Save...", "Save",
         "1launchSave()", SeparatorAfter},
        {&CQuarnToolbar::m_setupButton, "SetupButton", "quarn_ToolbarSetup.png", "Setup...",
         "Setup", "1launchSetup()", SeparatorAfter},
        {&CQuarnToolbar::m_transmitButton, "TransmitButton", "quarn_ToolbarTransmitMulti.png",
         "Transmit Voice Bulk", "Transmit", "1launchTransmit()", Plain},
        {&CQuarnToolbar::m_receiveButton, "ReceiveButton", "quarn_ToolbarReceiveMulti.png",
         "Receive Voice Bulk", "Receive", "1launchReceive()", Plain},
    };
    return rows;
}

void CQuarnToolbar::CreateCommonButtons()
{
    createRows(this, commonRows());
}

void CQuarnToolbar::ConnectCommonSignals(QObject* receiver)
{
    connectRows(this, commonRows(), receiver);
}

void CQuarnToolbar::finishBar()
{
    m_documentNameLabel = new QLabel(this);
    m_documentNameLabel->setObjectName(QStringLiteral("DocumentNameLabel"));
    // Apart from the last button.
    m_documentNameLabel->setIndent(kLabelIndent);
    addWidget(m_documentNameLabel);
    const QSize hint = minimumSizeHint();
    // The larger value wins in each direction: a hint of 280 x 40 gives 300 x 40.
    resize(qMax(kMinimumWidth, hint.width()), qMax(kMinimumHeight, hint.height()));
}

void CQuarnToolbar::SetDisplayString(const QString& text)
{
    // The label is null until finishBar() has run.
    if (m_documentNameLabel)
        m_documentNameLabel->setText(text);
}

// ---------------------------------------------------------------------------------------------
// CVCEToolbar

CVCEToolbar::CVCEToolbar(QMainWindow* mainWindow, const char* name)
    : CQuarnToolbar(mainWindow, name)
{
}

CVCEToolbar::~CVCEToolbar() = default;

std::span<const CQuarnToolbar::ButtonRow<CVCEToolbar>> CVCEToolbar::buttonRows()
{
    // The slots are those of ToolbarIEditorExtensions. Monitor and Compare are toggles, so a click
    // flips their checked state before the slot runs, and the slot then has to set it to the
    // console's real mode.
    static const ButtonRow<CVCEToolbar> rows[] = {
        {&CVCEToolbar::m_libraryButton, "LibraryButton", "quarn_ToolbarLibrary.png",
         "Show Library Window", "Library", "1OnShowLibraryWindow()", Plain},
        {&CVCEToolbar::m_importButton, "ImportButton", "quarn_ToolbarImport.png", "Import",
         "Import", "1OnImport()", Plain},
        {&CVCEToolbar::m_monitorButton, "MonitorButton", "quarn_ToolbarMonitor.png", "Monitor",
         "Monitor", "1OnMonitor()", Toggle},
        {&CVCEToolbar::m_editButton, "EditButton", "quarn_ToolbarEdit.png",
         "Edit the selected voice", "Edit", "1OnShowEditWindow()",
         StartsDisabled | SeparatorAfter},
        {&CVCEToolbar::m_storeButton, "StoreButton", "quarn_ToolbarStore.png",
         "Store the current voice", "Store", "1OnStore()", Plain},
        {&CVCEToolbar::m_compareButton, "CompareButton", "quarn_ToolbarCompare.png", "Compare",
         "Compare", "1OnCompare()", Toggle},
    };
    return rows;
}

void CVCEToolbar::CreateButtons()
{
    // The type of this selects the table: createBar() is instantiated for CVCEToolbar and so takes
    // CVCEToolbar::buttonRows() after the common rows.
    createBar(this);
}

void CVCEToolbar::ConnectSignals(QObject* receiver)
{
    connectBar(this, receiver);
}

// ---------------------------------------------------------------------------------------------
// CMPEToolbar

CMPEToolbar::CMPEToolbar(QMainWindow* mainWindow, const char* name)
    : CQuarnToolbar(mainWindow, name)
{
}

CMPEToolbar::~CMPEToolbar() = default;

std::span<const CQuarnToolbar::ButtonRow<CMPEToolbar>> CMPEToolbar::buttonRows()
{
    // The receiver given to ConnectSignals() needs a launchMixer() slot besides the slots of the
    // common rows.
    static const ButtonRow<CMPEToolbar> rows[] = {
        {&CMPEToolbar::m_mixerButton, "MixerButton", "quarn_ToolbarMixerIcon.png",
         "Show Part Mixer", "Mixer", "1launchMixer()", Plain},
    };
    return rows;
}

void CMPEToolbar::CreateButtons()
{
    createBar(this);
}

void CMPEToolbar::ConnectSignals(QObject* receiver)
{
    connectBar(this, receiver);
}

// ---------------------------------------------------------------------------------------------
// ToolbarIEditorExtensions

ToolbarIEditorExtensions::ToolbarIEditorExtensions(IGenericEditorPluginInterface* addOn,
                                                   IClientServices* services,
                                                   QMainWindow* mainWindow)
    : CVCEToolbar(mainWindow, nullptr), m_addOn(addOn), m_services(services)
{
    // The buttons have to exist before they are connected. This object is the receiver, so the
    // slot names in both tables have to match its own slots. Because no name is passed on, the
    // bar's object name is "CQuarnToolbar".
    CreateButtons();
    ConnectSignals(this);
}

ToolbarIEditorExtensions::~ToolbarIEditorExtensions() = default;

void ToolbarIEditorExtensions::ConnectToConsole(IMemAPI* console)
{
    if (!console)
        return;
    static const struct {
        const char* signal;
        const char* slot;
    } connections[] = {
        {"2currentFileNameChanged(const QString&)", "1SetDisplayString(const QString&)"},
        {"2onDirty(bool)", "1OnDirty(bool)"},
        {"2enterCompareMode(bool)", "1OnEnterCompareMode(bool)"},
        // A store or a bulk receive changes the library without a new file name or a change of
        // the edit buffer's dirty state; the dirty mark follows them too.
        {"2voiceStored(int,int)", "1OnLibraryChanged()"},
        {"2voiceLibraryModified()", "1OnLibraryChanged()"},
        {"2documentRestored()", "1OnLibraryChanged()"},
    };
    for (const auto& connection : connections) {
        // A result other than 0 means that the connection failed. It is logged and the remaining
        // signals are still tried.
        if (console->MAPI_signalSlot(connection.signal, this, connection.slot, true) != 0)
            qWarning("toolbar: the console has no signal %s", connection.signal + 1);
    }
    IQuarnVoiceData* voiceData = voiceDataOf(console);
    if (!voiceData)
        return;
    // The signals report only later changes, so the modes the console is already in are fetched
    // once here.
    showMonitorMode(voiceData->monitorMode());
    OnEnterCompareMode(voiceData->compareMode());
}

HRESULT ToolbarIEditorExtensions::EX_postInitialize(IMemAPI* console)
{
    // Has to be set before the label is filled: SetDisplayString() gets its data through memapi(),
    // which returns this pointer. ConnectToConsole() works on its own argument and does not set
    // it.
    m_console = console;
    SetDisplayString(QString());
    return 0;
}

HRESULT ToolbarIEditorExtensions::EX_module(IGenericEditorPluginInterface** out)
{
    return DialogsEditors::moduleOf(m_addOn, out);
}

void ToolbarIEditorExtensions::openEditor(const QUuid& module, int id)
{
    // Takes the window that the call hands back; nothing is done with it. Without client services
    // the request is dropped.
    QWidget* window = nullptr;
    if (m_services)
        m_services->CS_openEditor(module, id, &window, nullptr, true);
}

void ToolbarIEditorExtensions::launchSetup()
{
    openEditor(DialogsModule::guid, DialogsModule::kSetupDialogEditor);
}
void ToolbarIEditorExtensions::launchSave()
{
    openEditor(DialogsModule::guid, DialogsModule::kSaveActionEditor);
}
void ToolbarIEditorExtensions::launchOpen()
{
    openEditor(DialogsModule::guid, DialogsModule::kOpenActionEditor);
}
void ToolbarIEditorExtensions::launchTransmit()
{
    openEditor(DialogsModule::guid, DialogsModule::kTransmitDialogEditor);
}
void ToolbarIEditorExtensions::launchReceive()
{
    openEditor(DialogsModule::guid, DialogsModule::kReceiveDialogEditor);
}
// The voice editor's rows have no button for this slot; its name is the one in CMPEToolbar's row.
void ToolbarIEditorExtensions::launchMixer()
{
    openEditor(LayerAddOnModule::guid, LayerAddOnModule::kPartMixerEditor);
}
void ToolbarIEditorExtensions::launchStore()
{
    openEditor(DialogsModule::guid, DialogsModule::kStoreDialogEditor);
}
void ToolbarIEditorExtensions::OnStore() { launchStore(); }
void ToolbarIEditorExtensions::OnShowLibraryWindow()
{
    openEditor(VoiceLibraryModule::guid, VoiceLibraryModule::kLibraryWindowEditor);
}
void ToolbarIEditorExtensions::OnImport()
{
    openEditor(VoiceLibraryModule::guid, VoiceLibraryModule::kImportDialogEditor);
}
void ToolbarIEditorExtensions::OnShowEditWindow()
{
    openEditor(VoiceLibraryModule::guid, VoiceLibraryModule::kEditSelectedVoiceEditor);
}

QToolButton* ToolbarIEditorExtensions::buttonNamed(const char* objectName) const
{
    return findChild<QToolButton*>(QString::fromLatin1(objectName));
}

void ToolbarIEditorExtensions::showMonitorMode(bool on)
{
    // setChecked() does not emit clicked(), so showing the mode does not run OnMonitor() again.
    if (QToolButton* monitor = buttonNamed("MonitorButton"))
        monitor->setChecked(on);
}

// Both switches send a voice with its progress window, whose loop may see the bar go with the
// page (the session ends): the bar is touched after it only while it is there.
void ToolbarIEditorExtensions::OnMonitor()
{
    IQuarnVoiceData* voiceData = voiceDataOf(memapi());
    if (!voiceData)
        return;
    const QPointer<ToolbarIEditorExtensions> self(this);
    // The new mode is the opposite of the console's, not of the button's. If the mode is off, the
    // click checks the button and true is requested; should the console stay off,
    // showMonitorMode(false) unchecks it again.
    voiceData->setMonitorMode(!voiceData->monitorMode());
    // The click toggled the button; it shows what the console took.
    if (self)
        showMonitorMode(voiceData->monitorMode());
}

void ToolbarIEditorExtensions::OnCompare()
{
    IQuarnVoiceData* voiceData = voiceDataOf(memapi());
    if (!voiceData)
        return;
    const QPointer<ToolbarIEditorExtensions> self(this);
    switchCompareMode(*voiceData, window());
    // A console that could not switch (or nothing stored to compare with) sends no
    // enterCompareMode: the click's toggle is undone.
    if (self)
        OnEnterCompareMode(voiceData->compareMode());
}

// Runs both for the console's enterCompareMode signal and directly from OnCompare() and
// ConnectToConsole(), so it only shows the state and never switches the mode.
void ToolbarIEditorExtensions::OnEnterCompareMode(bool on)
{
    if (QToolButton* compare = buttonNamed("CompareButton"))
        compare->setChecked(on);
    // Storing is blocked while compare mode is on and allowed again when it ends.
    if (QToolButton* store = buttonNamed("StoreButton"))
        store->setEnabled(!on);
}

void ToolbarIEditorExtensions::OnDirty(bool)
{
    // The flag is not passed on, since SetDisplayString() asks the console for the dirty state
    // itself. The empty string is just as unused.
    SetDisplayString(QString());
}

void ToolbarIEditorExtensions::OnLibraryChanged()
{
    SetDisplayString(QString());
}

void ToolbarIEditorExtensions::SetDisplayString(const QString&)
{
    IQuarnVoiceData* voiceData = voiceDataOf(memapi());
    if (!voiceData)
        return;
    QString name = voiceData->getCurrentFileName();
    if (name.isEmpty())
        name = QCoreApplication::translate("@default", "Untitled");
    // A file named "abc" with changes shows as "abc*", and a changed document without a file name
    // as the translated "Untitled" plus "*".
    if (voiceData->isDocDirty())
        name += QLatin1Char('*');
    // The qualified call reaches the base version that writes the label; an unqualified one would
    // be ambiguous in intent and call this override again without end.
    CQuarnToolbar::SetDisplayString(name);
}
