/*
 * Lets the user browse the values of one parameter bank by bank, writing each highlighted value at
 * once. Opening the dialog, changing the bank and setting a value from outside all lead to
 * showValue(), which picks the bank, refills the list and highlights a row; updateFromList() then
 * writes that row's value. The parameter is looked up by its address at each use, and reads and
 * writes do nothing when it is not found. execute() remembers the opening value, which reject()
 * needs to undo the browsing.
 */
#include "arpselectdialog.h"

#include "listselectparameter.h"
#include "zlistbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPointer>

ArpSelectDialog::ArpSelectDialog(QWidget* parent, const char* name, bool modal,
                                 Qt::WindowFlags flags)
    : ListSelectForm(parent, name, modal, flags, "ArpSelectDialog", "ArpListBox", QSize(274, 328)),
      ArpListBox(selectorList())
{
    languageChange();
    connect(ArpListBox, &QListWidget::currentRowChanged, this, &ArpSelectDialog::selectVoice);
    connect(BankCombo, &QComboBox::activated, this, &ArpSelectDialog::selectBank);
    connect(MonitorCheck, &QCheckBox::stateChanged, this, &ArpSelectDialog::selectVoice);
}

void ArpSelectDialog::languageChange()
{
    ListSelectForm::languageChange();
    setWindowTitle(tr("Arp Select"));
    if (offersNoType())
        BankCombo->setItemText(NoType, tr("No Type"));
}

std::optional<ListSelectParameter> ArpSelectDialog::parameter()
{
    return ListSelectParameter::find(memapi(), memAddr());
}

// Without a parameter a queried limit is 0 at both ends, which leaves a range holding just the
// value 0.
int ArpSelectDialog::rangeLimit(int fixedLimit, bool maximum)
{
    if (!queryRange())
        return fixedLimit;
    const auto edited = parameter();
    if (!edited)
        return 0;
    return maximum ? edited->maximum() : edited->minimum();
}

int ArpSelectDialog::minParamUser() { return rangeLimit(kFirstUser, false); }
int ArpSelectDialog::maxParamUser() { return rangeLimit(kLastUser, true); }
int ArpSelectDialog::minParamPreset() { return rangeLimit(kFirstPreset, false); }
int ArpSelectDialog::maxParamPreset() { return rangeLimit(kLastPreset, true); }

void ArpSelectDialog::getArpValue(int& value, int& minVal, int& maxVal)
{
    if (const auto edited = parameter())
        edited->read(value, minVal, maxVal);
}

void ArpSelectDialog::setArpValue(int value)
{
    if (const auto edited = parameter())
        edited->write(value);
}

bool ArpSelectDialog::offersNoType() const
{
    return BankCombo->count() > NoType;
}

void ArpSelectDialog::showValue(int value, bool firstIfAbsent)
{
    if (!memapi() || !ArpListBox)
        return;
    ArpListBox->clear();
    const int minPreset = minParamPreset(), maxPreset = maxParamPreset();
    const int minUser = minParamUser(), maxUser = maxParamUser();
    // Preset also serves as the bank for a value that fits no range. With the fixed ranges 5000
    // lies between the banks, so updateList(5000) lists the presets, highlights none and writes
    // nothing.
    Bank bank = Preset;
    if (value >= minPreset && value <= maxPreset)
        bank = Preset;
    else if (value >= minUser && value <= maxUser)
        bank = User;
    else if (value == kNoType && offersNoType())
        bank = NoType;
    // Setting the index from code does not emit activated(), so selectBank() is not entered again
    // from here.
    if (BankCombo->currentIndex() != bank)
        BankCombo->setCurrentIndex(bank);

    switch (bank) {
    case Preset:
        if (const auto edited = parameter())
            edited->appendDisplayTexts(ArpListBox, minPreset, maxPreset);
        break;
    case User:
        // Users are numbered from 1 within the bank: with the fixed range, value 8193 is shown as
        // "User 2".
        for (int user = minUser; user <= maxUser; ++user)
            ListSelectRows::append(ArpListBox, tr("User %1").arg(user - minUser + 1), user);
        break;
    case NoType:
        ListSelectRows::append(ArpListBox, tr("No Type"), kNoType);
        break;
    }

    int row = ListSelectRows::rowOf(ArpListBox, value);
    if (row < 0 && firstIfAbsent && ArpListBox->count() > 0)
        row = 0;
    ListSelectRows::setCurrentQuietly(ArpListBox, row);
    updateFromList();
}

void ArpSelectDialog::updateList(int arpType)
{
    showValue(arpType, false);
}

void ArpSelectDialog::selectBank(int bankNo)
{
    switch (bankNo) {
    case Preset:
        showValue(minParamPreset(), true);
        break;
    case User:
        showValue(minParamUser(), true);
        break;
    default:
        showValue(kNoType, true);
        break;
    }
}

void ArpSelectDialog::selectVoice(int)
{
    updateFromList();
}

void ArpSelectDialog::updateFromList()
{
    if (const std::optional<int> value = ListSelectRows::currentValue(ArpListBox))
        setArpValue(*value);
}

void ArpSelectDialog::execute()
{
    setWindowTitle(caption());
    int value = 0, minimum = 0, maximum = 0;
    // The opening value is stored only when the parameter exists; otherwise nothing is listed and
    // reject() writes nothing.
    if (parameter()) {
        getArpValue(value, minimum, maximum);
        m_valueAtOpening = value;
    }
    // The bank must be added before updateList(), since showValue() accepts 16383 as "No Type"
    // only when the combo box already has that entry.
    if (maximum == kNoType && !offersNoType())
        BankCombo->addItem(tr("No Type"));
    if (m_valueAtOpening)
        updateList(*m_valueAtOpening);
    MonitorCheck->hide();

    const QPointer<ArpSelectDialog> self(this);
    exec();
    if (self)
        deleteLater();
}

void ArpSelectDialog::accept()
{
    updateFromList();
    QDialog::accept();
}

void ArpSelectDialog::reject()
{
    // Browsing has already changed the parameter, so the opening value is written back before the
    // dialog closes.
    if (m_valueAtOpening)
        setArpValue(*m_valueAtOpening);
    QDialog::reject();
}
