/*
 * Lets the user pick a voice file, has the console load it, and shows its banks and the voices of
 * the chosen bank. Opening a file releases the previous one, registers the new handle for drags
 * and then fills the bank list, which in turn fills the voice list. Choosing a voice makes its
 * list the add-on's copy target and, with Monitor on, passes the voice to setMonitorVoice. All of
 * this hangs on one file handle: while it is null, the fill and audition steps return at once. The
 * console and the add-on are reached through virtual getters that return null here, so a derived
 * class has to supply them.
 */
#include "ImportDialog.h"

#include "LibraryDragObjects.h"
#include "VoiceLibrary_addon.h"
#include "controlutilities.h"
#include "dialogs.h"
#include "voicedrag.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kLabelWidth = 60;
constexpr int kFileNameMinimumWidth = 128;
constexpr QSize kInitialSize(304, 310);
// The bank numbers the console answers fit its 16-bit bank argument.
constexpr int kLastBank = 0x7FFF;

// Entries are parted by ";;" and carry their patterns in parentheses, the form Qt file dialogs
// parse.
const char kFileFilter[] =
    "KT5/KT7 & QUARN ZT6/7/8 Voice Editor files (*.vxa);;"
    "QUARN-RACK ZT Voice Editor Files (*.vxb);;"
    "QUARN-RACK Voice Editor files (*.vxc);;"
    "QUARN Voice Editor files (*.vxd);;"
    "KT5/KT7 & QUARN ZT6/7/8 Multi Part Editor files (*.vxm *.vxn);;"
    "All files (*.*)";

// Texts are looked up under the context "ImportDialog" here and "@default" below; a text moved
// from one helper to the other misses its translation and shows the source text.
QString trForm(const char* text) { return QCoreApplication::translate("ImportDialog", text); }

QString trDefault(const char* text) { return QCoreApplication::translate("@default", text); }

// The part of a path after its last "/", then after its last backslash.
QString fileNameOf(const QString& path)
{
    // With no separator lastIndexOf gives -1, so mid starts at 0 and keeps the whole text.
    // "a/b\c.vxa" becomes "b\c.vxa" here and "c.vxa" on the next line.
    QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    return name.mid(name.lastIndexOf(QLatin1Char('\\')) + 1);
}

// The folder of the last file an import dialog opened: the next open, in any import dialog,
// starts there; before the first, the process's current folder. The process's current folder
// itself is left alone: the host and the rest of the process resolve relative names against it.
QString& lastImportFolder()
{
    static QString folder;
    return folder;
}

QLabel* rowLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setFixedWidth(kLabelWidth);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The row labels keep their width: a text wider than it reads in a smaller font.
    NS_Utilities::keepTextFitted(label);
    return label;
}

// The button gets its text later, in languageChange; the fixed policy then holds it at the size
// that text asks for.
QPushButton* fixedButton(QWidget* parent, const char* name)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

} // namespace

// Builds three rows, file, bank and Monitor/Close; init then inserts the voice list between the
// last two.
ImportDialog::ImportDialog(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    setObjectName(QLatin1String(name ? name : "ImportDialog"));

    ImportDialogLayout = new QVBoxLayout(this);
    ImportDialogLayout->setObjectName(QStringLiteral("ImportDialogLayout"));
    ImportDialogLayout->setContentsMargins(11, 11, 11, 11);
    ImportDialogLayout->setSpacing(6);

    layout23 = new QHBoxLayout;
    layout23->setObjectName(QStringLiteral("layout23"));
    layout23->setSpacing(6);
    textLabel1 = rowLabel(this, "textLabel1");
    FilenameLabel = new QLabel(this);
    FilenameLabel->setObjectName(QStringLiteral("FilenameLabel"));
    FilenameLabel->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    FilenameLabel->setMinimumWidth(kFileNameMinimumWidth);
    FilenameLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    FilenameLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    OpenButton = fixedButton(this, "OpenButton");
    layout23->addWidget(textLabel1);
    layout23->addWidget(FilenameLabel);
    layout23->addWidget(OpenButton);
    ImportDialogLayout->addLayout(layout23);

    layout12 = new QHBoxLayout;
    layout12->setObjectName(QStringLiteral("layout12"));
    layout12->setSpacing(6);
    textLabel2 = rowLabel(this, "textLabel2");
    ImportBankList = new QComboBox(this);
    ImportBankList->setObjectName(QStringLiteral("ImportBankList"));
    ImportBankList->setEditable(false);
    ImportBankList->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    layout12->addWidget(textLabel2);
    layout12->addWidget(ImportBankList);
    ImportDialogLayout->addLayout(layout12);

    layout3 = new QHBoxLayout;
    layout3->setObjectName(QStringLiteral("layout3"));
    layout3->setSpacing(6);
    MonitorCheck = new QCheckBox(this);
    MonitorCheck->setObjectName(QStringLiteral("MonitorCheck"));
    CloseButton = fixedButton(this, "CloseButton");
    layout3->addWidget(MonitorCheck);
    layout3->addWidget(CloseButton);
    ImportDialogLayout->addLayout(layout3);

    // The texts go in before the resize because the minimum size hint depends on them. The voice
    // list does not exist yet, so it has no part in that hint.
    languageChange();
    resize(kInitialSize.expandedTo(minimumSizeHint()));

    connect(MonitorCheck, &QCheckBox::stateChanged, this, &ImportDialog::monitorChanged);
    // In the workspace the dialog sits in a frame: Close closes the frame, which closes the
    // dialog, as the frame's own close box does; otherwise an empty frame would stay.
    connect(CloseButton, &QPushButton::clicked, this, [this] {
        if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
            frame->close();
        else
            close();
    });
    connect(OpenButton, &QPushButton::clicked, this, &ImportDialog::openFile);
    // activated reports the user's choices only, not setCurrentIndex, which is why updateLists
    // calls bankChanged itself.
    connect(ImportBankList, &QComboBox::activated, this, &ImportDialog::bankChanged);
    init();
}

// Virtual calls made from here reach this class's own GetOwnerModule, which returns null, so the
// add-on's copy target is not touched at this stage. If a derived class has already released the
// file, this does nothing.
ImportDialog::~ImportDialog() { releaseImportFile(); }

// The list is made with the constructor that takes no owner, so its voices can be dragged out but
// not renamed, and it takes no drops.
void ImportDialog::init()
{
    m_importFile = nullptr;
    ImportVoicesList = new ZListView(this);
    ImportVoicesList->setObjectName(QStringLiteral("ImportVoicesList"));
    ImportVoicesList->setColumnCount(2);
    ImportVoicesList->setHeaderLabels({trDefault("No."), trDefault("Voice Name")});
    // Index 2 puts the list below the file row (0) and the bank row (1) and pushes the
    // Monitor/Close row down to 3.
    ImportDialogLayout->insertWidget(2, ImportVoicesList);
    ImportVoicesList->setSortingEnabled(true);
    // The sort compares text, which works because bankChanged pads the numbers to three
    // characters.
    ImportVoicesList->sortByColumn(0, Qt::AscendingOrder);
    // After the sorting, which makes the headers clickable; the order is fixed.
    ImportVoicesList->header()->setSectionsClickable(false);
    ImportVoicesList->header()->setSortIndicatorShown(false);
    connect(ImportVoicesList, &QTreeWidget::itemSelectionChanged, this,
            &ImportDialog::voiceChanged);
}

// Also empties the file name label, so a call while a file is open leaves the name blank until the
// next open.
void ImportDialog::languageChange()
{
    setWindowTitle(trForm("Import"));
    textLabel1->setText(trForm("File Name:"));
    FilenameLabel->setText(QString());
    OpenButton->setText(trForm("&Open File"));
    // Setting a button's text replaces its shortcut with the mnemonic in that text, so each
    // setShortcut has to follow its setText.
    OpenButton->setShortcut(QKeySequence(trForm("Alt+O")));
    textLabel2->setText(trForm("Memory:"));
    MonitorCheck->setText(trForm("&Monitor"));
    MonitorCheck->setShortcut(QKeySequence(trForm("Alt+M")));
    CloseButton->setText(trForm("&Close"));
    CloseButton->setShortcut(QKeySequence(trForm("Alt+C")));
}

// Asks memapi afresh on each call instead of keeping the pointer; the callers test the result for
// null.
IQuarnVoiceData* ImportDialog::voiceData() { return voiceDataOf(memapi()); }

// ---------------------------------------------------------------------------------------------
// The file

void ImportDialog::openFile()
{
    const QString& folder = lastImportFolder();
    // The file dialog's loop may see the window go (closed down with the editor's windows).
    const QPointer<ImportDialog> self(this);
    QString path = NS_Utilities::CDialogs::current().openFileName(
        folder.isEmpty() ? QDir::currentPath() : folder, QLatin1String(kFileFilter),
        trDefault("Choose a File to Open"), nullptr);
    if (!self)
        return;
    // A link is replaced by its target, so the label and the remembered folder are the target's. A
    // link whose target is missing gives an empty path, and the load below is skipped.
    if (!path.isEmpty() && QFileInfo(path).isSymLink())
        path = QFileInfo(path).canonicalFilePath();
    IQuarnVoiceData* data = voiceData();
    if (!path.isEmpty() && data) {
        // The old file is closed before the new one is loaded, so a failed load leaves no file
        // open. That is why the failure branch empties the lists.
        releaseImportFile();
        m_importFile = data->loadImportFile(path);
        if (m_importFile) {
            // Remembers which console object made the handle, since memapi may return another one
            // by the time the file is closed.
            m_fileDocument = memapi()->MAPI_qself();
            TVoiceDragRegistry::instance().registerImportFile(m_importFile, memapi());
            FilenameLabel->setText(fileNameOf(path));
            // Written only after a successful load, so a cancelled or failed open leaves the
            // starting folder as it was.
            lastImportFolder() = QFileInfo(path).absolutePath();
        } else {
            FilenameLabel->setText(QString());
            clearLists();
        }
        ImportVoicesList->setImportFile(m_importFile);
    }
    // Runs after a cancel too: with a file still open the lists are read again and go back to the
    // first bank. After a failed load the handle is null and the call returns at once.
    updateLists();
}

void ImportDialog::releaseImportFile()
{
    if (!m_importFile)
        return;
    // The member is cleared before anyone else is told, so code called from the steps below sees
    // no open file, and a second release returns at the top.
    void* file = m_importFile;
    m_importFile = nullptr;
    TVoiceDragRegistry::instance().unregisterImportFile(file);
    if (ImportVoicesList) {
        ImportVoicesList->setImportFile(nullptr);
        if (VoiceLibraryAddOn* addOn = GetOwnerModule()) {
            // Another list may have become the copy target since; only this dialog's own list is
            // withdrawn.
            if (addOn->GetCopyTarget() == ImportVoicesList)
                addOn->SetCopyTarget(nullptr);
        }
    }
    // The console that opened the file closes it, ending an audition of one of its voices.
    auto* data = dynamic_cast<IQuarnVoiceData*>(m_fileDocument.data());
    // The tracked pointer is null if the console's document is already destroyed. The cast then
    // gives null and no close call is made.
    m_fileDocument = nullptr;
    if (data)
        data->closeImportFile(file);
}

// The map is indexed by position in the bank list, so the two are emptied together.
void ImportDialog::clearLists()
{
    ImportBankList->clear();
    ImportVoicesList->clear();
    m_bankMap.clear();
}

// ---------------------------------------------------------------------------------------------
// Banks and voices

void ImportDialog::updateLists()
{
    IQuarnVoiceData* data = voiceData();
    if (!data || !m_importFile)
        return;
    ImportBankList->clear();
    m_bankMap.clear();
    // The first empty name ends the file's banks, while a left-out bank still uses up its number.
    // If bank 1 of banks 0 to 2 is left out, the map is {0, 2} and position 1 opens bank 2.
    for (int bank = 0; bank <= kLastBank; ++bank) {
        const QString name = data->importBankName(m_importFile, short(bank));
        if (name.isEmpty())
            break;
        if (name.contains(QLatin1String("Plug-in")))
            continue;
        ImportBankList->addItem(name);
        m_bankMap.append(bank);
    }
    // Changing the index from code does not emit activated, so the voices are filled by the direct
    // call. With no banks listed, that call just empties the voice list.
    ImportBankList->setCurrentIndex(0);
    bankChanged(0);
}

void ImportDialog::bankChanged(int position)
{
    IQuarnVoiceData* data = voiceData();
    if (!data || !m_importFile)
        return;
    // Cleared before the position is checked, so an invalid position leaves an empty list rather
    // than the previous bank's voices.
    ImportVoicesList->clear();
    if (position < 0 || position >= m_bankMap.size())
        return;
    const int bank = m_bankMap.at(position);
    // The bank limit serves for voices too, because the voice number is also passed as a short.
    for (int voice = 0; voice <= kLastBank; ++voice) {
        const QString name = data->importVoiceName(m_importFile, short(bank), short(voice));
        if (name.isEmpty())
            break;
        // The item carries the zero-based voice while column 0 shows it plus one: voice 0 reads "
        // 1" and voice 9 reads " 10", which sorts before "100".
        auto* item = new ZListViewItem(ImportVoicesList, QString::asprintf("%3d", voice + 1),
                                       name, bank, voice);
        item->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
        // NoUpdate makes the first voice current without selecting it. Keyboard movement starts
        // there, yet no selection change is emitted, so filling the list auditions nothing.
        if (voice == 0)
            ImportVoicesList->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    }
    // The list was created with bank 0, so its own bank has to follow the bank its items carry.
    ImportVoicesList->setBank(bank);
}

// ---------------------------------------------------------------------------------------------
// Audition and the copy target

// Monitor on auditions the current voice; Monitor off is a way out of the audition, as the tool
// bar's is: the instrument gets the edit buffer back.
void ImportDialog::monitorChanged(int)
{
    // Goes through voiceChanged for its checks on the file and the current item; this also makes
    // the voice's list the copy target.
    if (MonitorCheck->isChecked())
        voiceChanged();
    else if (VoiceLibraryAddOn* addOn = GetOwnerModule())
        addOn->EndAudition(AuditionEnd::Any);
}

// Does nothing here: the place for a derived class to start the audition of the given voice of the
// given file.
void ImportDialog::setMonitorVoice(int, int, ImportFile) {}

// Works on the current item, not on the whole selection, so with several rows selected one voice
// is auditioned.
void ImportDialog::voiceChanged()
{
    auto* item = dynamic_cast<ZVoiceItem*>(ImportVoicesList->currentItem());
    if (!m_importFile || !item)
        return;
    if (VoiceLibraryAddOn* addOn = GetOwnerModule())
        addOn->SetCopyTarget(item->GetOwner());
    if (MonitorCheck->isChecked())
        setMonitorVoice(item->bank(), item->voice(), m_importFile);
}

void ImportDialog::focusInEvent(QFocusEvent* e)
{
    QWidget::focusInEvent(e);
    // With no current voice the copy target is set to null, whichever list held it before.
    if (VoiceLibraryAddOn* addOn = GetOwnerModule())
        addOn->SetCopyTarget(ImportVoicesList->currentItem() ? ImportVoicesList : nullptr);
}

// The file stays open: closing a widget may only hide it, so the handle is kept until another file
// is opened or the dialog is destroyed.
void ImportDialog::closeEvent(QCloseEvent* e)
{
    if (VoiceLibraryAddOn* addOn = GetOwnerModule()) {
        if (addOn->GetCopyTarget() == ImportVoicesList)
            addOn->SetCopyTarget(nullptr);
        if (m_importFile)
            addOn->EndAudition(AuditionEnd::ImportVoice, m_importFile);
    }
    e->accept();
}
