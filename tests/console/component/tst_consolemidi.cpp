// The console's port selection: identities and numbers taken from the settings store when the
// preferences lack them, port names looked up through a proxy that enumerates ports, the main
// and remote pairs told what to select, the device number and MIDI channel given to the synth
// memory; the connected-port test, the port table's release and the inactive operations.

#include "appserver.h"
#include "consolerig.h"
#include "hxportdata.h"
#include "prmctrl.h"
#include "quarnimemapiqobject.h"
#include "settingsstore.h"
#include "synthmemory.h"
#include "temporarysettings.h"
#include "transportdoubles.h"

#include <QTest>

namespace {

// The first group tells inputs from outputs. kAbsent is not among the ports that EnumeratingPort
// lists, so it stands for a port that has been unplugged.
const QUuid kKtIn{QStringLiteral("{11111111-0000-4000-8000-000000000001}")};
const QUuid kOtherIn{QStringLiteral("{11111111-0000-4000-8000-000000000002}")};
const QUuid kKtOut{QStringLiteral("{22222222-0000-4000-8000-000000000001}")};
const QUuid kOtherOut{QStringLiteral("{22222222-0000-4000-8000-000000000002}")};
const QUuid kAbsent{QStringLiteral("{33333333-0000-4000-8000-000000000009}")};

// The settings store as the console opens it; the product key written out.
void storeSetting(const QString& key, const QVariant& value)
{
    // The literal has to name the same place as SettingsStore::kProduct, which clearSettingsStore
    // uses. If the two differed, stored values would survive from one row to the next.
    QSettings store(SettingsStore::kFormat, SettingsStore::kScope,
                    SettingsStore::kOrganisationDomain, QStringLiteral("KT5_7_PTE Quarn Editor"));
    // The QSettings object is local, so the value is written out when the function returns, before
    // the console opens the store.
    store.setValue(key, value);
}

void clearSettingsStore()
{
    QSettings store(SettingsStore::kFormat, SettingsStore::kScope,
                    SettingsStore::kOrganisationDomain, SettingsStore::kProduct);
    store.clear();
}

// A port pair that also enumerates the ports, as the shell's port proxy does: two inputs and
// two outputs. It keeps what it is told to select.
class EnumeratingPort : public RecordingPort, public FakePortAccessor {
public:
    // One call of selectPorts, kept by value so that it can be checked after the caller's array is
    // gone.
    struct Selection {
        QUuid input;
        QUuid output;
        int pairIndex;
    };

    EnumeratingPort()
    {
        // The first argument is true for an output. The text holds a number and a name; lookups
        // are expected to return just the part after the semicolon, "KT Port In" here.
        add(false, kKtIn, QStringLiteral("1;KT Port In"));
        add(false, kOtherIn, QStringLiteral("2;Other In"));
        add(true, kKtOut, QStringLiteral("1;KT Port Out"));
        add(true, kOtherOut, QStringLiteral("2;Other Out"));
    }

    using FakePortAccessor::portIdentity;
    // This declaration would hide the overloads of the same name in FakePortAccessor, hence the
    // using line above. A direction other than 0 or 1 gives the null identity and does not index
    // past the two entries.
    QUuid portIdentity(int direction) const override
    {
        return direction == 0 || direction == 1 ? selected[direction] : QUuid();
    }
    // Expects two identities, input first. It records the request but leaves `selected` alone, so
    // a test that needs a connected port sets that itself.
    long selectPorts(const QUuid* ids, int pairIndex) override
    {
        selections.append({ids[0], ids[1], pairIndex});
        return 0;
    }

    QUuid selected[2];   // what portIdentity reports: [0] input, [1] output
    QList<Selection> selections;
};

} // namespace

class TestConsoleMidi : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();

    void portFallbackFromSettingsStore_data();
    void portFallbackFromSettingsStore();
    void absentPortKeepsItsNameAndIsStillSelected();
    void numberFallbacks_data();
    void numberFallbacks();
    void deviceNumberReachesParameterMessages();
    void withoutPreferencesNothingIsSelected();
    void findPortDescriptor_data();
    void findPortDescriptor();
    void connectedPort_data();
    void connectedPort();
    void releasedPortTableHasNoEntries();
    void multiModeMessage_data();
    void multiModeMessage();
    void remoteSurfaceBridge_data();
    void remoteSurfaceBridge();

private:
    // Both folders are members so that they last through all the tests and are removed when the
    // test object goes.
    TemporaryUserSettings m_userSettings;
    QTemporaryDir m_systemSettings;
};

void TestConsoleMidi::initTestCase()
{
    // The redirection has to come before anything opens the settings: init() clears the store
    // before each test, and that must hit the temporary folder and not the user's own settings.
    QVERIFY(m_userSettings.redirect());
    QVERIFY(m_systemSettings.isValid());
    // The store is machine-wide; point that scope into the test's folder too.
    QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, m_systemSettings.path());
    CAppServer::Instance();
}

// Runs before each data row too, so a value stored by one row cannot serve as the fallback of the
// next.
void TestConsoleMidi::init() { clearSettingsStore(); }

// Each row names the preference that holds a port's identity, the one that holds its name, and the
// store key to fall back on. Main input uses 8, 11 and "InGuid"; remote output uses 513, 515 and
// "OutRGuid".
void TestConsoleMidi::portFallbackFromSettingsStore_data()
{
    QTest::addColumn<int>("pairIndex");
    QTest::addColumn<int>("portPref");
    QTest::addColumn<int>("namePref");
    QTest::addColumn<bool>("output");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("before");
    QTest::addColumn<QUuid>("stored");
    QTest::addColumn<QUuid>("expected");
    QTest::addColumn<QString>("name");

    // An invalid variant as `before` means that the preference is absent, so the stored identity
    // is taken and its name looked up.
    QTest::newRow("main input, empty preference")
        << 0 << 8 << 11 << false << "InGuid" << QVariant() << kOtherIn << kOtherIn << "Other In";
    // Text that does not parse as an identity counts as missing, just like an absent preference.
    QTest::newRow("main input, text that is no identity")
        << 0 << 8 << 11 << false << "InGuid" << QVariant(QStringLiteral("port 2")) << kOtherIn
        << kOtherIn << "Other In";
    // The preference names one port and the store another. The preference wins, and its name is
    // still filled in.
    QTest::newRow("main input, preference kept")
        << 0 << 8 << 11 << false << "InGuid" << QVariant(kKtIn.toString()) << kOtherIn << kKtIn
        << "KT Port In";
    QTest::newRow("main output, empty preference")
        << 0 << 9 << 12 << true << "OutGuid" << QVariant() << kOtherOut << kOtherOut
        << "Other Out";
    QTest::newRow("remote input, empty preference")
        << 1 << 512 << 514 << false << "InRGuid" << QVariant() << kKtIn << kKtIn << "KT Port In";
    QTest::newRow("remote output, empty preference")
        << 1 << 513 << 515 << true << "OutRGuid" << QVariant() << kKtOut << kKtOut
        << "KT Port Out";
}

void TestConsoleMidi::portFallbackFromSettingsStore()
{
    QFETCH(int, pairIndex);
    QFETCH(int, portPref);
    QFETCH(int, namePref);
    QFETCH(bool, output);
    QFETCH(QString, key);
    QFETCH(QVariant, before);
    QFETCH(QUuid, stored);
    QFETCH(QUuid, expected);
    QFETCH(QString, name);
    // Declared before the rig so that they outlive it: the console holds both pairs until the rig
    // releases it.
    EnumeratingPort main, remote;
    ConsoleRig rig;
    // Takes the place of the rig's own port at index 0, which does not enumerate ports.
    rig.api()->MAPI_associate(&main, &rig.prefs, 0, nullptr);
    rig.api()->MAPI_associate(&remote, &rig.prefs, 1, nullptr);
    if (before.isValid())
        rig.prefs.values.insert(portPref, before);
    storeSetting(key, stored.toString());

    QCOMPARE(rig.api()->MAPI_setPortsFromPreferences(), KtResult::Ok);

    // The fallback is written back into the preferences, and the name with it; it is not just
    // passed on to the port pair.
    QCOMPARE(rig.prefs.values.value(portPref).toString(), expected.toString());
    QCOMPARE(rig.prefs.values.value(namePref).toString(), name);
    // Each pair is told once, with its own index.
    QCOMPARE(main.selections.size(), 1);
    QCOMPARE(main.selections.first().pairIndex, 0);
    QCOMPARE(remote.selections.size(), 1);
    QCOMPARE(remote.selections.first().pairIndex, 1);
    const EnumeratingPort::Selection& selection =
        (pairIndex == 0 ? main : remote).selections.first();
    // Both pairs were told to select, so the row picks the pair and the side it is about.
    QCOMPARE(output ? selection.output : selection.input, expected);
}

void TestConsoleMidi::absentPortKeepsItsNameAndIsStillSelected()
{
    EnumeratingPort main;
    ConsoleRig rig;
    rig.api()->MAPI_associate(&main, &rig.prefs, 0, nullptr);
    rig.prefs.values.insert(8, kKtIn.toString());
    // A name that no longer matches its identity. For a listed port it is replaced by the name
    // found, here "KT Port In".
    rig.prefs.values.insert(11, QStringLiteral("stale name"));
    rig.prefs.values.insert(9, kAbsent.toString());
    rig.prefs.values.insert(12, QStringLiteral("Old Out"));

    QCOMPARE(rig.api()->MAPI_setPortsFromPreferences(), KtResult::Ok);

    QCOMPARE(rig.prefs.values.value(11).toString(), QStringLiteral("KT Port In"));
    // No listed port has this identity, so there is no name to put in. The old one is kept, and
    // the user can still see which port is missing.
    QCOMPARE(rig.prefs.values.value(12).toString(), QStringLiteral("Old Out"));
    QCOMPARE(main.selections.size(), 1);
    QCOMPARE(main.selections.first().input, kKtIn);
    // The identity is handed on although the port is not listed; the console leaves it to the port
    // pair to deal with an absent port.
    QCOMPARE(main.selections.first().output, kAbsent);
    // Remote identities missing from the store too become the null identity's text; no remote
    // pair is associated, so nothing names them.
    QCOMPARE(rig.prefs.values.value(512).toString(),
             QStringLiteral("{00000000-0000-0000-0000-000000000000}"));
    QCOMPARE(rig.prefs.values.value(513).toString(),
             QStringLiteral("{00000000-0000-0000-0000-000000000000}"));
    // The identity preferences were created above, but the name preferences must not be: without a
    // remote pair there is no proxy to ask for names.
    QVERIFY(!rig.prefs.values.contains(514));
    QVERIFY(!rig.prefs.values.contains(515));
}

// Zero counts as "not set". With 5 in the store, a preference of 3 stays 3, a preference of 0
// becomes 5, and with nothing stored 0 stays 0.
void TestConsoleMidi::numberFallbacks_data()
{
    QTest::addColumn<int>("pref");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("before");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("expected");

    QTest::newRow("device number set: store not used") << 0 << "ConsoleID" << 3 << QVariant(5) << 3;
    QTest::newRow("device number from store") << 0 << "ConsoleID" << 0 << QVariant(5) << 5;
    QTest::newRow("device number missing everywhere") << 0 << "ConsoleID" << 0 << QVariant() << 0;
    QTest::newRow("interval from store")
        << 516 << "DumpTransmitInterval" << 0 << QVariant(150) << 150;
    QTest::newRow("interval set") << 516 << "DumpTransmitInterval" << 80 << QVariant(150) << 80;
    QTest::newRow("MIDI channel from store") << 519 << "MidiCh" << 0 << QVariant(4) << 4;
    QTest::newRow("MIDI channel set") << 519 << "MidiCh" << 2 << QVariant(4) << 2;
}

void TestConsoleMidi::numberFallbacks()
{
    QFETCH(int, pref);
    QFETCH(QString, key);
    QFETCH(int, before);
    QFETCH(QVariant, stored);
    QFETCH(int, expected);
    ConsoleRig rig;
    // Inserted even when it is 0, so these rows cover a preference that exists with the value
    // zero, not one that is absent.
    rig.prefs.values.insert(pref, before);
    if (stored.isValid())
        storeSetting(key, stored);

    QCOMPARE(rig.api()->MAPI_setPortsFromPreferences(), KtResult::Ok);

    QVERIFY(rig.prefs.values.contains(pref));
    QCOMPARE(rig.prefs.values.value(pref).toInt(), expected);
    // The synth memory takes the device number and the channel from the preferences.
    const CPrmCtrl* controller = rig.console->synthMemory()->controller();
    // Compared with the preferences and not with `expected`, because a row sets just one of the
    // numbers. In the row that stores MIDI channel 4, the device number is 0 on both sides.
    QCOMPARE(int(controller->m_nDeviceNo), rig.prefs.values.value(0).toInt());
    QCOMPARE(int(controller->m_nMidiCh), rig.prefs.values.value(519).toInt());
}

void TestConsoleMidi::deviceNumberReachesParameterMessages()
{
    ConsoleRig rig;
    rig.prefs.values.insert(0, 3);
    // A different number in the store shows which source was used: 5 would give 15 as the third
    // byte of the message, 3 gives 13.
    storeSetting(QStringLiteral("ConsoleID"), 5);
    QCOMPARE(rig.api()->MAPI_setPortsFromPreferences(), KtResult::Ok);

    // 40 07 02, one byte, default 0x40.
    QCOMPARE(rig.api()->MAPI_setIndParam(0x40, 0x02, 0x07, 0x41, ~0u, IMemAPI::ePostMarkSendDirty),
             KtResult::Ok);
    // The session's first change, after the edit buffer whole.
    QVERIFY(!rig.port.messages.isEmpty());
    // The device number sits in the low four bits of the third byte: 0x10 with device 3 is 0x13.
    // The address 40 07 02 and the value 41 stand just before the closing F7.
    QCOMPARE(rig.port.messages.last(), QByteArray::fromHex("f043137f0040070241f7"));
}

void TestConsoleMidi::withoutPreferencesNothingIsSelected()
{
    EnumeratingPort main;
    ConsoleRig rig;
    // Associating again with null takes away the preferences that the rig had set for pair 0.
    rig.api()->MAPI_associate(&main, nullptr, 0, nullptr);
    storeSetting(QStringLiteral("InGuid"), kKtIn.toString());
    storeSetting(QStringLiteral("ConsoleID"), 5);

    // Having no preferences is not an error: the call returns Ok and does nothing.
    QCOMPARE(rig.api()->MAPI_setPortsFromPreferences(), KtResult::Ok);

    QVERIFY(main.selections.isEmpty());
    // The store is a fallback for the preferences, not a source of its own, so the stored 5 does
    // not reach the synth memory.
    QCOMPARE(int(rig.console->synthMemory()->controller()->m_nDeviceNo), 0);
}

void TestConsoleMidi::findPortDescriptor_data()
{
    QTest::addColumn<bool>("enumerates");
    QTest::addColumn<QUuid>("id");
    QTest::addColumn<bool>("output");
    QTest::addColumn<QString>("name");

    QTest::newRow("input") << true << kOtherIn << false << "Other In";
    QTest::newRow("output") << true << kKtOut << true << "KT Port Out";
    // kKtIn exists, but just as an input. The direction limits the search, so it is not found
    // among the outputs.
    QTest::newRow("input asked among the outputs") << true << kKtIn << true << "";
    QTest::newRow("no such port") << true << kAbsent << false << "";
    QTest::newRow("null identity") << true << QUuid() << false << "";
    QTest::newRow("proxy without port access") << false << kKtIn << false << "";
}

void TestConsoleMidi::findPortDescriptor()
{
    QFETCH(bool, enumerates);
    QFETCH(QUuid, id);
    QFETCH(bool, output);
    QFETCH(QString, name);
    ConsoleRig rig;
    EnumeratingPort enumerating;
    // Both cases reach the lookup as the same base pointer, so whether the proxy enumerates ports
    // has to be found out from the object itself. The rig's port does not.
    TMIDIProxyInOut* proxy = enumerates ? static_cast<TMIDIProxyInOut*>(&enumerating) : &rig.port;

    const QVariant found = rig.console->FindPortDescriptor(id, output, proxy);

    // A failed lookup gives an empty string, not an invalid variant. toString() returns empty text
    // for both, so the type is checked separately.
    QCOMPARE(found.typeId(), int(QMetaType::QString));
    QCOMPARE(found.toString(), name);
}

void TestConsoleMidi::connectedPort_data()
{
    QTest::addColumn<bool>("remote");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("direction");
    QTest::addColumn<bool>("connected");

    // Without a second association there is nothing at index 1, and the answer must be false and
    // not an access through a null pair.
    QTest::newRow("remote input, no remote pair") << false << 1 << 0 << false;
    QTest::newRow("main input selected") << false << 0 << 0 << true;
    QTest::newRow("main output not selected") << false << 0 << 1 << false;
    QTest::newRow("remote output selected") << true << 1 << 1 << true;
    QTest::newRow("remote input not selected") << true << 1 << 0 << false;
    // The port pair answers direction 2 with the null identity, which counts as not connected.
    QTest::newRow("no such direction") << false << 0 << 2 << false;
    QTest::newRow("no such pair") << true << 2 << 0 << false;
}

void TestConsoleMidi::connectedPort()
{
    QFETCH(bool, remote);
    QFETCH(int, index);
    QFETCH(int, direction);
    QFETCH(bool, connected);
    EnumeratingPort main, remotePair;
    ConsoleRig rig;
    // One side of each pair is selected, and not the same side, so mixing up the pairs or the
    // directions would turn an expected answer round.
    main.selected[0] = kKtIn;
    remotePair.selected[1] = kKtOut;
    rig.api()->MAPI_associate(&main, &rig.prefs, 0, nullptr);
    if (remote)
        rig.api()->MAPI_associate(&remotePair, &rig.prefs, 1, nullptr);

    QCOMPARE(rig.console->connected_port(index, direction), connected);
}

void TestConsoleMidi::releasedPortTableHasNoEntries()
{
    EnumeratingPort ports;
    tagHXPORTDATA table;
    // `false` asks for the inputs, so the table gets the two input ports that EnumeratingPort
    // lists.
    TMIDITransport::MIDIPorts(&ports, false, &table);
    QCOMPARE(table.count, 2u);
    QVERIFY(table.entries);

    // Frees the entries and sets the pointer to null, which is what makes the second release below
    // harmless.
    QuarnIMemAPI::ReleaseHXPORTMemory(table);
    QVERIFY(!table.entries);
    // The count is not reset, so after a release it no longer says how many entries can be read.
    // Code that walks a table has to test the pointer first.
    QCOMPARE(table.count, 2u);
    // A released table is released again without freeing anything twice.
    QuarnIMemAPI::ReleaseHXPORTMemory(table);
    QVERIFY(!table.entries);
}

void TestConsoleMidi::multiModeMessage_data()
{
    QTest::addColumn<QUuid>("output");
    QTest::addColumn<int>("device");
    QTest::addColumn<QList<QByteArray>>("written");

    // Just the low four bits of the device number go into the message: 0x25 & 0x0F = 5, which
    // makes the third byte 0x15.
    QTest::newRow("output selected, device in the low four bits")
        << kKtOut << 0x25 << QList<QByteArray>{QByteArray::fromHex("f043157f000a000103f7")};
    QTest::newRow("no output selected") << QUuid() << 0x25 << QList<QByteArray>{};
}

void TestConsoleMidi::multiModeMessage()
{
    QFETCH(QUuid, output);
    QFETCH(int, device);
    QFETCH(QList<QByteArray>, written);
    EnumeratingPort main;
    ConsoleRig rig;
    main.selected[1] = output;
    rig.api()->MAPI_associate(&main, &rig.prefs, 0, nullptr);
    // Set after the association and without MAPI_setPortsFromPreferences, so the message must take
    // the device number from the preferences at the moment it is built.
    rig.prefs.values.insert(0, device);

    // The result is 0 in both rows, also when no output is selected and nothing is sent. Whether a
    // message went out shows just in the port's record.
    QCOMPARE(int(rig.console->put_synth_in_multi_mode()), 0);
    QCOMPARE(main.messages, written);
}

void TestConsoleMidi::remoteSurfaceBridge_data()
{
    // An index and not a pointer, because the document object belongs to a console that exists
    // only once the row runs.
    QTest::addColumn<int>("target");
    QTest::addColumn<bool>("remoteMode");

    QTest::newRow("the console's document object") << 0 << true;
    QTest::newRow("another object") << 1 << false;
    QTest::newRow("no object") << 2 << false;
}

void TestConsoleMidi::remoteSurfaceBridge()
{
    QFETCH(int, target);
    QFETCH(bool, remoteMode);
    ConsoleRig rig;
    QObject other;
    // The order matches the `target` column: 0 the document, 1 an unrelated object, 2 null.
    QObject* const targets[] = {rig.console->qself(), &other, nullptr};

    // A static function that gets nothing but the object, so it has to find the console through
    // it. An object of another kind, or null, must be ignored and leave the mode off.
    QuarnIMemAPI::remoteSurfaceNotification_bridge(targets[target]);

    QCOMPARE(rig.console->synthMemory()->controller()->m_bRemotePluginMode, remoteMode);
}

QTEST_MAIN(TestConsoleMidi)
#include "tst_consolemidi.moc"
