/*
 * Fills the setup dialog from two stores, the host preferences and the settings, and writes the
 * choices back on OK. The constructor builds the form and ends with init(), which rearranges the
 * port rows and adds the channel row. execute() then loads the current values, runs the modal loop
 * and calls apply() only when the dialog was accepted. SetupMidiComboBox() and ReadMidiComboBox()
 * are a pair: the first puts a port's identity and name into each list entry, the second reads
 * them back from the selected one. The other lists work by index, so the order of their entries is
 * part of what gets stored.
 */
#include "setupdialog.h"

#include "dial.h"
#include "docusaveload.h"
#include "guidconversion.h"
#include "hxportdata.h"
#include "iclientservices.h"
#include "imemapi.h"
#include "iprefsquery.h"
#include "miditransport.h"
#include "porttext.h"
#include "settingsstore.h"
#include "tmidiproxyinout.h"
#include "utilities.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

// Preference ids.
constexpr int kPrefDeviceNumber = 0;
// The two Guid ids hold a port identity as text, and the two Port ids hold the port's name, not a
// number. Input and output have one of each.
constexpr int kPrefInGuid = 8;
constexpr int kPrefOutGuid = 9;
constexpr int kPrefInPort = 11;
constexpr int kPrefOutPort = 12;
// Holds the pause itself in milliseconds, not the index of the list entry.
constexpr int kPrefBulkInterval = 516;
// Holds the channel counted from zero, as the list index gives it.
constexpr int kPrefMidiChannel = 519;

// The pauses between bulk messages the dialog offers, in milliseconds.
constexpr std::array<int, 8> kBulkIntervals = {0, 5, 10, 15, 20, 30, 50, 100};
// The index of the second entry of DialMovementComboBox. It has to stay in step with the order in
// which languageChange() sets the entry texts.
constexpr int kVerticalDials = 1;

// A port table of one direction, as the port-table builder fills it; frees every name and then
// the array.
struct PortTable {
    // Has no initial value here; the constructor's MIDIPorts() call fills it in, and the
    // destructor relies on its pointer and count.
    tagHXPORTDATA data;
    PortTable(TMIDIProxyInOut* ports, bool output)
    {
        TMIDITransport::MIDIPorts(dynamic_cast<IMIDIPortAccessor*>(ports), output, &data);
    }
    // The count is used only when there is an array, so a null array skips the loop. Entries
    // without a name are fine, since free() accepts null.
    ~PortTable()
    {
        for (uint32_t i = 0; data.entries && i < data.count; ++i)
            std::free(data.entries[i].name);
        std::free(data.entries);
    }
    // A copy would hold the same pointers, and both destructors would free them.
    PortTable(const PortTable&) = delete;
    PortTable& operator=(const PortTable&) = delete;

    // Copies the text into the QString, so the result may outlive the table. An entry with no name
    // gives an empty string, which ends the list in SetupMidiComboBox().
    QString name(uint32_t i) const
    {
        const char16_t* text = data.entries[i].name;
        return text ? QString::fromUtf16(text, NS_Utilities::wideStrLen(text)) : QString();
    }
    QUuid identity(uint32_t i) const { return Guid2QUuid(data.entries[i].id); }
};

// The label starts without text; languageChange() supplies it, or init() for the channel label.
// The parent widget owns it.
QLabel* rowLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// Not editable, so the choice is always one of the entries and can be stored by its index or item
// data.
QComboBox* comboBox(QWidget* parent, const char* name)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setEditable(false);
    return combo;
}

// Puts the combo box at the left and lets an expanding spacer take the rest of the cell, so the
// short lists do not stretch like the port lists. The row has no parent until the caller adds it
// to a layout. The spacer is handed back through the reference, but the row owns it.
QHBoxLayout* comboRow(const char* name, QComboBox* combo, QSpacerItem*& spacer, int spacerWidth)
{
    auto* row = new QHBoxLayout;
    row->setObjectName(QString::fromLatin1(name));
    row->setSpacing(6);
    row->addWidget(combo);
    spacer = new QSpacerItem(spacerWidth, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    row->addItem(spacer);
    return row;
}

// The entry for n sits at index n - 1, and that index is what gets stored: 1 is stored as 0 and 16
// as 15.
void addNumberEntries(QComboBox* combo)
{
    for (int n = 1; n <= 16; ++n)
        combo->addItem(QString::number(n));
}

// A stored value selects its entry; one that has no entry (a damaged store) leaves the first
// entry selected, so that OK never writes an index that is not offered.
void selectEntry(QComboBox* combo, int index)
{
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : 0);
}

// The stored number of a preference; 0 counts as not set and gives the settings value.
int storedNumber(const IPrefsQuery& prefs, int id, const QSettings& settings, const QString& key)
{
    // Because 0 reads as not set, a chosen first entry also consults the settings. That gives the
    // same answer after an OK, since apply() writes the number to both stores.
    const int value = prefs.getProperty(id).toInt();
    return value != 0 ? value : settings.value(key, 0).toInt();
}

} // namespace

// Order matters towards the end: the entries must exist before languageChange() names them, and
// the texts must be set before the size is computed from them. init() comes last because it moves
// widgets already placed in the grid.
SetupDialog::SetupDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : CDialogForm(parent, name ? name : "SetupDialog", modal, flags)
{
    setMaximumSize(32767, 32767);
    SetupDialogLayout = new QVBoxLayout(this);
    SetupDialogLayout->setObjectName(QStringLiteral("SetupDialogLayout"));
    SetupDialogLayout->setContentsMargins(11, 11, 11, 11);
    SetupDialogLayout->setSpacing(6);
    layout28 = new QVBoxLayout;
    layout28->setObjectName(QStringLiteral("layout28"));
    layout28->setSpacing(6);

    GroupBox = new QGroupBox(this);
    GroupBox->setObjectName(QStringLiteral("GroupBox"));
    GroupBoxLayout = new QVBoxLayout(GroupBox);
    GroupBoxLayout->setContentsMargins(11, 11, 11, 11);
    GroupBoxLayout->setSpacing(6);
    GroupBoxLayout->setAlignment(Qt::AlignTop);
    layout9 = new QGridLayout;
    layout9->setObjectName(QStringLiteral("layout9"));
    layout9->setSpacing(6);

    DumpIntervalComboBox = comboBox(GroupBox, "DumpIntervalComboBox");
    MIDIInComboBox = comboBox(GroupBox, "MIDIInComboBox");
    DumpIntervalLabel = rowLabel(GroupBox, "DumpIntervalLabel");
    DialMovementLabel = rowLabel(GroupBox, "DialMovementLabel");
    MIDIOutComboBox = comboBox(GroupBox, "MIDIOutComboBox");
    DeviceNoLabel = rowLabel(GroupBox, "DeviceNoLabel");
    MIDIInLabel = rowLabel(GroupBox, "MIDIInLabel");
    MIDIOutRemoteLabel = rowLabel(GroupBox, "MIDIOutRemoteLabel");
    MIDIOutLabel = rowLabel(GroupBox, "MIDIOutLabel");
    MIDIInRemotePortLabel = rowLabel(GroupBox, "MIDIInRemotePortLabel");
    DialMovementComboBox = comboBox(GroupBox, "DialMovementComboBox");
    DeviceNoComboBox = comboBox(GroupBox, "DeviceNoComboBox");
    MIDIOutRemoteComboBox = comboBox(GroupBox, "MIDIOutRemoteComboBox");
    MIDIInRemoteComboBox = comboBox(GroupBox, "MIDIInRemoteComboBox");

    // The rows 0 to 3 of the grid, with each label spanning columns 0 and 1. init() later clears
    // these four rows and fills 1 to 3 anew; rows 4 to 6 stay as they are laid out here.
    const struct {
        QLabel* label;
        QComboBox* combo;
    } rows[] = {{MIDIInRemotePortLabel, MIDIInRemoteComboBox},
                {MIDIOutRemoteLabel, MIDIOutRemoteComboBox},
                {MIDIInLabel, MIDIInComboBox},
                {MIDIOutLabel, MIDIOutComboBox}};
    int row = 0;
    for (const auto& entry : rows) {
        layout9->addWidget(entry.label, row, 0, 1, 2);
        layout9->addWidget(entry.combo, row, 2);
        ++row;
    }
    layout5 = comboRow("layout5", DeviceNoComboBox, spacer5, 220);
    layout6 = comboRow("layout6", DumpIntervalComboBox, spacer6, 221);
    layout22 = comboRow("layout22", DialMovementComboBox, spacer22, 220);
    layout9->addWidget(DeviceNoLabel, 4, 0, 1, 2);
    layout9->addLayout(layout5, 4, 2);
    layout9->addWidget(DumpIntervalLabel, 5, 0, 1, 2);
    layout9->addLayout(layout6, 5, 2);
    layout9->addWidget(DialMovementLabel, 6, 0, 1, 2);
    layout9->addLayout(layout22, 6, 2);
    GroupBoxLayout->addLayout(layout9);
    layout28->addWidget(GroupBox);

    layout27 = new QHBoxLayout;
    layout27->setObjectName(QStringLiteral("layout27"));
    layout27->setSpacing(6);
    spacer27a = new QSpacerItem(60, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    layout27->addItem(spacer27a);
    OKButton = new QPushButton(this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    layout27->addWidget(OKButton);
    spacer27b = new QSpacerItem(20, 20, QSizePolicy::Fixed, QSizePolicy::Minimum);
    layout27->addItem(spacer27b);
    CancelButton = new QPushButton(this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    layout27->addWidget(CancelButton);
    spacer27c = new QSpacerItem(71, 21, QSizePolicy::Expanding, QSizePolicy::Minimum);
    layout27->addItem(spacer27c);
    layout28->addLayout(layout27);
    SetupDialogLayout->addLayout(layout28);

    addNumberEntries(DeviceNoComboBox);
    // Two empty placeholders, because setItemText() in languageChange() changes only entries that
    // already exist.
    DialMovementComboBox->addItem(QString());
    DialMovementComboBox->addItem(QString());

    languageChange();
    resize(QSize(397, 255).expandedTo(minimumSizeHint()));

    // The chain leaves out the channel list, which does not exist yet; init() inserts it between
    // the output port and the device number.
    setTabOrder(MIDIInComboBox, MIDIOutComboBox);
    setTabOrder(MIDIOutComboBox, DeviceNoComboBox);
    setTabOrder(DeviceNoComboBox, DumpIntervalComboBox);
    setTabOrder(DumpIntervalComboBox, DialMovementComboBox);
    setTabOrder(DialMovementComboBox, OKButton);
    setTabOrder(OKButton, CancelButton);

    connect(OKButton, SIGNAL(clicked()), this, SLOT(accept()));
    connect(CancelButton, SIGNAL(clicked()), this, SLOT(reject()));
    init();
}

// Runs once, from the constructor. Another run would create a second channel row and append the
// bulk intervals again.
void SetupDialog::init()
{
    for (QWidget* remote : {static_cast<QWidget*>(MIDIInRemotePortLabel),
                            static_cast<QWidget*>(MIDIInRemoteComboBox),
                            static_cast<QWidget*>(MIDIOutRemoteLabel),
                            static_cast<QWidget*>(MIDIOutRemoteComboBox)}) {
        // The remote widgets leave the grid but remain children of GroupBox, so their pointers
        // stay valid and languageChange() can still set their texts.
        remote->hide();
        layout9->removeWidget(remote);
    }

    MidiChannelLabel = rowLabel(GroupBox, "MidiChannelLabel");
    // Needed here because the constructor's languageChange() ran before this label existed.
    MidiChannelLabel->setText(tr("MIDI Ch:"));
    MIDIChannelComboBox = comboBox(GroupBox, "MIDIChannelComboBox");
    addNumberEntries(MIDIChannelComboBox);

    // The widgets are taken out before being added at their new cells. The input row moves from
    // row 2 to row 1 and the output row from 3 to 2, which frees row 3 for the channel. The labels
    // now start in column 1 instead of spanning two columns.
    for (QWidget* moved : {static_cast<QWidget*>(MIDIInLabel), static_cast<QWidget*>(MIDIInComboBox),
                           static_cast<QWidget*>(MIDIOutLabel),
                           static_cast<QWidget*>(MIDIOutComboBox)})
        layout9->removeWidget(moved);
    layout9->addWidget(MIDIInLabel, 1, 1);
    layout9->addWidget(MIDIInComboBox, 1, 2);
    layout9->addWidget(MIDIOutLabel, 2, 1);
    layout9->addWidget(MIDIOutComboBox, 2, 2);
    layout9->addWidget(MidiChannelLabel, 3, 1);
    midichannellayout = new QHBoxLayout;
    midichannellayout->setObjectName(QStringLiteral("midichannellayout"));
    midichannellayout->setContentsMargins(0, 0, 0, 0);
    midichannellayout->setSpacing(6);
    midichannellayout->addWidget(MIDIChannelComboBox);
    midichannellayout->addItem(new QSpacerItem(220, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout9->addLayout(midichannellayout, 3, 2);

    setTabOrder(MIDIOutComboBox, MIDIChannelComboBox);
    setTabOrder(MIDIChannelComboBox, DeviceNoComboBox);

    // Entries follow the order of kBulkIntervals, so a list index is also an array index.
    // execute() and apply() both depend on that.
    for (int interval : kBulkIntervals)
        DumpIntervalComboBox->addItem(QString::asprintf("%d ms", interval));
}

// Looks for the current port in three places, in this order: the port the proxy reports, the
// preference, the settings. The first identity that is not null wins. The stored name serves only
// to label a port the host does not offer. Without preferences or ports the list is left
// untouched.
void SetupDialog::SetupMidiComboBox(IPrefsQuery* prefs, QSettings& settings,
                                    TMIDIProxyInOut* ports, bool output, int nameId, int guidId,
                                    const QString& portKey, const QString& guidKey,
                                    QComboBox* combo)
{
    if (!prefs || !ports)
        return;
    const PortTable table(ports, output);

    // The proxy numbers the directions 0 for input and 1 for output, the same order as the pairs
    // passed to selectPorts().
    QUuid current = ports->portIdentity(output ? 1 : 0);
    if (current.isNull())
        current = QUuid(prefs->getProperty(guidId).toString());
    if (current.isNull())
        current = QUuid(settings.value(guidKey).toString());
    QString storedName = prefs->getProperty(nameId).toString();
    if (storedName.isEmpty())
        storedName = settings.value(portKey).toString();

    // Entry 0 carries a null identity and name and starts out selected. It stays selected when no
    // current port is known and no listed port matches.
    combo->clear();
    combo->addItem(tr("Not Assigned"));
    combo->setItemData(0, QUuid(), kPortIdentityRole);
    combo->setItemData(0, QString(), kPortNameRole);
    combo->setCurrentIndex(0);

    const QString& marker = output ? PortText::kOutputTag : PortText::kInputTag;
    bool found = false;
    for (uint32_t i = 0; i < table.data.count; ++i) {
        const QString name = table.name(i);
        const QString shown = QString(name).remove(marker);
        // A name that is only its direction marker ends the host's list.
        if (shown.isEmpty())
            break;
        // Each entry carries its own port, so that reading it back never depends on where the
        // list stopped or on the table the host offers by then.
        const QUuid identity = table.identity(i);
        // The user sees the name without its direction marker, while the item data keeps the full
        // name for storing.
        combo->addItem(shown);
        const int index = combo->count() - 1;
        combo->setItemData(index, identity, kPortIdentityRole);
        combo->setItemData(index, name, kPortNameRole);
        // Matching goes by identity, not by name, so a renamed port is still found. If several
        // entries share the identity, the first one is selected.
        if (!found && identity == current) {
            combo->setCurrentIndex(index);
            found = true;
        }
    }
    if (!found && !current.isNull()) {
        // The stored port is not offered now (unplugged); choosing it keeps it.
        combo->addItem(tr("N/A - ") + (storedName.isEmpty() ? current.toString() : storedName));
        const int index = combo->count() - 1;
        combo->setItemData(index, current, kPortIdentityRole);
        combo->setItemData(index, storedName, kPortNameRole);
        combo->setCurrentIndex(index);
    }
}

// Takes identity and name from the selected entry's item data, so an "N/A" entry is stored like
// any other port. The direction argument is not needed, as the ids and keys already tell the two
// lists apart. Without preferences or ports nothing is written and the result is null.
QUuid SetupDialog::ReadMidiComboBox(IPrefsQuery* prefs, QSettings& settings,
                                    TMIDIProxyInOut* ports, bool, int nameId, int guidId,
                                    const QString& portKey, const QString& guidKey,
                                    QComboBox* combo)
{
    if (!prefs || !ports)
        return {};
    const int index = combo->currentIndex();
    // An index of -1, meaning no selection, is treated like "Not Assigned".
    const QUuid identity = index >= 0 ? combo->itemData(index, kPortIdentityRole).toUuid() : QUuid();
    const QString name = identity.isNull() ? QString()
                                           : combo->itemData(index, kPortNameRole).toString();
    // A null identity is written too, to both stores. If the old value were left in either one,
    // SetupMidiComboBox() would fall back to it and bring back the port the user had removed.
    prefs->setProperty(guidId, identity.toString());
    prefs->setProperty(nameId, identity.isNull() ? QVariant() : QVariant(name));
    settings.setValue(portKey, name);
    settings.setValue(guidKey, identity.toString());
    return identity;
}

// The dialog opens only if the console, its preferences and its port proxy are all there;
// otherwise it just schedules its deletion. Must be called on a heap object, since every path that
// leaves the dialog alive ends in deleteLater().
void SetupDialog::execute()
{
    // exec() runs a nested event loop in which the dialog may be destroyed. The guarded pointer
    // turns null then, and it is checked before members are used again.
    const QPointer<SetupDialog> self(this);
    setFixedSize(size());
    if (layout())
        layout()->setSizeConstraint(QLayout::SetFixedSize);

    IMemAPI* console = memapi();
    if (!console) {
        deleteLater();
        return;
    }
    // Comes before the port lists are filled, so that they are built from the state after this
    // call.
    if (IClientServices* services = console->MAPI_cs())
        services->CS_updatePortInformation();
    {
        // The store is opened once and stays open over the modal loop, so loading and apply() use
        // the same object. It is closed at the end of this block, before the deletion is
        // scheduled.
        const std::unique_ptr<QSettings> store = SettingsStore::open();
        QSettings& settings = *store;
        if (IPrefsQuery* prefs = console->MAPI_prefs()) {
            selectEntry(MIDIChannelComboBox,
                        storedNumber(*prefs, kPrefMidiChannel, settings, SettingsStore::kMidiCh));
            // The dial mode is read from the settings only; it has no preference id.
            selectEntry(DialMovementComboBox,
                        settings.value(SettingsStore::kVerticalDials, 0).toInt());
            selectEntry(DeviceNoComboBox, storedNumber(*prefs, kPrefDeviceNumber, settings,
                                                       SettingsStore::kConsoleID));
            const int interval = storedNumber(*prefs, kPrefBulkInterval, settings,
                                              SettingsStore::kDumpTransmitInterval);
            // Turns milliseconds into a list index: 20 is found at index 4. A value that is not
            // offered, such as 25, selects index 0, and OK would then store 0 ms.
            const auto* entry = std::find(kBulkIntervals.begin(), kBulkIntervals.end(), interval);
            DumpIntervalComboBox->setCurrentIndex(
                entry != kBulkIntervals.end() ? int(entry - kBulkIntervals.begin()) : 0);

            if (TMIDIProxyInOut* ports = console->MAPI_ioProxy(0)) {
                SetupMidiComboBox(prefs, settings, ports, false, kPrefInPort, kPrefInGuid,
                                  SettingsStore::kInPort, SettingsStore::kInGuid, MIDIInComboBox);
                SetupMidiComboBox(prefs, settings, ports, true, kPrefOutPort, kPrefOutGuid,
                                  SettingsStore::kOutPort, SettingsStore::kOutGuid,
                                  MIDIOutComboBox);
                // Passes the ports the proxy itself reports, not the lists' selections. A port
                // that was found only in the stores shows as selected but is handed over by
                // apply() alone.
                const QUuid inUse[2] = {ports->portIdentity(0), ports->portIdentity(1)};
                ports->selectPorts(inUse, 0);
                // The order of the test matters: exec() has to return before self can tell whether
                // the dialog still exists.
                if (exec() == QDialog::Accepted && self)
                    apply(console, prefs, ports, settings);
            }
        }
    }
    if (self)
        deleteLater();
}

// Stores the plain values first and the ports after them, then passes ports and preferences to the
// console, which so receives the new values.
void SetupDialog::apply(IMemAPI* console, IPrefsQuery* prefs, TMIDIProxyInOut* ports,
                        QSettings& settings)
{
    // Set on every OK, even if no value was changed. A console whose object is not such a document
    // is passed over by the cast.
    if (auto* document = dynamic_cast<NS_Utilities::TDocuSaveLoad*>(console->MAPI_qself()))
        document->m_dirty = true;

    const int dialMode = DialMovementComboBox->currentIndex();
    settings.setValue(SettingsStore::kVerticalDials, dialMode);
    // Takes effect through a static call rather than on a particular knob; only entry 1 turns the
    // vertical mode on.
    CDial::setVerticalMode(dialMode == kVerticalDials);

    // Stored as the zero-based index: choosing "16" writes 15, which selectEntry() accepts next
    // time because the list has 16 entries.
    const int channel = MIDIChannelComboBox->currentIndex();
    prefs->setProperty(kPrefMidiChannel, channel);
    settings.setValue(SettingsStore::kMidiCh, channel);

    const int interval = DumpIntervalComboBox->currentIndex();
    // Guards the array access; with no selection the index is -1 and both stores keep their old
    // interval.
    if (interval >= 0 && interval < int(kBulkIntervals.size())) {
        prefs->setProperty(kPrefBulkInterval, kBulkIntervals[std::size_t(interval)]);
        settings.setValue(SettingsStore::kDumpTransmitInterval,
                          kBulkIntervals[std::size_t(interval)]);
    }

    const int device = DeviceNoComboBox->currentIndex();
    prefs->setProperty(kPrefDeviceNumber, device);
    settings.setValue(SettingsStore::kConsoleID, device);

    // The elements of a braced list are evaluated from left to right, so the input is stored
    // first. Position 0 is the input and position 1 the output, as in execute().
    const QUuid chosen[2] = {
        ReadMidiComboBox(prefs, settings, ports, false, kPrefInPort, kPrefInGuid,
                         SettingsStore::kInPort, SettingsStore::kInGuid, MIDIInComboBox),
        ReadMidiComboBox(prefs, settings, ports, true, kPrefOutPort, kPrefOutGuid,
                         SettingsStore::kOutPort, SettingsStore::kOutGuid, MIDIOutComboBox)};
    ports->selectPorts(chosen, 0);
    // Has to follow the writes above, as it hands over the same preferences object they changed.
    console->MAPI_associate(ports, prefs, 0, nullptr);
}

// Sets texts by index and leaves the selections alone, so it can run again at any time after
// construction.
void SetupDialog::languageChange()
{
    setWindowTitle(tr("Setup"));
    GroupBox->setTitle(QString());
    DumpIntervalLabel->setText(tr("Bulk Interval :"));
    DialMovementLabel->setText(tr("Dial Mouse Control:"));
    DeviceNoLabel->setText(tr("Device No. :"));
    MIDIInLabel->setText(tr("MIDI In Port :"));
    MIDIOutRemoteLabel->setText(tr("MIDI Out Remote Port :"));
    MIDIOutLabel->setText(tr("MIDI Out Port :"));
    MIDIInRemotePortLabel->setText(tr("MIDI In Remote Port :"));
    DialMovementComboBox->setItemText(0, tr("Rotate"));
    DialMovementComboBox->setItemText(1, tr("Up/Down or Left/Right"));
    OKButton->setText(tr("OK"));
    CancelButton->setText(tr("Cancel"));
    // The first call comes from the constructor, before init() has made this label.
    if (MidiChannelLabel)
        MidiChannelLabel->setText(tr("MIDI Ch:"));
}
