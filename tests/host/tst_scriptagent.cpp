// The script agent's hands on widgets that take no input: a control, a value field or a menu item
// that is disabled (as compare mode greys a window's controls) fails its turn, set or click at
// once with "... is disabled", and nothing changes; the same input on the enabled widget works.
// A name field's set commits the name as Enter does, once, whether or not the field had the
// focus; a read-only name field (compare mode's) is refused as disabled.

#include "nameeditor.h"
#include "scriptagent.h"

#include <QApplication>
#include <QDial>
#include <QMenu>
#include <QSignalSpy>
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
    void nameFieldCommitsAsEnterDoes_data();
    void nameFieldCommitsAsEnterDoes();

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

void TestScriptAgent::nameFieldCommitsAsEnterDoes_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("report");
    QTest::addColumn<int>("commits");
    QTest::newRow("editable") << "editable" << "CNameEditor name: value Warm Pad 2 -> Foo       "
                              << 1;
    QTest::newRow("editable, the focus in it already")
        << "focused" << "CNameEditor name: value Warm Pad 2 -> Foo       " << 1;
    QTest::newRow("read-only (compare mode)") << "read-only" << "CNameEditor name is disabled" << 0;
    QTest::newRow("disabled") << "disabled" << "CNameEditor name is disabled" << 0;
}

void TestScriptAgent::nameFieldCommitsAsEnterDoes()
{
    QFETCH(QString, state);
    QFETCH(QString, report);
    QFETCH(int, commits);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* other = new QSpinBox(&window);
    auto* name = new CNameEditor(&window, "name");
    layout->addWidget(other);
    layout->addWidget(name);
    name->setText(QStringLiteral("Warm Pad 2"));
    // As the voice edit window takes a name: padded with blanks to ten characters.
    QStringList committed;
    connect(name, &CNameEditor::acceptEdit, name, [name, &committed] {
        committed.append(name->text());
        name->setText(name->text().leftJustified(10));
    });
    QSignalSpy aborted(name, &CNameEditor::abortEdit);
    name->setReadOnly(state == QLatin1String("read-only"));
    name->setEnabled(state != QLatin1String("disabled"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (state == QLatin1String("focused")) {
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        name->setFocus(Qt::MouseFocusReason);
        QVERIFY(name->isEditing());
    }

    std::string out;
    QCOMPARE(m_agent->set("name", "Foo", &out), commits > 0);
    QCOMPARE(QString::fromStdString(out), report);
    QCOMPARE(committed, commits > 0 ? QStringList{QStringLiteral("Foo")} : QStringList());
    QCOMPARE(aborted.count(), 0);
    // The edit is over: a later click elsewhere commits nothing more.
    QVERIFY(!name->isEditing());
    QTest::mouseClick(other, Qt::LeftButton);
    QCOMPARE(committed.size(), commits);
    QCOMPARE(name->text(), commits > 0 ? QStringLiteral("Foo       ") : QStringLiteral("Warm Pad 2"));
}

QTEST_MAIN(TestScriptAgent)
#include "tst_scriptagent.moc"
