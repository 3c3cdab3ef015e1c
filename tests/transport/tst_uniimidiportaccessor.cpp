/*
 * Checks how port identities are made, found and kept between runs. ListedPortAccessor supplies
 * fixed port names, and the base class pairs each numbered name with a GUID, reusing a stored one
 * when the text is unchanged. Nothing is written before Release(), so the tests release an
 * accessor first and then read the store through a QSettings object of their own. A second
 * accessor in the same test plays the next run of the program. init() empties the store so that no
 * identity carries over from one test to the next.
 */
#include "uniimidiportaccessor.h"

#include "temporarysettings.h"

#include <QTest>

namespace {

const QString kDomain = QStringLiteral("kt-test.example");
const QString kProduct = QStringLiteral("PortIdentities");
// Names and ids are stored as two parallel lists: the id at a position belongs to the name at the
// same position.
const QString kInputNames = QStringLiteral("/preferences/SystemPorts/Input/portNames");
const QString kInputIds = QStringLiteral("/preferences/SystemPorts/Input/portIds");
const QString kOutputNames = QStringLiteral("/preferences/SystemPorts/Output/portNames");
const QString kOutputIds = QStringLiteral("/preferences/SystemPorts/Output/portIds");

// An accessor over fixed port names, as the platform would name them.
class ListedPortAccessor : public UniIMIDIPortAccessor {
public:
    ListedPortAccessor(const QStringList& inputs, const QStringList& outputs)
        : UniIMIDIPortAccessor(kDomain, kProduct), m_inputs(inputs), m_outputs(outputs)
    {
        // Called from this constructor because the lists and the overrides below are not yet
        // available while the base constructor runs.
        init();
    }
    QString identifierForIndex(int index, bool output) const override
    {
        // value() gives an empty string for an index outside the list, where operator[] or at()
        // would be an error.
        return (output ? m_outputs : m_inputs).value(index);
    }
    int getNumberOfPlugs(bool output) const override
    {
        return int((output ? m_outputs : m_inputs).size());
    }

private:
    QStringList m_inputs;
    QStringList m_outputs;
};

// The same store the accessor opens; QSettings::setPath points it into a temporary folder.
#define KT_STORED_SETTINGS(name) QSettings name(QSettings::NativeFormat, QSettings::UserScope, kDomain, kProduct)

QStringList storedList(const QString& key)
{
    KT_STORED_SETTINGS(settings);
    // A missing key gives an empty list, so "never stored" and "stored empty" look the same to the
    // tests.
    return settings.value(key).toStringList();
}

} // namespace

class TestUniIMIDIPortAccessor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();

    void storesNothingBeforeRelease();
    void storesPortTextsAndNewGuidsOnRelease();
    void keepsGuidsOfUnchangedPortsAcrossRuns();
    void givesMovedPortNewGuidAndKeepsOldEntry();
    void givesNewGuidWhenStoredIdIsMissing();
    void findsPortsByTaggedName();
    void answersUnknownPortName();

private:
    TemporaryUserSettings m_settings;
};

void TestUniIMIDIPortAccessor::initTestCase()
{
    QVERIFY(m_settings.redirect());
}

void TestUniIMIDIPortAccessor::init()
{
    KT_STORED_SETTINGS(settings);
    settings.clear();
    // Writes the cleared state out now, before the test opens the store again through other
    // QSettings objects.
    settings.sync();
}

void TestUniIMIDIPortAccessor::storesNothingBeforeRelease()
{
    auto* accessor = new ListedPortAccessor({"A<[Inp]>", "B<[Inp]>"}, {});
    QCOMPARE(accessor->numberOfPlugs(false), 2);
    QVERIFY(storedList(kInputNames).isEmpty());
    accessor->Release();
    QCOMPARE(storedList(kInputNames).size(), 2);
}

void TestUniIMIDIPortAccessor::storesPortTextsAndNewGuidsOnRelease()
{
    auto* accessor = new ListedPortAccessor({"A<[Inp]>", "B<[Inp]>"}, {"C<[Out]>"});
    // Copied before Release(), since the accessor is not used after that and the stored lists have
    // to be compared with something.
    const TSystemMIDIMap inputs = accessor->plugs(false);
    const TSystemMIDIMap outputs = accessor->plugs(true);
    accessor->Release();

    const QStringList names = storedList(kInputNames);
    const QStringList ids = storedList(kInputIds);
    // Compared as sets, because the order of the stored texts is not what matters here. The loop
    // below checks that names and ids still match by position.
    QCOMPARE(QSet<QString>(names.begin(), names.end()), (QSet<QString>{"1;A<[Inp]>", "2;B<[Inp]>"}));
    QCOMPARE(ids.size(), 2);
    for (int i = 0; i < names.size(); ++i) {
        const QUuid id(ids.at(i));
        QVERIFY(!id.isNull());
        QCOMPARE(inputs.value(id), names.at(i));
    }
    QCOMPARE(storedList(kOutputNames), QStringList{"1;C<[Out]>"});
    QCOMPARE(storedList(kOutputIds), QStringList{outputs.firstKey().toString()});
}

void TestUniIMIDIPortAccessor::keepsGuidsOfUnchangedPortsAcrossRuns()
{
    auto* first = new ListedPortAccessor({"A<[Inp]>", "B<[Inp]>"}, {"A<[Out]>"});
    const TSystemMIDIMap inputs = first->plugs(false);
    const TSystemMIDIMap outputs = first->plugs(true);
    first->Release();

    auto* second = new ListedPortAccessor({"A<[Inp]>", "B<[Inp]>"}, {"A<[Out]>"});
    // Equal maps mean that both the GUIDs and the numbered texts came back unchanged.
    QCOMPARE(second->plugs(false), inputs);
    QCOMPARE(second->plugs(true), outputs);
    second->Release();
    QCOMPARE(storedList(kInputNames).size(), 2);   // nothing stored twice
    QCOMPARE(storedList(kOutputIds).size(), 1);
}

void TestUniIMIDIPortAccessor::givesMovedPortNewGuidAndKeepsOldEntry()
{
    auto* first = new ListedPortAccessor({"A<[Inp]>", "B<[Inp]>"}, {});
    const QUuid a = first->portIdentity("A<[Inp]>", false);
    const QUuid b = first->portIdentity("B<[Inp]>", false);
    first->Release();

    // B moved from number 2 to number 3.
    auto* second = new ListedPortAccessor({"A<[Inp]>", "X<[Inp]>", "B<[Inp]>"}, {});
    QCOMPARE(second->portIdentity("A<[Inp]>", false), a);
    // The stored text includes the number, so "3;B<[Inp]>" does not match "2;B<[Inp]>" and gets an
    // identity of its own.
    const QUuid moved = second->portIdentity("B<[Inp]>", false);
    QVERIFY(!moved.isNull());
    QVERIFY(moved != b);
    QCOMPARE(second->portName(moved), QString("3;B<[Inp]>"));
    second->Release();

    const QStringList names = storedList(kInputNames);
    const QStringList ids = storedList(kInputIds);
    // The entries 1;A and 2;B come from the first run, 2;X and 3;B from the second. The old 2;B
    // stays, so a port moved back could be recognised again.
    QCOMPARE(names.size(), 4);
    QCOMPARE(ids.size(), 4);
    QVERIFY(names.contains("1;A<[Inp]>"));
    QCOMPARE(ids.at(names.indexOf("2;B<[Inp]>")), b.toString());
    QCOMPARE(ids.at(names.indexOf("3;B<[Inp]>")), moved.toString());
}

void TestUniIMIDIPortAccessor::givesNewGuidWhenStoredIdIsMissing()
{
    {
        // This object is destroyed at the end of the block, which writes the values out before the
        // accessor is built.
        KT_STORED_SETTINGS(settings);
        settings.setValue(kInputNames, QStringList{"1;A<[Inp]>", "2;B<[Inp]>"});
        // One id for two names: A has its partner, B has none.
        settings.setValue(kInputIds, QStringList{QUuid::createUuid().toString()});
    }
    auto* accessor = new ListedPortAccessor({"A<[Inp]>", "B<[Inp]>"}, {});
    QCOMPARE(accessor->numberOfPlugs(false), 2);
    QVERIFY(!accessor->portIdentity("B<[Inp]>", false).isNull());
    // A null GUID must not be used as a key for B; value() gives an empty text when the key is
    // absent.
    QVERIFY(accessor->plugs(false).value(QUuid()).isEmpty());
    accessor->Release();
}

void TestUniIMIDIPortAccessor::findsPortsByTaggedName()
{
    auto* accessor = new ListedPortAccessor({"Synth<[Inp]>"}, {"Other<[Out]>", "Synth<[Out]>"});
    // The flag deliberately contradicts the tag in both calls. The port is found all the same, so
    // the tag in the name decides.
    const QUuid input = accessor->portIdentity("Synth<[Inp]>", true);
    const QUuid output = accessor->portIdentity("Synth<[Out]>", false);
    QCOMPARE(accessor->portName(input), QString("1;Synth<[Inp]>"));
    // Synth is the second output in the list, hence number 2, although it is the first input.
    QCOMPARE(accessor->portName(output), QString("2;Synth<[Out]>"));
    // The name has to match with its tag; without it the answer is a null GUID.
    QCOMPARE(accessor->portIdentity("Synth", false), QUuid());
    accessor->Release();
}

void TestUniIMIDIPortAccessor::answersUnknownPortName()
{
    auto* accessor = new ListedPortAccessor({"A<[Inp]>"}, {});
    // An unknown GUID gives this fixed text, not an empty string, so callers cannot test for
    // emptiness.
    QCOMPARE(accessor->portName(QUuid::createUuid()), QString("<unknown port name>"));
    accessor->Release();
}

QTEST_GUILESS_MAIN(TestUniIMIDIPortAccessor)
#include "tst_uniimidiportaccessor.moc"
