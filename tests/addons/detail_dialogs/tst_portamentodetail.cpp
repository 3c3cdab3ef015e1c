// The portamento dialog: its form (size, page, five rows whose controls pair with their own
// labels), its set-up signals, and its rows editing the common block end to end, from a step of
// a value field to the message bytes at the port and the simulated instrument's memory.

#include "fader.h"
#include "portamentorig.h"
#include "textslider.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

namespace {

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// A click in the upper half of a value field steps it up once.
void stepUp(QWidget* field)
{
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(field->width() / 2, 2));
}

} // namespace

class TestPortamentoDetail : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CAppServer::Instance(); }

    void bareFormKeepsItsShapeAndAsksForNothing();
    void everyControlPairsWithItsRowsLabel_data();
    void everyControlPairsWithItsRowsLabel();
    void stepOfATimeFieldReachesTheInstrument();
    void withoutAConsoleNothingIsWritten();
};

void TestPortamentoDetail::bareFormKeepsItsShapeAndAsksForNothing()
{
    PortamentoDetail form;
    QCOMPARE(form.objectName(), QStringLiteral("PortamentoDetail"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Portamento Detail"));
    QCOMPARE(form.minimumSize(), QSize(327, 244));
    QCOMPARE(form.maximumSize(), QSize(327, 244));
    auto* tabs = form.findChild<QTabWidget*>(QStringLiteral("tabWidget2"));
    QVERIFY(tabs);
    QCOMPARE(tabs->count(), 1);
    QCOMPARE(tabs->widget(0)->objectName(), QStringLiteral("tab0"));
    QCOMPARE(tabs->tabText(0), QStringLiteral("PORTAMENTO"));
    QCOMPARE(form.widgets().faults, QStringList());
    // Five rows: ten controls, then five labels.
    QCOMPARE(tabs->widget(0)->findChildren<CTextSlider*>().size(), 5);
    QCOMPARE(tabs->widget(0)->findChildren<CFader*>().size(), 5);
    QCOMPARE(tabs->widget(0)->findChildren<QLabel*>().size(), 5);

    // No console: the form emits nothing and a modal run only schedules its deletion.
    QSignalSpy initialise(&form, &PortamentoDetail::signalInitialise);
    QSignalSpy update(&form, &PortamentoDetail::signalUpdateTabs);
    form.connectMemAPI();
    QCOMPARE(initialise.size() + update.size(), 0);
    auto* ran = new PortamentoDetail;
    QPointer<PortamentoDetail> guard(ran);
    ran->execute();
    QVERIFY(guard);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!guard);
}

void TestPortamentoDetail::everyControlPairsWithItsRowsLabel_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("fader");
    QTest::addColumn<QString>("address");
    QTest::newRow("0") << "textLabel1872" << "Switch" << "cTextSlider1862" << "cFader1863"
                       << "00kNormalCommon/kNrmComQEDPortamentoSw";
    QTest::newRow("1") << "textLabel1873" << "Time" << "cTextSlider1864" << "cFader1865"
                       << "00kNormalCommon/kNrmComQEDPortamentoTime";
    QTest::newRow("2") << "textLabel1874" << "Time Mode" << "cTextSlider1866" << "cFader1867"
                       << "00kNormalCommon/kNrmComPortamentoMode";
    QTest::newRow("3") << "textLabel1875" << "Mode" << "cTextSlider1868" << "cFader1869"
                       << "00kNormalCommon/kNrmComQEDPortamentoMode";
    QTest::newRow("4") << "textLabel1876" << "Legato Slope" << "cTextSlider1870" << "cFader1871"
                       << "00kNormalCommon/kNrmComLegatoSlope";
}

void TestPortamentoDetail::everyControlPairsWithItsRowsLabel()
{
    QFETCH(QString, label);
    QFETCH(QString, caption);
    QFETCH(QString, field);
    QFETCH(QString, fader);
    QFETCH(QString, address);
    PortamentoRig bound;
    QCOMPARE(bound.window->objectName(), QStringLiteral("Portamento"));
    QCOMPARE(bound.window->windowTitle(), QStringLiteral("Portamento Detail"));
    auto* text = qobject_cast<QLabel*>(bound.form->widget(label));
    QVERIFY(text);
    // Captions stay as drawn: they are no parameter names.
    QCOMPARE(text->text(), caption);
    for (const QString& control : {field, fader}) {
        QWidget* widget = bound.form->widget(control);
        QVERIFY(widget);
        QCOMPARE(bound.helper()->labelOf(bound.page(), widget), text);
        auto* proxy = dynamic_cast<TMemProxy*>(widget);
        QCOMPARE(proxy->namedAddress(), address);
        QVERIFY(proxy->memAPIReady());
    }
    // A later language change of the window leaves every text as built.
    QVERIFY(QMetaObject::invokeMethod(bound.window.get(), "languageChange"));
    QCOMPARE(text->text(), caption);
}

void TestPortamentoDetail::stepOfATimeFieldReachesTheInstrument()
{
    PortamentoRig bound;
    bound.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(bound.window.get()));
    auto* field = qobject_cast<CTextSlider*>(bound.member("cTextSlider1864"));
    auto* fader = qobject_cast<CFader*>(bound.member("cFader1865"));
    QVERIFY(field && field->isVisible() && fader->isVisible());
    // A script reaches the row by its name through the window's meta-object.
    QWidget* byName = nullptr;
    QVERIFY(QMetaObject::invokeMethod(bound.window.get(), "widget", Q_RETURN_ARG(QWidget*, byName),
                                      Q_ARG(QString, QStringLiteral("cTextSlider1864"))));
    QCOMPARE(byName, field);
    // Opening the window wrote nothing.
    QVERIFY(bound.port.messages.isEmpty());

    QTest::keyClick(field, Qt::Key_End);
    bound.port.messages.clear();
    QTest::keyClick(field, Qt::Key_Home);
    stepUp(field);
    stepUp(field);
    QCOMPARE(bound.port.messages,
             (QList<QByteArray>{hex("f043107f0040000900f7"), hex("f043107f0040000901f7"),
                                hex("f043107f0040000902f7")}));
    QCOMPARE(fader->value(), 2);
    QCOMPARE(bound.sim.ParameterBytes(0, hex("400009")), hex("02"));

    // The fader writes the same parameter; the field follows.
    bound.port.messages.clear();
    fader->setFocus();
    QTest::keyClick(fader, Qt::Key_End);
    QCOMPARE(bound.port.messages, QList<QByteArray>{hex("f043107f004000097ff7")});
    QCOMPARE(field->value(), 127);
    QCOMPARE(bound.sim.ParameterBytes(0, hex("400009")), hex("7f"));
}

void TestPortamentoDetail::withoutAConsoleNothingIsWritten()
{
    PortamentoRig unbound(false);
    unbound.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(unbound.window.get()));
    QWidget* field = unbound.member("cTextSlider1864");
    QTest::keyClick(field, Qt::Key_End);
    stepUp(field);
    QVERIFY(unbound.port.messages.isEmpty());
    QVERIFY(!unbound.helper()->initialised());
    // Captions of a window that never had a console.
    QCOMPARE(qobject_cast<QLabel*>(unbound.member("textLabel1873"))->text(), QStringLiteral("Time"));
}

QTEST_MAIN(TestPortamentoDetail)
#include "tst_portamentodetail.moc"
