// The name observer: a line edit bound to a name stored four characters per parameter.

#include "appserver.h"
#include "fakememapi.h"
#include "nameobserver.h"

#include <QLineEdit>
#include <QTest>

namespace {

// The editor's line edit, with the accept and abort signals of the controls library.
class TNameEdit : public QLineEdit {
    Q_OBJECT
Q_SIGNALS:
    void acceptEdit();
    void abortEdit();
};

const QString kName = QStringLiteral("00kNormalCommon/kNrmComName");

// Four characters as one parameter value, the first in the most significant byte.
constexpr quint32 fourChars(const char* text)
{
    // Each character goes through quint8 first, so one with its high bit set is not sign-extended
    // over its neighbours. "WORD" (0x57, 0x4F, 0x52, 0x44) becomes 0x574F5244. The text needs at
    // least four characters, since all four are read unconditionally.
    return quint32(quint8(text[0])) << 24 | quint32(quint8(text[1])) << 16 |
           quint32(quint8(text[2])) << 8 | quint32(quint8(text[3]));
}

// The name lies in params 8..11 of element 3, channel 2.
struct TFixture {
    // Declared before the edit, so it is destroyed after it: members go in reverse order, and the
    // edit is bound to this memory.
    CFakeMemAPI memory;
    TNameEdit edit;
    // Stays a plain pointer that the fixture never deletes.
    TNameObserver* observer = nullptr;

    explicit TFixture(bool longName)
    {
        // The address names only the first parameter, 8; the loop below defines the three that
        // follow it.
        memory.defineAddress(kName, {CFakeMemAPI::entry(3, 2, 8)});
        const char* words[] = {"WORD", "    ", "    ", "    "};
        for (short i = 0; i < 4; ++i)
            memory.defineParam(3, short(8 + i), 2, {.value = int(fourChars(words[i]))});
        observer = TNameObserver::CreateAndConnect(&edit, kName, longName);
        // The server is assigned to the line edit, not to the observer, so the observer has to be
        // created on the edit before this call.
        memory.MAPI_assignServer(&edit, 0);
        // Runs whatever the binding has queued, so that each test starts with the stored name
        // already shown.
        QCoreApplication::sendPostedEvents();
    }

    // The values in the order they were written, so a comparison checks the count and the sequence
    // as well.
    QList<int> writtenValues() const
    {
        QList<int> values;
        for (const CFakeMemAPI::TWrite& write : memory.writes())
            values.append(write.value);
        return values;
    }
};

} // namespace

class TestNameObserver : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { m_server = CAppServer::Instance(); }
    void cleanupTestCase() { m_server->release(); }

    void showsTheStoredName_data();
    void showsTheStoredName();
    void longNameIsWrittenPaddedWithBlanks();
    void lineEditEntryIsWritten_data();
    void lineEditEntryIsWritten();
    void shortNameCallIsIgnoredByALongObserver();
    void changeOfAnyNameParameterReachesTheLineEdit();
    void abortReloadsTheStoredName();
    void nothingWithoutALineEdit();

private:
    CAppServer* m_server = nullptr;
};

void TestNameObserver::showsTheStoredName_data()
{
    QTest::addColumn<bool>("longName");
    QTest::addColumn<QString>("shown");
    // Four parameters of four characters give 16, and the trailing blanks are kept; a short name
    // is parameter 8 alone.
    QTest::newRow("long") << true << QStringLiteral("WORD            ");
    QTest::newRow("short") << false << QStringLiteral("WORD");
}

void TestNameObserver::showsTheStoredName()
{
    QFETCH(bool, longName);
    QFETCH(QString, shown);
    TFixture f(longName);
    QVERIFY(f.observer->isConnected());
    QCOMPARE(f.edit.text(), shown);
    QCOMPARE(f.observer->getName(), shown);
}

void TestNameObserver::longNameIsWrittenPaddedWithBlanks()
{
    TFixture f(true);
    f.observer->setLongName(QStringLiteral("Piano"));
    // All four parameters are written even though "Piano" fills only two, so nothing of a longer
    // earlier name remains.
    QCOMPARE(f.writtenValues(), (QList<int>{int(fourChars("Pian")), int(fourChars("o   ")),
                                            int(fourChars("    ")), int(fourChars("    "))}));
    QCOMPARE(f.memory.writes()[1].param, 9);
    QCOMPARE(f.memory.writes()[3].param, 11);
    // The edit keeps the text as given; the padding goes only to the memory.
    QCOMPARE(f.edit.text(), QStringLiteral("Piano"));
}

void TestNameObserver::lineEditEntryIsWritten_data()
{
    QTest::addColumn<bool>("longName");
    QTest::addColumn<bool>("byAccept");
    QTest::addColumn<QList<int>>("written");
    const QList<int> longValues{int(fourChars("Bass")), int(fourChars(" 1  ")),
                                int(fourChars("    ")), int(fourChars("    "))};
    QTest::newRow("long, return") << true << false << longValues;
    QTest::newRow("long, accept") << true << true << longValues;
    // Only the first four characters fit, so the " 1" of "Bass 1" is dropped.
    QTest::newRow("short, return") << false << false << QList<int>{int(fourChars("Bass"))};
}

void TestNameObserver::lineEditEntryIsWritten()
{
    QFETCH(bool, longName);
    QFETCH(bool, byAccept);
    QFETCH(QList<int>, written);
    TFixture f(longName);
    f.edit.setText(QStringLiteral("Bass 1"));
    if (byAccept)
        Q_EMIT f.edit.acceptEdit();
    else
        Q_EMIT f.edit.returnPressed();
    // The exact list also shows that setText alone wrote nothing.
    QCOMPARE(f.writtenValues(), written);
}

void TestNameObserver::shortNameCallIsIgnoredByALongObserver()
{
    TFixture f(true);
    f.observer->setShortName(QStringLiteral("Lead"));
    QVERIFY(f.memory.writes().isEmpty());
    QCOMPARE(f.observer->getName(), QStringLiteral("WORD            "));
}

void TestNameObserver::changeOfAnyNameParameterReachesTheLineEdit()
{
    TFixture f(true);
    // Parameter 10 is the third of the name and holds characters 8 to 11, while the bound address
    // is parameter 8.
    f.memory.MAPI_setIndParam(3, 10, 2, int(fourChars("ABCD")), 0, IMemAPI::ePostMarkSendDirty);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(f.edit.text(), QStringLiteral("WORD    ABCD    "));
}

void TestNameObserver::abortReloadsTheStoredName()
{
    TFixture f(true);
    f.edit.setText(QStringLiteral("typed"));
    // Aborting drops the typed text and brings back the stored name, blanks included.
    Q_EMIT f.edit.abortEdit();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(f.edit.text(), QStringLiteral("WORD            "));
}

void TestNameObserver::nothingWithoutALineEdit()
{
    QVERIFY(!TNameObserver::CreateAndConnect(nullptr, kName, true));
}

QTEST_MAIN(TestNameObserver)
#include "tst_nameobserver.moc"
