// The script agent's hands on widgets that take no input: a control, a value field or a menu item
// that is disabled (as compare mode greys a window's controls) fails its turn, set or click at
// once with "... is disabled", and nothing changes; the same input on the enabled widget works.
// A name field's set commits the name as Enter does, once, whether or not the field had the
// focus; a read-only name field (compare mode's) is refused as disabled. A name that several
// visible widgets have finds the one in the active modal dialog, else the one in the
// workspace's active window; when neither decides, the input fails naming them and nothing
// changes.

#include "nameeditor.h"
#include "scriptagent.h"

#include <QApplication>
#include <QDial>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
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
    void nameFindsOneWidget_data();
    void nameFindsOneWidget();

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
        std::string why;
        QVERIFY(m_agent->clickable(named.constData(), &why));
        QCOMPARE(why, std::string());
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

void TestScriptAgent::nameFindsOneWidget_data()
{
    QTest::addColumn<QString>("verb");
    QTest::addColumn<QString>("active");   // the workspace's active window: import, library, none
    QTest::addColumn<bool>("modal");       // a modal dialog with its own OpenButton is up
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("taken");    // which widget took the input; empty: none
    const QString openTie = "2 visible widgets are named OpenButton, none in the active dialog or "
                            "window: QPushButton OpenButton in QWidget \"Import\" and QToolButton "
                            "OpenButton in QWidget \"Page\"";
    QTest::newRow("click: the workspace's active window's over the tool bar's")
        << "click" << "import" << false << "clicked QPushButton OpenButton" << "import";
    QTest::newRow("click: the active modal dialog's over all")
        << "click" << "import" << true << "clicked QPushButton OpenButton" << "dialog";
    QTest::newRow("click: the tool bar's and an inactive window's tie")
        << "click" << "library" << false << openTie << "";
    QTest::newRow("set: the workspace's active window's")
        << "set" << "library" << false << "QLineEdit name: value Old -> Big Pad" << "library";
    QTest::newRow("set: two windows, neither active")
        << "set" << "none" << false
        << "2 visible widgets are named name, none in the active dialog or window: QLineEdit name "
           "in QWidget \"Import\" and QLineEdit name in QWidget \"Library\""
        << "";
}

void TestScriptAgent::nameFindsOneWidget()
{
    QFETCH(QString, verb);
    QFETCH(QString, active);
    QFETCH(bool, modal);
    QFETCH(QString, report);
    QFETCH(QString, taken);
    // The page: a tool bar's button above the workspace, which holds an import window (its own
    // Open button and a name field) and a library window (a name field).
    QWidget page;
    page.setWindowTitle(QStringLiteral("Page"));
    auto* layout = new QVBoxLayout(&page);
    auto* toolOpen = new QToolButton(&page);
    toolOpen->setObjectName(QStringLiteral("OpenButton"));
    auto* area = new QMdiArea(&page);
    layout->addWidget(toolOpen);
    layout->addWidget(area);
    QStringList clicked;
    connect(toolOpen, &QToolButton::clicked, [&clicked] { clicked << QStringLiteral("tool"); });
    const auto window = [area](const char* title, QLineEdit** name) {
        auto* inner = new QWidget;
        inner->setWindowTitle(QString::fromLatin1(title));
        auto* innerLayout = new QVBoxLayout(inner);
        *name = new QLineEdit(QStringLiteral("Old"), inner);
        (*name)->setObjectName(QStringLiteral("name"));
        innerLayout->addWidget(*name);
        return area->addSubWindow(inner);
    };
    QLineEdit* importName = nullptr;
    QLineEdit* libraryName = nullptr;
    QMdiSubWindow* import = window("Import", &importName);
    QMdiSubWindow* library = window("Library", &libraryName);
    auto* importOpen = new QPushButton(QStringLiteral("Open File"), import->widget());
    importOpen->setObjectName(QStringLiteral("OpenButton"));
    import->widget()->layout()->addWidget(importOpen);
    connect(importOpen, &QPushButton::clicked, [&clicked] { clicked << QStringLiteral("import"); });
    page.resize(600, 500);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    area->setActiveSubWindow(active == QLatin1String("import")    ? import
                             : active == QLatin1String("library") ? library
                                                                  : nullptr);
    QDialog dialog(&page);
    auto* dialogOpen = new QPushButton(QStringLiteral("Open"), &dialog);
    dialogOpen->setObjectName(QStringLiteral("OpenButton"));
    connect(dialogOpen, &QPushButton::clicked, [&clicked] { clicked << QStringLiteral("dialog"); });
    if (modal) {
        dialog.setModal(true);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    }

    std::string why;
    std::string out;
    bool done = false;
    if (verb == QLatin1String("click")) {
        QCOMPARE(m_agent->clickable("OpenButton", &why), !taken.isEmpty());
        done = m_agent->click("OpenButton", &out);
    } else {
        QCOMPARE(m_agent->visibleWidgetNamed("name", &why), !taken.isEmpty());
        done = m_agent->set("name", "Big Pad", &out);
    }
    QCOMPARE(QString::fromStdString(out), report);
    QCOMPARE(done, !taken.isEmpty());
    // The wait for the widget says the same as the input that fails.
    QCOMPARE(QString::fromStdString(why), taken.isEmpty() ? report : QString());
    QCOMPARE(clicked, verb == QLatin1String("click") && !taken.isEmpty() ? QStringList{taken}
                                                                        : QStringList());
    QCOMPARE(importName->text(),
             taken == QLatin1String("import") && verb == QLatin1String("set") ? "Big Pad" : "Old");
    QCOMPARE(libraryName->text(), taken == QLatin1String("library") ? "Big Pad" : "Old");
}

QTEST_MAIN(TestScriptAgent)
#include "tst_scriptagent.moc"
