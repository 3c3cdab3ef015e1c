// The board controller-set window: its form (size, controls, the grid of the board element's
// depths, pictures, named addresses, focus chain) and its work against the console: the grid's
// fields and knobs on the board element's parameters, the source buttons, the AC1 control-number
// list, and compare mode.

#include "ctrlsetrig.h"
#include "ctrlsetrows.h"
#include "dial.h"
#include "pluginctrlsetrows.h"
#include "popup.h"
#include "radiobutton.h"
#include "textslider.h"

#include <QButtonGroup>
#include <QSet>
#include <QTest>

namespace {

using PluginRig = CtrlSetRig<Plugin_CtrlSet>;

QByteArray hex(const char* text)
{
    // fromHex skips characters that are not hex digits, so a message may be written with or
    // without spaces between its bytes.
    return QByteArray::fromHex(text);
}

// The order counts: compareModeLocksThePopupsAndTheConsoleTheRest compares this list with
// disabledRows element by element.
const QStringList kPopups = {"cPullDownMenu1_1", "cPullDownMenu1_2", "cPullDownMenu1_3"};

} // namespace

class TestPluginCtrlSet : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CAppServer::Instance(); }

    void formKeepsItsShape();
    void gridCellsPairAFieldWithAKnob_data();
    void gridCellsPairAFieldWithAKnob();
    void focusChainRunsThroughSetsThenColumns();
    void everyControlBindsToTheBoardVoice();
    void gridKnobWritesTheBoardElement();
    void sourceButtonsOfOneSetOnly();
    void controlNumberListFromTheConsole();
    void compareModeLocksThePopupsAndTheConsoleTheRest();
};

// No console is bound here, so every check reads what the constructor alone sets up: sizes, names,
// pictures and the properties of the controls.
void TestPluginCtrlSet::formKeepsItsShape()
{
    TLFOPictures pictures;
    Plugin_CtrlSet form;
    QCOMPARE(form.objectName(), QStringLiteral("Plugin_CtrlSet"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Control Set"));
    QCOMPARE(form.minimumSize(), QSize(565, 249));
    QCOMPARE(form.maximumSize(), QSize(565, 249));
    QCOMPARE(form.formWidgets().faults, QStringList());
    QCOMPARE(form.formWidgets().missingImages, QStringList());
    QCOMPARE(form.palette().brush(form.backgroundRole()).texture().size(), QSize(565, 249));
    QCOMPARE(form.findChildren<CDial*>().size(), 15);
    QCOMPARE(form.findChildren<CTextSlider*>().size(), 15);
    QCOMPARE(form.findChildren<CPopup*>().size(), 3);
    QCOMPARE(form.findChildren<QButtonGroup*>().size(), 2);
    QCOMPARE(form.findChildren<CRadioButton*>().size(), 20);
    // The 55 rows are the 53 controls counted above (15 knobs, 15 fields, 3 popups, 20 source
    // buttons) and the 2 button groups. A control added to the form changes this number, the count
    // of its type and the 53 used by the focus and binding tests.
    QCOMPARE(NS_PluginCtrlSetForm::rows().size(), 55);
    // The sets' rows: set 2 thirty pixels below set 1.
    QCOMPARE(form.member(QStringLiteral("buttonGroupCSet2"))->geometry(), QRect(30, 72, 239, 13));
    QCOMPARE(form.member(QStringLiteral("CCtrlDepth_1"))->geometry(), QRect(279, 42, 25, 12));
    QCOMPARE(form.member(QStringLiteral("cDial1_2"))->geometry(), QRect(309, 64, 26, 26));
    QCOMPARE(form.member(QStringLiteral("cPullDownMenu1_1"))->geometry(), QRect(343, 42, 69, 12));
    QCOMPARE(form.member(QStringLiteral("cPullDownMenu1_3"))->geometry(), QRect(110, 220, 69, 12));
    QCOMPARE(form.member<CPopup>(QStringLiteral("cPullDownMenu1_3"))->columnsCount(), 4);
    QCOMPARE(form.member<CPopup>(QStringLiteral("cPullDownMenu1_2"))->columnsCount(), 6);
    // The source buttons take the keyboard only by a click until the console shows them.
    for (CRadioButton* button : form.findChildren<CRadioButton*>()) {
        QCOMPARE(button->focusPolicy(), Qt::ClickFocus);
        QCOMPARE(button->text(), QString());
    }
    QCOMPARE(dynamic_cast<TMemProxy*>(form.member(QStringLiteral("CSetAS2_2")))->namedAddress(),
             QStringLiteral("FEkPluginCommonController/kPlgComCtrlSrc2"));
    // The buttons of a set write one shared parameter, each with its own value; this one stands
    // for 12.
    QCOMPARE(form.member<CRadioButton>(QStringLiteral("CSetFC2_2"))->onValue(), 12);
}

// Each row is one grid cell: a depth field, its knob and the board element parameter both must
// name. The member names follow no order that gives the column or row, so the pairs are spelled
// out.
void TestPluginCtrlSet::gridCellsPairAFieldWithAKnob_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QPoint>("fieldPlace");
    QTest::addColumn<QString>("dial");
    QTest::addColumn<QPoint>("dialPlace");
    QTest::addColumn<QString>("parameter");
    QTest::newRow("MW filter") << "CCtrlDepth_2_2" << QPoint(206, 152) << "cDial1_3" << QPoint(240, 144)
                               << "kPlgElmMWFilterCtrl";
    QTest::newRow("AT pitch") << "CCtrlDepth_2_2_3_3" << QPoint(116, 185) << "cDial1_3_5_3"
                              << QPoint(149, 177) << "kPlgElmATPitch";
    // This field lies two pixels higher than the AT pitch field of the same row (183 against 185)
    // while the knobs share y 177. Places are therefore listed cell by cell and not worked out
    // from a grid step.
    QTest::newRow("AT PM") << "CCtrlDepth_2_2_2_3" << QPoint(298, 183) << "cDial1_3_2_2"
                           << QPoint(331, 177) << "kPlgElmATPM";
    QTest::newRow("AC1 cutoff") << "CCtrlDepth_2_2_3_2" << QPoint(207, 217) << "cDial1_3_5_2"
                                << QPoint(240, 209) << "kPlgElmAC1Cutoff";
    QTest::newRow("AC1 AM") << "CCtrlDepth_2_2_2_2_2_2_2" << QPoint(479, 217) << "cDial1_3_4_2_2"
                            << QPoint(513, 209) << "kPlgElmAC1AM";
}

void TestPluginCtrlSet::gridCellsPairAFieldWithAKnob()
{
    QFETCH(QString, field);
    QFETCH(QPoint, fieldPlace);
    QFETCH(QString, dial);
    QFETCH(QPoint, dialPlace);
    QFETCH(QString, parameter);
    TLFOPictures pictures;
    Plugin_CtrlSet form;
    QCOMPARE(form.member(field)->geometry(), QRect(fieldPlace, QSize(25, 12)));
    QCOMPARE(form.member(dial)->geometry(), QRect(dialPlace, QSize(26, 26)));
    const QString address = QStringLiteral("FEkPluginElement/") + parameter;
    // Field and knob must carry the same address. That shared parameter is what makes one follow
    // the other, as gridKnobWritesTheBoardElement shows with a key press.
    QCOMPARE(dynamic_cast<TMemProxy*>(form.member(field))->namedAddress(), address);
    QCOMPARE(dynamic_cast<TMemProxy*>(form.member(dial))->namedAddress(), address);
}

void TestPluginCtrlSet::focusChainRunsThroughSetsThenColumns()
{
    const QStringList chain = NS_PluginCtrlSetForm::focusChain();
    QCOMPARE(chain.size(), 53);
    // Entries 0 to 9 come before set 1's field, knob and popup at 10 to 12. Set 2 starts at 13 and
    // takes 13 entries in its turn, so the grid begins at 26.
    QCOMPARE(chain.mid(10, 4), (QStringList{"CCtrlDepth_1", "cDial1", "cPullDownMenu1_1", "CSetFS_2"}));
    // The AC1 popup follows the AT pitch knob, before the chain goes on to the filter column. The
    // grid part is 27 entries long: 13 cells of two controls and this popup.
    QCOMPARE(chain.mid(26, 7), (QStringList{"CCtrlDepth_2_2_3_3", "cDial1_3_5_3", "cPullDownMenu1_3",
                                            "CCtrlDepth_2_2", "cDial1_3", "CCtrlDepth_2_2_3",
                                            "cDial1_3_5"}));
    QCOMPARE(chain.last(), QStringLiteral("cDial1_3_4_2_2"));
    TLFOPictures pictures;
    Plugin_CtrlSet form;
    // The declared list alone proves nothing about the form, so the order the built form really
    // has is compared with it.
    QCOMPARE(focusOrder(form, chain), chain);
}

// Binding must reach every control and send nothing: opening the window may not change the
// instrument.
void TestPluginCtrlSet::everyControlBindsToTheBoardVoice()
{
    PluginRig bound;
    const PluginRig::TBinding binding = bound.binding();
    QCOMPARE(binding.unbound, QStringList());
    QCOMPARE(binding.controls, 53);
    // Fewer addresses than controls, because controls share them: source, depth and popup for each
    // of the two sets make 6, the grid cells add 13 and the AC1 popup 1.
    QCOMPARE(binding.addresses.size(), 20);
    QVERIFY(bound.rig.port.messages.isEmpty());
}

void TestPluginCtrlSet::gridKnobWritesTheBoardElement()
{
    PluginRig bound;
    bound.window->show();
    // The window has to be on screen before setFocus, as a hidden widget gets the keyboard focus
    // only once it is shown.
    QVERIFY(QTest::qWaitForWindowExposed(bound.window.get()));
    auto* dial = bound.member<CDial>(QStringLiteral("cDial1_3_5_3"));
    auto* field = bound.member<CTextSlider>(QStringLiteral("CCtrlDepth_2_2_3_3"));
    dial->setFocus();
    // Home gives a known start whatever the loaded voice holds. Its own message, if there is one,
    // is cleared, so that the single Up step is all that remains at the port.
    QTest::keyClick(dial, Qt::Key_Home);
    bound.rig.port.messages.clear();
    QTest::keyClick(dial, Qt::Key_Up);
    // The board element's AT pitch depth (4C 10 0E) one step above its minimum.
    QCOMPARE(bound.rig.port.messages, QList<QByteArray>{hex("f043107f004c100e01f7")});
    // Only the knob got the key; the field has moved because the console passed the new value on.
    QCOMPARE(field->value(), dial->value());
}

void TestPluginCtrlSet::sourceButtonsOfOneSetOnly()
{
    PluginRig bound;
    bound.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(bound.window.get()));
    auto* set2 = bound.member<CRadioButton>(QStringLiteral("CSetRB_2"));
    // Set 1's state comes from the loaded voice, so it is remembered and not assumed to be on or
    // off.
    const bool set1Before = bound.member<CRadioButton>(QStringLiteral("CSetRB_1"))->isChecked();
    QTest::mouseClick(set2, Qt::LeftButton);
    QVERIFY(set2->isChecked());
    QCOMPARE(bound.valueOf(QStringLiteral("CSetRB_2")), 6);
    QCOMPARE(bound.member<CRadioButton>(QStringLiteral("CSetRB_1"))->isChecked(), set1Before);
    int on = 0;
    for (CRadioButton* button : bound.member(QStringLiteral("buttonGroupCSet2"))->findChildren<CRadioButton*>())
        on += button->isChecked() ? 1 : 0;
    // Exactly one button on means that the click also released the one checked before it within
    // the set.
    QCOMPARE(on, 1);
}

void TestPluginCtrlSet::controlNumberListFromTheConsole()
{
    PluginRig bound;
    auto* popup = bound.member<CPopup>(QStringLiteral("cPullDownMenu1_3"));
    // The labels are one string separated by semicolons. The test asks for several entries and a
    // last one that is not empty, which rules out a trailing separator, and leaves the texts
    // themselves open.
    const QStringList labels = popup->labels().split(QLatin1Char(';'));
    QVERIFY2(labels.size() > 1, qPrintable(popup->labels()));
    QVERIFY(!labels.last().isEmpty());
    for (const QString& name : {QStringLiteral("cPullDownMenu1_1"), QStringLiteral("cPullDownMenu1_2")})
        QVERIFY(!bound.member<CPopup>(name)->labels().isEmpty());
}

void TestPluginCtrlSet::compareModeLocksThePopupsAndTheConsoleTheRest()
{
    PluginRig bound;
    // Two separate locks are tested one after the other. The window's own call disables just the
    // popups; the console's compare mode disables all 53 controls. The first is released before
    // the second is set, so the 53 are the console's doing alone.
    bound.window->OnEnterCompareMode(true);
    QCOMPARE(disabledRows(*bound.window), kPopups);
    bound.window->OnEnterCompareMode(false);
    QCOMPARE(disabledRows(*bound.window), QStringList());
    bound.data().setCompareMode(true);
    QCOMPARE(disabledRows(*bound.window).size(), 53);
    bound.data().setCompareMode(false);
    QCOMPARE(disabledRows(*bound.window), QStringList());
}

QTEST_MAIN(TestPluginCtrlSet)
#include "tst_pluginctrlset.moc"
