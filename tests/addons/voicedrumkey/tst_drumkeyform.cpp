// The drum key editor window at run time, bound to the real console on the installed definition
// set: the form its rows build, the keyboard that plays a key and makes it the current drum
// key, the wave-type and insertion-effect rules, compare mode, the editors it opens, and what
// it does with a key, a note or an edit voice it cannot use.

#include "appserver.h"
#include "drumkeyrig.h"
#include "drumkeyrows.h"
#include "envelopeedit.h"
#include "eqedit.h"
#include "filteredit.h"
#include "hotspotlabel.h"
#include "keyboard.h"
#include "moduleguids.h"
#include "popup.h"
#include "simplenotifier.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

namespace {

// Drum key parameters: element, parameter (within the key's channel).
constexpr short kKeyElement = 0x47;
constexpr short kWaveTypeParam = 1;
constexpr short kInsEffSwitchParam = 17;

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// Every parameter proxy of the window that names an address: controls, graph points, notifiers.
QList<TMemProxy*> boundProxies(QWidget& window)
{
    QList<TMemProxy*> proxies;
    for (QObject* object : window.findChildren<QObject*>()) {
        if (auto* proxy = dynamic_cast<TMemProxy*>(object); proxy && !proxy->namedAddress().isEmpty())
            proxies << proxy;
    }
    return proxies;
}

QList<CGraphEdit*> graphs(DrumKeyRig& bound)
{
    return {bound.window.filterGraph, bound.window.eqGraph, bound.window.ampEGGraph};
}

// The centre of a note's key on the keyboard.
QPoint keyCentre(int note)
{
    QRect main, upper;
    bool black = false;
    if (!CKeyboard::GetKeyRectangles(note, main, upper, black))
        qFatal("no key for note %d", note);
    return main.center();
}

} // namespace

class TestDrumKeyForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CAppServer::Instance(); }

    void rowsBuildTheForm();
    void boundToTheCurrentKey();
    void everyAddressResolves();
    void focusChainStartsAtTheKeyboard();
    void keyPressSendsTheNoteAndRebinds_data();
    void keyPressSendsTheNoteAndRebinds();
    void knobWritesTheChosenKey();
    void secondKeyEndsTheFirst();
    void notesOutsideTheVoiceSelectNothing_data();
    void notesOutsideTheVoiceSelectNothing();
    void withoutPreferencesTheKeyIsStillChosen();
    void currentKeyOutsideTheVoice_data();
    void currentKeyOutsideTheVoice();
    void withoutDrumVoiceNothingIsEdited();
    void waveTypeChoosesTheLabel_data();
    void waveTypeChoosesTheLabel();
    void voiceLabelShowsBankNumberAndName();
    void insertionSwitchHidesTheSends_data();
    void insertionSwitchHidesTheSends();
    void shownControlsFollowTheKey_data();
    void shownControlsFollowTheKey();
    void compareMode_data();
    void compareMode();
    void launchesOpenTheirEditors();
    void reopeningKeepsOneKeyboard();
};

void TestDrumKeyForm::rowsBuildTheForm()
{
    DrumKeyRig bound;
    const NS_Forms::TFormWidgets& form = bound.window.formWidgets();
    QCOMPARE(form.unregistered, QStringList());
    QCOMPARE(form.faults, QStringList());
    QCOMPARE(form.missingImages, QStringList());
    QCOMPARE(form.byName.size(), qsizetype(NS_DrumKeyForm::rows().size()));
    for (const NS_Forms::TFormRow& row : NS_DrumKeyForm::rows())
        QCOMPARE(bound.member(qPrintable(row.name))->geometry(), row.geometry);
    QCOMPARE(bound.window.objectName(), QStringLiteral("DrumKey"));
    QCOMPARE(bound.window.size(), QSize(638, 372));
    QCOMPARE(bound.window.windowTitle(), QStringLiteral("Drum Key Editor"));
    // The output selection is never shown or bound.
    auto* output = bound.member<CPopup>("CPullDownMenuDrumKeyOutput");
    QVERIFY(output->isHidden());
    QCOMPARE(output->namedAddress(), QString());
    QVERIFY(bound.member("cPixmapSwitcherOutput")->isHidden());
    QCOMPARE(bound.window.filterGraph->filterType(), CFilterEdit::DrumKey);
    QCOMPARE(bound.window.ampEGGraph->envType(), int(CEnvelopeEdit::DrumKeyAmplitudeEnvelope));
    QCOMPARE(bound.window.eqGraph->namedAddress(), QStringLiteral("FEkDrumKeyEQ/kDrmKeyEQType"));
}

void TestDrumKeyForm::boundToTheCurrentKey()
{
    DrumKeyRig bound(kDrumUserBank, [](IQuarnVoiceData& data) { data.setCurrDrumKeyChannel(5); });
    QCOMPARE(bound.window.boundKey(), 5);
    QCOMPARE(bound.member<QLabel>("DrumKeyNoteLabel")->text(), QStringLiteral("F 0"));
    auto* keyboard = bound.window.findChild<CKeyboard*>();
    QVERIFY(keyboard);
    // The keyboard keeps its own size.
    QCOMPARE(keyboard->pos(), QPoint(76, 30));
    QVERIFY(keyboard->selectionMode);
    QCOMPARE(keyboard->lowKey, 24);
    QCOMPARE(keyboard->highKey, 96);
    QVERIFY(keyboard->isKeyDown(29));
    QVERIFY(!bound.window.isSafeState());
    QCOMPARE(bound.window.findChildren<CSimpleNotifier*>(Qt::FindDirectChildrenOnly).size(),
             qsizetype(6));
    QCOMPARE(bound.window.waveTypeNotifier->channel, short(5));
    // Binding writes nothing.
    QCOMPARE(bound.rig.port.messages, QList<QByteArray>());
}

// Every address the form binds names a parameter of the installed definition set.
void TestDrumKeyForm::everyAddressResolves()
{
    DrumKeyRig bound;
    const QList<TMemProxy*> proxies = boundProxies(bound.window);
    QVERIFY(proxies.size() >= 27);
    QStringList unresolved;
    for (TMemProxy* proxy : proxies) {
        if (!proxy->memAPIReady() || proxy->channel != 0)
            unresolved << proxy->namedAddress();
    }
    QCOMPARE(unresolved, QStringList());
}

// Tab runs from the keyboard through the form's controls in the panel's order (the radio
// buttons that are off take no focus).
void TestDrumKeyForm::focusChainStartsAtTheKeyboard()
{
    DrumKeyRig bound;
    QWidget* keyboard = bound.window.findChild<CKeyboard*>();
    // The controls by their rows' names (not every control keeps its object name).
    QHash<QWidget*, QString> names;
    for (auto it = bound.window.formWidgets().byName.cbegin();
         it != bound.window.formWidgets().byName.cend(); ++it)
        names.insert(it.value(), it.key());
    QStringList chain{QStringLiteral("keyboard")};
    for (QWidget* widget = keyboard->nextInFocusChain(); widget && widget != keyboard;
         widget = widget->nextInFocusChain()) {
        if (widget->focusPolicy() != Qt::NoFocus && names.contains(widget))
            chain << names.value(widget);
    }
    QCOMPARE(bound.window.member("InsEffThru")->focusPolicy(), Qt::NoFocus);
    QCOMPARE(chain, (QStringList{
        "keyboard", "cOnOffButtonDrumKeySw", "CPullDownMenuDrumKeyWaveType",
        "cHotspotLabelDrumKeyWave", "cHotspotLabelDrumKeyVoiceType", "DrumKeyPitchVelocity",
        "DrumKeyPitchFine", "DrumKeyPitchCoarse", "DrumKeyFilterVelocity", "DrumKeyFilterReso",
        "DrumKeyFilterCutOff", "DrumKeyFilterHPF", "DrumKeyAmplitudeVelocity",
        "cOnOffButtonDrumKeyDetail", "CPullDownMenuDrumKeyRcvNote",
        "CPullDownMenuDrumKeyKeyAssign", "cTextSliderDrumKeyAlternateGroup",
        "CPullDownMenuDrumEQType", "DrumKeyLevel", "DrumKeyPan", "DrumKeyRandomPan",
        "DrumKeyAlterPan", "CPullDownMenuDrumKeyOutput", "InsEffA", "DrumKeyReverb",
        "DrumKeyChorus"}));
}

void TestDrumKeyForm::keyPressSendsTheNoteAndRebinds_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("note");
    QTest::addColumn<QByteArray>("noteOn");
    QTest::addColumn<QByteArray>("noteOff");
    QTest::addColumn<QString>("noteName");
    // The window starts on key 0 (note 24), chosen but never played: the first press ends no
    // note of it.
    QTest::newRow("note 36, channel 1") << 0 << 36 << hex("902464") << hex("802464") << "C 1";
    QTest::newRow("note 36, channel 17 is 1")
        << 17 << 36 << hex("912464") << hex("812464") << "C 1";
    QTest::newRow("lowest key") << 9 << 24 << hex("991864") << hex("891864") << "C 0";
    QTest::newRow("highest key") << 15 << 96 << hex("9f6064") << hex("8f6064") << "C 6";
}

// A key pressed on the keyboard sends its note, becomes the console's current drum key and
// rebinds every control, graph and notifier of the window to it; the release ends the note.
void TestDrumKeyForm::keyPressSendsTheNoteAndRebinds()
{
    QFETCH(int, channel);
    QFETCH(int, note);
    QFETCH(QByteArray, noteOn);
    QFETCH(QByteArray, noteOff);
    QFETCH(QString, noteName);
    DrumKeyRig bound;
    bound.rig.prefs.values[519] = channel;
    QSignalSpy keyChanges(bound.api()->MAPI_qself(), SIGNAL(signalDrumKeyNoteChange(int)));

    auto* keyboard = bound.window.findChild<CKeyboard*>();
    QTest::mousePress(keyboard, Qt::LeftButton, Qt::NoModifier, keyCentre(note));
    QCOMPARE(bound.rig.port.messages.value(0), noteOn);
    QVERIFY(!bound.rig.port.messages.contains(noteOff));
    const int key = note - 24;
    QCOMPARE(bound.data().getCurrDrumKeyChannel(), key);
    QCOMPARE(keyChanges.size(), 1);
    QCOMPARE(keyChanges.at(0).at(0).toInt(), key);
    QCOMPARE(bound.window.boundKey(), key);
    QCOMPARE(bound.member<QLabel>("DrumKeyNoteLabel")->text(), noteName);
    QStringList otherChannel;
    for (TMemProxy* proxy : boundProxies(bound.window)) {
        if (proxy->channel != key)
            otherChannel << proxy->namedAddress();
    }
    QCOMPARE(otherChannel, QStringList());
    bound.rig.port.messages.clear();
    QTest::mouseRelease(keyboard, Qt::LeftButton, Qt::NoModifier, keyCentre(note));
    QCOMPARE(bound.rig.port.messages, QList<QByteArray>{noteOff});
    // The key stays chosen.
    QVERIFY(keyboard->isKeyDown(note));
    QCOMPARE(bound.data().getCurrDrumKeyChannel(), key);
}

// After a key is chosen a knob writes that key's parameter: drum key 12's pan.
void TestDrumKeyForm::knobWritesTheChosenKey()
{
    DrumKeyRig bound;
    bound.window.kbdOn(36);
    bound.api()->MAPI_setIndParam(kKeyElement, 11, 12, 0x40, ~0u, IMemAPI::ePostNothing);
    bound.api()->MAPI_setIndParam(kKeyElement, 11, 0, 0x20, ~0u, IMemAPI::ePostNothing);
    bound.rig.port.messages.clear();
    auto* pan = bound.member("DrumKeyPan");
    pan->setFocus();
    QTest::keyClick(pan, Qt::Key_Up);
    QCOMPARE(bound.rig.port.messages, QList<QByteArray>{hex("f043107f00470c0b41f7")});
    QCOMPARE(bound.api()->MAPI_getIndParam(kKeyElement, 11, 12, false, nullptr), 0x41);
    QCOMPARE(bound.api()->MAPI_getIndParam(kKeyElement, 11, 0, false, nullptr), 0x20);
}

// Each note the keyboard starts ends once: a click ends its note at the release, so the next
// key's press starts its own note and ends nothing; a note held while the next key is reached
// by dragging ends before the next one starts.
void TestDrumKeyForm::secondKeyEndsTheFirst()
{
    DrumKeyRig bound;
    auto* keyboard = bound.window.findChild<CKeyboard*>();
    QTest::mouseClick(keyboard, Qt::LeftButton, Qt::NoModifier, keyCentre(36));
    bound.rig.port.messages.clear();
    QTest::mousePress(keyboard, Qt::LeftButton, Qt::NoModifier, keyCentre(38));
    QCOMPARE(bound.rig.port.messages, QList<QByteArray>{hex("902664")});
    QCOMPARE(bound.data().getCurrDrumKeyChannel(), 14);
    QVERIFY(!keyboard->isKeyDown(36));
    QTest::mouseMove(keyboard, keyCentre(40));
    QTest::mouseRelease(keyboard, Qt::LeftButton, Qt::NoModifier, keyCentre(40));
    QCOMPARE(bound.rig.port.messages,
             (QList<QByteArray>{hex("902664"), hex("802664"), hex("902864"), hex("802864")}));
}

void TestDrumKeyForm::notesOutsideTheVoiceSelectNothing_data()
{
    QTest::addColumn<int>("note");
    QTest::newRow("below the voice") << 23;
    QTest::newRow("above the voice") << 97;
    QTest::newRow("negative") << -1;
    QTest::newRow("beyond MIDI") << 200;
}

// A note outside 24 to 96, from the keyboard or from a caller of the slots, sends nothing and
// leaves the key and the bindings as they are.
void TestDrumKeyForm::notesOutsideTheVoiceSelectNothing()
{
    QFETCH(int, note);
    DrumKeyRig bound(kDrumUserBank, [](IQuarnVoiceData& data) { data.setCurrDrumKeyChannel(3); });
    bound.window.kbdOn(note);
    bound.window.kbdOff(note);
    QCOMPARE(bound.rig.port.messages, QList<QByteArray>());
    QCOMPARE(bound.data().getCurrDrumKeyChannel(), 3);
    QCOMPARE(bound.window.boundKey(), 3);
    QCOMPARE(bound.window.waveTypeNotifier->channel, short(3));
    if (note >= 21 && note <= 108) {
        auto* keyboard = bound.window.findChild<CKeyboard*>();
        QTest::mouseClick(keyboard, Qt::LeftButton, Qt::NoModifier, keyCentre(note));
        QCOMPARE(bound.rig.port.messages, QList<QByteArray>());
        QCOMPARE(bound.data().getCurrDrumKeyChannel(), 3);
    }
}

void TestDrumKeyForm::withoutPreferencesTheKeyIsStillChosen()
{
    DrumKeyRig bound;
    bound.api()->MAPI_associate(&bound.rig.port, nullptr, 0, &bound.services);
    bound.window.kbdOn(40);
    bound.window.kbdOff(40);
    QCOMPARE(bound.rig.port.messages, QList<QByteArray>());
    QCOMPARE(bound.data().getCurrDrumKeyChannel(), 16);
    QCOMPARE(bound.window.boundKey(), 16);
}

void TestDrumKeyForm::currentKeyOutsideTheVoice_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("-1") << -1;
    QTest::newRow("73") << 73;
    QTest::newRow("1000") << 1000;
}

// A current drum key that names no key of the voice: the form and the console take the first
// key, and nothing goes to the instrument.
void TestDrumKeyForm::currentKeyOutsideTheVoice()
{
    QFETCH(int, key);
    DrumKeyRig bound(kDrumUserBank, [key](IQuarnVoiceData& data) { data.setCurrDrumKeyChannel(key); });
    QCOMPARE(bound.window.boundKey(), 0);
    QCOMPARE(bound.data().getCurrDrumKeyChannel(), 0);
    QCOMPARE(bound.member<QLabel>("DrumKeyNoteLabel")->text(), QStringLiteral("C 0"));
    for (TMemProxy* proxy : boundProxies(bound.window))
        QCOMPARE(proxy->channel, short(0));
    QCOMPARE(bound.rig.port.messages, QList<QByteArray>());
    QVERIFY(!bound.window.isSafeState());
}

// With a normal voice in the edit buffer the window is bound but nothing in it can edit, and a
// key press selects nothing; a drum voice loaded later makes it editable.
void TestDrumKeyForm::withoutDrumVoiceNothingIsEdited()
{
    DrumKeyRig bound(kNormalUserBank);
    QVERIFY(bound.window.isSafeState());
    QVERIFY(!bound.member("frame")->isEnabled());
    QVERIFY(!bound.member("DrumKeyPan")->isEnabled());
    auto* keyboard = bound.window.findChild<CKeyboard*>();
    QVERIFY(!keyboard->isEnabled());
    for (CGraphEdit* graph : graphs(bound))
        QVERIFY(!graph->isEnabled());
    bound.window.kbdOn(36);
    bound.window.kbdOff(36);
    QCOMPARE(bound.rig.port.messages, QList<QByteArray>());
    QCOMPARE(bound.data().getCurrDrumKeyChannel(), 0);

    bound.data().loadToEditBuffer(kDrumUserBank, 0, false);
    QVERIFY(!bound.window.isSafeState());
    QVERIFY(bound.member("DrumKeyPan")->isEnabled());
    QVERIFY(keyboard->isEnabled());
    for (CGraphEdit* graph : graphs(bound))
        QVERIFY(graph->isEnabled());
    bound.rig.instrumentTakesTheEditBuffer();
    bound.window.kbdOn(36);
    QCOMPARE(bound.rig.port.messages.value(0), hex("902464"));
}

void TestDrumKeyForm::waveTypeChoosesTheLabel_data()
{
    QTest::addColumn<int>("waveType");
    QTest::addColumn<bool>("voiceShown");
    QTest::newRow("wave") << 0 << false;
    QTest::newRow("voice") << 1 << true;
}

// The key's wave type shows the wave label (a wave) or the voice label (a voice), for the
// bound key and for a key chosen on the keyboard.
void TestDrumKeyForm::waveTypeChoosesTheLabel()
{
    QFETCH(int, waveType);
    QFETCH(bool, voiceShown);
    DrumKeyRig bound;
    auto* wave = bound.member("cHotspotLabelDrumKeyWave");
    auto* voice = bound.member("cHotspotLabelDrumKeyVoiceType");
    bound.api()->MAPI_setIndParam(kKeyElement, kWaveTypeParam, 0, waveType, ~0u,
                                  IMemAPI::ePostMarkSendDirty);
    QCoreApplication::processEvents();
    QCOMPARE(voice->isVisibleTo(&bound.window), voiceShown);
    QCOMPARE(wave->isVisibleTo(&bound.window), !voiceShown);
    QVERIFY(voice->isEnabled() && wave->isEnabled());

    // Key 7 has the other type; choosing it turns the labels, choosing key 0 turns them back.
    bound.api()->MAPI_setIndParam(kKeyElement, kWaveTypeParam, 7, 1 - waveType, ~0u,
                                  IMemAPI::ePostNothing);
    bound.window.kbdOn(31);
    QCOMPARE(voice->isVisibleTo(&bound.window), !voiceShown);
    bound.window.kbdOn(24);
    QCOMPARE(voice->isVisibleTo(&bound.window), voiceShown);
    QCOMPARE(wave->isVisibleTo(&bound.window), !voiceShown);
}

// A key that plays a voice shows the voice's short bank name, its number from 1 and its
// category, and on a second line its name.
void TestDrumKeyForm::voiceLabelShowsBankNumberAndName()
{
    DrumKeyRig bound;
    bound.api()->MAPI_setIndParam(kKeyElement, kWaveTypeParam, 0, 1, ~0u,
                                  IMemAPI::ePostMarkSendDirty);
    // Bank select 3F 10, program 5.
    bound.api()->MAPI_setIndParam(kKeyElement, 8, 0, 0x3F1005, ~0u, IMemAPI::ePostMarkSendDirty);
    QCoreApplication::processEvents();
    QCOMPARE(bound.window.voiceNumberNotifier->getValue(), 0x3F1005);
    QString category;
    const QString name = bound.data().voiceNameAndCategory(0x3F, 0x10, 5, category);
    const QString bank = bound.data().shortBankName(0x3F, 0x10);
    QVERIFY(!bank.isEmpty());
    QCOMPARE(bound.member<CHotspotLabel>("cHotspotLabelDrumKeyVoiceType")->text(),
             bank + QStringLiteral(" 006 ") + category + QLatin1Char('\n') + name);
}

void TestDrumKeyForm::insertionSwitchHidesTheSends_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("checked");
    QTest::newRow("thru") << 0 << "InsEffThru";
    QTest::newRow("insertion A") << 1 << "InsEffA";
    QTest::newRow("insertion B") << 2 << "InsEffB";
}

void TestDrumKeyForm::insertionSwitchHidesTheSends()
{
    QFETCH(int, value);
    QFETCH(QString, checked);
    DrumKeyRig bound;
    bound.api()->MAPI_setIndParam(kKeyElement, kInsEffSwitchParam, 0, value, ~0u,
                                  IMemAPI::ePostMarkSendDirty);
    QCoreApplication::processEvents();
    for (const char* send : {"DrumKeyReverb", "DrumKeyChorus"})
        QCOMPARE(bound.member(send)->isVisibleTo(&bound.window), value == 0);
    for (const char* button : {"InsEffA", "InsEffB", "InsEffThru"})
        QCOMPARE(bound.member<QAbstractButton>(button)->isChecked(),
                 checked == QLatin1String(button));

    // Another key with the same routing: the refresh of the whole window keeps the rule.
    bound.api()->MAPI_setIndParam(kKeyElement, kInsEffSwitchParam, 5, value, ~0u,
                                  IMemAPI::ePostNothing);
    bound.window.kbdOn(29);
    QCoreApplication::processEvents();
    for (const char* send : {"DrumKeyReverb", "DrumKeyChorus"})
        QCOMPARE(bound.member(send)->isVisibleTo(&bound.window), value == 0);
}

void TestDrumKeyForm::shownControlsFollowTheKey_data()
{
    QTest::addColumn<int>("insertion"); // the chosen key's insertion-effect switch
    QTest::addColumn<int>("waveType");  // the chosen key's wave type: 1 plays a voice
    QTest::newRow("thru, wave") << 0 << 0;
    QTest::newRow("insertion A, wave") << 1 << 0;
    QTest::newRow("insertion B, voice") << 2 << 1;
    QTest::newRow("thru, voice") << 0 << 1;
}

// A key change shows what the new key uses and hides the rest, the controls' captions with them:
// the sends only while the key bypasses the insertion effects, the EQ type only while it plays a
// wave. Key 0 starts in the opposite state, so every case changes what is shown.
void TestDrumKeyForm::shownControlsFollowTheKey()
{
    QFETCH(int, insertion);
    QFETCH(int, waveType);
    DrumKeyRig bound;
    const auto set = [&](int key, short param, int value) {
        bound.api()->MAPI_setIndParam(kKeyElement, param, short(key), value, ~0u,
                                      IMemAPI::ePostNothing);
    };
    set(0, kInsEffSwitchParam, insertion == 0 ? 1 : 0);
    set(0, kWaveTypeParam, 1 - waveType);
    set(5, kInsEffSwitchParam, insertion);
    set(5, kWaveTypeParam, waveType);
    const auto shown = [&](const char* name) { return bound.member(name)->isVisibleTo(&bound.window); };
    for (const int note : {24, 29, 24, 29}) {
        bound.window.kbdOn(note);
        QCoreApplication::processEvents();
        const bool chosen = note == 29;
        const bool sends = (chosen ? insertion : (insertion == 0 ? 1 : 0)) == 0;
        const bool eq = (chosen ? waveType : 1 - waveType) == 0;
        const QString key = QStringLiteral("note %1: ").arg(note);
        for (const char* name : {"DrumKeyReverb", "DrumKeyChorus", "DrumKeyReverbCaption",
                                 "DrumKeyChorusCaption"})
            QVERIFY2(shown(name) == sends, qPrintable(key + QLatin1String(name)));
        for (const char* name : {"CPullDownMenuDrumEQType", "DrumEQTypeCaption"})
            QVERIFY2(shown(name) == eq, qPrintable(key + QLatin1String(name)));
    }
    // A refresh of a send (its value changed) keeps the routing rule.
    auto* reverb = dynamic_cast<TMemProxy*>(bound.member("DrumKeyReverb"));
    QVERIFY(reverb);
    bound.api()->MAPI_setIndParam(reverb->element, reverb->param, reverb->channel, 90, ~0u,
                                  IMemAPI::ePostMarkSendDirty);
    QCoreApplication::processEvents();
    for (const char* name : {"DrumKeyReverb", "DrumKeyReverbCaption"})
        QVERIFY2(shown(name) == (insertion == 0), name);
}

void TestDrumKeyForm::compareMode_data()
{
    QTest::addColumn<int>("waveType");
    QTest::addColumn<bool>("graphsWhileComparing");
    QTest::newRow("key plays a wave") << 0 << true;
    QTest::newRow("key plays a voice") << 1 << false;
}

// While the console compares, the labels that open selectors are disabled and the graphs work
// only for a key that plays a wave; afterwards everything works again.
void TestDrumKeyForm::compareMode()
{
    QFETCH(int, waveType);
    QFETCH(bool, graphsWhileComparing);
    DrumKeyRig bound;
    bound.api()->MAPI_setIndParam(kKeyElement, kWaveTypeParam, 0, waveType, ~0u,
                                  IMemAPI::ePostMarkSendDirty);
    QVERIFY(bound.data().storeEditBuffer(kDrumUserBank, 0));
    QCoreApplication::processEvents();
    bound.data().setCompareMode(true);
    QCoreApplication::processEvents();
    QVERIFY(bound.data().compareMode());
    QVERIFY(!bound.member("cHotspotLabelDrumKeyWave")->isEnabled());
    QVERIFY(!bound.member("cHotspotLabelDrumKeyVoiceType")->isEnabled());
    for (CGraphEdit* graph : graphs(bound))
        QCOMPARE(graph->isEnabled(), graphsWhileComparing);

    bound.data().setCompareMode(false);
    QCoreApplication::processEvents();
    QVERIFY(bound.member("cHotspotLabelDrumKeyWave")->isEnabled());
    QVERIFY(bound.member("cHotspotLabelDrumKeyVoiceType")->isEnabled());
    for (CGraphEdit* graph : graphs(bound))
        QVERIFY(graph->isEnabled());
}

// The wave and voice labels open the dialogs add-on's wave (38) and voice (17) selectors, the
// detail button the detail dialogs add-on's drum key dialog (28), each shown.
void TestDrumKeyForm::launchesOpenTheirEditors()
{
    DrumKeyRig bound;
    bound.services.opened.clear();
    emit bound.member<CHotspotLabel>("cHotspotLabelDrumKeyWave")->hotspotClicked();
    emit bound.member<CHotspotLabel>("cHotspotLabelDrumKeyVoiceType")->hotspotClicked();
    bound.member<QAbstractButton>("cOnOffButtonDrumKeyDetail")->click();
    QCOMPARE(bound.services.openedIds(),
             (QList<QPair<QUuid, int>>{
                 {DialogsModule::guid, DialogsModule::kDrumKeyWaveEditor},
                 {DialogsModule::guid, DialogsModule::kFirstVoiceSelectEditor},
                 {DetailDialogsModule::guid, DetailDialogsModule::kDrumVoice.own}}));
    for (const FakeClientServices::Opened& opened : bound.services.opened)
        QVERIFY(opened.show);

    // Without client services nothing opens.
    DrumKeyIEditorExtensions alone(nullptr, nullptr, nullptr, {}, nullptr);
    alone.OnOpenWaveSelect();
    alone.OnOpenVoiceSelect();
    alone.OnDetailButtonClicked();
    QWidget* out = nullptr;
    QCOMPARE(alone.startWidget(DialogsModule::guid, DialogsModule::kFirstVoiceSelectEditor, &out),
             HRESULT(0x80000008u));
}

// The shell keeps the window and hands it the same console again: nothing is made twice.
void TestDrumKeyForm::reopeningKeepsOneKeyboard()
{
    DrumKeyRig bound;
    bound.window.kbdOn(40);
    QCOMPARE(bound.window.EX_postInitialize(bound.api()), HRESULT(0));
    bound.window.connectMemAPI();
    QCOMPARE(bound.window.findChildren<CKeyboard*>().size(), qsizetype(1));
    QCOMPARE(bound.window.findChildren<CSimpleNotifier*>(Qt::FindDirectChildrenOnly).size(),
             qsizetype(6));
    QCOMPARE(bound.window.boundKey(), 16);
    QCOMPARE(bound.window.EX_execute(), HRESULT(0x80000001u));
}

QTEST_MAIN(TestDrumKeyForm)
#include "tst_drumkeyform.moc"
