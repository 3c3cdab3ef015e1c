// The normal element editor window against the real console: element n bound to server channel
// n - 1 (the bytes a knob writes), its caption and background, the editors it opens, compare
// mode, the graphs following the element's filter and EQ types, the wave name, the selectors'
// lists, and the safe states: an element outside the voice and an edit buffer without a normal
// voice.

#include "eqedit.h"
#include "filteredit.h"
#include "graphedit.h"
#include "hotspotlabel.h"
#include "imageregistry.h"
#include "moduleguids.h"
#include "normalelementrig.h"
#include "normalelementrows.h"
#include "popup.h"
#include "simplenotifier.h"
#include "textslider.h"

#include <QAbstractButton>
#include <QFrame>
#include <QSignalSpy>
#include <QTest>

namespace {

using TOpened = QPair<QUuid, int>;

// Voice banks of the installed set.
constexpr short kNormalUser = 0;
// Loading this bank's voice 0 into the edit buffer makes editsNormalVoice() false and disables the
// window. Loading voice 0 of kNormalUser afterwards enables it again.
constexpr short kDrumUser = 2;

// The element parameters' blocks and numbers.
constexpr short kLFOBlock = 0x44;
// With kLFOBlock this is the address behind filterDial. For element 3 the two stand around the
// channel in the message as 44 02 46.
constexpr short kFilterModDepth = 0x46;
constexpr short kFilterBlock = 0x43;
constexpr short kFilterType = 0;
// The same number as kFilterType, so the block alone tells them apart: 0x43 holds the filter type,
// 0x44 the EQ type.
constexpr short kEQType = 0;

// Lets an expected message be spelled as its digits. QByteArray::fromHex skips characters that are
// not hex digits, so a slip in the text shows up as a failed comparison and not as an error here.
QByteArray hex(const char* text) { return QByteArray::fromHex(text); }

// Reads the picture out of the brush the frame's palette holds for its background role. A form
// without the frame gives a null pixmap, which fails the size check in formAsBuilt().
QPixmap frameBackground(const NormalElement& form)
{
    auto* frame = form.member<QFrame>(QStringLiteral("MainFrame"));
    return frame ? frame->palette().brush(frame->backgroundRole()).texture() : QPixmap();
}

} // namespace

// Each test builds a window of its own, bare or inside an ElementRig, so a value, caption or
// compare mode set on one window does not reach the next test. The functions ending in _data fill
// the rows that the test of the same name fetches.
class TestNormalElementWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CAppServer::Instance(); }

    void formAsBuilt();
    void elementBindsItsChannel_data();
    void elementBindsItsChannel();
    void elementIndexOutsideTheVoiceIsIgnored_data();
    void elementIndexOutsideTheVoiceIsIgnored();
    void unboundWindowWritesNothing();
    void editBufferWithoutANormalVoice();
    void addressThatDoesNotResolve();
    void postInitializeTwiceBindsOnce();
    void everyBoundAddressResolves();
    void dialAndValueShowOneParameter();
    void sliderEnds_data();
    void sliderEnds();
    void selectorsListTheConsolesTexts();
    void waveNameOfTheElement();
    void editorsOpened_data();
    void editorsOpened();
    void editorsWithoutServicesOpenNothing();
    void compareMode();
    void windowOpenedDuringCompare();
    void graphsFollowTheTypes();
};

// Checks the form before any console or element is involved, so everything compared here comes
// from the form's own construction.
void TestNormalElementWindow::formAsBuilt()
{
    // Declared before the form and so destroyed after it, because locals go in reverse order.
    TNormalElementPictures pictures;
    NormalElement form;
    QCOMPARE(form.objectName(), QStringLiteral("NormalElement"));
    QVERIFY(form.form().unregistered.isEmpty());
    QVERIFY(form.form().faults.isEmpty());
    QVERIFY(form.form().missingImages.isEmpty());
    // The count covers the controls the form keeps by name, so adding or removing one means
    // changing this number too.
    QCOMPARE(form.form().byName.size(), 23);
    // Equal minimum and maximum sizes fix the window at the size of its background picture.
    QCOMPARE(form.minimumSize(), QSize(487, 359));
    QCOMPARE(form.maximumSize(), QSize(487, 359));
    QCOMPARE(form.windowTitle(), QStringLiteral("Normal Element"));
    // Element 0 means that none has been set yet, which is also why the caption above carries no
    // number.
    QCOMPARE(int(form.elementIndex()), 0);
    QCOMPARE(frameBackground(form).size(), QSize(487, 359));
    // Controls on the frame, graphs over it as children of the form.
    QCOMPARE(form.member(QStringLiteral("filterDial"))->parentWidget(),
             form.member(QStringLiteral("MainFrame")));
    QCOMPARE(form.member(QStringLiteral("filterDial"))->geometry(), QRect(258, 63, 26, 26));
    // The graph's position counts from the form's corner, while the dial's above counts from the
    // corner of MainFrame, since geometry() is relative to the parent.
    QCOMPARE(form.member(QStringLiteral("eq_edit"))->parentWidget(), &form);
    QCOMPARE(form.member(QStringLiteral("eq_edit"))->geometry(), QRect(332, 152, 142, 74));
    QCOMPARE(form.findChildren<CGraphEdit*>().size(), 6);
    // The detail button is on.
    QVERIFY(form.member(QStringLiteral("detailButton"))->property("checked").toBool());
    // The focus chain runs through the table's order.
    QCOMPARE(form.member(QStringLiteral("waveTypePulldown"))->nextInFocusChain(),
             form.member(QStringLiteral("lfoSpeedSlider")));
}

// Each row holds the complete messages for the dial's two ends. For element 2 the channel byte is
// 2 - 1 = 01, which gives 44 01 46, then the value 7f (127) or 00, then the closing f7.
void TestNormalElementWindow::elementBindsItsChannel_data()
{
    QTest::addColumn<int>("element");
    QTest::addColumn<QByteArray>("highest");
    QTest::addColumn<QByteArray>("lowest");
    // The filter modulation depth of the element's LFO: 44 cc 46, cc = element - 1.
    QTest::newRow("1") << 1 << hex("f043107f004400467ff7") << hex("f043107f0044004600f7");
    QTest::newRow("2") << 2 << hex("f043107f004401467ff7") << hex("f043107f0044014600f7");
    QTest::newRow("3") << 3 << hex("f043107f004402467ff7") << hex("f043107f0044024600f7");
    QTest::newRow("4") << 4 << hex("f043107f004403467ff7") << hex("f043107f0044034600f7");
}

// Follows one key press both ways: out to the port as bytes, and into the console as the stored
// value.
void TestNormalElementWindow::elementBindsItsChannel()
{
    QFETCH(int, element);
    QFETCH(QByteArray, highest);
    QFETCH(QByteArray, lowest);
    ElementRig bound(element);
    QCOMPARE(bound.window.windowTitle(), QStringLiteral("Normal Element %1").arg(element));
    // Both sides become images because QPixmap has no comparison of its own, while QImage compares
    // the pixels.
    QCOMPARE(frameBackground(bound.window).toImage(),
             NS_Utilities::CImageRegistry::pixmap(
                 QStringLiteral("quarn_normelt_bg_elt%1.png").arg(element))
                 .toImage());
    QWidget* knob = bound.window.member(QStringLiteral("filterDial"));
    QVERIFY(knob);
    // Drops whatever building the rig has sent, so that the list below holds just the two key
    // presses.
    bound.rig.port.messages.clear();
    QTest::keyClick(knob, Qt::Key_End);
    QTest::keyClick(knob, Qt::Key_Home);
    QCOMPARE(bound.rig.port.messages, (QList<QByteArray>{highest, lowest}));
    // The console holds the element's value; the other elements keep theirs.
    QTest::keyClick(knob, Qt::Key_End);
    // Compares two truth values for each channel. For element 3 channel 2 has to read 127, and
    // channels 0, 1 and 3 have to read something else. The extra End press is needed because Home
    // left the dial at 0.
    for (short channel = 0; channel < 4; ++channel)
        QCOMPARE(bound.rig.api()->MAPI_getIndParam(kLFOBlock, kFilterModDepth, channel, false,
                                                   nullptr) == 127,
                 channel == element - 1);
}

// 0 and 5 are the nearest numbers on either side of the accepted range 1 to 4.
void TestNormalElementWindow::elementIndexOutsideTheVoiceIsIgnored_data()
{
    QTest::addColumn<int>("element");
    QTest::newRow("0") << 0;
    QTest::newRow("5") << 5;
}

// Sets element 2 first, so that an ignored number can be told from a reset to 0: index, caption
// and background all have to stay those of element 2.
void TestNormalElementWindow::elementIndexOutsideTheVoiceIsIgnored()
{
    QFETCH(int, element);
    TNormalElementPictures pictures;
    NormalElement form;
    form.setElementIndex(2);
    const QImage before = frameBackground(form).toImage();
    form.setElementIndex(static_cast<unsigned short>(element));
    QCOMPARE(int(form.elementIndex()), 2);
    QCOMPARE(form.windowTitle(), QStringLiteral("Normal Element 2"));
    QCOMPARE(frameBackground(form).toImage(), before);
}

void TestNormalElementWindow::unboundWindowWritesNothing()
{
    // A window made for an id outside 1 to 4 stays at element 0: nothing is bound, nothing
    // written, no wave named.
    ElementRig bound(0);
    QCOMPARE(int(bound.window.elementIndex()), 0);
    QWidget* knob = bound.window.member(QStringLiteral("filterDial"));
    bound.rig.port.messages.clear();
    QTest::keyClick(knob, Qt::Key_End);
    QTest::keyClick(knob, Qt::Key_Home);
    QVERIFY(bound.rig.port.messages.isEmpty());
    QCOMPARE(bound.window.member<CHotspotLabel>(QStringLiteral("waveSelectorHotspot"))->text(),
             QString());
    // FindDirectChildrenOnly limits the search to the notifiers the form itself owns and leaves
    // out those further down, such as the ones belonging to the graphs.
    for (CSimpleNotifier* notifier : bound.window.findChildren<CSimpleNotifier*>(
             QString(), Qt::FindDirectChildrenOnly))
        QVERIFY(!notifier->memAPIReady());
}

void TestNormalElementWindow::editBufferWithoutANormalVoice()
{
    // A drum voice in the edit buffer: the element's values are shown, nothing can be written.
    ElementRig bound(3, [](ElementRig& rig) {
        // A failing QVERIFY returns from this lambda only. The failure is recorded, but control
        // goes back to the rig and not out of the test.
        QVERIFY(rig.data().loadToEditBuffer(kDrumUser, 0, false));
    });
    QVERIFY(!bound.window.editsNormalVoice());
    QVERIFY(!bound.window.isEnabled());
    QWidget* knob = bound.window.member(QStringLiteral("filterDial"));
    bound.rig.port.messages.clear();
    // Disabling a window disables its children in Qt, so the dial ignores both keys and the port
    // stays empty.
    QTest::keyClick(knob, Qt::Key_End);
    QTest::keyClick(knob, Qt::Key_Home);
    QVERIFY(bound.rig.port.messages.isEmpty());
    // A normal voice loaded makes the window editable again.
    QVERIFY(bound.data().loadToEditBuffer(kNormalUser, 0, false));
    // The same window has to react to the load. It is neither rebuilt nor bound again by the test.
    QVERIFY(bound.window.isEnabled());
    // The comparison below allows one message in the port, and the test does not clear the list
    // after loading the voice, so nothing sent by the load may remain there by then.
    bound.rig.instrumentTakesTheEditBuffer();
    QTest::keyClick(knob, Qt::Key_End);
    QCOMPARE(bound.rig.port.messages, QList<QByteArray>{hex("f043107f004402467ff7")});
}

void TestNormalElementWindow::addressThatDoesNotResolve()
{
    // A knob naming a parameter the definition set does not know writes nothing; the window's
    // other controls still write their element's parameters.
    ElementRig bound(2, [](ElementRig& rig) {
        // The window already exists when this function runs, so its dial can be given another
        // address. The method is called by name because member() hands out a plain widget here,
        // and invokeMethod returns false if there is no such method.
        QVERIFY(QMetaObject::invokeMethod(
            rig.window.member(QStringLiteral("filterDial")), "setNamedAddress",
            Q_ARG(QString, QStringLiteral("FEkNormalElementLFO/kNrmElmNoSuchDepth"))));
    });
    QWidget* unknown = bound.window.member(QStringLiteral("filterDial"));
    bound.rig.port.messages.clear();
    QTest::keyClick(unknown, Qt::Key_End);
    QTest::keyClick(unknown, Qt::Key_Home);
    QVERIFY(bound.rig.port.messages.isEmpty());
    // The amplitude dial still works: element 2 gives channel 01, so End sends 44 01 44 with the
    // value 7f.
    QTest::keyClick(bound.window.member(QStringLiteral("amplitudeDial")), Qt::Key_End);
    QCOMPARE(bound.rig.port.messages, QList<QByteArray>{hex("f043107f004401447ff7")});
}

// The rig has already bound its window, so this call is the second one. It has to succeed and
// leave the three notifiers of the form as they are, since a second set would raise the count.
void TestNormalElementWindow::postInitializeTwiceBindsOnce()
{
    ElementRig bound(1);
    QCOMPARE(bound.window.EX_postInitialize(bound.rig.api()), HRESULT(0));
    QCOMPARE(bound.window.findChildren<CSimpleNotifier*>(QString(), Qt::FindDirectChildrenOnly)
                 .size(),
             3);
    QCOMPARE(bound.window.memapi(), bound.rig.api());
}

// Uses element 2 because its channel is 1. With element 1 a proxy left at channel 0 would look
// correctly bound.
void TestNormalElementWindow::everyBoundAddressResolves()
{
    ElementRig bound(2);
    // Shared by the controls and the notifiers. A failed check returns from the lambda only, so
    // the loops below go on to the next proxy.
    const auto resolves = [&](TMemProxy* proxy, const QString& what) {
        QVERIFY2(proxy->memAPIReady(), qPrintable(what));
        // Element 2's parameters, known to the definition set.
        QCOMPARE(int(proxy->channel), 1);
        bool shown = false;
        bool enabled = false;
        // A result of 0 means that the definition set knows the address. The two flags have to be
        // passed but are not compared, so a parameter that is hidden or locked passes as well.
        QVERIFY2(bound.rig.api()->MAPI_getIndParamEditState(proxy->element, proxy->param,
                                                            proxy->channel, shown, enabled) == 0,
                 qPrintable(what + QLatin1Char(' ') + proxy->namedAddress()));
    };
    // The rows that name their parameters (the wave selection pop-up forgets its address).
    QStringList controls;
    for (const NS_Forms::TFormRow& row : NS_NormalElementForm::rows()) {
        // The cast gives null for a control that is not a TMemProxy, and such rows are passed
        // over, as are those whose address is empty in the table or in the control.
        auto* proxy = dynamic_cast<TMemProxy*>(bound.window.member(row.name));
        if (row.namedAddress.isEmpty() || !proxy || proxy->namedAddress().isEmpty())
            continue;
        controls << row.name;
        resolves(proxy, row.name);
    }
    // The loop skips a control that has lost its address without failing, so this list, in the
    // table's order, is what notices the loss.
    QCOMPARE(controls, (QStringList{"filterDial", "amplitudeDial", "eqTypePulldown", "pitchDial",
                                    "pitchDisplay", "filterDisplay", "amplitudeDisplay",
                                    "keyOnDelaySlider", "lfoSpeedSlider", "keysyncPulldown",
                                    "waveTypePulldown", "filterTypePulldown", "eq_edit"}));
    // The graphs' points and the form's notifiers.
    const QList<CSimpleNotifier*> notifiers = bound.window.findChildren<CSimpleNotifier*>();
    // Without a lower bound the loop below would pass on an empty list.
    QVERIFY(notifiers.size() > 20);
    for (CSimpleNotifier* notifier : notifiers)
        resolves(notifier, notifier->parent()->objectName());
}

// The dial and the number beside it are tied through the parameter they share, so a key press on
// one has to show in the other, in both directions.
void TestNormalElementWindow::dialAndValueShowOneParameter()
{
    ElementRig bound(1);
    QWidget* dial = bound.window.member(QStringLiteral("pitchDial"));
    auto* display = bound.window.member<CTextSlider>(QStringLiteral("pitchDisplay"));
    QTest::keyClick(dial, Qt::Key_End);
    QCOMPARE(display->value(), 127);
    QTest::keyClick(display, Qt::Key_Home);
    QCOMPARE(dial->property("value").toInt(), 0);
}

void TestNormalElementWindow::sliderEnds_data()
{
    QTest::addColumn<QString>("slider");
    QTest::addColumn<int>("maximum");
    QTest::newRow("speed") << "lfoSpeedSlider" << 63;
    QTest::newRow("delay") << "keyOnDelaySlider" << 127;
    QTest::newRow("pitch") << "pitchDisplay" << 127;
    QTest::newRow("filter") << "filterDisplay" << 127;
    QTest::newRow("amplitude") << "amplitudeDisplay" << 127;
}

// No console is bound here, so the ends and the format come from the form as built. The format
// prints no decimals: 63 appears as "63".
void TestNormalElementWindow::sliderEnds()
{
    QFETCH(QString, slider);
    QFETCH(int, maximum);
    NormalElement form;
    QCOMPARE(form.member<CTextSlider>(slider)->maxValue(), maximum);
    QCOMPARE(form.member<CTextSlider>(slider)->formatLabel(), QStringLiteral("%0.0f"));
}

void TestNormalElementWindow::selectorsListTheConsolesTexts()
{
    ElementRig bound(1);
    // labels() returns the whole list as one string with semicolons between the entries.
    const auto labels = [&](const char* name) {
        return bound.window.member<CPopup>(QString::fromLatin1(name))->labels();
    };
    QCOMPARE(labels("keysyncPulldown"), QStringLiteral("Off;On"));
    // The order matters, because an entry's place matches the parameter's value: 0 is the two-band
    // type and 1 the parametric one, as graphsFollowTheTypes() uses them.
    QCOMPARE(labels("eqTypePulldown"),
             QStringLiteral("2Band EQ;P.EQ;Boost 6dB;Boost 12dB;Boost 18dB;Thru"));
    QCOMPARE(labels("waveTypePulldown"), QStringLiteral("Saw;Tri;Squ"));
    const QStringList filterTypes = labels("filterTypePulldown").split(QLatin1Char(';'));
    // The long list is checked by its length and its two ends.
    QCOMPARE(filterTypes.size(), 22);
    QCOMPARE(filterTypes.first(), QStringLiteral("Lpf24D"));
    QCOMPARE(filterTypes.last(), QStringLiteral("Hpf12+Bpf6"));
    // The wave selection pop-up is never shown and never bound.
    auto* waveSelect = bound.window.member<CPopup>(QStringLiteral("waveSelectPresetUserPulldown"));
    QVERIFY(waveSelect->isHidden());
    QVERIFY(waveSelect->namedAddress().isEmpty());
    QVERIFY(!waveSelect->memAPIReady());
}

void TestNormalElementWindow::waveNameOfTheElement()
{
    ElementRig bound(1);
    auto* label = bound.window.member<CHotspotLabel>(QStringLiteral("waveSelectorHotspot"));
    // The element's wave number 1 in the installed set.
    QCOMPARE(label->text(), QStringLiteral("Ap 001"));
    // Another wave number names another wave; another element's wave changes nothing here.
    bound.rig.api()->MAPI_setIndParam(0x41, 3, 1, 5, 0, IMemAPI::EPostAction(0));
    // The write went to channel 1, which is element 2, so the label of element 1 has to keep its
    // text.
    QCOMPARE(label->text(), QStringLiteral("Ap 001"));
    // Now channel 0, this window's own: the wave number goes from 1 to 2, and the label has to
    // follow before the call returns to the test.
    bound.rig.api()->MAPI_setIndParam(0x41, 3, 0, 2, 0, IMemAPI::EPostAction(0));
    QVERIFY(!label->text().isEmpty());
    QVERIFY(label->text() != QStringLiteral("Ap 001"));
}

// The selector's id is 41 plus the element: 42 for element 1, 45 for element 4.
void TestNormalElementWindow::editorsOpened_data()
{
    QTest::addColumn<int>("element");
    QTest::addColumn<int>("waveSelector");
    QTest::newRow("1") << 1 << 42;
    QTest::newRow("2") << 2 << 43;
    QTest::newRow("4") << 4 << 45;
}

void TestNormalElementWindow::editorsOpened()
{
    QFETCH(int, element);
    QFETCH(int, waveSelector);
    ElementRig bound(element);
    auto* detail = qobject_cast<QAbstractButton*>(bound.window.member(QStringLiteral("detailButton")));
    QVERIFY(detail && detail->isChecked());
    QTest::mouseClick(detail, Qt::LeftButton);
    // DETAIL stays lit after the click that opens its window.
    QVERIFY(detail->isChecked());
    QSignalSpy waveRequests(&bound.window, &NormalElement::openWaveSelect);
    // The request has to come from the right mouse button as well, with the click placed inside
    // the label.
    QTest::mouseClick(bound.window.member(QStringLiteral("waveSelectorHotspot")), Qt::RightButton,
                      {}, QPoint(10, 10));
    QCOMPARE(waveRequests.size(), 1);
    QCOMPARE(waveRequests[0][0].toInt(), element);
    // The requests are listed in the order of the clicks. For element 2 that is detail window 2,
    // then wave selector 43 of the dialogs add-on.
    QCOMPARE(bound.services.openedIds(),
             (QList<TOpened>{{DetailDialogsModule::guid, element},
                             {DialogsModule::guid, waveSelector}}));
    for (const FakeClientServices::Opened& opened : std::as_const(bound.services.opened))
        QVERIFY(opened.show);
}

// Without a rig the window has no services to open anything with. The click must not even emit
// detailClick, and a direct call of OnOpenWaveSelect() has to return.
void TestNormalElementWindow::editorsWithoutServicesOpenNothing()
{
    TNormalElementPictures pictures;
    NormalElementIEditorExtensions window(nullptr);
    window.setElementIndex(3);
    QSignalSpy details(&window, &NormalElement::detailClick);
    QTest::mouseClick(window.member(QStringLiteral("detailButton")), Qt::LeftButton);
    window.OnOpenWaveSelect(3);
    QCOMPARE(details.size(), 0);
}

// Compare mode locks the wave label but leaves the graphs enabled, and leaving the mode unlocks
// the label. The graphs are collected beforehand, so the same ones are checked in both states.
void TestNormalElementWindow::compareMode()
{
    ElementRig bound(2);
    auto* label = bound.window.member(QStringLiteral("waveSelectorHotspot"));
    const QList<CGraphEdit*> graphs = bound.window.findChildren<CGraphEdit*>();
    bound.data().setCompareMode(true);
    QVERIFY(!label->isEnabled());
    for (CGraphEdit* graph : graphs)
        QVERIFY(graph->isEnabled());
    bound.data().setCompareMode(false);
    QVERIFY(label->isEnabled());
    for (CGraphEdit* graph : graphs)
        QVERIFY(graph->isEnabled());
}

void TestNormalElementWindow::windowOpenedDuringCompare()
{
    // Here the mode is set by the function handed to the rig and not on a finished rig as in
    // compareMode(). The label has to end up locked all the same.
    ElementRig bound(4, [](ElementRig& rig) { rig.data().setCompareMode(true); });
    QVERIFY(!bound.window.member(QStringLiteral("waveSelectorHotspot"))->isEnabled());
    bound.data().setCompareMode(false);
    QVERIFY(bound.window.member(QStringLiteral("waveSelectorHotspot"))->isEnabled());
}

void TestNormalElementWindow::graphsFollowTheTypes()
{
    ElementRig bound(3);
    auto* filter = bound.window.member<CFilterEdit>(QStringLiteral("filter_edit"));
    auto* eq = bound.window.member<CEQEdit>(QStringLiteral("eq_edit"));
    IMemAPI* api = bound.rig.api();
    // Each type differs from the one before it, so a graph that misses a change fails at that
    // step. Channel 2 belongs to element 3, the one this window edits.
    for (int type : {9, 10, 4}) {
        api->MAPI_setIndParam(kFilterBlock, kFilterType, 2, type, 0, IMemAPI::EPostAction(0));
        QCOMPARE(int(filter->filterType()), type);
    }
    // Goes to 1 and back to 0, so that the graph is seen to change in both directions and ends as
    // TwoBand for the last check.
    api->MAPI_setIndParam(0x44, kEQType, 2, 1, 0, IMemAPI::EPostAction(0));
    QCOMPARE(eq->eqType(), CEQEdit::Parametric);
    api->MAPI_setIndParam(0x44, kEQType, 2, 0, 0, IMemAPI::EPostAction(0));
    QCOMPARE(eq->eqType(), CEQEdit::TwoBand);
    // Another element's type leaves this window's graphs alone.
    api->MAPI_setIndParam(0x44, kEQType, 0, 1, 0, IMemAPI::EPostAction(0));
    QCOMPARE(eq->eqType(), CEQEdit::TwoBand);
}

// The moc output is included below because the class with Q_OBJECT is declared in this source file
// and not in a header.
QTEST_MAIN(TestNormalElementWindow)
#include "tst_normalelementwindow.moc"
