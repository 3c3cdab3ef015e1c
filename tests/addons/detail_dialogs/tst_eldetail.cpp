// The element detail dialog (editors 1 to 4): its form as data (widgets by class, the lookup
// table, rows whose controls share an address and pair with their own label, the two rows that
// are switched off), its element's channel and caption, the wave text, the watched parameters
// that rename and hide rows, and the wave list opened from the wave label.

#include "detailwindowrig.h"
#include "eldetail.h"
#include "fader.h"
#include "hotspotlabel.h"
#include "moduleguids.h"
#include "textslider.h"

#include <QLabel>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

namespace {

// The element detail window of an editor id; detail() is its form.
struct ElementDetailRig : DetailWindowRig {
    using DetailWindowRig::DetailWindowRig;
    // The cast gives null if the rig's window is of another class. The tests use the result
    // unchecked, so this rig must be built with an element editor id.
    ELDetail* detail() const { return qobject_cast<ELDetail*>(window.get()); }
};

// Blocks of the element's parameters (element n on channel n - 1).
constexpr short kElementBlock = 0x41;
constexpr short kFilterBlock = 0x43;
constexpr short kEQBlock = 0x44;
// Parameter numbers count within a block, so this 3 means something only together with
// kElementBlock. In the filter and EQ blocks, number 0 is the one the tests write to switch the
// type.
constexpr short kWaveNumber = 3;
// Also a number within kElementBlock. Value 1 brings up the tempo row in place of the delay row,
// and value 0 brings the delay row back.
constexpr short kKeyOnDelaySync = 0x12;

QByteArray hex(const char* text)
{
    // fromHex turns two digits into one byte, so "410224" becomes the three bytes 41 02 24: block,
    // channel and parameter number.
    return QByteArray::fromHex(text);
}

void stepUp(QWidget* field)
{
    // Two pixels below the top edge, halfway across, lands in the upper part of the field. A click
    // there is expected to raise the value by one, as from 0 to 1 in the Attack Time test. The
    // field must be visible to receive it.
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(field->width() / 2, 2));
}

int numberOf(const QString& name)
{
    // The pattern is anchored at the end, so only trailing digits count: "cTextSlider470" gives
    // 470, while "textLabel495_2" gives 2. With no digits at the end, indexOf is -1, mid returns
    // the whole name and toInt yields 0.
    return name.mid(name.indexOf(QRegularExpression(QStringLiteral("\\d+$")))).toInt();
}

QString text(QWidget* label)
{
    // Works for QLabel and classes derived from it, such as the wave label. The cast is not
    // checked, so the caller must pass an existing label.
    return qobject_cast<QLabel*>(label)->text();
}

QList<QWidget*> pagesOf(const QWidget* window)
{
    QList<QWidget*> pages;
    // Without the tab widget the pointer is null, the loop condition stops at once and the list
    // stays empty. The row count at the end of the caller's loop then fails rather than passing
    // over nothing.
    auto* tabs = window->findChild<QTabWidget*>(QStringLiteral("tabWidget2"));
    for (int i = 0; tabs && i < tabs->count(); ++i)
        pages << tabs->widget(i);
    return pages;
}

// Shown as far as the window is concerned: a page not on top still counts.
bool shown(QWidget* widget)
{
    // isHidden() reports the widget's own hide state, whereas isVisible() would also need the
    // window shown and the page on top. This lets the row tests run on windows that were never
    // shown. A null pointer gives false.
    return widget && !widget->isHidden();
}

// Each line holds a label, its slider and its fader. The labels are no parameter controls, so only
// the other four names are checked for an empty address.
const QStringList kHidden{"textLabel804", "cTextSlider800", "cFader801",
                          "textLabel805", "cTextSlider802", "cFader803"};

} // namespace

// Each test builds its own form or rig, so no window or console setting is handed from one to the
// next. Three stages are used: a bare ELDetail, a rig created with false that stays unbound until
// bind(), and a rig that is bound from the start. A slot with a _data partner runs once for each
// row of that table.
class TestELDetail : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QTest calls this once before the first test, so the server instance has been asked for
    // before any form or rig is built.
    void initTestCase() { CAppServer::Instance(); }

    // The form as data
    void bareFormHoldsItsWidgets();
    void lookupTableHoldsTheNameAndAddressLabels();
    void everyRowSharesItsAddressAndPairsWithItsLabel();
    void oddRowsPairWithTheirOwnLabel_data();
    void oddRowsPairWithTheirOwnLabel();
    void switchedOffRowsStayHiddenUnboundAndOutOfTheChain();

    // The element
    void elementThreeBindsChannelTwoAndWritesItsParameter();
    void laterElementMovesControlsButNotCaptionOrNames();
    void elementOutsideTheVoiceStaysUnbound_data();
    void elementOutsideTheVoiceStaysUnbound();
    void withoutAConsoleNothingIsBound();

    // The wave
    void waveText_data();
    void waveText();
    void waveChangeRenamesTheLabelAndRefreshes();
    void waveLabelOpensTheElementsWaveList();

    // Watched parameters
    void eqTypeRenamesAndHidesRows();
    void filterTypeRenamesAndHidesRows_data();
    void filterTypeRenamesAndHidesRows();
    void keyOnDelaySyncSwapsTimeAndTempo();
    void loadedVoiceShowsTheRowsOfItsFilterType();
};

// ---- the form as data

void TestELDetail::bareFormHoldsItsWidgets()
{
    // No rig here: these are the values the form has before an element is set or a console is
    // connected, such as the caption without a number.
    ELDetail form;
    QCOMPARE(form.objectName(), QStringLiteral("ELDetail"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Element Detail"));
    QCOMPARE(form.minimumSize(), QSize(500, 350));
    QCOMPARE(form.maximumSize(), QSize(500, 350));
    QCOMPARE(form.widgets().faults, QStringList());
    QCOMPARE(form.widgets().unregistered, QStringList());

    // className() names the exact class, so the hotspot label is counted under its own name and
    // not among the 122 QLabels. Comparing the whole map also catches a class that nobody
    // expected.
    QMap<QString, int> classes;
    for (QWidget* widget : form.widgets().byName)
        ++classes[QString::fromLatin1(widget->metaObject()->className())];
    const QMap<QString, int> expected{{"QTabWidget", 1}, {"QWidget", 7},     {"QFrame", 8},
                                      {"QLabel", 122},   {"CTextSlider", 110}, {"CFader", 110},
                                      {"CPopup", 3},     {"CHotspotLabel", 1}};
    QCOMPARE(classes, expected);
    // Counts the same controls a second way, through the object tree instead of the name table. A
    // control missing from the table, or listed there but not parented inside the form, makes the
    // two disagree.
    QCOMPARE(form.findChildren<CTextSlider*>().size(), 110);
    QCOMPARE(form.findChildren<CFader*>().size(), 110);

    auto* tabs = form.findChild<QTabWidget*>(QStringLiteral("tabWidget2"));
    QVERIFY(tabs);
    QCOMPARE(tabs->parentWidget(), &form);
    QStringList labels;
    for (int i = 0; i < tabs->count(); ++i)
        labels << tabs->tabText(i);
    QCOMPARE(labels, (QStringList{"OSC", "PITCH", "FILTER EG", "FILTER SCALE", "AMP EG",
                                  "AMP SCALE", "LFO"}));
    // On the bare form this label still carries its parameter address as text, and 504 a
    // placeholder. The next test shows both replaced by parameter names once a console is bound.
    QCOMPARE(text(form.widget("textLabel638")), QStringLiteral("FEkNormalElementFilter/kNrmElmFilterGain"));
    QCOMPARE(text(form.widget("textLabel504")), QStringLiteral("StaticText"));
    QCOMPARE(text(form.widget("textLabel512")), QStringLiteral("Scaling Pan"));
    // A field and its fader share y and height, with the fader 10 pixels to the right: 175 + 60 +
    // 10 = 245. cTextSlider749 has the same rectangle as this field but lies on another page, so
    // position alone identifies a control only within its page.
    QCOMPARE(form.widget("cTextSlider470")->geometry(), QRect(175, 174, 60, 16));
    QCOMPARE(form.widget("cFader471")->geometry(), QRect(245, 174, 55, 16));
    QCOMPARE(form.widget("cFader477")->geometry(), QRect(245, 269, 55, 16));
    QCOMPARE(form.widget("cTextSlider749")->geometry(), QRect(175, 174, 60, 16));
    QCOMPARE(form.widget("textLabel572")->geometry(), QRect(15, 222, 145, 16));
    QCOMPARE(form.widget("cWaveLabel453")->geometry(), QRect(20, 66, 125, 16));
    QCOMPARE(qobject_cast<CHotspotLabel*>(form.widget("cWaveLabel453"))->hotButtons(),
             Qt::LeftButton | Qt::RightButton);
}

void TestELDetail::lookupTableHoldsTheNameAndAddressLabels()
{
    const std::map<QString, QString> names{
        {"textLabel504", "FEkNormalElementEQ/kNrmElmEQ1Freq"},
        {"textLabel505", "FEkNormalElementEQ/kNrmElmEQ1Gain"},
        {"textLabel506", "FEkNormalElementEQ/kNrmElmEQ2Freq"},
        {"textLabel507", "FEkNormalElementEQ/kNrmElmEQ2Gain"},
        {"textLabel508", "FEkNormalElementEQ/kNrmElmEQResonance"},
        {"textLabel499", "FEkNormalElement/kNrmElmKeyOnDelay"},
        {"textLabel500", "FEkNormalElement/kNrmElmKeyOnDelayTempoSync"},
        {"textLabel501", "FEkNormalElement/kNrmElmKeyOnDelayTempo"}};
    ELDetail form;
    // The bare form knows just these eight labels. Comparing complete maps makes an extra entry
    // fail as well as a missing one.
    QCOMPARE(form.addressLookupTable, names);

    std::map<QString, QString> all = names;
    // These eight are the labels whose own text is an address. They join the table in the rig's
    // window even without a console, which makes 16 entries in all.
    all.insert({{"textLabel638", "FEkNormalElementFilter/kNrmElmFilterGain"},
                {"textLabel660", "FEkNormalElementFilter/kNrmElmDistance"},
                {"textLabel639", "FEkNormalElementFilter/kNrmElmFilterCutoffFreq"},
                {"textLabel640", "FEkNormalElementFilter/kNrmElmFilterCutoffVeloSens"},
                {"textLabel641", "FEkNormalElementFilter/kNrmElmFilterResonance"},
                {"textLabel642", "FEkNormalElementFilter/kNrmElmFilterResoVeloSens"},
                {"textLabel643", "FEkNormalElementFilter/kNrmElmHPFCutoffFreq"},
                {"textLabel689", "FEkNormalElementFilter/kNrmElmHPFCutoffKeyFollowSens"}});
    // The second argument keeps the console away, so the checks below show that object name,
    // element number and full table do not depend on binding.
    ElementDetailRig unbound(2, false);
    QCOMPARE(unbound.detail()->objectName(), QStringLiteral("Element 2 detail"));
    QCOMPARE(unbound.detail()->element(), 2);
    QCOMPARE(unbound.detail()->addressLookupTable, all);

    // Bound: every name and address label shows the console's name of its parameter.
    ElementDetailRig bound(Detail::elementDetailEditor(2));
    for (const auto& [label, address] : all) {
        const QString name = text(bound.detail()->widget(label));
        // Both forms of leftover text are refused: the placeholder and a raw address. The message
        // gives the label and what it shows, since one loop covers all 16.
        QVERIFY2(name != QLatin1String("StaticText") && !name.startsWith(QLatin1String("FEk")),
                 qPrintable(label + ": " + name));
    }
    QCOMPARE(text(bound.member("textLabel500")), QStringLiteral("Key On Delay Tempo Sync"));
    QCOMPARE(text(bound.member("textLabel638")), QStringLiteral("Filter Gain"));
}

void TestELDetail::everyRowSharesItsAddressAndPairsWithItsLabel()
{
    ElementDetailRig bound(1);
    DetailDialogsPopulationHelper* helper = bound.helper();
    int rows = 0;
    for (QWidget* page : pagesOf(bound.window.get())) {
        // Direct children only, so each field is found under the page that its fader and label
        // must share. Fields nested deeper would be left out and the total below would come short.
        for (auto* field : page->findChildren<CTextSlider*>(Qt::FindDirectChildrenOnly)) {
            const QString name = rowName(field);
            // The numbering rule of a row: the fader's number is the field's plus one, so
            // cTextSlider470 belongs with cFader471. A renumbered control breaks this lookup.
            const QString faderName = QStringLiteral("cFader%1").arg(numberOf(name) + 1);
            auto* fader = bound.detail()->widget(faderName);
            QVERIFY2(fader && fader->parentWidget() == page, qPrintable(faderName));
            const QString address = field->namedAddress();
            // dynamic_cast is needed to get from a QWidget pointer to the TMemProxy side of the
            // same object. Equal addresses are what make the field and the fader two views of one
            // parameter.
            QCOMPARE(dynamic_cast<TMemProxy*>(fader)->namedAddress(), address);
            QLabel* label = helper->labelOf(page, field);
            QVERIFY2(label, qPrintable(name));
            QCOMPARE(helper->labelOf(page, fader), label);
            // The label right above its own row: 5 to the left, 16 (or 17) up.
            QCOMPARE(field->x() - label->x(), 5);
            QVERIFY2(field->y() - label->y() == 16 || field->y() - label->y() == 17,
                     qPrintable(name));
            // Counted before the switched-off rows are skipped, so the total of 110 includes them.
            // Their pairing and position are checked too; only the binding checks are limited to
            // the other 108.
            ++rows;
            if (kHidden.contains(name))
                continue;
            // Every address resolves in the installed definition set.
            QVERIFY2(field->memAPIReady(), qPrintable(name + " " + address));
            QVERIFY2(dynamic_cast<TMemProxy*>(fader)->memAPIReady(), qPrintable(faderName));
            QVERIFY(address.startsWith(QLatin1String("FEkNormalElement")));
        }
    }
    QCOMPARE(rows, 110);
}

void TestELDetail::oddRowsPairWithTheirOwnLabel_data()
{
    // Names instead of pointers, because the widgets exist only once the test function has built
    // its rig.
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("fader");
    QTest::newRow("Pan beside an EQ row") << "tab0" << "textLabel509" << "cTextSlider470" << "cFader471";
    QTest::newRow("Scaling Pan") << "tab0" << "textLabel512" << "cTextSlider476" << "cFader477";
    QTest::newRow("Break Point4") << "tab0_6" << "textLabel768" << "cTextSlider749" << "cFader750";
    QTest::newRow("Center Note") << "tab0_6" << "textLabel774" << "cTextSlider759" << "cFader760";
    QTest::newRow("address label") << "tab0_4" << "textLabel689" << "cTextSlider681" << "cFader682";
}

void TestELDetail::oddRowsPairWithTheirOwnLabel()
{
    QFETCH(QString, page);
    QFETCH(QString, label);
    QFETCH(QString, field);
    QFETCH(QString, fader);
    ElementDetailRig bound(1);
    QWidget* pageWidget = bound.detail()->widget(page);
    auto* own = qobject_cast<QLabel*>(bound.detail()->widget(label));
    // Needed before the comparisons: if the label were missing, a helper that also found none
    // would return null, and null would equal null.
    QVERIFY(own);
    DetailDialogsPopulationHelper* helper = bound.helper();
    QCOMPARE(helper->labelOf(pageWidget, bound.detail()->widget(field)), own);
    QCOMPARE(helper->labelOf(pageWidget, bound.detail()->widget(fader)), own);
}

void TestELDetail::switchedOffRowsStayHiddenUnboundAndOutOfTheChain()
{
    ElementDetailRig bound(1);
    bound.detail()->show();
    QVERIFY(QTest::qWaitForWindowExposed(bound.window.get()));
    // isVisible() is false for everything on a page that is not on top. Page 4, AMP EG, is
    // therefore raced to the front first, or the check on the hidden names would prove nothing.
    bound.detail()->findChild<QTabWidget*>(QStringLiteral("tabWidget2"))->setCurrentIndex(4);
    // Refreshing the tabs also shows and hides rows, so the check comes after it: a refresh must
    // not bring the switched-off rows back.
    bound.helper()->slotUpdateTabs();
    for (const QString& name : kHidden) {
        QWidget* widget = bound.detail()->widget(name);
        QVERIFY2(widget && !widget->isVisible(), qPrintable(name));
        // Null for the two labels, which leaves the sliders and faders. They must have neither an
        // address nor a connection.
        if (auto* proxy = dynamic_cast<TMemProxy*>(widget)) {
            QCOMPARE(proxy->namedAddress(), QString());
            QVERIFY(!proxy->memAPIReady());
        }
    }
    // The chain: the selectors and the wave first, every row's field and fader by number, the
    // filter type before the first filter row; never the switched-off rows.
    QWidget* start = bound.detail()->widget("tabWidget2");
    QList<QWidget*> chain;
    // The focus chain is a ring, so the walk ends when it returns to the tab widget, which is
    // itself not in the list. The limit of 2000 ends the test even if the ring never leads back to
    // the start.
    for (QWidget* w = start->nextInFocusChain(); w != start && chain.size() < 2000;
         w = w->nextInFocusChain())
        chain << w;
    // Gives the position in the walk, counted from 0 at the widget after the tab widget, or -1 for
    // one that was not met.
    const auto at = [&](const char* name) { return chain.indexOf(bound.detail()->widget(name)); };
    // Qt keeps hidden widgets in the ring and passes over them when Tab is pressed. Being in the
    // chain is therefore accepted, as long as the widget would not be visible within the window.
    for (const QString& name : kHidden)
        QVERIFY2(!chain.contains(bound.detail()->widget(name)) || !bound.detail()->widget(name)->isVisibleTo(bound.window.get()),
                 qPrintable(name));
    QVERIFY(at("waveSelect") < at("cWaveLabel453"));
    QVERIFY(at("cWaveLabel453") < at("cPullDownMenu455"));
    QVERIFY(at("cPullDownMenu455") < at("cTextSlider456"));
    // Exactly one step apart, not merely later: nothing may come between a field and its fader.
    // The next two checks ask the same of the filter type menu with the first filter row, and of a
    // place where the numbers jump from 686 to 702.
    QCOMPARE(at("cFader457"), at("cTextSlider456") + 1);
    QCOMPARE(at("cTextSlider593"), at("cPullDownMenu592") + 1);
    QCOMPARE(at("cTextSlider702"), at("cFader686") + 1);
    // Tab from the last field of page AMP EG moves to its fader, never to a hidden row.
    QWidget* last = bound.detail()->widget("cTextSlider724");
    QCOMPARE(last->nextInFocusChain(), bound.detail()->widget("cFader725"));
}

// ---- the element

void TestELDetail::elementThreeBindsChannelTwoAndWritesItsParameter()
{
    ElementDetailRig bound(3);
    QCOMPARE(bound.detail()->windowTitle(), QStringLiteral("Element 3 Detail"));
    // Elements count from 1 and channels from 0, so element 3 edits channel 2. The same offset
    // explains the channel arguments in the tests below.
    QCOMPARE(bound.helper()->editChannel(), 2);
    QVERIFY(bound.member("waveSelect")->isHidden());
    QVERIFY(bound.member("textLabel495_2")->isHidden());
    // Every bound control and notifier of the window, those of the frame among them.
    int proxies = 0;
    // Searches for QObject rather than QWidget because notifiers count too and need not be
    // widgets.
    for (QObject* object : bound.detail()->findChildren<QObject*>()) {
        auto* proxy = dynamic_cast<TMemProxy*>(object);
        // Drops plain objects and unconnected proxies, among them the four controls of the
        // switched-off rows.
        if (!proxy || !proxy->memAPIReady())
            continue;
        QCOMPARE(proxy->channel, short(2));
        ++proxies;
    }
    // 223 in all: 108 live rows with a field and a fader each make 216, and seven further bound
    // objects complete the number. Adding a bound control or notifier to the window changes this
    // sum.
    QCOMPARE(proxies, 2 * 108 + 2 + 1 + 4);

    bound.detail()->show();
    QVERIFY(QTest::qWaitForWindowExposed(bound.window.get()));
    bound.detail()->findChild<QTabWidget*>(QStringLiteral("tabWidget2"))->setCurrentIndex(4);
    // Page AMP EG, Attack Time: 41 02 24.
    auto* field = bound.member<CTextSlider>("cTextSlider708");
    QVERIFY(field && field->isVisible());
    // Going to the end first makes sure that Home really changes the value. The messages are
    // cleared in between, so only Home and the single step are left to compare.
    QTest::keyClick(field, Qt::Key_End);
    bound.port.messages.clear();
    QTest::keyClick(field, Qt::Key_Home);
    stepUp(field);
    // Between the header and the closing f7 stand block 41, channel 02, parameter 24 and the
    // value: 00 from Home, then 01 from the step. The exact list also rules out a second message
    // from the fader that shares the address.
    QCOMPARE(bound.port.messages,
             (QList<QByteArray>{hex("f043107f0041022400f7"), hex("f043107f0041022401f7")}));
    QCOMPARE(bound.sim.ParameterBytes(0, hex("410224")), hex("01"));
    // Only the field was operated. The fader reaches 1 because it follows the same parameter.
    QCOMPARE(bound.member<CFader>("cFader709")->value(), 1);
}

void TestELDetail::laterElementMovesControlsButNotCaptionOrNames()
{
    ElementDetailRig bound(1);
    // The rig has already bound the window as element 1. Setting the element now moves the
    // connected proxies to channel 1, while the caption and the helper's edit channel keep what
    // binding gave them.
    bound.detail()->setElement(2);
    for (QObject* object : bound.detail()->findChildren<QObject*>()) {
        auto* proxy = dynamic_cast<TMemProxy*>(object);
        if (proxy && proxy->memAPIReady())
            QCOMPARE(proxy->channel, short(1));
    }
    QCOMPARE(bound.detail()->windowTitle(), QStringLiteral("Element 1 Detail"));
    QCOMPARE(bound.helper()->editChannel(), 0);
}

void TestELDetail::elementOutsideTheVoiceStaysUnbound_data()
{
    QTest::addColumn<int>("element");
    // 0 and 5 are the nearest values on either side of the valid elements 1 to 4.
    QTest::newRow("0") << 0;
    QTest::newRow("5") << 5;
}

void TestELDetail::elementOutsideTheVoiceStaysUnbound()
{
    QFETCH(int, element);
    // Created unbound, because the element must be out of range before the console arrives.
    ElementDetailRig rig(1, false);
    rig.detail()->setElement(element);
    // The spy has to be in place before bind(), which emits the signal. One emission is expected
    // even for an element that does not exist; what is missing afterwards is the wave notifier,
    // the numbered caption and the hiding of the wave selector.
    QSignalSpy setUp(rig.detail(), &ELDetail::signalInitialise);
    rig.bind();
    QCOMPARE(setUp.size(), 1);
    QVERIFY(!rig.detail()->waveNotifier());
    QCOMPARE(rig.detail()->windowTitle(), QStringLiteral("Element Detail"));
    QVERIFY(!rig.member("waveSelect")->isHidden());
    // Opening wrote nothing.
    QVERIFY(rig.port.messages.isEmpty());
}

void TestELDetail::withoutAConsoleNothingIsBound()
{
    ElementDetailRig unbound(4, false);
    QSignalSpy any(unbound.detail(), &ELDetail::signalInitialise);
    // With no console this must return without announcing a set-up, leaving the caption, wave text
    // and selector as they were.
    unbound.detail()->connectMemAPI();
    QCOMPARE(any.size(), 0);
    QCOMPARE(unbound.detail()->windowTitle(), QStringLiteral("Element Detail"));
    QCOMPARE(text(unbound.member("cWaveLabel453")), QString());
    QVERIFY(!unbound.member("waveSelect")->isHidden());
    // The wave label still asks for the element's list.
    QSignalSpy select(unbound.detail(), &ELDetail::signalWaveTypeSelect);
    unbound.detail()->show();
    QVERIFY(QTest::qWaitForWindowExposed(unbound.window.get()));
    QTest::mouseClick(unbound.member("cWaveLabel453"), Qt::LeftButton);
    QCOMPARE(select.size(), 1);
    // The signal carries the element number, counted from 1, and not the channel. It comes from
    // the form itself, so it works without a console.
    QCOMPARE(select.at(0).at(0).toInt(), 4);
}

// ---- the wave

void TestELDetail::waveText_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("expected");
    // The values sit on the edges of the ranges. 1859 still has a name and 1860 has none; user
    // waves start at 8192, so the number shown is value - 8192 + 1, which makes 8447 "User 256".
    // 8448 and -1 fall outside and give an empty text.
    QTest::newRow("0") << 0 << "0";
    QTest::newRow("1859") << 1859 << "Se 164";
    QTest::newRow("1860") << 1860 << "";
    QTest::newRow("8191") << 8191 << "";
    QTest::newRow("8192") << 8192 << "User 1";
    QTest::newRow("8447") << 8447 << "User 256";
    QTest::newRow("8448") << 8448 << "";
    QTest::newRow("-1") << -1 << "";
}

void TestELDetail::waveText()
{
    QFETCH(int, value);
    QFETCH(QString, expected);
    ElementDetailRig bound(Detail::elementDetailEditor(2));
    // A notifier whose value the test sets itself, handed straight to the handler. This tries
    // values such as -1 without writing them to the console.
    TFixedNotifier wave(kElementBlock, kWaveNumber, 1);
    wave.value = value;
    auto* label = bound.member<CHotspotLabel>("cWaveLabel453");
    // Several rows expect an empty text. Starting from a known one shows that the handler cleared
    // the label instead of leaving it alone.
    label->setText(QStringLiteral("before"));
    bound.detail()->waveChangedImpl(&wave, label);
    QCOMPARE(label->text(), expected);
}

void TestELDetail::waveChangeRenamesTheLabelAndRefreshes()
{
    ElementDetailRig bound(Detail::elementDetailEditor(2));
    QSignalSpy refresh(bound.detail(), &ELDetail::signalUpdateTabs);
    bound.api()->MAPI_setIndParam(kElementBlock, kWaveNumber, 1, 1859, ~0u, IMemAPI::ePostNothing);
    // The new text may arrive only after events have run, so this keeps processing them until it
    // matches or the time is up.
    QTRY_COMPARE(text(bound.member("cWaveLabel453")), QStringLiteral("Se 164"));
    // At least one, since the number of refreshes for a change is not fixed here.
    QVERIFY(refresh.size() >= 1);
    // Element 1's wave is not this window's.
    bound.api()->MAPI_setIndParam(kElementBlock, kWaveNumber, 0, 2, ~0u, IMemAPI::ePostNothing);
    // Gives a wrongly delivered change the chance to arrive. Without it the label would look
    // untouched simply because nothing had been processed yet.
    QCoreApplication::processEvents();
    QCOMPARE(text(bound.member("cWaveLabel453")), QStringLiteral("Se 164"));
}

void TestELDetail::waveLabelOpensTheElementsWaveList()
{
    ElementDetailRig bound(Detail::elementDetailEditor(2));
    bound.detail()->show();
    QVERIFY(QTest::qWaitForWindowExposed(bound.window.get()));
    QWidget* wave = bound.member("cWaveLabel453");
    QTest::mouseClick(wave, Qt::LeftButton, {}, QPoint(3, 3));
    QTest::mouseClick(wave, Qt::RightButton, {}, QPoint(120, 12));
    // All three points lie inside the 125 by 16 label, so the button alone decides. The middle one
    // is not among its hot buttons, which is why two openings are expected and not three.
    QTest::mouseClick(wave, Qt::MiddleButton, {}, QPoint(60, 8));
    const QPair<QUuid, int> list{DialogsModule::guid, DialogsModule::elementWaveEditor(2)};
    QCOMPARE(bound.services.openedIds(), (QList<QPair<QUuid, int>>{list, list}));

    // In compare mode the frame disables the label: a click opens nothing.
    bound.data().setCompareMode(true);
    QVERIFY(!wave->isEnabled());
    // Forgets the two earlier openings, so the empty list below speaks only for the click in
    // compare mode.
    bound.services.opened.clear();
    QTest::mouseClick(wave, Qt::LeftButton, {}, QPoint(3, 3));
    QCOMPARE(bound.services.openedIds(), (QList<QPair<QUuid, int>>{}));
    bound.data().setCompareMode(false);
    QVERIFY(wave->isEnabled());
}

// ---- watched parameters

void TestELDetail::eqTypeRenamesAndHidesRows()
{
    ElementDetailRig bound(1);
    // Two-band EQ: no resonance, low and high bands.
    bound.api()->MAPI_setIndParam(kEQBlock, 0, 0, 0, ~0u, IMemAPI::ePostNothing);
    // Once the first label has its new name, the remaining checks of this type are made without
    // waiting again.
    QTRY_COMPARE(text(bound.member("textLabel504")), QStringLiteral("Low Freq"));
    QCOMPARE(text(bound.member("textLabel507")), QStringLiteral("High Gain"));
    QVERIFY(!shown(bound.member("textLabel508")));
    QVERIFY(!shown(bound.member("cTextSlider464")) && !shown(bound.member("cFader465")));

    // Parametric: Q, frequency and gain; the second band goes with its labels.
    bound.api()->MAPI_setIndParam(kEQBlock, 0, 0, 1, ~0u, IMemAPI::ePostNothing);
    QTRY_COMPARE(text(bound.member("textLabel508")), QStringLiteral("Q"));
    QCOMPARE(text(bound.member("textLabel504")), QStringLiteral("Freq"));
    QCOMPARE(text(bound.member("textLabel505")), QStringLiteral("Gain"));
    QVERIFY(shown(bound.member("textLabel508")) && shown(bound.member("cTextSlider464")));
    // The complete second band, label, field and fader for both frequency and gain. In the first
    // type these same rows carried the high band.
    for (const char* name : {"textLabel506", "cTextSlider460", "cFader461", "textLabel507",
                             "cTextSlider462", "cFader463"})
        QVERIFY2(!shown(bound.member(name)), name);

    // Another element's EQ type leaves this window alone.
    bound.api()->MAPI_setIndParam(kEQBlock, 0, 1, 0, ~0u, IMemAPI::ePostNothing);
    // Type 0 on channel 1 would take the Q row away if this window listened to it, so "Q" still
    // standing shows that the channel is respected.
    QCoreApplication::processEvents();
    QCOMPARE(text(bound.member("textLabel508")), QStringLiteral("Q"));
}

void TestELDetail::filterTypeRenamesAndHidesRows_data()
{
    // The rows of page FILTER EG in order: gain, distance, cutoff, cutoff sensitivity,
    // resonance (or width), its sensitivity, high-pass cutoff; "" is hidden.
    QTest::addColumn<int>("type");
    // One name for each of the seven rows, with the position deciding the row. In this table only
    // the dual types show the distance, only type 19 the high-pass cutoff, and Thru keeps nothing
    // but the gain.
    QTest::addColumn<QStringList>("names");
    QTest::newRow("Lpf24D") << 0 << QStringList{"Filter Gain", "", "Filter Cutoff Freq", "Filter Cutoff Velo Sens", "Filter Resonance", "Filter Reso Velo Sens", ""};
    QTest::newRow("Lpf6") << 5 << QStringList{"Filter Gain", "", "Filter Cutoff Freq", "Filter Cutoff Velo Sens", "", "", ""};
    QTest::newRow("Bpf12D") << 8 << QStringList{"Filter Gain", "", "Filter Cutoff Freq", "Filter Cutoff Velo Sens", "Filter Width", "Filter Width Velo Sens", ""};
    QTest::newRow("DualLPF") << 13 << QStringList{"Filter Gain", "Distance", "Filter Cutoff Freq", "Filter Cutoff Velo Sens", "Filter Resonance", "Filter Reso Velo Sens", ""};
    QTest::newRow("DualBEF") << 16 << QStringList{"Filter Gain", "Distance", "Filter Cutoff Freq", "Filter Cutoff Velo Sens", "Filter Width", "Filter Width Velo Sens", ""};
    QTest::newRow("Thru") << 18 << QStringList{"Filter Gain", "", "", "", "", "", ""};
    QTest::newRow("Lpf12+Hpf12") << 19 << QStringList{"Filter Gain", "", "Filter Cutoff Freq", "Filter Cutoff Velo Sens", "Filter Resonance", "Filter Reso Velo Sens", "HPF Cutoff Freq"};
}

void TestELDetail::filterTypeRenamesAndHidesRows()
{
    QFETCH(int, type);
    QFETCH(QStringList, names);
    // Element 4, so the writes below go to channel 3.
    ElementDetailRig bound(4);
    // From another type first, so that the change is seen.
    bound.api()->MAPI_setIndParam(kFilterBlock, 0, 3, type == 18 ? 0 : 18, ~0u,
                                  IMemAPI::ePostNothing);
    // Apart from Thru itself, every type is reached from 18, where all rows but the gain are
    // hidden. The rows it needs must therefore be brought back, not just left standing. Thru is
    // reached from 0 and has to hide them.
    bound.api()->MAPI_setIndParam(kFilterBlock, 0, 3, type, ~0u, IMemAPI::ePostNothing);
    QCoreApplication::processEvents();
    // Label, field and fader of each row, in the same order as the names in the data table; the
    // index i ties the two together.
    const char* const rows[][3] = {{"textLabel638", "cTextSlider593", "cFader594"},
                                   {"textLabel660", "cTextSlider595", "cFader596"},
                                   {"textLabel639", "cTextSlider597", "cFader598"},
                                   {"textLabel640", "cTextSlider599", "cFader600"},
                                   {"textLabel641", "cTextSlider601", "cFader602"},
                                   {"textLabel642", "cTextSlider603", "cFader604"},
                                   {"textLabel643", "cTextSlider605", "cFader606"}};
    for (int i = 0; i < 7; ++i) {
        const bool expectShown = !names.at(i).isEmpty();
        for (const char* name : rows[i])
            QVERIFY2(shown(bound.member(name)) == expectShown, name);
        // The text counts only for a shown row. What a hidden label says is left open.
        if (expectShown)
            QCOMPARE(text(bound.member(rows[i][0])), names.at(i));
    }
}

void TestELDetail::keyOnDelaySyncSwapsTimeAndTempo()
{
    ElementDetailRig bound(1);
    bound.api()->MAPI_setIndParam(kElementBlock, kKeyOnDelaySync, 0, 1, ~0u, IMemAPI::ePostNothing);
    QCoreApplication::processEvents();
    // Checks the label and one control here and the other control after switching back, so that
    // between them both halves of each row are covered.
    QVERIFY(!shown(bound.member("textLabel499")) && !shown(bound.member("cTextSlider480")));
    QVERIFY(shown(bound.member("textLabel501")) && shown(bound.member("cFader485")));
    QCOMPARE(text(bound.member("textLabel501")), QStringLiteral("Key On Delay Tempo"));
    // The row of the sync switch itself must stay in sight, or the user could not turn it off
    // again.
    QVERIFY(shown(bound.member("textLabel500")));

    bound.api()->MAPI_setIndParam(kElementBlock, kKeyOnDelaySync, 0, 0, ~0u, IMemAPI::ePostNothing);
    QCoreApplication::processEvents();
    QVERIFY(shown(bound.member("textLabel499")) && shown(bound.member("cFader481")));
    QCOMPARE(text(bound.member("textLabel499")), QStringLiteral("Key On Delay"));
    QVERIFY(!shown(bound.member("textLabel501")) && !shown(bound.member("cTextSlider484")));
}

void TestELDetail::loadedVoiceShowsTheRowsOfItsFilterType()
{
    // A stored voice with a Thru filter and a tempo-synced key-on delay; the edit buffer then
    // shows another type. Loading the stored voice brings its types, and with them its rows.
    ElementDetailRig bound(1);
    bound.api()->MAPI_setIndParam(kFilterBlock, 0, 0, 18, ~0u, IMemAPI::ePostNothing);
    bound.api()->MAPI_setIndParam(kElementBlock, kKeyOnDelaySync, 0, 1, ~0u, IMemAPI::ePostNothing);
    // Storing comes between the two sets of writes: the stored voice keeps type 18 and sync 1,
    // while the edit buffer moves on to 13 and 0.
    QVERIFY(bound.data().storeEditBuffer(0, 0));
    bound.api()->MAPI_setIndParam(kFilterBlock, 0, 0, 13, ~0u, IMemAPI::ePostNothing);
    bound.api()->MAPI_setIndParam(kElementBlock, kKeyOnDelaySync, 0, 0, ~0u, IMemAPI::ePostNothing);
    QCoreApplication::processEvents();
    // Confirms the starting point. Distance and delay are on screen now, so finding them hidden
    // later must be the work of the load.
    QVERIFY(shown(bound.member("cTextSlider595")) && shown(bound.member("textLabel499")));

    QVERIFY(bound.data().loadToEditBuffer(0, 0, false));
    QCoreApplication::processEvents();
    // Settles first that the console holds the stored type again. If a row is wrong after this,
    // the window did not follow the load.
    QCOMPARE(bound.api()->MAPI_getIndParam(kFilterBlock, 0, 0, false, nullptr), 18);
    for (const char* name : {"textLabel660", "cTextSlider595", "textLabel639", "cTextSlider597",
                             "textLabel499", "cFader481"})
        QVERIFY2(!shown(bound.member(name)), name);
    QVERIFY(shown(bound.member("textLabel638")) && shown(bound.member("textLabel501")));
}

// The macro supplies main() with the application object that widgets need. The moc include has to
// follow because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestELDetail)
#include "tst_eldetail.moc"
