// The voice edit window's rows: the widgets, classes and pages the window has, its named
// addresses (each one resolved by the console in the installed definition set), the focus chain
// and the connections; then the rows built with the form builder, which creates the knobs and
// reports the control classes that are not there yet.

#include "appserver.h"
#include "consolerig.h"
#include "dial.h"
#include "voiceeditpictures.h"
#include "voiceeditrows.h"

#include <QApplication>
#include <QFrame>
#include <QMap>
#include <QSet>
#include <QStackedWidget>
#include <QTest>


using namespace NS_Forms;

namespace {

// Linear search that returns the first match, so it relies on names being unique, which
// namedAddresses checks. The pointer refers to an entry of the table behind rows() and is good
// only as long as that table's storage. An unknown or empty name gives nullptr; tests that
// dereference the result directly depend on the row being there.
const TFormRow* rowNamed(const QString& name)
{
    for (const TFormRow& row : NS_VoiceEditForm::rows()) {
        if (row.name == name)
            return &row;
    }
    return nullptr;
}

// Nearly black but not equal to black (0, 0, 0), so an exact colour comparison still tells an
// untouched knob from one that was given black.
const QColor kPlainForeground(1, 2, 3);

// Whether the row sits, at any depth, inside the named widget.
bool isInside(const TFormRow& row, const QString& ancestor)
{
    // The walk begins at the parent, so a row is not inside itself: frame0 does not count towards
    // its own 97 widgets. It ends at the first parent name that has no row, and it needs the
    // parent links to be free of cycles.
    for (const TFormRow* r = rowNamed(row.parent); r; r = rowNamed(r->parent)) {
        if (r->name == ancestor)
            return true;
    }
    return false;
}

// The rows built under a window of the form's size, with the add-on's pictures known.
struct BuiltForm {
    // Declared first, so the pictures exist before the constructor body builds the rows and are
    // destroyed after the window and the widget table.
    TVoiceEditPictures pictures;
    QWidget window;
    TFormWidgets widgets;

    BuiltForm()
    {
        window.setFixedSize(NS_VoiceEditForm::kWindowSize);
        // Runs in the constructor body, when the pictures and the window are fully constructed.
        // The result keeps what was built, looked up by row name, together with the lists of
        // faults, missing images and unregistered classes that the tests inspect.
        widgets = CFormBuilder(formClasses(), NS_VoiceEditForm::classDefaults(),
                               NS_VoiceEditForm::kContext)
                      .build(&window, NS_VoiceEditForm::rows());
    }
};

} // namespace

// Qt Test pairs a slot with the one of the same name ending in _data and runs it once for each
// data row. Apart from initTestCase, which runs first, the tests pass nothing to one another;
// those that need real widgets build their own form.
class TestVoiceEditForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();

    void widgetsByClass_data();
    void widgetsByClass();
    void widgetsByPage_data();
    void widgetsByPage();
    void namedAddresses();
    void addressesBoundTwice();
    void everyAddressResolvesInTheInstalledSet();
    void focusChainNamesEachWidgetOnce();
    void connectionsNameWidgetsOfTheForm();
    void buttonGroupTitles();

    void builtKnobs_data();
    void builtKnobs();
    void builtFramesAndPages();
    void builderReportsTheClassesNotYetThere();
};

// The palette has to be changed before any test creates a widget, because the built widgets fall
// back on the application palette for colours that neither a row nor a parent sets.
void TestVoiceEditForm::initTestCase()
{
    CAppServer::Instance();
    // A foreground no form sets, so that what the rows set (or a frame hands down) shows.
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::WindowText, kPlainForeground);
    QApplication::setPalette(palette);
}

// The counts add up to 217, the total that widgetsByClass also checks. A row added to the form
// therefore changes one count here and the total, and a new class needs its own line.
void TestVoiceEditForm::widgetsByClass_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<int>("count");
    QTest::newRow("stack") << "QStackedWidget" << 1;
    QTest::newRow("pages") << "QWidget" << 3;
    QTest::newRow("frames") << "QFrame" << 3;
    QTest::newRow("button groups") << "QButtonGroup" << 4;
    QTest::newRow("knobs") << "CDial" << 84;
    QTest::newRow("buttons") << "COnOffButton" << 43;
    QTest::newRow("selectors") << "CPopup" << 39;
    QTest::newRow("text sliders") << "CTextSlider" << 13;
    QTest::newRow("radio buttons") << "CRadioButton" << 12;
    QTest::newRow("image switchers") << "CPixmapSwitcher" << 6;
    QTest::newRow("hot-spot labels") << "CHotspotLabel" << 6;
    QTest::newRow("name editors") << "CNameEditor" << 3;
}

void TestVoiceEditForm::widgetsByClass()
{
    QFETCH(QString, className);
    QFETCH(int, count);
    // One local object, so that begin() and end() belong to the same range.
    const auto rows = NS_VoiceEditForm::rows();
    QCOMPARE(rows.size(), size_t(217));
    QCOMPARE(std::count_if(rows.begin(), rows.end(),
                           [&](const TFormRow& row) { return row.className == className; }),
             count);
}

// The three pages hold 97 + 49 + 64 = 210 rows. The other 7 of the 217 are the stack, its three
// pages and the three frames themselves, which lie outside the frames.
void TestVoiceEditForm::widgetsByPage_data()
{
    QTest::addColumn<QString>("frame");
    QTest::addColumn<int>("count");
    QTest::newRow("normal") << "frame0" << 97;
    QTest::newRow("drum") << "frame1" << 49;
    QTest::newRow("expansion board") << "frame2" << 64;
}

void TestVoiceEditForm::widgetsByPage()
{
    QFETCH(QString, frame);
    QFETCH(int, count);
    const auto rows = NS_VoiceEditForm::rows();
    QCOMPARE(std::count_if(rows.begin(), rows.end(),
                           [&](const TFormRow& row) { return isInside(row, frame); }),
             count);
}

// Counts rows with an address and the distinct addresses among them. The difference, 157 - 142 =
// 15, is accounted for in addressesBoundTwice: seven addresses have two controls (7 extra) and
// four have three (8 extra).
void TestVoiceEditForm::namedAddresses()
{
    int bound = 0;
    QSet<QString> distinct;
    QSet<QString> names;
    for (const TFormRow& row : NS_VoiceEditForm::rows()) {
        // A repeated name would hide the later row from rowNamed, which stops at the first match.
        QVERIFY2(!names.contains(row.name), qPrintable(row.name));
        names.insert(row.name);
        if (row.namedAddress.isEmpty())
            continue;
        ++bound;
        distinct.insert(row.namedAddress);
    }
    QCOMPARE(bound, 157);
    QCOMPARE(distinct.size(), 142);
}

void TestVoiceEditForm::addressesBoundTwice()
{
    // Names are appended in row order, so each list shows the order in which the form declares its
    // controls.
    QMap<QString, QStringList> controls;
    for (const TFormRow& row : NS_VoiceEditForm::rows()) {
        if (!row.namedAddress.isEmpty())
            controls[row.namedAddress] << row.name;
    }
    QMap<QString, QStringList> shared;
    for (auto it = controls.cbegin(); it != controls.cend(); ++it) {
        if (it.value().size() > 1)
            shared.insert(it.key(), it.value());
    }
    // The order of the keys does not matter, but the order inside each list does: swapping two
    // rows that share an address fails the comparison. Element numbers in the names start at 1 and
    // address prefixes at 00, so the el1 buttons go with 00kNormalElement and the el4 buttons with
    // 03kNormalElement.
    const QMap<QString, QStringList> expected = {
        {"00kNormalCommonExtra/kNrmComARPTempo", {"cArpTempoNormal", "cTextSliderArpTempoNormal"}},
        {"00kDrumCommonExtra/kDrmComARPTempo", {"cArpTempoDrum", "cTextSliderArpTempoDrum"}},
        {"00kPluginCommonExtra/kPlgComARPTempo", {"cArpTempoPlugin", "cTextSliderArpTempoPlugin"}},
        {"00kPluginElement/kPlgElmLFOSpeed", {"EltLFOSpeedPlugin", "cTextSliderElmLFOSpeedPlugin"}},
        {"00kPluginElement/kPlgElmLFOPitchDepth",
         {"EltLFOPitchDepthPlugin", "cTextSliderElmLFOPitchDepthPlugin"}},
        {"00kPluginElement/kPlgElmLFODelay", {"EltLFODelayPlugin", "cTextSliderElmLFODelayPlugin"}},
        {"00kPluginElement/kPlgElmNoteShift",
         {"cTextSliderElmNoteShiftPlugin_2", "EltNoteshiftPlugin"}},
        {"00kNormalElement/kNrmElmInsEffSwitch",
         {"el1_efA_btnNormal", "el1_efB_btnNormal", "el1_thru_btnNormal"}},
        {"01kNormalElement/kNrmElmInsEffSwitch",
         {"el2_efA_btnNormal", "el2_efB_btnNormal", "el2_thru_btnNormal"}},
        {"02kNormalElement/kNrmElmInsEffSwitch",
         {"el3_efA_btnNormal", "el3_efB_btnNormal", "el3_thru_btnNormal"}},
        {"03kNormalElement/kNrmElmInsEffSwitch",
         {"el4_efA_btnNormal", "el4_efB_btnNormal", "el4_thru_btnNormal"}},
    };
    QCOMPARE(shared, expected);
    // The insertion-effect buttons stand for effect A, effect B and through.
    for (int element = 1; element <= 4; ++element) {
        // Puts the element number into the name pattern and reads that row's onValue setting. With
        // element 3, el%1_efA_btnNormal becomes el3_efA_btnNormal.
        const auto onValue = [&](const char* pattern) {
            for (const TSetting& s :
                 rowNamed(QString::fromLatin1(pattern).arg(element))->settings) {
                if (s.name == "onValue")
                    return s.value.toInt();
            }
            // A row without the setting gives -1, which matches none of the expected values 0, 1
            // and 2. Returning 0 would let a through button with no setting pass.
            return -1;
        };
        QCOMPARE(onValue("el%1_efA_btnNormal"), 1);
        QCOMPARE(onValue("el%1_efB_btnNormal"), 2);
        QCOMPARE(onValue("el%1_thru_btnNormal"), 0);
    }
}

void TestVoiceEditForm::everyAddressResolvesInTheInstalledSet()
{
    ConsoleRig rig;
    // A fresh probe for each address, so the outcome of one lookup cannot carry over to the next.
    // The address has to be set before the probe is assigned, and readiness afterwards is taken as
    // the sign that it resolved.
    const auto resolves = [&](const QString& address) {
        TProbeControl probe;
        probe.setNamedAddress(address);
        rig.api()->MAPI_assignServerChannel(&probe, 0);
        return probe.memAPIReady();
    };
    // The expected warnings are registered before the loop that provokes them. Qt Test also fails
    // the test if one of them does not arrive. The three dots are regular expression wildcards and
    // match Nrm, Drm or Plg, while %1 is filled with the group name.
    for (const char* group : {"Normal", "Drum", "Plugin"})
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("Named address \"00k%1CommonExtra/"
                                                               "k...ComARPTypeBank\" names an "
                                                               "unknown group")
                                                    .arg(QLatin1String(group))));
    QStringList unresolved;
    QStringList unresolvedDormant;
    for (const TFormRow& row : NS_VoiceEditForm::rows()) {
        if (row.namedAddress.isEmpty() || resolves(row.namedAddress))
            continue;
        // Failures of dormant controls are collected apart, so the list that must be empty holds
        // only addresses the window really binds, each with its row name for the failure message.
        if (NS_VoiceEditForm::dormantControls().contains(row.name))
            unresolvedDormant << row.namedAddress;
        else
            unresolved << row.name + QLatin1String(": ") + row.namedAddress;
    }
    QVERIFY2(unresolved.isEmpty(), qPrintable(unresolved.join(QLatin1String(", "))));
    // The arpeggio bank selectors name a parameter the definition set does not have; the window
    // clears their addresses before it is bound, so they never bind.
    unresolvedDormant.sort();
    // An exact comparison, so it also fails when one of the three begins to resolve or when
    // another dormant address stops resolving. Sorting beforehand makes it independent of the row
    // order.
    QCOMPARE(unresolvedDormant, (QStringList{"00kDrumCommonExtra/kDrmComARPTypeBank",
                                             "00kNormalCommonExtra/kNrmComARPTypeBank",
                                             "00kPluginCommonExtra/kPlgComARPTypeBank"}));
    // Resolving all the addresses must leave the rig's port without a single message.
    QVERIFY(rig.port.messages.isEmpty());
}

void TestVoiceEditForm::focusChainNamesEachWidgetOnce()
{
    const QStringList& chain = NS_VoiceEditForm::focusChain();
    QStringList strangers;
    for (const QString& name : chain) {
        if (!rowNamed(name))
            strangers << name;
    }
    QVERIFY2(strangers.isEmpty(), qPrintable(strangers.join(QLatin1String(", "))));
    // Turning the chain into a set drops duplicates, so equal sizes mean that no widget is listed
    // twice.
    QCOMPARE(QSet<QString>(chain.begin(), chain.end()).size(), chain.size());
    // Checked before the entries are read, so first(), at(31) and last() are not reached with a
    // chain that is too short. Of the 217 rows, 188 take part and 29 do not.
    QCOMPARE(chain.size(), 188);
    // Four fixed points stand for the whole order. Positions count from zero, and an entry
    // inserted near the front would shift both inner ones, 31 and 54.
    QCOMPARE(chain.first(), QStringLiteral("CPullDownMenuNormalCat"));
    QCOMPARE(chain.at(31), QStringLiteral("butt_normal_elt_1"));
    QCOMPARE(chain.at(54), QStringLiteral("el4_thru_btnNormal"));
    QCOMPARE(chain.last(), QStringLiteral("CPullDownMenuMonoPolyPlugin"));
}

void TestVoiceEditForm::connectionsNameWidgetsOfTheForm()
{
    const auto connections = NS_VoiceEditForm::connections();
    QCOMPARE(connections.size(), size_t(48));
    QStringList strangers;
    for (const TFormConnection& c : connections) {
        if (!rowNamed(c.sender))
            strangers << c.sender;
        // A receiver may be left empty, but a name that is given must belong to a row. The sender
        // has no such exception.
        if (!c.receiver.isEmpty() && !rowNamed(c.receiver))
            strangers << c.receiver;
        // Qt's SIGNAL() macro puts a 2 before the signature and SLOT() puts a 1, so these two
        // checks catch macros that were swapped or left out.
        QVERIFY(c.signal[0] == '2');
        QVERIFY(c.slot[0] == '1');
    }
    QVERIFY2(strangers.isEmpty(), qPrintable(strangers.join(QLatin1String(", "))));
    // The lamps follow the radio buttons of their own element and effect.
    QCOMPARE(connections[0].sender, QStringLiteral("el1_efA_btnNormal"));
    QCOMPARE(connections[0].receiver, QStringLiteral("el1_efa_lightNormal"));
    // Entry 12 runs the other way from entry 0: here the lamp is the sender and the button the
    // receiver. Lamp and button names also differ in case, efb against efB, and the lookup is
    // case-sensitive.
    QCOMPARE(connections[12].sender, QStringLiteral("el1_efb_lightNormal"));
    QCOMPARE(connections[12].receiver, QStringLiteral("el1_efB_btnNormal"));
}

// The titles do not follow the element numbers: elements 1 to 4 have 2, 5, 7 and 8. They are
// compared as they stand, so renumbering them breaks this test, and for element 3 also
// builtFramesAndPages.
void TestVoiceEditForm::buttonGroupTitles()
{
    QCOMPARE(*rowNamed("buttonGroupInsEfSwElm1")->text, QStringLiteral("buttonGroup2"));
    QCOMPARE(*rowNamed("buttonGroupInsEfSwElm2")->text, QStringLiteral("buttonGroup5"));
    QCOMPARE(*rowNamed("buttonGroupInsEfSwElm3")->text, QStringLiteral("buttonGroup7"));
    QCOMPARE(*rowNamed("buttonGroupInsEfSwElm4")->text, QStringLiteral("buttonGroup8"));
}

void TestVoiceEditForm::builtKnobs_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QRect>("geometry");
    // The height of the whole image strip, which is the knob height times the 29 sub-images
    // checked in builtKnobs: 29 x 26 = 754, and 29 x 29 = 841 for the taller equaliser knob.
    QTest::addColumn<int>("stripHeight");
    QTest::addColumn<int>("focusPolicy");
    QTest::addColumn<bool>("numberTip");
    QTest::addColumn<bool>("arial");
    QTest::addColumn<QColor>("foreground");
    // Both colours occur on the drum page and on the board page, so there the colour cannot come
    // from the frame alone, as it does on the normal page.
    const QColor black(Qt::black);
    const QColor plain = kPlainForeground;
    // The normal page's frame hands its black foreground down to its knobs.
    QTest::newRow("filter cutoff, own focus")
        << "FilterCutoffNormal" << "frame0" << QRect(285, 128, 26, 26) << 754
        << int(Qt::WheelFocus) << true << true << black;
    QTest::newRow("equaliser") << "MEQLowDrum" << "frame1" << QRect(227, 327, 27, 29) << 841
                               << int(Qt::StrongFocus) << true << true << plain;
    QTest::newRow("arpeggio tempo") << "cArpTempoPlugin" << "frame2" << QRect(512, 128, 26, 26)
                                    << 754 << int(Qt::StrongFocus) << false << true << plain;
    QTest::newRow("element 2 level keeps its font")
        << "El2LevelNormal" << "frame0" << QRect(87, 226, 26, 26) << 754 << int(Qt::StrongFocus)
        << true << false << black;
    QTest::newRow("drum amplitude attack")
        << "AmpAttDrum" << "frame1" << QRect(60, 87, 26, 26) << 754 << int(Qt::StrongFocus)
        << true << true << black;
    QTest::newRow("board note shift")
        << "EltNoteshiftPlugin" << "frame2" << QRect(219, 244, 26, 26) << 754
        << int(Qt::StrongFocus) << false << true << black;
    QTest::newRow("drum insertion reverb send")
        << "InsEffReverbSendDrum" << "frame1" << QRect(347, 203, 26, 26) << 754
        << int(Qt::StrongFocus) << true << true << plain;
}

// Builds the whole form anew for each data row and compares one knob with it. The values written
// out here, such as the maximum of 127 and the page step of 10, are common to all the sampled
// knobs; the fetched ones vary.
void TestVoiceEditForm::builtKnobs()
{
    QFETCH(QString, name);
    QFETCH(QString, frame);
    QFETCH(QRect, geometry);
    QFETCH(int, stripHeight);
    QFETCH(int, focusPolicy);
    QFETCH(bool, numberTip);
    QFETCH(bool, arial);
    QFETCH(QColor, foreground);
    BuiltForm form;
    auto* knob = qobject_cast<CDial*>(form.widgets.widget(name));
    // The cast gives null both when the row was not built and when it became another class, so the
    // test has to stop here before using the knob.
    QVERIFY(knob);
    QCOMPARE(knob->parentWidget(), form.widgets.widget(frame));
    QCOMPARE(knob->geometry(), geometry);
    QCOMPARE(knob->combinedImage().height(), stripHeight);
    QCOMPARE(knob->nSubImages(), 29);
    QCOMPARE(knob->maximum(), 127);
    QCOMPARE(knob->pageStep(), 10);
    QVERIFY(knob->transparent());
    QCOMPARE(knob->focusColor(), QColor(155, 255, 255));
    QCOMPARE(int(knob->focusPolicy()), focusPolicy);
    QCOMPARE(knob->numberToolTip(), numberTip);
    // Compares a yes or no instead of the family name, so a knob that keeps another font passes
    // whatever that font is called on the machine.
    QCOMPARE(knob->font().family() == QLatin1String("Arial"), arial);
    QCOMPARE(knob->palette().color(knob->foregroundRole()), foreground);
    QCOMPARE(int(knob->cursor().shape()), int(Qt::PointingHandCursor));
    // The address is compared with the row itself, which shows that the builder passed it on
    // unchanged.
    QCOMPARE(knob->namedAddress(), rowNamed(name)->namedAddress);
}

void TestVoiceEditForm::builtFramesAndPages()
{
    BuiltForm form;
    auto* stack = qobject_cast<QStackedWidget*>(form.widgets.widget("widgetStack"));
    QVERIFY(stack);
    QCOMPARE(stack->geometry(), QRect(0, 0, 653, 416));
    QCOMPARE(stack->count(), 3);
    const char* pages[] = {"NormalVoice", "DrumVoice", "PluginVoice"};
    const char* frames[] = {"frame0", "frame1", "frame2"};
    for (int id = 0; id < 3; ++id) {
        // The position in the stack is part of the check: index 0 must be the normal page, 1 the
        // drum page and 2 the board page.
        QCOMPARE(stack->widget(id), form.widgets.widget(pages[id]));
        auto* frame = qobject_cast<QFrame*>(form.widgets.widget(frames[id]));
        QVERIFY(frame);
        QCOMPARE(frame->parentWidget(), stack->widget(id));
        QCOMPARE(frame->geometry(), QRect(0, 0, 653, 416));
        QCOMPARE(frame->frameShape(), QFrame::StyledPanel);
        QCOMPARE(frame->frameShadow(), QFrame::Raised);
    }
    // Every page, the board page too, shows its panel picture.
    for (const char* name : {"frame0", "frame1", "frame2"}) {
        QWidget* frame = form.widgets.widget(name);
        // A child widget paints its palette background only when this flag is set; without it the
        // picture would be in the palette but not on screen.
        QVERIFY(frame->autoFillBackground());
        // The texture is as large as the frame, so the picture fills it once without tiling. A
        // brush without a texture has an empty pixmap and fails the size check.
        QCOMPARE(frame->palette().brush(frame->backgroundRole()).texture().size(), QSize(653, 416));
    }
    QCOMPARE(form.widgets.missingImages, QStringList());
    QWidget* frame0 = form.widgets.widget("frame0");
    QCOMPARE(frame0->palette().color(frame0->foregroundRole()), QColor(Qt::black));

    const auto* group = form.widgets.widget("buttonGroupInsEfSwElm3");
    QVERIFY(group);
    QCOMPARE(group->geometry(), QRect(118, 261, 105, 13));
    // Read as a property, so the test does not depend on the class the builder uses for a button
    // group. A missing property would give an empty string and fail.
    QCOMPARE(group->property("title").toString(), QStringLiteral("buttonGroup7"));
}

void TestVoiceEditForm::builderReportsTheClassesNotYetThere()
{
    BuiltForm form;
    QVERIFY2(form.widgets.faults.isEmpty(), qPrintable(form.widgets.faults.join("\n")));
    // Every row is either built or reported once, by name and class; the reported classes are
    // the control classes still to be registered (the knob and the Qt containers are there).
    const auto isRegistered = [](const QString& className) {
        // Asks the same class list that the builder was given, so the expected report shrinks by
        // itself as classes are registered and the test needs no change.
        for (const TFormClass& c : formClasses()) {
            if (className == QLatin1String(c.className))
                return true;
        }
        return false;
    };
    QStringList expectedReport;
    for (const TFormRow& row : NS_VoiceEditForm::rows()) {
        if (isRegistered(row.className))
            QVERIFY2(form.widgets.widget(row.name), qPrintable(row.name));
        else
            expectedReport << row.name + QLatin1String(" (") + row.className + QLatin1Char(')');
    }
    // The report must list the rows in form order, in the form "name (class)".
    QCOMPARE(form.widgets.unregistered, expectedReport);
    // Built and reported rows together make up the 217. A row lost by the builder, or two rows
    // sharing one entry in the name table, would lower the sum.
    QCOMPARE(form.widgets.byName.size() + form.widgets.unregistered.size(), 217);
    // Without this fixed list an empty class registry would pass, with all the rows merely
    // reported. These five classes guarantee 1 + 3 + 3 + 4 + 84 = 95 built rows.
    for (const char* className : {"QStackedWidget", "QWidget", "QFrame", "QButtonGroup", "CDial"})
        QVERIFY(isRegistered(QLatin1String(className)));
    // Information only: classes still to come do not fail the test.
    if (!form.widgets.unregistered.isEmpty())
        qInfo("not yet registered: %s", qPrintable(form.widgets.unregistered.join(", ")));
}

// Creates the QApplication that the widgets and the palette need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestVoiceEditForm)
#include "tst_voiceeditform.moc"
