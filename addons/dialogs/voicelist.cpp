/*
 * Lets the user pick a drum key's voice from a list and writes the highlighted voice to the
 * console while browsing. execute() reads the present voice, builds the tables m_banks and
 * m_voices and fills the list for the stored search mode. Both modes share BankComboBox and
 * VoiceListBox, so m_searchMode decides what their rows mean. The filling paths end in
 * refillList(), which writes through setupAudition(), currentVoice() and setMemAPI(). The tables
 * must therefore exist, and m_searchMode must be right, before a list is filled. accept() writes
 * the choice once more, while reject() writes back the voice read at opening.
 */
#include "voicelist.h"

#include "imemapi.h"
#include "iquarnvoicedata.h"
#include "settingsstore.h"
#include "zlistbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr int kVoiceNameTable = 7;
// Programs run from 0 to 127 in each bank.
constexpr int kProgramsPerBank = 128;
const QString kVoiceNumberAddress = QStringLiteral("FEkDrumKey/kDrmKeyVoiceNumber");

// The order must match the SearchMode enum, because the combo box index is used directly as the
// mode and is stored in the settings.
const char* const kSearchModes[] = {"Bank", "Category"};

// The voice categories: code and name, row index = entry of the category combo box.
struct VoiceCategory {
    const char* code;
    const char* name;
};
constexpr VoiceCategory kCategories[] = {
    {"--", "-------"},       {"Ap", "A.Piano"},      {"Kb", "Keyboard"},
    {"Or", "Organ"},         {"Gt", "Guitar/Plucked"}, {"Ba", "Bass"},
    {"St", "Strings"},       {"Br", "Brass"},        {"Rp", "Reed/Pipe"},
    {"Ld", "Syn.Lead"},      {"Pd", "Syn.Pad/Choir"}, {"Sc", "Syn.Comp"},
    {"Cp", "Chromatic Perc"}, {"Dr", "Drum/Perc"},   {"Se", "Sound Effect"},
    {"Me", "Musical FX"},    {"Co", "Combination"},
};
// Also serves as the row for voices whose code is not in the table: valid rows are 0 to 16, and 17
// means unknown.
constexpr int kCategoryCount = int(std::size(kCategories));

// The code of a category row; a row past the table stands for voices without a known
// category, whose code is empty.
QString categoryCode(int row)
{
    return row >= 0 && row < kCategoryCount ? QString::fromLatin1(kCategories[row].code)
                                            : QString();
}

// Exact, case-sensitive search for the table row of a code: "Ba" gives 5, and a code that is not
// listed gives kCategoryCount (17), which categoryCode() turns back into an empty code.
int categoryRowOf(const QString& code)
{
    for (int row = 0; row < kCategoryCount; ++row) {
        if (code == QLatin1String(kCategories[row].code))
            return row;
    }
    return kCategoryCount;
}

// The drum key's voice number: MSB in bits 16-23, LSB in 8-15, program in 0-7.
int voiceNumber(int voice, int lsb, int msb)
{
    // Example: msb 63, lsb 2 and voice 5 give 0x3F0205. The masks keep a part that is out of range
    // from spilling into its neighbours; -1 would be packed as 255.
    return (msb & 0xFF) << 16 | (lsb & 0xFF) << 8 | (voice & 0xFF);
}

// The drum key's voice number parameter: (element, param, drum key); false without one.
bool voiceNumberAddress(const IMemAPI& console, int& element, int& param, int& drumKey)
{
    IQuarnVoiceData* data = voiceDataOf(&console);
    if (!data)
        return false;
    IMemAPI::TCompleteAddress parsed{0, nullptr};
    console.MAPI_parse(parsed, &kVoiceNumberAddress);
    // Takes over the array that the parse allocated, before the checks below, so that it is freed
    // on every way out.
    const std::unique_ptr<IMemAPI::TSingleAddress[]> entries(parsed.entries);
    if (parsed.count <= 0 || !entries)
        return false;
    // Only the first entry of the parsed address is used; the drum key comes from the voice data,
    // not from the parse.
    element = entries[0].element;
    param = entries[0].param;
    drumKey = data->getCurrDrumKeyChannel();
    return true;
}

} // namespace

VoiceList::VoiceList(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : CDialogForm(parent, name, modal, flags)
{
    if (!name)
        setObjectName(QStringLiteral("VoiceList"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Limits the width to 300 while the height stays free, so enlarging the dialog lengthens the
    // voice list.
    setMaximumSize(300, 32767);

    VoiceListLayout = new QVBoxLayout(this);
    VoiceListLayout->setObjectName(QStringLiteral("VoiceListLayout"));
    VoiceListLayout->setContentsMargins(11, 11, 11, 11);
    VoiceListLayout->setSpacing(6);

    layout13 = new QVBoxLayout;
    layout13->setObjectName(QStringLiteral("layout13"));
    layout13->setSpacing(6);
    unnamedLayout = new QHBoxLayout;
    unnamedLayout->setObjectName(QStringLiteral("unnamedLayout"));
    unnamedLayout->setSpacing(6);
    SearchModeComboBox = new QComboBox(this);
    SearchModeComboBox->setObjectName(QStringLiteral("SearchModeComboBox"));
    unnamedLayout->addWidget(SearchModeComboBox);
    BankComboBox = new QComboBox(this);
    BankComboBox->setObjectName(QStringLiteral("BankComboBox"));
    unnamedLayout->addWidget(BankComboBox);
    layout13->addLayout(unnamedLayout);
    VoiceListBox = new ZListBox(this, "VoiceListBox");
    VoiceListBox->setMinimumSize(0, 200);
    layout13->addWidget(VoiceListBox);
    VoiceListLayout->addLayout(layout13);

    layout15 = new QHBoxLayout;
    layout15->setObjectName(QStringLiteral("layout15"));
    layout15->setSpacing(6);
    AuditionCheckBox = new QCheckBox(this);
    AuditionCheckBox->setObjectName(QStringLiteral("AuditionCheckBox"));
    layout15->addWidget(AuditionCheckBox);
    layout15->addItem(new QSpacerItem(21, 21, QSizePolicy::Expanding, QSizePolicy::Minimum));
    OKButton = new QPushButton(this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    OKButton->setDefault(true);
    layout15->addWidget(OKButton);
    CancelButton = new QPushButton(this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout15->addWidget(CancelButton);
    VoiceListLayout->addLayout(layout15);

    // The texts have to be set before resize(), because minimumSizeHint() depends on them.
    languageChange();
    resize(QSize(273, 313).expandedTo(minimumSizeHint()));

    connect(OKButton, SIGNAL(clicked()), this, SLOT(accept()));
    connect(CancelButton, SIGNAL(clicked()), this, SLOT(reject()));
    // activated() is emitted for a user's choice and not for setCurrentIndex(), so the update
    // methods can move the combo box without coming back into selectBank().
    connect(BankComboBox, SIGNAL(activated(int)), this, SLOT(selectBank(int)));
    // This signal also follows highlight changes made by code, which is why refillList() blocks it
    // while it rebuilds the list.
    connect(VoiceListBox, SIGNAL(currentRowChanged(int)), this, SLOT(selectVoice(int)));
    connect(AuditionCheckBox, SIGNAL(stateChanged(int)), this, SLOT(selectVoice(int)));
    connect(SearchModeComboBox, SIGNAL(activated(int)), this, SLOT(selectSearchMode(int)));
}

void VoiceList::languageChange()
{
    setWindowTitle(tr("Voice List"));
    AuditionCheckBox->setText(tr("Monitor"));
    OKButton->setText(tr("OK"));
    CancelButton->setText(tr("Cancel"));
}

int VoiceList::searchMode() { return SearchModeComboBox->currentIndex(); }

// The channel goes into the voice name lookup of voiceText(), so it must be set before execute()
// builds the tables and lists.
void VoiceList::setChannel(int channel) { m_channel = channel; }

// ---- the drum key's voice number

void VoiceList::getMemAPI(int& voice, int& lsb, int& msb)
{
    const IMemAPI* console = memapi();
    int element = 0, param = 0, drumKey = 0;
    // On failure the arguments keep their values. execute() relies on this: it presets -1 and can
    // tell afterwards that nothing was read.
    if (!console || !voiceNumberAddress(*console, element, param, drumKey))
        return;
    const int value = console->MAPI_getIndParam(short(element), short(param), short(drumKey),
                                                false, nullptr);
    // Reverses voiceNumber(): 0x3F0205 gives voice 5, lsb 2 and msb 63.
    voice = value & 0xFF;
    lsb = (value >> 8) & 0xFF;
    msb = (value >> 16) & 0xFF;
}

// The unnamed last argument has no effect here: browsing, OK and Cancel all write in the same way.
void VoiceList::setMemAPI(int voice, int lsb, int msb, bool)
{
    IMemAPI* console = memapi();
    int element = 0, param = 0, drumKey = 0;
    if (!console || !voiceNumberAddress(*console, element, param, drumKey))
        return;
    console->MAPI_setIndParam(short(element), short(param), short(drumKey),
                              voiceNumber(voice, lsb, msb), 0, IMemAPI::ePostMarkSendDirty);
}

// ---- the tables of banks and voices

void VoiceList::makeDataMap()
{
    // Emptied before the console is checked, so without voice data both tables are empty and not
    // left over from before.
    m_banks.clear();
    m_voices.clear();
    const IMemAPI* console = memapi();
    IQuarnVoiceData* data = voiceDataOf(console);
    if (!data)
        return;
    // The bank list has no count; the first empty name ends it. Each bank before that is appended,
    // so n is also its index in m_banks, and this is what VoiceEntry::bankIndex holds.
    for (short n = 0;; ++n) {
        short tableId = 0, msb = 0, lsb = 0;
        DisplayBank bank;
        bank.name = data->nthDisplayBank(n, tableId, msb, lsb);
        if (bank.name.isEmpty())
            break;
        bank.lsb = lsb;
        bank.msb = msb;
        bank.tableId = tableId;
        bank.shortName = data->shortBankName(msb, lsb);
        m_banks.append(bank);
        for (int program = 0; program < kProgramsPerBank; ++program) {
            QString category;
            data->voiceNameCategory(tableId, short(program), category);
            const QString text = voiceText(program, lsb, msb);
            // Programs without a name are skipped, so a voice id cannot be worked out from bank
            // and program. If the first bank has 100 named voices, the second bank's first voice
            // gets id 100, not 128.
            if (text.isEmpty())
                continue;
            // The short bank name is put in front because category mode mixes voices of several
            // banks in one list.
            m_voices.append({program, int(n), category,
                             bank.shortName + QLatin1Char('-') + text});
        }
    }
}

QString VoiceList::voiceText(int program, int lsb, int msb) const
{
    QString text;
    // Without a console the text stays empty, which callers treat as no voice.
    if (const IMemAPI* console = memapi())
        console->MAPI_getDisplayStringForValue(short(m_channel), kVoiceNameTable, &text, nullptr,
                                               program, 0, short(lsb), short(msb));
    return text;
}

int VoiceList::getVoiceID(int voice, int lsb, int msb)
{
    for (int bankIndex = 0; bankIndex < m_banks.size(); ++bankIndex) {
        // The search goes on after a matching bank that lacks the program, so a later bank with
        // the same lsb and msb is tried too.
        if (m_banks.at(bankIndex).lsb != lsb || m_banks.at(bankIndex).msb != msb)
            continue;
        for (int id = 0; id < m_voices.size(); ++id) {
            if (m_voices.at(id).program == voice && m_voices.at(id).bankIndex == bankIndex)
                return id;
        }
    }
    // Not found gives 0, which is also the id of the first voice. With an empty table even 0 is
    // out of range, so callers must check it against m_voices.size().
    return 0;
}

// ---- the list

void VoiceList::refillList(const QStringList& texts, int row)
{
    {
        // The inner block ends the blocking before the steps below. Without the blocker, changes
        // of the current row during the rebuild could write voices that the user never chose.
        const QSignalBlocker quiet(VoiceListBox);
        VoiceListBox->clear();
        VoiceListBox->addItems(texts);
        // A row outside the list, such as -1 for an empty one, highlights nothing here.
        if (row >= 0 && row < texts.size())
            VoiceListBox->setCurrentRow(row);
    }
    // Refreshes the view of the current entry, which the blocked signals left behind.
    VoiceListBox->scrollToItem(VoiceListBox->currentItem());
    OKButton->setEnabled(VoiceListBox->count() > 0);
    // The one write for the new highlight, made by hand because the signal that normally triggers
    // it was blocked.
    setupAudition();
}

void VoiceList::BANK_init()
{
    // Fills the combo box in the order of m_banks, so its index can be used as a bank index.
    BankComboBox->clear();
    for (const DisplayBank& bank : std::as_const(m_banks))
        BankComboBox->addItem(bank.name);
}

void VoiceList::BANK_updateList(int voice, int lsb, int msb)
{
    int bankIndex = -1;
    for (int n = 0; n < m_banks.size(); ++n) {
        if (m_banks.at(n).msb == msb && m_banks.at(n).lsb == lsb) {
            bankIndex = n;
            break;
        }
    }
    // Ends the recursion. Both fallbacks below call this method again for the first voice of the
    // first bank; if that bank has no voices either, this flag lets the call go on with an empty
    // list instead of calling itself forever.
    const bool isFirstBank = bankIndex == 0 && voice == 0;
    if (bankIndex < 0) {
        // A voice of a bank that is not listed: the first bank's first voice instead.
        if (!m_banks.isEmpty())
            BANK_updateList(0, m_banks.first().lsb, m_banks.first().msb);
        else
            refillList({}, -1);
        return;
    }
    BankComboBox->setCurrentIndex(bankIndex);
    QStringList texts;
    for (int program = 0; program < kProgramsPerBank; ++program) {
        const QString text = voiceText(program, lsb, msb);
        // Stopping at the first empty name, not skipping it, keeps each row equal to its program
        // number; currentVoice() reads the row as the program.
        if (text.isEmpty())
            break;
        texts.append(text);
    }
    // Example: voice 40 in a bank with 30 names is out of range, and the list switches to the
    // first bank. A negative voice is treated the same way.
    if ((voice < 0 || voice >= texts.size()) && !isFirstBank) {
        // A program past the bank's last voice: the first bank's first voice instead.
        BANK_updateList(0, m_banks.first().lsb, m_banks.first().msb);
        return;
    }
    refillList(texts, voice);
}

void VoiceList::CATE_init()
{
    // Category mode uses the same combo box as the banks; from here on its index is a row of
    // kCategories.
    BankComboBox->clear();
    for (const VoiceCategory& category : kCategories)
        BankComboBox->addItem(tr(category.name));
}

void VoiceList::CATE_updateList(int voice, int lsb, int msb)
{
    // A voice that is not in the table gives id 0, so the first voice and its category are shown
    // instead.
    const int id = getVoiceID(voice, lsb, msb);
    // Only an empty m_voices fails this test; the row is then the one for unknown categories.
    const int row = id < m_voices.size() ? categoryRowOf(m_voices.at(id).category)
                                         : categoryRowOf(QString());
    CATE_updateList(id, row);
}

void VoiceList::CATE_updateList(int voiceId, int categoryRow)
{
    m_categorySelection.clear();
    // The row for unknown categories lies one past the last entry, so the combo box keeps its
    // index while the list shows the voices with an empty code.
    if (categoryRow >= 0 && categoryRow < BankComboBox->count())
        BankComboBox->setCurrentIndex(categoryRow);
    const QString code = categoryCode(categoryRow);
    QStringList texts;
    // Stays 0 when voiceId is not in this category, which highlights the first entry.
    int current = 0;
    for (int id = 0; id < m_voices.size(); ++id) {
        if (m_voices.at(id).category != code)
            continue;
        if (id == voiceId)
            current = int(m_categorySelection.size());
        // Grows in step with texts, so a list row indexes both. If ids 3, 8 and 12 match and
        // voiceId is 8, one id is already stored when 8 is reached, and current becomes 1.
        m_categorySelection.append(id);
        texts.append(m_voices.at(id).listText);
    }
    refillList(texts, current);
}

bool VoiceList::CATE_getCurrentVoice(int& voice, int& bankIndex)
{
    const int row = VoiceListBox->currentRow();
    // On false the arguments are left as they were, so callers have to supply their own defaults.
    if (row < 0 || row >= m_categorySelection.size())
        return false;
    // Two steps: the list row gives the voice id, and the id gives the entry with program and
    // bank.
    const VoiceEntry& entry = m_voices.at(m_categorySelection.at(row));
    voice = entry.program;
    bankIndex = entry.bankIndex;
    return true;
}

bool VoiceList::currentVoice(int& program, int& bankIndex)
{
    if (m_searchMode == CategoryMode)
        return CATE_getCurrentVoice(program, bankIndex);
    // In bank mode both values come straight from the widgets: the combo box index is the bank and
    // the list row is the program.
    bankIndex = BankComboBox->currentIndex();
    program = VoiceListBox->currentRow();
    // Nothing is highlighted while the list is refilled or empty: nothing to write.
    return isKnownBank(bankIndex) && program >= 0 && program < VoiceListBox->count();
}

// ---- user actions

void VoiceList::setupAudition()
{
    int program = 0, bankIndex = 0;
    // With nothing highlighted the drum key keeps its present voice.
    if (!currentVoice(program, bankIndex))
        return;
    setMemAPI(program, m_banks.at(bankIndex).lsb, m_banks.at(bankIndex).msb, false);
}

void VoiceList::selectVoice(int) { setupAudition(); }

void VoiceList::selectBank(int bankNo)
{
    // In category mode bankNo is a category row. Voice id 0 highlights the first entry of the
    // category, whether or not that voice belongs to it.
    if (m_searchMode == CategoryMode)
        CATE_updateList(0, bankNo);
    else if (isKnownBank(bankNo))
        BANK_updateList(0, m_banks.at(bankNo).lsb, m_banks.at(bankNo).msb);
}

void VoiceList::selectSearchMode(int mode)
{
    // Choosing the current mode again must not rebuild the list, which would also write the voice
    // again.
    if (mode == m_searchMode || (mode != BankMode && mode != CategoryMode))
        return;
    // Must change before the lists are refilled: refillList() ends in currentVoice(), which uses
    // this mode to interpret the new rows.
    m_searchMode = mode;
    if (mode == CategoryMode) {
        // Both positions are read before CATE_init() clears the combo box and puts categories in
        // place of the banks. With no highlight program is -1, which getVoiceID() does not find,
        // so the first voice is taken.
        const int program = VoiceListBox->currentRow();
        const int bankIndex = BankComboBox->currentIndex();
        CATE_init();
        if (isKnownBank(bankIndex))
            CATE_updateList(program, m_banks.at(bankIndex).lsb, m_banks.at(bankIndex).msb);
        else
            CATE_updateList(0, 0);
    } else {
        int program = 0, bankIndex = 0;
        // Without a highlighted voice the bank list opens at the first voice of the first bank.
        if (!CATE_getCurrentVoice(program, bankIndex))
            program = bankIndex = 0;
        BANK_init();
        if (isKnownBank(bankIndex))
            BANK_updateList(program, m_banks.at(bankIndex).lsb, m_banks.at(bankIndex).msb);
        else
            refillList({}, -1);
    }
}

void VoiceList::connectConsole(bool connect)
{
    const IMemAPI* console = memapi();
    if (!console)
        return;
    // Each console slot is paired with a signal of this dialog that has the same name, so emitting
    // the signal is how the dialog calls the console.
    console->MAPI_slotSignal(SLOT(getVoiceParameterData()), this,
                             SIGNAL(getVoiceParameterData()), connect);
    console->MAPI_slotSignal(SLOT(resetVoiceParameterData()), this,
                             SIGNAL(resetVoiceParameterData()), connect);
    console->MAPI_slotSignal(SLOT(deleteVoiceParameterData()), this,
                             SIGNAL(deleteVoiceParameterData()), connect);
}

void VoiceList::execute()
{
    const QPointer<VoiceList> self(this);
    // -1 stands for not read. reject() checks the voice for it, so that it never writes back a
    // number that did not come from the console.
    m_initialVoice = m_initialLsb = m_initialMsb = -1;
    getMemAPI(m_initialVoice, m_initialLsb, m_initialMsb);

    SearchModeComboBox->clear();
    for (const char* mode : kSearchModes)
        SearchModeComboBox->addItem(tr(mode));
    // Without a stored value the dialog opens in category mode.
    const int stored = SettingsStore::open()->value(SettingsStore::kVoiceSeachMode, int(CategoryMode)).toInt();
    // A stored value that names no mode counts as not set.
    m_searchMode = stored == BankMode ? BankMode : CategoryMode;
    SearchModeComboBox->setCurrentIndex(m_searchMode);

    // Without a console the dialog is never shown, but it is still deleted as after a normal run.
    if (!memapi()) {
        deleteLater();
        return;
    }
    connectConsole(true);
    // Has to come after connectConsole(), or the signal reaches nobody, and before the lists are
    // filled, because filling them already writes a voice.
    emit getVoiceParameterData();
    makeDataMap();
    // Either branch highlights the voice read above. If that voice is not listed, or was not read,
    // a fallback voice is highlighted and written at once; Cancel still writes back the original
    // if there was one.
    if (m_searchMode == BankMode) {
        BANK_init();
        BANK_updateList(m_initialVoice, m_initialLsb, m_initialMsb);
    } else {
        CATE_init();
        CATE_updateList(m_initialVoice, m_initialLsb, m_initialMsb);
    }
    AuditionCheckBox->hide();
    exec();
    // The dialog may have been deleted while exec() ran; members are touched only if it still
    // exists.
    if (self) {
        connectConsole(false);
        deleteLater();
    }
}

void VoiceList::accept()
{
    int program = 0, bankIndex = 0;
    if (!currentVoice(program, bankIndex)) {
        // Nothing chosen (an empty list): the dialog stays open and nothing is written.
        return;
    }
    setMemAPI(program, m_banks.at(bankIndex).lsb, m_banks.at(bankIndex).msb, true);
    // The search mode is stored on OK only; after Cancel the next dialog opens in the mode stored
    // before.
    SettingsStore::open()->setValue(SettingsStore::kVoiceSeachMode, searchMode());
    // Emitted while the console is still connected: execute() disconnects it once exec() has
    // returned.
    emit deleteVoiceParameterData();
    QDialog::accept();
}

void VoiceList::reject()
{
    // Nothing was read at opening (no console or no drum key parameter): nothing to put back.
    if (m_initialVoice >= 0)
        setMemAPI(m_initialVoice, m_initialLsb, m_initialMsb, true);
    // Follows the write above, so the console's own reset comes last, and precedes the end of
    // exec(), after which the connection is undone.
    emit resetVoiceParameterData();
    QDialog::reject();
}
