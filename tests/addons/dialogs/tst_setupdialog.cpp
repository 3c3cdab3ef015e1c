// The setup dialog against the real console and a port pair that lists its ports as the shell's
// does: what it shows from the preferences and the settings store, how it lists the host's ports
// (direction markers, a marker-only name, stored ports that are gone), what OK writes to both
// stores, the ports and the console, and that Cancel writes nothing.

#include "appserver.h"
#include "consolerig.h"
#include "dial.h"
#include "dialogsextensions.h"
#include "fakeclientservices.h"
#include "imidiportaccessor.h"
#include "modalrun.h"
#include "prmctrl.h"
#include "quarnimemapiqobject.h"
#include "settingsstore.h"
#include "setupdialog.h"
#include "synthmemory.h"
#include "temporarysettings.h"

#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

// A port pair that also lists the host's ports, as the shell's pair does.
class FakePortPair : public TMIDIProxyInOut, public IMIDIPortAccessor {
public:
    // Index 0 is the input port and 1 the output port. Tests set this themselves, and a null entry
    // means that direction has no port in use.
    QUuid inUse[2];
    QList<QPair<QUuid, QUuid>> selections;   // every selectPorts, (input, output)

    // The text has the host's form "number;name", as in "1;Synth A". Ports are keyed by identity,
    // so adding the same identity again in one direction replaces its text.
    void add(bool output, const QUuid& id, const QString& portText)
    {
        (output ? m_outputs : m_inputs).insert(id, portText);
    }
    void clear(bool output) { (output ? m_outputs : m_inputs).clear(); }

    int read(int, const void*, bool, bool) override { return 0; }
    int write(int, const void*) override { return 0; }
    // A direction other than 0 or 1 gives a null identity instead of reading past the array.
    QUuid portIdentity(int direction) const override
    {
        return direction == 0 || direction == 1 ? inUse[direction] : QUuid();
    }
    // Reads two identities whatever count is passed. It only records the call and leaves inUse
    // alone, so portIdentity() keeps answering what the test set even after a selection.
    long selectPorts(const QUuid* ids, int) override
    {
        selections.append({ids[0], ids[1]});
        return 0;
    }
    void setReceiveChannelMessages(bool) override {}
    bool receiveChannelMessages() const override { return false; }

    void Release() override {}
    QUuid portIdentity(const QString&, bool) const override { return {}; }
    // Inputs are looked up first. An identity known in neither direction gives an empty name.
    QString portName(const QUuid& id) const override { return m_inputs.value(id, m_outputs.value(id)); }
    int numberOfPlugs(bool output) const override { return int(plugs(output).size()); }
    // Hands out the live map by reference, so a test that calls add() or clear() while the dialog
    // exists changes what the dialog sees on its next look.
    const TSystemMIDIMap& plugs(bool output) const override { return output ? m_outputs : m_inputs; }

private:
    TSystemMIDIMap m_inputs;
    TSystemMIDIMap m_outputs;
};

// Counts the refreshes of the host's port information, so that a test can require exactly one for
// each showing of the dialog.
class CountingServices : public FakeClientServices {
public:
    int portUpdates = 0;
    HRESULT CS_updatePortInformation() override
    {
        ++portUpdates;
        return 0;
    }
};

// Puts n in the first field and in the last byte, so identities can be told apart in the expected
// texts: uuid(9) is {00000009-1234-5678-0102-030405060709}. The fixed middle fields keep it from
// being null for any n.
QUuid uuid(int n) { return QUuid(uint(n), 0x1234, 0x5678, 1, 2, 3, 4, 5, 6, 7, uchar(n)); }

// Opens the settings store anew on each call. QSettings can be neither copied nor moved; returning
// it works because the object is built directly in the caller's variable.
QSettings store()
{
    return QSettings(SettingsStore::kFormat, SettingsStore::kScope,
                     SettingsStore::kOrganisationDomain, SettingsStore::kProduct);
}

QStringList itemsOf(const QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items.append(combo->itemText(i));
    return items;
}

// The identity text both stores hold after "Not Assigned" was chosen.
const QString kNullIdentity = QStringLiteral("{00000000-0000-0000-0000-000000000000}");

// Preference ids.
constexpr int kPrefDevice = 0;
// Each direction keeps two preferences, the identity here and the port's name under 11 or 12. The
// name is what the dialog can still show once the identity is no longer among the host's ports.
constexpr int kPrefInGuid = 8;
constexpr int kPrefOutGuid = 9;
constexpr int kPrefInPort = 11;
constexpr int kPrefOutPort = 12;
// Holds milliseconds, not the number of the entry: choosing entry 6 stores 50.
constexpr int kPrefInterval = 516;
// Counted from 0 while the dialog shows channels from 1, so 15 appears as "16".
constexpr int kPrefChannel = 519;

// The console with the port pair and client services associated, and the dialog as the add-on
// makes it.
struct SetupRig {
    FakePortPair ports;          // outlive the console, which keeps them
    CountingServices services;
    // Declared last and therefore destroyed first. The services need this order as much as the
    // ports do, since the console is given the addresses of both.
    ConsoleRig rig;

    SetupRig() { rig.console->MAPI_associate(&ports, &rig.prefs, 0, &services); }

    using Dialog = DialogsIEditorExtensions<SetupDialog>;
    // EX_postInitialize() is what gives the dialog its console. A dialog created without that call
    // has none, which notShownWithoutPortsOrPreferences() uses for its last case.
    Dialog* make()
    {
        auto* dialog = new Dialog(nullptr, &services, nullptr, "SetupDialog");
        dialog->EX_postInitialize(rig.api());
        return dialog;
    }
    // Returns whether the dialog was shown. The call is over only when the dialog is, so act may
    // capture the caller's locals by reference and the caller can check them afterwards.
    bool run(const std::function<void(SetupDialog&)>& act) { return runModally(make(), act); }
    QuarnIMemAPIQObject* document() const { return rig.console->qself(); }
};

} // namespace

// listsHostPorts() and storesTheChosenPort() call the combo box methods directly on a bare
// SetupDialog, passing stores and ports as arguments. The other tests run the whole dialog through
// SetupRig and its console.
class TestSetupDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        CAppServer::Instance();
        // Must succeed before anything else runs, because init() clears the settings store. When
        // this check fails, Qt Test runs none of the test functions, so the clearing never reaches
        // settings that were not redirected.
        QVERIFY(m_settings.redirect());
    }
    // Runs before every data row, not just before every test function, so no row sees values left
    // by the one before it.
    void init()
    {
        store().clear();
        // The dial mode is static and outlives each dialog. okWritesBothStoresPortsAndConsole()
        // leaves it switched on, and cancelWritesNothing() requires it to be off.
        CDial::setVerticalMode(false);
    }

    void showsStoredValues_data();
    void showsStoredValues();
    void listsHostPorts_data();
    void listsHostPorts();
    void storesTheChosenPort_data();
    void storesTheChosenPort();
    void okWritesBothStoresPortsAndConsole();
    void cancelWritesNothing();
    void notShownWithoutPortsOrPreferences();
    void screenshot();

private:
    TemporaryUserSettings m_settings;
};

void TestSetupDialog::showsStoredValues_data()
{
    // The keys are preference ids written as text, because QVariantMap has string keys; the test
    // turns them back with toInt().
    QTest::addColumn<QVariantMap>("prefs");       // id -> value
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<QStringList>("shown");       // channel, device, interval, dial mode
    QTest::newRow("first use") << QVariantMap{} << QVariantMap{}
                               << QStringList{"1", "1", "0 ms", "Rotate"};
    // A preference of 0 falls through to the settings store. Channel and device count from 0 there
    // too, so MidiCh 4 shows "5" and ConsoleID 2 shows "3", while the interval of 50 is already in
    // milliseconds.
    QTest::newRow("preference 0 counts as not set")
        << QVariantMap{{"519", 0}, {"0", 0}, {"516", 0}}
        << QVariantMap{{"MidiCh", 4}, {"ConsoleID", 2}, {"DumpTransmitInterval", 50},
                       {"VerticalDials", 1}}
        << QStringList{"5", "3", "50 ms", "Up/Down or Left/Right"};
    // Any usable preference other than 0 hides the settings value: 15 shows channel "16" although
    // MidiCh says 4. The dial mode has no preference here and comes from the settings store alone.
    QTest::newRow("preferences before settings")
        << QVariantMap{{"519", 15}, {"0", 9}, {"516", 100}}
        << QVariantMap{{"MidiCh", 4}, {"ConsoleID", 2}, {"DumpTransmitInterval", 50}}
        << QStringList{"16", "10", "100 ms", "Rotate"};
    QTest::newRow("interval not offered shows 0 ms")
        << QVariantMap{{"516", 7}} << QVariantMap{} << QStringList{"1", "1", "0 ms", "Rotate"};
    // 40 lies beyond the channels, -3 below the first device and 9 beyond the two dial modes. None
    // of them is 0, so this is the range rule and not the "not set" rule above.
    QTest::newRow("damaged store: out of range shows the first entry")
        << QVariantMap{{"519", 40}, {"0", -3}} << QVariantMap{{"VerticalDials", 9}}
        << QStringList{"1", "1", "0 ms", "Rotate"};
}

void TestSetupDialog::showsStoredValues()
{
    QFETCH(QVariantMap, prefs);
    QFETCH(QVariantMap, settings);
    QFETCH(QStringList, shown);
    SetupRig setup;
    for (auto it = prefs.constBegin(); it != prefs.constEnd(); ++it)
        setup.rig.prefs.values[it.key().toInt()] = it.value();
    QSettings stored = store();
    for (auto it = settings.constBegin(); it != settings.constEnd(); ++it)
        stored.setValue(it.key(), it.value());
    // Writes the row's values out before the dialog reads the store.
    stored.sync();

    QStringList seen;
    QStringList ports;
    // The texts are copied out and compared after the run. A failing QCOMPARE inside the lambda
    // would return from the lambda only, and the test would carry on.
    const bool wasShown = setup.run([&](SetupDialog& dialog) {
        seen = {dialog.MIDIChannelComboBox->currentText(), dialog.DeviceNoComboBox->currentText(),
                dialog.DumpIntervalComboBox->currentText(),
                dialog.DialMovementComboBox->currentText()};
        ports = {dialog.MIDIInComboBox->currentText(), dialog.MIDIOutComboBox->currentText()};
        dialog.reject();
    });
    QVERIFY(wasShown);
    QCOMPARE(seen, shown);
    // The rig has no ports and no row stores an identity, so both boxes hold nothing but their
    // first entry.
    QCOMPARE(ports, (QStringList{"Not Assigned", "Not Assigned"}));
    // The host's port names were refreshed first.
    QCOMPARE(setup.services.portUpdates, 1);
}

void TestSetupDialog::listsHostPorts_data()
{
    // The texts start with "number;", which the dialog cuts off: "1;Synth A" is listed as "Synth
    // A". Entry 0 is "Not Assigned", so input port i + 1 normally stands at entry i + 1.
    QTest::addColumn<QStringList>("portTexts");   // input port i + 1 has the identity uuid(i + 1)
    QTest::addColumn<int>("inUse");               // number of the port in use, 0 none
    QTest::addColumn<QString>("prefGuid");
    QTest::addColumn<QString>("settingsGuid");
    QTest::addColumn<QString>("storedName");      // preference 11
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("selected");

    const QStringList three{"1;Synth A", "2;Synth B", "3;Synth C"};
    QTest::newRow("no ports at all") << QStringList{} << 0 << QString() << QString() << QString()
                                     << QStringList{"Not Assigned"} << 0;
    QTest::newRow("port in use selected")
        << three << 2 << QString() << QString() << QString()
        << QStringList{"Not Assigned", "Synth A", "Synth B", "Synth C"} << 2;
    // The identity is looked for in a fixed order: the port in use, then the preference, then the
    // settings store. Here port 3 is in use and wins over uuid(1) in the preference.
    QTest::newRow("in-use port before the preference")
        << three << 3 << uuid(1).toString() << QString() << QString()
        << QStringList{"Not Assigned", "Synth A", "Synth B", "Synth C"} << 3;
    QTest::newRow("preference when none is in use")
        << three << 0 << uuid(1).toString() << uuid(2).toString() << QString()
        << QStringList{"Not Assigned", "Synth A", "Synth B", "Synth C"} << 1;
    QTest::newRow("settings when the preference is not set")
        << three << 0 << QString() << uuid(2).toString() << QString()
        << QStringList{"Not Assigned", "Synth A", "Synth B", "Synth C"} << 2;
    // Every occurrence of the listed direction's own marker goes, so "Rear<[Inp]> Port<[Inp]>"
    // becomes "Rear Port". The output marker is ordinary text in an input list and stays.
    QTest::newRow("input marker cut wherever it is")
        << QStringList{"1;<[Inp]>Front", "2;Rear<[Inp]> Port<[Inp]>", "3;Keep<[Out]>"} << 0
        << QString() << QString() << QString()
        << QStringList{"Not Assigned", "Front", "Rear Port", "Keep<[Out]>"} << 0;
    // Cutting the marker from port 2 leaves no name, and listing stops there: "Synth C" is missing
    // although the host has it.
    QTest::newRow("marker-only name ends the list")
        << QStringList{"1;Synth A", "2;<[Inp]>", "3;Synth C"} << 0 << QString() << QString()
        << QString() << QStringList{"Not Assigned", "Synth A"} << 0;
    // uuid(9) matches none of the three ports, so an extra entry is appended after them and
    // selected: 0 is "Not Assigned", 1 to 3 are the ports, 4 is the missing one.
    QTest::newRow("stored port gone: its name")
        << three << 0 << uuid(9).toString() << QString() << QString("Old Synth")
        << QStringList{"Not Assigned", "Synth A", "Synth B", "Synth C", "N/A - Old Synth"} << 4;
    QTest::newRow("stored port gone, no name: its identity")
        << three << 0 << uuid(9).toString() << QString() << QString()
        << QStringList{"Not Assigned", "Synth A", "Synth B", "Synth C",
                       "N/A - {00000009-1234-5678-0102-030405060709}"}
        << 4;
    // Port 3 is in use and present at the host, but the list stopped at port 2. It is therefore
    // treated like an unplugged port and shown with the name from preference 11.
    QTest::newRow("port beyond the list's end counts as gone")
        << QStringList{"1;Synth A", "2;<[Inp]>", "3;Synth C"} << 3 << QString() << QString()
        << QString("Synth C") << QStringList{"Not Assigned", "Synth A", "N/A - Synth C"} << 2;
    QTest::newRow("no ports, stored port")
        << QStringList{} << 0 << uuid(4).toString() << QString() << QString("Desk")
        << QStringList{"Not Assigned", "N/A - Desk"} << 1;
}

void TestSetupDialog::listsHostPorts()
{
    QFETCH(QStringList, portTexts);
    QFETCH(int, inUse);
    QFETCH(QString, prefGuid);
    QFETCH(QString, settingsGuid);
    QFETCH(QString, storedName);
    QFETCH(QStringList, items);
    QFETCH(int, selected);
    FakePortPair ports;
    for (int i = 0; i < portTexts.size(); ++i)
        ports.add(false, uuid(i + 1), portTexts.at(i));
    ports.add(true, uuid(50), "1;An output");   // the other direction is not listed
    // With 0 the identity stays null, and the dialog has to fall back on the stores.
    if (inUse)
        ports.inUse[0] = uuid(inUse);
    CFakePrefs prefs;
    if (!prefGuid.isEmpty())
        prefs.values[kPrefInGuid] = prefGuid;
    if (!storedName.isEmpty())
        prefs.values[kPrefInPort] = storedName;
    QSettings settings = store();
    if (!settingsGuid.isEmpty())
        settings.setValue("InGuid", settingsGuid);

    SetupDialog dialog;
    // The flag false asks for inputs. The preference ids come name first, then identity, and the
    // two settings keys follow in the same order.
    dialog.SetupMidiComboBox(&prefs, settings, &ports, false, kPrefInPort, kPrefInGuid, "InPort",
                             "InGuid", dialog.MIDIInComboBox);
    QCOMPARE(itemsOf(dialog.MIDIInComboBox), items);
    QCOMPARE(dialog.MIDIInComboBox->currentIndex(), selected);
}

void TestSetupDialog::storesTheChosenPort_data()
{
    QTest::addColumn<QStringList>("portTexts");   // output port i + 1 has the identity uuid(i + 1)
    QTest::addColumn<int>("choice");              // the entry chosen
    QTest::addColumn<bool>("portsChange");        // the host's list changes while it is open
    QTest::addColumn<QString>("guid");            // stored under 9 and "OutGuid"
    // An invalid QVariant means preference 12 must hold no value any more, although the test fills
    // it beforehand. The settings store differs: there the key receives an empty text.
    QTest::addColumn<QVariant>("name");           // stored under 12
    QTest::addColumn<QString>("settingsName");    // stored under "OutPort"

    // With the preset identity uuid(9) the box holds "Not Assigned", "Synth A" and "N/A - Old
    // Synth". Entry 2 therefore stands where the host has its marker-only port, and the stored
    // name must come back without the "N/A - " in front.
    const QStringList withMarkerOnly{"1;Synth A", "2;<[Out]>", "3;Synth C"};
    QTest::newRow("Not Assigned") << withMarkerOnly << 0 << false << kNullIdentity << QVariant()
                                  << QString();
    QTest::newRow("a listed port") << withMarkerOnly << 1 << false
                                   << "{00000001-1234-5678-0102-030405060701}"
                                   << QVariant("Synth A") << "Synth A";
    // The entry after a marker-only name is the stored port, not the marker's port.
    QTest::newRow("stored port gone keeps identity and name")
        << withMarkerOnly << 2 << false << "{00000009-1234-5678-0102-030405060709}"
        << QVariant("Old Synth") << "Old Synth";
    QTest::newRow("port list changed while open")
        << QStringList{"1;Synth A", "2;Synth B"} << 2 << true
        << "{00000002-1234-5678-0102-030405060702}" << QVariant("Synth B") << "Synth B";
}

void TestSetupDialog::storesTheChosenPort()
{
    QFETCH(QStringList, portTexts);
    QFETCH(int, choice);
    QFETCH(bool, portsChange);
    QFETCH(QString, guid);
    QFETCH(QVariant, name);
    QFETCH(QString, settingsName);
    FakePortPair ports;
    for (int i = 0; i < portTexts.size(); ++i)
        ports.add(true, uuid(i + 1), portTexts.at(i));
    CFakePrefs prefs;
    // No row has a port with this identity, so every row's box ends with an entry for the missing
    // "Old Synth".
    prefs.values[kPrefOutGuid] = uuid(9).toString();
    prefs.values[kPrefOutPort] = QStringLiteral("Old Synth");
    QSettings settings = store();
    SetupDialog dialog;
    dialog.SetupMidiComboBox(&prefs, settings, &ports, true, kPrefOutPort, kPrefOutGuid,
                             "OutPort", "OutGuid", dialog.MIDIOutComboBox);
    if (portsChange) {
        // The chosen port is unplugged and another one appears before it.
        ports.clear(true);
        // The host now has "New first" and "Synth A" only. Looking entry 2 up in this list could
        // not give "Synth B", so the row passes only if reading relies on what was known when the
        // box was filled.
        ports.add(true, uuid(7), "0;New first");
        ports.add(true, uuid(1), "1;Synth A");
    }
    dialog.MIDIOutComboBox->setCurrentIndex(choice);

    // Returns the chosen identity and also writes identity and name to both stores. The checks
    // below compare all of these, so the return value and the stores cannot drift apart.
    const QUuid read = dialog.ReadMidiComboBox(&prefs, settings, &ports, true, kPrefOutPort,
                                               kPrefOutGuid, "OutPort", "OutGuid",
                                               dialog.MIDIOutComboBox);
    QCOMPARE(read.toString(), guid);
    QCOMPARE(prefs.values.value(kPrefOutGuid), QVariant(guid));
    QCOMPARE(prefs.values.value(kPrefOutPort), name);
    QCOMPARE(settings.value("OutGuid"), QVariant(guid));
    QCOMPARE(settings.value("OutPort"), QVariant(settingsName));
}

void TestSetupDialog::okWritesBothStoresPortsAndConsole()
{
    SetupRig setup;
    setup.ports.add(false, uuid(1), "1;In One");
    setup.ports.add(false, uuid(2), "2;In Two");
    setup.ports.add(true, uuid(3), "1;Out One");
    setup.ports.add(true, uuid(4), "2;Out Two");
    // Only the input is in use. The output identity stays null, which is why the first recorded
    // selection below pairs uuid(1) with a null identity.
    setup.ports.inUse[0] = uuid(1);
    QVERIFY(!setup.document()->m_dirty);

    const bool shown = setup.run([&](SetupDialog& dialog) {
        // Entry 0 is "Not Assigned", so 2 is "In Two" here and 1 is "Out One" below.
        dialog.MIDIInComboBox->setCurrentIndex(2);
        dialog.MIDIOutComboBox->setCurrentIndex(1);
        dialog.MIDIChannelComboBox->setCurrentIndex(2);
        dialog.DeviceNoComboBox->setCurrentIndex(5);
        dialog.DumpIntervalComboBox->setCurrentIndex(6);
        dialog.DialMovementComboBox->setCurrentIndex(1);
        // Clicks the real button instead of calling accept(), so its connection to the storing
        // code is tested as well.
        QTest::mouseClick(dialog.OKButton, Qt::LeftButton);
    });
    QVERIFY(shown);

    // Device, channel and dial mode are stored as entry numbers, the interval as its value: entry
    // 6 becomes 50. The ports are stored as identity text plus a name without the "number;" part.
    const QMap<int, QVariant> expected{
        {kPrefDevice, 5},
        {kPrefInGuid, "{00000002-1234-5678-0102-030405060702}"},
        {kPrefOutGuid, "{00000003-1234-5678-0102-030405060703}"},
        {kPrefInPort, "In Two"},
        {kPrefOutPort, "Out One"},
        {kPrefInterval, 50},
        {kPrefChannel, 2}};
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it)
        QCOMPARE(setup.rig.prefs.values.value(it.key()), it.value());
    const QSettings settings = store();
    QCOMPARE(settings.value("MidiCh").toInt(), 2);
    QCOMPARE(settings.value("ConsoleID").toInt(), 5);
    QCOMPARE(settings.value("DumpTransmitInterval").toInt(), 50);
    QCOMPARE(settings.value("VerticalDials").toInt(), 1);
    QCOMPARE(settings.value("InPort").toString(), QString("In Two"));
    QCOMPARE(settings.value("InGuid").toString(), QString("{00000002-1234-5678-0102-030405060702}"));
    QCOMPARE(settings.value("OutPort").toString(), QString("Out One"));
    QCOMPARE(settings.value("OutGuid").toString(), QString("{00000003-1234-5678-0102-030405060703}"));

    // The ports in use were selected again before showing, then the chosen ones.
    QCOMPARE(setup.ports.selections,
             (QList<QPair<QUuid, QUuid>>{{uuid(1), QUuid()}, {uuid(2), uuid(3)}}));
    // The console took device number and channel at once.
    const CPrmCtrl* controller = setup.rig.console->synthMemory()->controller();
    // The casts give both sides of QCOMPARE the same type.
    QCOMPARE(int(controller->m_nDeviceNo), 5);
    QCOMPARE(int(controller->m_nMidiCh), 2);
    QVERIFY(CDial::verticalMode());
    QVERIFY(setup.document()->m_dirty);
}

void TestSetupDialog::cancelWritesNothing()
{
    SetupRig setup;
    setup.ports.add(false, uuid(1), "1;In One");
    setup.ports.add(true, uuid(3), "1;Out One");
    // A value present beforehand, different from the entry 9 chosen below, makes an overwritten
    // preference show up as well as an added one.
    setup.rig.prefs.values[kPrefChannel] = 3;
    const QMap<int, QVariant> prefsBefore = setup.rig.prefs.values;

    const bool shown = setup.run([&](SetupDialog& dialog) {
        dialog.MIDIInComboBox->setCurrentIndex(1);
        dialog.MIDIOutComboBox->setCurrentIndex(1);
        dialog.MIDIChannelComboBox->setCurrentIndex(9);
        dialog.DeviceNoComboBox->setCurrentIndex(5);
        dialog.DumpIntervalComboBox->setCurrentIndex(6);
        dialog.DialMovementComboBox->setCurrentIndex(1);
        QTest::mouseClick(dialog.CancelButton, Qt::LeftButton);
    });
    QVERIFY(shown);
    QCOMPARE(setup.rig.prefs.values, prefsBefore);
    // init() emptied the store, so even a default or an unchanged value written on Cancel would
    // leave a key here.
    QVERIFY(store().allKeys().isEmpty());
    QCOMPARE(setup.ports.selections.size(), 1);   // only the re-selection before showing
    QVERIFY(!CDial::verticalMode());
    QVERIFY(!setup.document()->m_dirty);
}

// Without a port pair or preferences there is nothing to choose from: the dialog is not shown
// and goes away.
void TestSetupDialog::notShownWithoutPortsOrPreferences()
{
    // Each round leaves out exactly one of the two, so either one missing must be enough to keep
    // the dialog from showing.
    for (const bool withPorts : {false, true}) {
        SetupRig setup;
        // Overrides what SetupRig's constructor associated, before the dialog is made.
        setup.rig.console->MAPI_associate(withPorts ? &setup.ports : nullptr,
                                          withPorts ? nullptr : &setup.rig.prefs, 0, nullptr);
        const bool shown = setup.run([](SetupDialog& dialog) { dialog.reject(); });
        QVERIFY(!shown);
        // Even the selection that otherwise comes before showing must not happen.
        QVERIFY(setup.ports.selections.isEmpty());
    }
    // Nor without a console.
    FakeClientServices services;
    // QPointer turns null when the dialog is destroyed, which lets the test observe a deletion it
    // does not carry out itself.
    QPointer<SetupRig::Dialog> dialog = new SetupRig::Dialog(nullptr, &services, nullptr, "SetupDialog");
    dialog->EX_execute();
    // No event loop runs here to carry out a deleteLater(), so the pending deletion is delivered
    // by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!dialog);
}

void TestSetupDialog::screenshot()
{
    SetupRig setup;
    setup.ports.add(false, uuid(1), "1;USB MIDI Interface<[Inp]>");
    setup.ports.add(false, uuid(2), "2;Network Session 1<[Inp]>");
    setup.ports.add(true, uuid(3), "1;USB MIDI Interface<[Out]>");
    setup.ports.inUse[0] = uuid(1);
    // uuid(8) is not among the outputs, so the picture also shows an "N/A - KT7 Port 1" entry,
    // next to an input that is in use.
    setup.rig.prefs.values[kPrefOutGuid] = uuid(8).toString();
    setup.rig.prefs.values[kPrefOutPort] = QStringLiteral("KT7 Port 1");
    setup.rig.prefs.values[kPrefInterval] = 30;
    QImage picture;
    setup.run([&](SetupDialog& dialog) {
        // The picture has to be taken while the dialog is still open, before reject().
        picture = dialog.grab().toImage();
        dialog.reject();
    });
    // The result of run() is not looked at here; a dialog that never showed is noticed because the
    // picture stays null.
    QVERIFY(!picture.isNull());
    // QImage::save() does not create missing directories. KT_SCREENSHOT_DIR has to be a string
    // literal, since the path below is joined to it by the preprocessor's neighbouring-literal
    // rule.
    QDir().mkpath(QStringLiteral(KT_SCREENSHOT_DIR));
    QVERIFY(picture.save(QStringLiteral(KT_SCREENSHOT_DIR "/setupdialog.png")));
}

// Creates the QApplication the widgets need and runs the private slots. The moc include after it
// is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestSetupDialog)
#include "tst_setupdialog.moc"
