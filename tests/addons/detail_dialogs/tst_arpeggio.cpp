// The arpeggio dialog: its form (pages, rows paired with their labels, the hidden bank pop-up),
// the type and sub-function displays as the edit voice's kind writes them, the selectors a click
// asks for, and a row of each voice kind writing through its rewritten address to the instrument.

#include "arpeggio.h"
#include "detailwindowrig.h"
#include "fader.h"
#include "hotspotlabel.h"
#include "moduleguids.h"
#include "simplenotifier.h"
#include "textslider.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

namespace {

// Voice banks of the installed set, one per voice kind.
constexpr short kNormalUser = 0;
constexpr short kDrumUser = 2;
constexpr short kBoardUser = 3;

// The common-extra blocks (element, channel) of the three kinds and the parameters watched.
constexpr int kNormalElement = 0x40;
// These element numbers come back as bytes in the messages that
// rowWritesThroughTheRewrittenAddress expects: 46 for drum, 4c for board.
constexpr int kDrumElement = 0x46;
constexpr int kBoardElement = 0x4C;
constexpr int kExtraChannel = 0x70;
constexpr int kArpType = 20;
// Sub-function n at 40 + 2n.
constexpr int kSubFunction3 = 46;

// QByteArray::fromHex skips characters that are not hex digits, so a mistyped literal gives other
// bytes instead of an error.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// Opens the arpeggio window on voice 0 of a bank. The base is always told not to bind, because the
// voice has to be in the edit buffer before the window binds to it.
struct ArpeggioRig : DetailWindowRig {
    // bind false: the voice loaded, the window not bound yet.
    explicit ArpeggioRig(short bank, int id = DetailDialogsModule::kNormalVoice.arpeggio,
                         bool bindNow = true)
        : DetailWindowRig(id, false)
    {
        // qFatal ends the whole test program: without a voice of the wanted kind the expectations
        // that follow would mean nothing.
        if (!data().loadToEditBuffer(bank, 0, false))
            qFatal("no voice of bank %d loaded", bank);
        if (bindNow)
            bind();
        // Drops whatever loading and binding sent, so a test sees only the messages it causes
        // itself.
        port.messages.clear();
    }
    // Changes a parameter through the console's interface and not through a widget, so the
    // displays have to learn of it from the console. The channel is fixed to the common-extra
    // block.
    void set(int element, int param, int value)
    {
        rig.api()->MAPI_setIndParam(short(element), short(param), kExtraChannel, value, 0,
                                    IMemAPI::ePostNothing);
    }
    // Null when the member is missing or is no CHotspotLabel; the callers use the result
    // unchecked, so a wrong name crashes the test.
    CHotspotLabel* display(const char* name) const
    {
        return qobject_cast<CHotspotLabel*>(member(name));
    }
};

// Clicks two pixels below the top edge, halfway across. The row test counts on this raising the
// value by exactly one.
void stepUp(QWidget* field)
{
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(field->width() / 2, 2));
}

} // namespace

class TestArpeggio : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this once before the other slots, so the application server exists before a
    // form or rig is built.
    void initTestCase() { CAppServer::Instance(); }

    void bareFormKeepsItsShape();
    void rowsPairWithTheirLabelsAndTheBankStaysUnbound();
    void displaysShowTheStoredTypesOnceBound();
    void typeDisplayShowsPresetUserOrNoType_data();
    void typeDisplayShowsPresetUserOrNoType();
    void onlyTheEditVoicesKindWritesTheDisplays();
    void clickOnADisplayAsksForItsSelector_data();
    void clickOnADisplayAsksForItsSelector();
    void rowWritesThroughTheRewrittenAddress_data();
    void rowWritesThroughTheRewrittenAddress();
};

// Builds the form alone, with no rig around it, so these are the values before binding moves or
// resizes anything.
void TestArpeggio::bareFormKeepsItsShape()
{
    Arpeggio form;
    QCOMPARE(form.objectName(), QStringLiteral("Arpeggio"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Arpeggio"));
    QCOMPARE(form.minimumSize(), QSize(327, 350));
    QCOMPARE(form.maximumSize(), QSize(327, 350));
    QCOMPARE(form.widgets().faults, QStringList());
    auto* tabs = form.findChild<QTabWidget*>(QStringLiteral("tabWidget2"));
    QVERIFY(tabs);
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->tabText(0), QStringLiteral("ARPEGGIO"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("SF ASSIGN"));
    QWidget* main = tabs->widget(0);
    QCOMPARE(main->findChildren<CTextSlider*>().size(), 16);
    QCOMPARE(main->findChildren<CFader*>().size(), 16);
    QCOMPARE(main->findChildren<CHotspotLabel*>().size(), 1);
    QCOMPARE(tabs->widget(1)->findChildren<CHotspotLabel*>().size(), 5);
    // The "Switch" fader six pixels above its field; "Type" over "Bank" until bound.
    QCOMPARE(form.widget(QStringLiteral("cFader2394"))->geometry(), QRect(90, 50, 55, 16));
    QCOMPARE(form.widget(QStringLiteral("cTextSlider2393"))->geometry(), QRect(20, 56, 60, 16));
    QCOMPARE(form.widget(QStringLiteral("textLabel2425"))->pos(), QPoint(40, 8));
    QCOMPARE(form.widget(QStringLiteral("cWaveLabel2442"))->size(), QSize(91, 16));
    // The sixteen labels first, left column before right, row by row.
    const QList<QLabel*> labels = main->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    // Index 0 is passed over. Then the columns alternate: 2426 is the left label of the first row,
    // 2434 (2426 + 8) the right one beside it, 2427 the left label of the second row.
    QCOMPARE(labels.at(1)->objectName(), QStringLiteral("textLabel2426"));
    QCOMPARE(labels.at(2)->objectName(), QStringLiteral("textLabel2434"));
    QCOMPARE(labels.at(3)->objectName(), QStringLiteral("textLabel2427"));
    // Left and right click the displays.
    auto* type = qobject_cast<CHotspotLabel*>(form.widget(QStringLiteral("cWaveLabel2442")));
    QCOMPARE(type->hotButtons(), Qt::LeftButton | Qt::RightButton);
    QCOMPARE(type->text(), QString());
    // No console: nothing is asked for.
    QSignalSpy initialise(&form, &Arpeggio::signalInitialise);
    form.connectMemAPI();
    QCOMPARE(initialise.size(), 0);
    QCOMPARE(form.findChildren<CSimpleNotifier*>().size(), 0);
}

// Walks the sixteen rows by their numbering: row k has label 2426 + k, field 2393 + 2k and fader
// 2394 + 2k. The last row, k = 15, is textLabel2441 with cTextSlider2423 and cFader2424.
void TestArpeggio::rowsPairWithTheirLabelsAndTheBankStaysUnbound()
{
    ArpeggioRig bound(kNormalUser);
    QWidget* page = bound.page();
    for (int k = 0; k < 16; ++k) {
        auto* label = qobject_cast<QLabel*>(bound.form->widget(QStringLiteral("textLabel%1").arg(2426 + k)));
        for (const QString& name : {QStringLiteral("cTextSlider%1").arg(2393 + 2 * k),
                                    QStringLiteral("cFader%1").arg(2394 + 2 * k)}) {
            QWidget* control = bound.form->widget(name);
            // The proxy is a second base of the control, reached by dynamic_cast from QWidget.
            // Being ready shows that the row's address was resolved.
            QVERIFY2(dynamic_cast<TMemProxy*>(control)->memAPIReady(), qPrintable(name));
            QCOMPARE(bound.helper()->labelOf(page, control), label);
        }
    }
    // An exact total over the whole window: binding a further parameter, or losing one, changes
    // it.
    QCOMPARE(bound.window->findChildren<CSimpleNotifier*>().size(), 18 + 1);
    QWidget* bank = bound.member("cPullDownMenuARPBank");
    QVERIFY(bank->isHidden());
    QVERIFY(!dynamic_cast<TMemProxy*>(bank)->memAPIReady());
    QVERIFY(bound.member("textLabelARPBank")->isHidden());
    // Bound: the type display two lines high under "Type".
    QCOMPARE(bound.member("textLabel2425")->pos(), QPoint(40, 24));
    QCOMPARE(bound.display("cWaveLabel2442")->size(), QSize(91, 32));
    // The hot spot has to grow with the label from 16 to 32 pixels, or clicks on the lower line
    // would miss it.
    QCOMPARE(bound.display("cWaveLabel2442")->hotSpot(), QRect(0, 0, 91, 32));
}

// The values are stored before bind(), so the texts must come from reading the console while
// binding, not from a later change.
void TestArpeggio::displaysShowTheStoredTypesOnceBound()
{
    ArpeggioRig bound(kNormalUser, DetailDialogsModule::kNormalVoice.arpeggio, false);
    // User types start at 8192 and are shown counted from 1: 8200 - 8192 + 1 = 9.
    bound.set(kNormalElement, kArpType, 8200);
    bound.set(kNormalElement, kSubFunction3, 1786);
    // Sub-function 5 lies at 40 + 2 * 5 = 50, which is kSubFunction3 + 4. Its value 16383 is in
    // neither type range.
    bound.set(kNormalElement, kSubFunction3 + 4, 16383);
    bound.bind();
    QCOMPARE(bound.display("cWaveLabel2442")->text(), QStringLiteral("User\nUser 9"));
    QCOMPARE(bound.display("cWaveLabel2450")->text(), QStringLiteral("Preset\nCo 111"));
    QCOMPARE(bound.display("cWaveLabel2452")->text(), QStringLiteral("No Type"));
}

// Both edges of the two valid ranges, 0 to 1786 and 8192 to 8447, with the values just outside
// them. The preset number is not the value plus one: 1786 reads "Co 111", so counting starts again
// within the list. The user number is: 8447 - 8192 + 1 = 256.
void TestArpeggio::typeDisplayShowsPresetUserOrNoType_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("first preset") << 0 << "Preset\nAp 001";
    QTest::newRow("last preset") << 1786 << "Preset\nCo 111";
    QTest::newRow("after the presets") << 1787 << "No Type";
    QTest::newRow("before the users") << 8191 << "No Type";
    QTest::newRow("first user") << 8192 << "User\nUser 1";
    QTest::newRow("last user") << 8447 << "User\nUser 256";
    QTest::newRow("after the users") << 8448 << "No Type";
}

// Here the window is bound first, so the text must follow a change made while it is open.
void TestArpeggio::typeDisplayShowsPresetUserOrNoType()
{
    QFETCH(int, value);
    QFETCH(QString, text);
    ArpeggioRig bound(kNormalUser);
    bound.set(kNormalElement, kArpType, value);
    QCOMPARE(bound.display("cWaveLabel2442")->text(), text);
    // A sub-function shows with the names of the type list.
    bound.set(kNormalElement, kSubFunction3, value);
    QCOMPARE(bound.display("cWaveLabel2450")->text(), text);
}

// A drum voice is in the edit buffer, so only element 0x46 may alter the texts. The spy tells
// apart a change that rewrites a display from one that asks for a refresh of the tabs.
void TestArpeggio::onlyTheEditVoicesKindWritesTheDisplays()
{
    ArpeggioRig bound(kDrumUser, DetailDialogsModule::kDrumVoice.arpeggio);
    QSignalSpy updates(qobject_cast<Arpeggio*>(bound.form), &Arpeggio::signalUpdateTabs);
    CHotspotLabel* type = bound.display("cWaveLabel2442");
    CHotspotLabel* sf3 = bound.display("cWaveLabel2450");

    bound.set(kDrumElement, kArpType, 8192);
    QCOMPARE(type->text(), QStringLiteral("User\nUser 1"));
    QCOMPARE(updates.size(), 0);
    bound.set(kDrumElement, kSubFunction3, 0);
    QCOMPARE(sf3->text(), QStringLiteral("Preset\nAp 001"));

    // The normal and board kinds' changes are dropped; the normal type asks for a refresh.
    updates.clear();
    bound.set(kNormalElement, kArpType, 8447);
    QCOMPARE(updates.size(), 1);
    // The foreign values differ from those on show, so a leak would be seen: 8447 would read "User
    // 256" and 8300 "User 109".
    bound.set(kNormalElement, kSubFunction3, 8447);
    bound.set(kBoardElement, kArpType, 8300);
    bound.set(kBoardElement, kSubFunction3, 8300);
    QCOMPARE(type->text(), QStringLiteral("User\nUser 1"));
    QCOMPARE(sf3->text(), QStringLiteral("Preset\nAp 001"));
    updates.clear();
    // A value other than the 8300 already stored, so this is a real change and the missing refresh
    // is not due to an unchanged value.
    bound.set(kBoardElement, kArpType, 1);
    QCOMPARE(updates.size(), 0);
}

void TestArpeggio::clickOnADisplayAsksForItsSelector_data()
{
    QTest::addColumn<QString>("display");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("editor");
    QTest::newRow("type, left") << "cWaveLabel2442" << int(Qt::LeftButton)
                                << DialogsModule::kArpeggioTypeEditor;
    QTest::newRow("type, right, lower line")
        << "cWaveLabel2442" << int(Qt::RightButton) << DialogsModule::kArpeggioTypeEditor;
    // Sub-function n has the display cWaveLabel(2447 + n): 2448 for SF1, 2450 for SF3, 2452 for
    // SF5.
    QTest::newRow("SF1") << "cWaveLabel2448" << int(Qt::LeftButton)
                         << DialogsModule::arpeggioSubFunctionEditor(1);
    QTest::newRow("SF3") << "cWaveLabel2450" << int(Qt::LeftButton)
                         << DialogsModule::arpeggioSubFunctionEditor(3);
    QTest::newRow("SF5, right") << "cWaveLabel2452" << int(Qt::RightButton)
                                << DialogsModule::arpeggioSubFunctionEditor(5);
}

void TestArpeggio::clickOnADisplayAsksForItsSelector()
{
    QFETCH(QString, display);
    QFETCH(int, button);
    QFETCH(int, editor);
    ArpeggioRig bound(kNormalUser);
    bound.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(bound.window.get()));
    CHotspotLabel* label = bound.display(display.toLatin1().constData());
    // The SF displays sit on the second page; a label on a page that is not current is hidden, so
    // its page is brought forward first.
    bound.window->findChild<QTabWidget*>()->setCurrentWidget(label->parentWidget());
    // Inside the hot spot's lower line: the type display's spot grew to two lines.
    QTest::mousePress(label, Qt::MouseButton(button), {}, QPoint(45, 24));
    QTest::mouseRelease(label, Qt::MouseButton(button), {}, QPoint(45, 24));
    // The whole list is compared, so one click must open exactly one editor, whichever button was
    // used.
    QCOMPARE(bound.services.openedIds(), (QList<QPair<QUuid, int>>{{DialogsModule::guid, editor}}));
}

// The same row of the form for each voice kind. In the messages the element, channel 70, parameter
// 17 and the value stand before the closing f7; for the normal voice that is 40 70 17 00, then 40
// 70 17 01. The last column is the same address without the value.
void TestArpeggio::rowWritesThroughTheRewrittenAddress_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("bank");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QList<QByteArray>>("messages"); // Home, then one step up
    QTest::addColumn<QByteArray>("parameter");
    QTest::newRow("normal") << DetailDialogsModule::kNormalVoice.arpeggio << int(kNormalUser)
                            << "00kNormalCommonExtra/kNrmComARPHold"
                            << QList<QByteArray>{hex("f043107f0040701700f7"),
                                                 hex("f043107f0040701701f7")}
                            << hex("407017");
    QTest::newRow("board") << DetailDialogsModule::kBoardVoice.arpeggio << int(kBoardUser)
                           << "00kPluginCommonExtra/kPlgComARPHold"
                           << QList<QByteArray>{hex("f043107f004c701700f7"),
                                                hex("f043107f004c701701f7")}
                           << hex("4c7017");
    QTest::newRow("drum") << DetailDialogsModule::kDrumVoice.arpeggio << int(kDrumUser)
                          << "00kDrumCommonExtra/kDrmComARPHold"
                          << QList<QByteArray>{hex("f043107f0046701700f7"),
                                               hex("f043107f0046701701f7")}
                          << hex("467017");
}

void TestArpeggio::rowWritesThroughTheRewrittenAddress()
{
    QFETCH(int, id);
    QFETCH(int, bank);
    QFETCH(QString, address);
    QFETCH(QList<QByteArray>, messages);
    QFETCH(QByteArray, parameter);
    ArpeggioRig bound(short(bank), id);
    bound.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(bound.window.get()));
    // Field 2395 and fader 2396 are the second row, k = 1 in the numbering above.
    auto* field = qobject_cast<CTextSlider*>(bound.member("cTextSlider2395"));
    auto* fader = qobject_cast<CFader*>(bound.member("cFader2396"));
    QCOMPARE(field->namedAddress(), address);
    QCOMPARE(fader->namedAddress(), address);
    // Going to the end first makes the later Home a real change of value, which then has to send
    // its message; the list is cleared in between so that the End step does not count.
    QTest::keyClick(field, Qt::Key_End);
    bound.port.messages.clear();
    QTest::keyClick(field, Qt::Key_Home);
    stepUp(field);
    QCOMPARE(bound.port.messages, messages);
    // Checks what arrived in the simulated instrument, beyond what was sent. The fader was never
    // touched, so its 1 shows that it follows the shared parameter.
    QCOMPARE(bound.sim.ParameterBytes(0, parameter), hex("01"));
    QCOMPARE(fader->value(), 1);
}

// Supplies main() with a QApplication and runs the slots. The moc file is included below because
// the Q_OBJECT class is declared in this source and not in a header.
QTEST_MAIN(TestArpeggio)
#include "tst_arpeggio.moc"
