/*
 * Lets the user pick a bank and a voice and stores the edit buffer there under the typed name.
 * execute() reads the edit buffer's bank and name from the console, lists the banks that fit and
 * has updateVoiceList() fill the voice rows before the modal loop starts. m_bankNumbers runs
 * parallel to the bank combo box, and a row's position in the voice list is the voice number, so
 * both orders have to stay as filled. The Store click renames the edit buffer first and stores it
 * second, undoing the rename when the console refuses.
 */
#include "storedialog.h"

#include "controlutilities.h"
#include "dialogs.h"
#include "imemapi.h"
#include "iquarnvoicedata.h"
#include "nameeditor.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>

#include <initializer_list>

namespace {

constexpr int kMaxBanks = 20;
constexpr int kNameLength = 10;
const QChar kYen(0xA5);

// The name as the instrument can keep it: every yen sign becomes a backslash.
QString withoutYen(QString name) { return name.replace(kYen, QLatin1Char('\\')); }

// An empty name passes and so reaches the "Untitled" rule in StoreButton_clicked(). The yen sign
// is 165 and fails, which is why withoutYen() has to run before this check.
bool isAscii(const QString& name)
{
    for (const QChar c : name) {
        if (c.unicode() > 127)
            return false;
    }
    return true;
}

// The text is also the lookup key in the "@default" context. The message box runs its own event
// loop, so a caller that touches its widgets afterwards has to check that they still exist.
void warn(QWidget* parent, const char* text)
{
    NS_Utilities::CDialogs::current().message(
        QMessageBox::Warning, parent, QCoreApplication::translate("@default", "KT5/KT7 Editor"),
        QCoreApplication::translate("@default", text), QMessageBox::Ok, QMessageBox::Ok);
}

} // namespace

StoreDialog::StoreDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : CDialogForm(parent, name, modal, flags)
{
    if (!name)
        setObjectName(QStringLiteral("StoreDialog"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

    StoreButton = new QPushButton(this);
    StoreButton->setObjectName(QStringLiteral("StoreButton"));
    StoreButton->setGeometry(80, 330, 101, 31);
    CancelButton = new QPushButton(this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setGeometry(190, 330, 101, 31);

    groupBox1 = new QGroupBox(this);
    groupBox1->setObjectName(QStringLiteral("groupBox1"));
    groupBox1->setGeometry(11, 1, 270, 70);
    VoiceNameLabel = new QLabel(groupBox1);
    VoiceNameLabel->setObjectName(QStringLiteral("VoiceNameLabel"));
    VoiceNameLabel->setGeometry(11, 10, 70, 21);
    MemoryBankLabel = new QLabel(groupBox1);
    MemoryBankLabel->setObjectName(QStringLiteral("MemoryBankLabel"));
    MemoryBankLabel->setGeometry(6, 40, 69, 20);
    MemBankComboBox = new QComboBox(groupBox1);
    MemBankComboBox->setObjectName(QStringLiteral("MemBankComboBox"));
    MemBankComboBox->setGeometry(80, 40, 180, 20);
    MemBankComboBox->setMaxVisibleItems(kMaxBanks);
    // The same limit as execute() puts on m_bankNumbers: the combo box ignores entries beyond its
    // maximum, and with different limits the two lists would drift apart.
    MemBankComboBox->setMaxCount(kMaxBanks);
    cVoiceNameEdit = new QLineEdit(groupBox1);
    cVoiceNameEdit->setObjectName(QStringLiteral("cVoiceNameEdit"));
    cVoiceNameEdit->setGeometry(80, 10, 180, 20);
    cVoiceNameEdit->setMaxLength(kNameLength);
    selectWholeNameOnFocus(cVoiceNameEdit);

    cVoiceList = new QTreeWidget(this);
    cVoiceList->setObjectName(QStringLiteral("cVoiceList"));
    cVoiceList->setGeometry(10, 80, 271, 240);
    cVoiceList->setAllColumnsShowFocus(true);
    cVoiceList->setRootIsDecorated(false);
    cVoiceList->setHeaderLabels({tr("Column 1")});
    cVoiceList->addTopLevelItem(new QTreeWidgetItem(QStringList{tr("New Item")}));

    languageChange();
    resize(QSize(294, 373).expandedTo(minimumSizeHint()));

    setTabOrder(MemBankComboBox, StoreButton);
    setTabOrder(StoreButton, CancelButton);

    connect(CancelButton, SIGNAL(clicked()), this, SLOT(CancelButton_clicked()));
    connect(StoreButton, SIGNAL(clicked()), this, SLOT(StoreButton_clicked()));
    connect(MemBankComboBox, SIGNAL(activated(int)), this, SLOT(MemBankComboBox_activated(int)));
    connect(cVoiceNameEdit, SIGNAL(textChanged(QString)), this,
            SLOT(checkInputVoiceName(QString)));
    // Store waits for a voice to store into: without one chosen, Return stores nothing.
    connect(cVoiceList, &QTreeWidget::itemSelectionChanged, this,
            [this] { StoreButton->setEnabled(!cVoiceList->selectedItems().isEmpty()); });
    // Comes last because it needs the list and replaces the single placeholder column and row made
    // above.
    init();
}

StoreDialog::~StoreDialog() { destroy(); }

void StoreDialog::languageChange()
{
    setWindowTitle(tr("Store Voice"));
    StoreButton->setText(tr("Store"));
    StoreButton->setShortcut(QKeySequence(tr("Return")));
    CancelButton->setText(tr("Cancel"));
    CancelButton->setShortcut(QKeySequence(tr("Esc")));
    groupBox1->setTitle(QString());
    VoiceNameLabel->setText(tr("Voice Name:"));
    MemoryBankLabel->setText(tr("Memory Bank:"));
    NS_Utilities::keepTextFitted(VoiceNameLabel);
    NS_Utilities::keepTextFitted(MemoryBankLabel);
    if (QTreeWidgetItem* header = cVoiceList->headerItem()) {
        header->setText(0, tr("No."));
        if (cVoiceList->columnCount() > 1)
            header->setText(1, tr("Voice Name"));
    }
}

void StoreDialog::init()
{
    m_nameAtOpening.clear();
    cVoiceList->clear();
    cVoiceList->setHeaderLabels({tr("No."), tr("Voice Name")});
    cVoiceList->setColumnWidth(1, 300);
    cVoiceList->setSortingEnabled(true);
    cVoiceList->sortByColumn(0, Qt::AscendingOrder);
    // The voice number is taken from the row's position. A clickable header would let the user
    // reverse the sort and break that match.
    cVoiceList->header()->setSectionsClickable(false);
}

void StoreDialog::destroy() {}

// With m_bankNumbers {2, 5}, entry 1 gives bank 5. An empty combo box has the current index -1,
// which gives -1 here too.
int StoreDialog::currentBank() const
{
    const int entry = MemBankComboBox->currentIndex();
    return entry >= 0 && entry < m_bankNumbers.size() ? m_bankNumbers.at(entry) : -1;
}

void StoreDialog::execute()
{
    const QPointer<StoreDialog> self(this);
    const IMemAPI* console = memapi();
    IQuarnVoiceData* data = voiceDataOf(console);
    if (!data) {
        // The dialog needs a console to store anything.
        deleteLater();
        return;
    }
    short editBank = 0, editVoice = 0;
    bool notStored = false;
    data->getEditBufferVoice(editBank, editVoice, notStored);
    const QString editBankName = data->bankName(editBank);

    data->ObserveEditVoiceName();
    cVoiceNameEdit->setText(data->getEditVoiceName());
    console->MAPI_signalSlot(SIGNAL(editVoiceNameChanged(QString,int)), this,
                             SLOT(OnEditVoiceNameChanged(QString,int)), true);

    // The first four characters select the banks to offer: an edit bank named "Voice 2" would give
    // "Voic", and a bank is listed only if its name contains that.
    const QString prefix = editBankName.left(4);
    // Read back from the field and not from the console, so it is already cut to kNameLength
    // characters and its yen signs are replaced.
    m_nameAtOpening = cVoiceNameEdit->text();

    MemBankComboBox->clear();
    m_bankNumbers.clear();
    for (short bank = 0;; ++bank) {
        const QString name = data->bankName(bank);
        if (name.isEmpty())
            break;
        if (m_bankNumbers.size() < kMaxBanks && data->isBankEditable(bank)
            && name.contains(prefix) && !name.contains(QLatin1String("Current"))) {
            MemBankComboBox->addItem(name);
            m_bankNumbers.append(bank);
        }
    }
    // The edit buffer's own bank when it is listed, else the first.
    const int editEntry = int(m_bankNumbers.indexOf(editBank));
    // setCurrentIndex() does not emit activated(), so the voice list needs the explicit call
    // below. With no bank listed the index stays -1 and the voice list stays empty.
    MemBankComboBox->setCurrentIndex(editEntry >= 0 ? editEntry : 0);

    updateVoiceList();
    exec();
    if (self)
        deleteLater();
}

void StoreDialog::updateVoiceList()
{
    cVoiceList->clear();
    StoreButton->setEnabled(false);
    IQuarnVoiceData* data = voiceDataOf(memapi());
    if (!data)
        return;
    short editBank = 0, editVoice = 0;
    bool notStored = false;
    data->getEditBufferVoice(editBank, editVoice, notStored);
    const int bank = currentBank();
    if (bank < 0)
        return;
    QTreeWidgetItem* editRow = nullptr;
    // The list ends at the first voice the bank does not have (a null name); a voice without a
    // name is still a place to store into. An edit buffer that no voice of the library holds
    // (received, new, its voice written over) points at no row: the person chooses one.
    for (short n = 0;; ++n) {
        QString category;
        const QString name = data->voiceNameCategory(short(bank), n, category);
        if (name.isNull())
            break;
        // Numbers are shown from 1 and padded to three places because the column sorts as text: "
        // 2" comes before " 10", while a plain "2" would come after "10". The order holds up to
        // 999.
        auto* row = new QTreeWidgetItem(
            QStringList{QString::asprintf("%3d", n + 1), name});
        cVoiceList->addTopLevelItem(row);
        // Only the voice number is compared, not the bank: after a change of bank the row with the
        // same number is preselected.
        if (!notStored && n == editVoice)
            editRow = row;
    }
    if (editRow)
        cVoiceList->setCurrentItem(editRow);
    StoreButton->setEnabled(editRow != nullptr);
}

void StoreDialog::MemBankComboBox_activated(int) { updateVoiceList(); }

void StoreDialog::OnEditVoiceNameChanged(const QString& name, int)
{
    cVoiceNameEdit->setText(name);
}

void StoreDialog::checkInputVoiceName(const QString& name)
{
    // setText() emits textChanged() and enters this slot again, but the new text has no yen sign,
    // so it ends there. Names set by OnEditVoiceNameChanged() pass through here as well.
    if (name.contains(kYen))
        cVoiceNameEdit->setText(withoutYen(name));
}

void StoreDialog::CancelButton_clicked() { QDialog::reject(); }

void StoreDialog::StoreButton_clicked()
{
    IQuarnVoiceData* data = voiceDataOf(memapi());
    const QList<QTreeWidgetItem*> selected = cVoiceList->selectedItems();
    const int bank = currentBank();
    if (!data || selected.isEmpty() || bank < 0)
        return;
    // The ascending sort makes the row position the zero-based voice number: the row shown as 12
    // is voice 11.
    const int voice = cVoiceList->indexOfTopLevelItem(selected.first());
    const QString name = withoutYen(cVoiceNameEdit->text());
    // The warning's loop and the send back that a store ends an audition with (its progress
    // window) may see the dialog go with the page (the session ends).
    const QPointer<StoreDialog> self(this);
    if (!isAscii(name)) {
        warn(this, "Use the ASCII characters only");
        if (self)
            cVoiceNameEdit->setText(m_nameAtOpening);
        return;
    }
    int type = 0;
    QString typeName;
    data->getEditVoiceType(type, typeName);
    const QString previousName = data->getEditVoiceName();
    // Only spaces count as blank: "   " becomes "Untitled", while " A " keeps its spaces.
    const bool blank = QString(name).remove(QLatin1Char(' ')).isEmpty();
    // storeEditBuffer() takes no name, so the edit buffer has to carry the new one before the
    // call.
    data->setEditVoiceName(blank ? QStringLiteral("Untitled") : name, type);
    if (!data->storeEditBuffer(short(bank), short(voice))) {
        // Nothing was stored: the edit buffer keeps its name, the field what the user typed, and
        // the dialog stays open for another choice.
        data->setEditVoiceName(previousName, type);
        // The rename and its undoing can come back through OnEditVoiceNameChanged() and overwrite
        // what was typed.
        cVoiceNameEdit->setText(name);
        warn(this, "The voice could not be stored.");
        return;
    }
    // Ends the exec() in execute(), which then schedules the deletion.
    if (self)
        QDialog::accept();
}
