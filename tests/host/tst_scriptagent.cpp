// The script agent's hands on widgets that take no input: a control, a value field or a menu item
// that is disabled (as compare mode greys a window's controls) fails its turn, set or click at
// once with "... is disabled", and nothing changes; the same input on the enabled widget works.

#include "scriptagent.h"

#include <QApplication>
#include <QDial>
#include <QMenu>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

#include <dlfcn.h>

class TestScriptAgent : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void disabledWidgetsRefuseInput_data();
    void disabledWidgetsRefuseInput();

private:
    const KtHost::ScriptAgent* m_agent = nullptr;
};

void TestScriptAgent::initTestCase()
{
    // The agent stays loaded for the process: its filter lives in the application.
    void* library = dlopen(KT_SCRIPT_AGENT, RTLD_NOW | RTLD_LOCAL);
    QVERIFY2(library, dlerror());
    const auto entry =
        reinterpret_cast<KtHost::ScriptAgentEntry>(dlsym(library, KtHost::kScriptAgentEntryName));
    QVERIFY(entry);
    m_agent = entry();
    QVERIFY(m_agent);
}

void TestScriptAgent::disabledWidgetsRefuseInput_data()
{
    QTest::addColumn<QString>("verb");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("report");
    QTest::newRow("turn, disabled") << "turn" << "dial" << false << "QDial dial is disabled";
    QTest::newRow("turn, enabled") << "turn" << "dial" << true << "QDial dial: value 10 -> 11";
    QTest::newRow("set, disabled") << "set" << "box" << false << "QSpinBox box is disabled";
    QTest::newRow("set, enabled") << "set" << "box" << true << "QSpinBox box: value 10 -> 42";
    QTest::newRow("click a menu item, disabled")
        << "click" << "Store" << false << "menu item Store... is disabled";
    QTest::newRow("click a menu item, enabled")
        << "click" << "Store" << true << "triggered menu item Store...";
}

void TestScriptAgent::disabledWidgetsRefuseInput()
{
    QFETCH(QString, verb);
    QFETCH(QString, name);
    QFETCH(bool, enabled);
    QFETCH(QString, report);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* dial = new QDial(&window);
    dial->setObjectName(QStringLiteral("dial"));
    dial->setRange(0, 127);
    dial->setPageStep(1);   // one step a notch
    dial->setValue(10);
    auto* box = new QSpinBox(&window);
    box->setObjectName(QStringLiteral("box"));
    box->setRange(0, 127);
    box->setValue(10);
    layout->addWidget(dial);
    layout->addWidget(box);
    QMenu menu(&window);
    QAction* store = menu.addAction(QStringLiteral("&Store..."));
    int triggered = 0;
    connect(store, &QAction::triggered, [&triggered] { ++triggered; });
    // Greyed as a whole, as compare mode greys a window; the menu item on its own.
    window.setEnabled(enabled);
    store->setEnabled(enabled);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const QByteArray named = name.toLatin1();
    std::string out;
    bool done = false;
    if (verb == QLatin1String("turn")) {
        done = m_agent->turn(named.constData(), 1, &out);
    } else if (verb == QLatin1String("set")) {
        done = m_agent->set(named.constData(), "42", &out);
    } else {
        QVERIFY(m_agent->clickable(named.constData()));
        done = m_agent->click(named.constData(), &out);
    }
    QCOMPARE(QString::fromStdString(out), report);
    QCOMPARE(done, enabled);
    QCOMPARE(dial->value(), enabled && verb == QLatin1String("turn") ? 11 : 10);
    QCOMPARE(box->value(), enabled && verb == QLatin1String("set") ? 42 : 10);
    QCOMPARE(triggered, enabled && verb == QLatin1String("click") ? 1 : 0);
}

QTEST_MAIN(TestScriptAgent)
#include "tst_scriptagent.moc"
