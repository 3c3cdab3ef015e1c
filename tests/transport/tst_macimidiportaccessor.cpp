/*
 * Checks how CoreMIDI endpoints become port names, counts and identities. A test first adds
 * endpoints to CoreMIDIStandIn, then builds an accessor and asks it by zero-based index or through
 * its port map. The endpoints are shared static state, so init() clears them before each test
 * function and each data row. The settings are redirected once, before any accessor is built.
 */
#include "coremidi.h"
#include "macimidiportaccessor.h"

#include "temporarysettings.h"

#include <QTest>

#include <optional>

using Kind = CoreMIDIStandIn::Kind;

class TestMacIMIDIPortAccessor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();

    void namesEndpointsWithDirectionTag_data();
    void namesEndpointsWithDirectionTag();
    void countsSourcesAndDestinations();
    void factoryListsPlatformPorts();

private:
    TemporaryUserSettings m_settings;
};

void TestMacIMIDIPortAccessor::initTestCase()
{
    // When this check fails, Qt Test runs none of the test functions, so no accessor is built on
    // settings that were not redirected.
    QVERIFY(m_settings.redirect());
}

void TestMacIMIDIPortAccessor::init()
{
    CoreMIDIStandIn::reset();
}

void TestMacIMIDIPortAccessor::namesEndpointsWithDirectionTag_data()
{
    QTest::addColumn<bool>("output");
    QTest::addColumn<bool>("named");
    QTest::addColumn<QString>("platformName");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("identifier");
    QTest::newRow("named source") << false << true << "Synth" << 1 << "Synth<[Inp]>";
    QTest::newRow("named destination") << true << true << "Synth" << 1 << "Synth<[Out]>";
    // A missing name property gives a made-up name numbered from one: index 1 becomes "Port #2",
    // and the tag is still added.
    QTest::newRow("without name property") << false << false << "" << 1 << "Port #2<[Inp]>";
    QTest::newRow("empty name gets no tag") << true << true << "" << 1 << "";
    QTest::newRow("name without direct C-string form") << false << true << "Syn\u00e4" << 1 << "";
    QTest::newRow("no endpoint at index") << false << true << "Synth" << 2 << "";
    QTest::newRow("negative index") << true << true << "Synth" << -1 << "";
}

void TestMacIMIDIPortAccessor::namesEndpointsWithDirectionTag()
{
    QFETCH(bool, output);
    QFETCH(bool, named);
    QFETCH(QString, platformName);
    QFETCH(int, index);
    QFETCH(QString, identifier);
    const Kind kind = output ? Kind::Destination : Kind::Source;
    // Takes index 0, so the endpoint under test sits at index 1 and index 2 is one past the end.
    CoreMIDIStandIn::addEndpoint(kind, QString("First"));
    // std::nullopt means the property is missing, which differs from a property holding an empty
    // text.
    CoreMIDIStandIn::addEndpoint(kind, named ? std::optional<QString>(platformName) : std::nullopt);
    MacIMIDIPortAccessor accessor(QStringLiteral("kt-test.example"), QStringLiteral("MacPorts"));
    QCOMPARE(accessor.identifierForIndex(index, output), identifier);
}

void TestMacIMIDIPortAccessor::countsSourcesAndDestinations()
{
    CoreMIDIStandIn::addEndpoint(Kind::Source, QString("In 1"));
    CoreMIDIStandIn::addEndpoint(Kind::Destination, QString("Out 1"));
    CoreMIDIStandIn::addEndpoint(Kind::Source, QString("In 2"));
    MacIMIDIPortAccessor accessor(QStringLiteral("kt-test.example"), QStringLiteral("MacPorts"));
    QCOMPARE(accessor.getNumberOfPlugs(false), 2);
    QCOMPARE(accessor.getNumberOfPlugs(true), 1);
}

void TestMacIMIDIPortAccessor::factoryListsPlatformPorts()
{
    CoreMIDIStandIn::addEndpoint(Kind::Source, QString("Synth"));
    CoreMIDIStandIn::addEndpoint(Kind::Destination, QString("Synth"));
    IMIDIPortAccessor* accessor = MIDIPortAccessor(QStringLiteral("kt-test.example"), QStringLiteral("MacPorts"));
    QCOMPARE(accessor->numberOfPlugs(false), 1);
    // The map text numbers ports from one, while identifierForIndex() counts from zero.
    QCOMPARE(accessor->plugs(false).first(), QString("1;Synth<[Inp]>"));
    QCOMPARE(accessor->plugs(true).first(), QString("1;Synth<[Out]>"));
    // Both calls pass false, so it is the tag in the name that separates the two identities.
    QVERIFY(accessor->portIdentity("Synth<[Inp]>", false) != accessor->portIdentity("Synth<[Out]>", false));
    accessor->Release();
}

QTEST_GUILESS_MAIN(TestMacIMIDIPortAccessor)
#include "tst_macimidiportaccessor.moc"
