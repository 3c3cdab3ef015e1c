// The effect dialogs (insertion effect A and B, reverb, chorus) and the board element detail: the
// forms as built, the parameter every control binds to for every editor id, the pairing of every
// control with its own row's label, and the dialogs following the effect type: a change through
// the type selector (the bytes at the port, the names, rows hidden with their labels, the list of
// types), a loaded voice, a received bank, a voice of another kind and a type the list does not
// hold. A step of the board element detail's field reaches the instrument.

#include "detailwindowrig.h"
#include "fader.h"
#include "popup.h"
#include "selectorlists.h"
#include "simplenotifier.h"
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

QString numbered(const char* stem, int number)
{
    return QLatin1String(stem) + QString::number(number);
}

// The numbering of each effect form's objects (the type selector is "cPullDownMenu" + base + 1).
struct TEffectForm {
    const char* className;
    int base;
    int returnRows; // rows of the RETURN page
};
constexpr TEffectForm kA{"InsertionEFA", 2494, 0};
constexpr TEffectForm kB{"InsertionEFB", 2560, 0};
constexpr TEffectForm kRev{"Reverb", 2626, 2};
constexpr TEffectForm kCho{"Chorus", 2698, 3};

const TEffectForm* formOfId(int id)
{
    using namespace DetailDialogsModule;
    for (const VoiceTypeEditors& type : {kNormalVoice, kBoardVoice, kDrumVoice}) {
        if (id == type.insertionEffect1)
            return &kA;
        if (id == type.insertionEffect2)
            return &kB;
        if (id == type.reverb)
            return &kRev;
    }
    return &kCho;
}

// Every control of an effect dialog with its row's label: the type selector (no label), the
// sixteen rows of the first page, the rows of the RETURN page; with the parameter's last
// address byte.
struct TControl {
    QString name;
    QString label; // empty: none
    int parameter;
};

QList<TControl> effectControls(const TEffectForm& form)
{
    QList<TControl> controls{{numbered("cPullDownMenu", form.base + 1), QString(), 0}};
    for (int n = 1; n <= 16; ++n) {
        const QString label = numbered("textLabel", form.base + 50 + n);
        controls << TControl{numbered("cTextSlider", form.base + 2 * n), label, 2 * n}
                 << TControl{numbered("cFader", form.base + 2 * n + 1), label, 2 * n};
    }
    for (int k = 0; k < form.returnRows; ++k) {
        const QString label = numbered("textLabel", form.base + 67 + 2 * form.returnRows + k);
        controls << TControl{numbered("cTextSlider", form.base + 67 + 2 * k), label, 34 + k}
                 << TControl{numbered("cFader", form.base + 68 + 2 * k), label, 34 + k};
    }
    return controls;
}

// Every effect type of the definition set, in the order of the type parameter's values.
const char* const kTypeList =
    "No Effect;Hall 1;Hall 2;Room 1;Room 2;Room 3;Stage 1;Stage 2;Plate;White Room;Tunnel;Canyon;"
    "Basement;Hall M;Room M;Plate M;R3 Hall;Spx Hall;R3 Room;Spx Room;R3 Plate;Delay LCR 1;"
    "Delay LR;Delay LR 2;Echo;Cross Delay;Tempo Delay;Tempo Echo;Tempo Cross;Tempo Cross 2;"
    "Delay LCR 2;Early Ref 1;Early Ref 2;Gate Reverb;Reverse Gate;Karaoke 1;Karaoke 2;Karaoke 3;"
    "Chorus 1;Chorus 2;Chorus 3;Spx Chorus;Chorus 4;Celeste 1;Celeste 2;Celeste 3;Ensemble Det;"
    "Symphonic;Ensemble;Flanger 1;Flanger 2;Flanger 3;Tempo Flanger;Dyna Flanger 1;"
    "Dyna Flanger 2;Dyna Flanger 3;Vintage Flanger;Flanger 4;Phaser 1;Phaser 2;Dyna Phaser 1;"
    "Dyna Phaser 2;Dyna Phaser 3;Tempo Phaser;Vintage Phaser;Rotary Spkr 1;Rotary Spkr 2;"
    "Rotary Spkr 3;Tremolo 1;Tremolo 2;Tremolo 3;Tremolo 4;Auto Pan 1;Auto Pan 2;Auto Pan 3;"
    "Auto Pan 4;Ring Mod 1;Ring Mod 2;Ring Mod 3;Distortion;Dist Heavy;Overdrive;Amp Sim 1;"
    "Amp Sim 2;Amp Sim 3;Comp+Dist 1;Comp+Dist 2;Compressor;Multi Comp;Noise Gate;Limiter 1;"
    "Limiter 2;Expander 1;Expander 2;Lo-Fi 1;Lo-Fi 2;Auto Wah 1;Auto Wah 2;Auto Wah 3;"
    "Touch Wah 1;Pedal Wah 1;Pedal Wah 2;Pedal Wah 3;Touch Wah 2;Wah+Dist;Dyna Filter 1;"
    "Dyna Filter 2;Pitch Change 1;Pitch Change 2;Harmonic Enh;Talking Mod;Dyna Ring Mod;"
    "EQ 2 Band;EQ 3 Band;EQ 5 Band;Slice;Isolator;Vocoder;Thru;Dry Thru;Delay+Chorus;"
    "Delay+Flanger;Delay+Phaser;Dist+Delay;Dist+Chorus;Dist+Flanger;Chorus+Delay;Flanger+Delay;"
    "Phaser+Delay";

// Type values of the list.
constexpr int kHall1 = 1;
constexpr int kChorus1 = 38;
constexpr int kThru = 118;

// The names of a hall and of a chorus; "-" stands for a hidden row.
const QStringList kHallNames{"Reverb Time", "Diffusion", "Initial Delay", "HPF Cutoff",
                             "LPF Cutoff", "-", "-", "-", "-", "Rev Delay", "Density",
                             "Er/Rev Balance", "High Damp", "Feedback Level", "-", "-"};
const QStringList kChorusNames{"LFO Frequency", "LFO PM Depth", "Feedback Level", "Delay Offset",
                               "-", "EQ Low Freq", "EQ Low Gain", "EQ High Freq", "EQ High Gain",
                               "-", "-", "-", "-", "Dry/Wet", "LFO Phase Diff", "-"};
const QStringList kNoRows(16, QStringLiteral("-"));

// The sixteen rows of the first page as shown: a row's name, or "-" where the row is hidden. A
// row shows or hides its field, fader and name label together; its number label and the type
// label always show. Any other state is reported as "?".
QStringList shownRows(const DetailWindowRig& rig, const TEffectForm& form)
{
    QStringList rows;
    const bool typeLabelShown = !rig.member(numbered("textLabel", form.base + 34))->isHidden();
    for (int n = 1; n <= 16; ++n) {
        auto* name = rig.member<QLabel>(numbered("textLabel", form.base + 50 + n));
        const bool numberShown = !rig.member(numbered("textLabel", form.base + 34 + n))->isHidden();
        const bool field = !rig.member(numbered("cTextSlider", form.base + 2 * n))->isHidden();
        const bool fader = !rig.member(numbered("cFader", form.base + 2 * n + 1))->isHidden();
        if (!typeLabelShown || !numberShown || field != fader || field == name->isHidden() ||
            name->toolTip() != name->text())
            rows << QStringLiteral("?");
        else
            rows << (field ? name->text() : QStringLiteral("-"));
    }
    return rows;
}

// The type parameter's messages: the type, then the new defaults of the family's parameters.
QList<QByteArray> messages(std::initializer_list<const char*> texts)
{
    QList<QByteArray> list;
    for (const char* text : texts)
        list << hex(text);
    return list;
}

QLabel* labelNamed(const DetailWindowRig& rig, const QString& name)
{
    return rig.member<QLabel>(name);
}

} // namespace

class TestEffectDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CAppServer::Instance(); }

    void bareFormsAsBuilt_data();
    void bareFormsAsBuilt();
    void everyControlBindsToItsParameter_data();
    void everyControlBindsToItsParameter();
    void boardElementControlsBindToTheBoardElement();
    void typeChangeThroughTheSelectorFollowsTheFamily();
    void loadedVoiceAndReceivedBankRenameTheRows();
    void badInputWritesNothingAndBindsNothingElse();
    void returnPageKeepsItsRowsForEveryType_data();
    void returnPageKeepsItsRowsForEveryType();
    void boardElementFieldStepReachesTheInstrument();
    void compareModeGreysBothPages();
};

// ---- the forms as built

void TestEffectDialogs::bareFormsAsBuilt_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("tabs");
    QTest::addColumn<int>("lookupEntries");
    QTest::addColumn<int>("widgets"); // the pages' children
    QTest::newRow("A") << Detail::kNormalVoice.insertionEffect1 << "InsertionEFA"
                       << "Insertion EF A" << QStringList{"INSERTION EFFECT A"} << 16 << 66;
    QTest::newRow("B") << Detail::kNormalVoice.insertionEffect2 << "InsertionEFB"
                       << "Insertion EF B" << QStringList{"INSERTION EFFECT B"} << 16 << 66;
    QTest::newRow("reverb") << Detail::kNormalVoice.reverb << "Reverb"
                            << "Reverb" << QStringList{"REVERB", "RETURN"} << 18 << 72;
    QTest::newRow("chorus") << Detail::kNormalVoice.chorus << "Chorus"
                            << "Chorus" << QStringList{"CHORUS", "RETURN"} << 19 << 75;
    QTest::newRow("board element") << Detail::kBoardVoice.own << "PluginElementDetail"
                                   << "Plugin Element Detail" << QStringList{"ELEMENT"} << 0 << 42;
}

void TestEffectDialogs::bareFormsAsBuilt()
{
    QFETCH(int, id);
    QFETCH(QString, objectName);
    QFETCH(QString, caption);
    QFETCH(QStringList, tabs);
    QFETCH(int, lookupEntries);
    QFETCH(int, widgets);
    // The form alone, named by its class.
    const TDetailEditor* editor = DetailDialogsAddOn::editorOf(id);
    QVERIFY(editor && editor->create);
    std::unique_ptr<CDetailForm> bare;
    if (id == 5)
        bare = std::make_unique<InsertionEFA>();
    else if (id == 6)
        bare = std::make_unique<InsertionEFB>();
    else if (id == 7)
        bare = std::make_unique<Reverb>();
    else if (id == 9)
        bare = std::make_unique<Chorus>();
    else
        bare = std::make_unique<PluginElementDetail>();
    QCOMPARE(bare->objectName(), objectName);
    QCOMPARE(QString::fromLatin1(bare->metaObject()->className()), objectName);
    QCOMPARE(bare->windowTitle(), caption);
    QCOMPARE(bare->widgets().faults, QStringList());
    QCOMPARE(bare->widgets().unregistered, QStringList());
    QCOMPARE(int(bare->addressLookupTable.size()), lookupEntries);
    auto* tabWidget = bare->findChild<QTabWidget*>(QStringLiteral("tabWidget2"));
    QVERIFY(tabWidget);
    QCOMPARE(tabWidget->geometry(), QRect(QPoint(0, 0), bare->minimumSize()));
    QCOMPARE(bare->minimumSize(), bare->maximumSize());
    QStringList tabTexts;
    int children = 0;
    for (int i = 0; i < tabWidget->count(); ++i) {
        tabTexts << tabWidget->tabText(i);
        children += int(tabWidget->widget(i)
                            ->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)
                            .size());
    }
    QCOMPARE(tabTexts, tabs);
    QCOMPARE(children, widgets);

    // Without a console the form asks the frame for nothing; its name labels keep their text.
    if (auto* effect = qobject_cast<CEffectForm*>(bare.get())) {
        QSignalSpy watch(effect, &CEffectForm::signalRegisterNotifier);
        QSignalSpy initialise(effect, &CEffectForm::signalInitialise);
        effect->connectMemAPI();
        QCOMPARE(watch.size() + initialise.size(), 0);
        // Number labels at x 15 and 190; B's "7." one pixel left, its name labels 5 and 6
        // created as 6, 5.
        const TEffectForm& form = *formOfId(id);
        for (int n = 1; n <= 16; ++n) {
            QWidget* number = effect->widget(numbered("textLabel", form.base + 34 + n));
            QCOMPARE(qobject_cast<QLabel*>(number)->text(), QStringLiteral("%1.").arg(n));
            const bool leftOfItsColumn = id == Detail::kNormalVoice.insertionEffect2 && n == 7;
            QCOMPARE(number->pos(),
                     QPoint(leftOfItsColumn ? 14 : n <= 8 ? 15 : 190, 50 + 32 * ((n - 1) % 8)));
        }
        const QObjectList created = effect->widget(QStringLiteral("tab0"))->children();
        const qsizetype five = created.indexOf(effect->widget(numbered("textLabel", form.base + 55)));
        const qsizetype six = created.indexOf(effect->widget(numbered("textLabel", form.base + 56)));
        QCOMPARE(six < five, id == 6);
        for (const auto& [label, address] : effect->addressLookupTable) {
            auto* text = qobject_cast<QLabel*>(effect->widget(label));
            QVERIFY2(text, qPrintable(label));
            QVERIFY(address.startsWith(QLatin1String("00kNormalCommon")));
        }
    }
}

// ---- binding

void TestEffectDialogs::everyControlBindsToItsParameter_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QByteArray>("block"); // the first two address bytes of the effect block
    QTest::newRow("normal A") << Detail::kNormalVoice.insertionEffect1 << hex("4003");
    QTest::newRow("normal B") << Detail::kNormalVoice.insertionEffect2 << hex("4004");
    QTest::newRow("normal reverb") << Detail::kNormalVoice.reverb << hex("4001");
    QTest::newRow("normal chorus") << Detail::kNormalVoice.chorus << hex("4002");
    QTest::newRow("board A") << Detail::kBoardVoice.insertionEffect1 << hex("4c03");
    QTest::newRow("board B") << Detail::kBoardVoice.insertionEffect2 << hex("4c04");
    QTest::newRow("board reverb") << Detail::kBoardVoice.reverb << hex("4c01");
    QTest::newRow("board chorus") << Detail::kBoardVoice.chorus << hex("4c02");
    QTest::newRow("drum A") << Detail::kDrumVoice.insertionEffect1 << hex("4603");
    QTest::newRow("drum B") << Detail::kDrumVoice.insertionEffect2 << hex("4604");
    QTest::newRow("drum reverb") << Detail::kDrumVoice.reverb << hex("4601");
    QTest::newRow("drum chorus") << Detail::kDrumVoice.chorus << hex("4602");
}

void TestEffectDialogs::everyControlBindsToItsParameter()
{
    QFETCH(int, id);
    QFETCH(QByteArray, block);
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    DetailWindowRig bound(id);
    const TEffectForm& form = *formOfId(id);
    QCOMPARE(QString::fromLatin1(bound.form->metaObject()->className()),
             QLatin1String(form.className));
    const QList<TControl> controls = effectControls(form);
    int proxies = 0;
    for (QWidget* widget : bound.window->findChildren<QWidget*>())
        proxies += dynamic_cast<TMemProxy*>(widget) ? 1 : 0;
    QCOMPARE(proxies, int(controls.size()));
    for (const TControl& control : controls) {
        QWidget* widget = bound.member(control.name);
        QCOMPARE(boundTo(widget), block + char(control.parameter));
        QWidget* page = widget->parentWidget();
        QLabel* label = bound.helper()->labelOf(page, widget);
        if (control.label.isEmpty())
            QVERIFY2(!label, qPrintable(control.name));
        else
            QCOMPARE(label ? label->objectName() : QString(), control.label);
    }
    // The type notifier watches the rewritten type parameter.
    const auto notifiers = bound.window->findChildren<CSimpleNotifier*>();
    QCOMPARE(notifiers.size(), 1);
    QCOMPARE(addressBytes(notifiers[0]->element, notifiers[0]->channel, notifiers[0]->param),
             block + char(0));
    // Every name label carries the console's name, and the lookup table keeps the normal
    // voice's words.
    for (int n = 1; n <= 16; ++n) {
        QLabel* label = labelNamed(bound, numbered("textLabel", form.base + 50 + n));
        QVERIFY(label->text() != QLatin1String("StaticText"));
        QVERIFY(bound.form->addressLookupTable.at(label->objectName())
                    .startsWith(QLatin1String("00kNormalCommon")));
    }
}

void TestEffectDialogs::boardElementControlsBindToTheBoardElement()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    DetailWindowRig bound(Detail::kBoardVoice.own);
    // Row k's field and fader, its label, and the parameter of the board element (4C 10 pp).
    const int parameters[] = {4, 5, 34, 26, 27, 28, 29, 6, 7, 8, 32, 30, 33, 31};
    const char* const captions[] = {
        "Velocity Sense Depth", "Velocity Sense Offset", "HPF Cutoff Frequency",
        "Pitch EG Initial Level", "Pitch EG Attack Time", "Pitch EG Release Level",
        "Pitch EG Release Time", "LFO Speed", "LFO Pitch Depth", "LFO Delay",
        "EQ Low Frequency (kHz)", "EQ Low Gain", "EQ High Frequency (kHz)", "EQ High Gain"};
    QWidget* page = bound.page("tab0");
    for (int k = 0; k < 14; ++k) {
        QLabel* label = labelNamed(bound, numbered("textLabel", 2481 + k));
        // Captions stay: they name no address.
        QCOMPARE(label->text(), QLatin1String(captions[k]));
        for (const QString& control :
             {numbered("cTextSlider", 2453 + 2 * k), numbered("cFader", 2454 + 2 * k)}) {
            QWidget* widget = bound.member(control);
            QCOMPARE(boundTo(widget), hex("4c10") + char(parameters[k]));
            QCOMPARE(bound.helper()->labelOf(page, widget), label);
        }
    }
    // The "LFO Delay" fader one pixel below its field still pairs with its label.
    QCOMPARE(bound.member("cFader2472")->y(), 271);
    QCOMPARE(bound.member("cTextSlider2471")->y(), 270);
    QVERIFY(bound.port.messages.isEmpty());
}

// ---- the effect type

void TestEffectDialogs::typeChangeThroughTheSelectorFollowsTheFamily()
{
    DetailWindowRig rig(5);
    rig.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
    auto* type = rig.member<CPopup>(QStringLiteral("cPullDownMenu2495"));
    // Every type of the definition set, each followed by ";".
    QCOMPARE(NS_SelectorLists::valueListFromMemAPI(rig.api(), *type),
             QLatin1String(kTypeList) + QLatin1Char(';'));
    QCOMPARE(type->labels(), QLatin1String(kTypeList));
    // The voice's "Thru" uses no parameter: every row is hidden.
    QCOMPARE(type->buttonText(), QStringLiteral("Thru"));
    QCOMPARE(shownRows(rig, kA), kNoRows);
    QVERIFY(rig.port.messages.isEmpty());

    type->setSelection(kHall1);
    QCOMPARE(rig.port.messages,
             messages({"f043107f0040030001 00f7", "f043107f0040030200 1ef7", "f043107f0040030400 0af7",
                       "f043107f0040030601 48f7", "f043107f0040030800 00f7", "f043107f0040030a00 3cf7",
                       "f043107f0040031401 48f7", "f043107f0040031600 04f7", "f043107f0040031800 40f7",
                       "f043107f0040031a00 0af7", "f043107f0040031c00 40f7"}));
    QCOMPARE(rig.sim.ParameterBytes(0, hex("400300")), hex("0100"));
    QCOMPARE(type->buttonText(), QStringLiteral("Hall 1"));
    QCOMPARE(shownRows(rig, kA), kHallNames);
    // The values the instrument took are shown.
    QCOMPARE(rig.member<CTextSlider>(QStringLiteral("cTextSlider2496"))->value(), 30);

    rig.port.messages.clear();
    type->setSelection(kChorus1);
    QCOMPARE(rig.port.messages,
             messages({"f043107f0040030005 00f7", "f043107f0040030200 14f7", "f043107f0040030400 40f7",
                       "f043107f0040030600 40f7", "f043107f0040030800 00f7", "f043107f0040030c00 0ef7",
                       "f043107f0040030e00 40f7", "f043107f0040031000 32f7", "f043107f0040031200 40f7",
                       "f043107f0040031c00 40f7", "f043107f0040031e00 40f7"}));
    QCOMPARE(shownRows(rig, kA), kChorusNames);
    QCOMPARE(type->labels(), QLatin1String(kTypeList));
}

void TestEffectDialogs::loadedVoiceAndReceivedBankRenameTheRows()
{
    DetailWindowRig rig(5);
    rig.window->show();
    auto* type = rig.member<CPopup>(QStringLiteral("cPullDownMenu2495"));
    // A voice with a chorus stored; the edit buffer then made a hall.
    type->setSelection(kChorus1);
    QVERIFY(rig.data().storeEditBuffer(0, 5));
    type->setSelection(kHall1);
    QCOMPARE(shownRows(rig, kA), kHallNames);

    QVERIFY(rig.data().loadToEditBuffer(0, 5, false));
    QCOMPARE(type->buttonText(), QStringLiteral("Chorus 1"));
    QCOMPARE(shownRows(rig, kA), kChorusNames);
    QCOMPARE(type->labels(), QLatin1String(kTypeList));

    // The edit buffer's type changed without a word to the windows; the refresh that ends a
    // received bank shows it.
    rig.api()->MAPI_suspendNotifications(true);
    QCOMPARE(rig.api()->MAPI_setIndParam(0x40, 0, 3, kHall1, 0, IMemAPI::ePostNothing), 0L);
    rig.api()->MAPI_suspendNotifications(false);
    QCOMPARE(shownRows(rig, kA), kChorusNames);
    rig.document().requestUserVoiceBulk(1);
    rig.deliverReplies();
    QCoreApplication::processEvents();
    QCOMPARE(type->buttonText(), QStringLiteral("Hall 1"));
    QCOMPARE(shownRows(rig, kA), kHallNames);
    QCOMPARE(type->labels(), QLatin1String(kTypeList));
}

void TestEffectDialogs::badInputWritesNothingAndBindsNothingElse()
{
    DetailWindowRig rig(5);
    rig.window->show();
    auto* type = rig.member<CPopup>(QStringLiteral("cPullDownMenu2495"));
    type->setSelection(kHall1);
    rig.port.messages.clear();
    const QList<TControl> controls = effectControls(kA);

    // A type value past the list is refused: nothing changes.
    QVERIFY(rig.api()->MAPI_setIndParam(0x40, 0, 3, 129, 0, IMemAPI::ePostNothing) != 0);
    rig.helper()->slotUpdateTabs();
    QCOMPARE(type->buttonText(), QStringLiteral("Hall 1"));
    QCOMPARE(shownRows(rig, kA), kHallNames);

    // A drum voice in the edit buffer: the window keeps its normal voice's parameters and
    // refreshes without writing anything.
    QVERIFY(rig.data().loadToEditBuffer(2, 0, false));
    rig.port.messages.clear();
    rig.helper()->slotOnEditBufferLoaded(2, 0);
    QVERIFY(rig.port.messages.isEmpty());
    QCOMPARE(shownRows(rig, kA), kHallNames);
    for (const TControl& control : controls)
        QCOMPARE(boundTo(rig.member(control.name)), hex("4003") + char(control.parameter));
}

void TestEffectDialogs::returnPageKeepsItsRowsForEveryType_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QStringList>("captions");
    const QStringList reverb{"Return", "Pan"};
    const QStringList chorus{"Return", "Pan", "Send Chorus To Reverb"};
    QTest::newRow("normal reverb") << Detail::kNormalVoice.reverb << reverb;
    QTest::newRow("normal chorus") << Detail::kNormalVoice.chorus << chorus;
    QTest::newRow("board reverb") << Detail::kBoardVoice.reverb << reverb;
    QTest::newRow("board chorus") << Detail::kBoardVoice.chorus << chorus;
    QTest::newRow("drum reverb") << Detail::kDrumVoice.reverb << reverb;
    QTest::newRow("drum chorus") << Detail::kDrumVoice.chorus << chorus;
}

void TestEffectDialogs::returnPageKeepsItsRowsForEveryType()
{
    QFETCH(int, id);
    QFETCH(QStringList, captions);
    DetailWindowRig rig(id);
    rig.window->show();
    const TEffectForm& form = *formOfId(id);
    auto* type = rig.member<CPopup>(numbered("cPullDownMenu", form.base + 1));
    QCOMPARE(type->labels(), QLatin1String(kTypeList));
    QWidget* page = rig.page("tab0_2");
    for (int value : {0, kHall1, kChorus1, kThru}) {
        type->setSelection(value);
        for (int k = 0; k < int(captions.size()); ++k) {
            auto* label = rig.member<QLabel>(numbered("textLabel", form.base + 67 + 2 * form.returnRows + k));
            QCOMPARE(label->text(), captions[k]);
            QVERIFY(!label->isHidden());
            QWidget* field = rig.member(numbered("cTextSlider", form.base + 67 + 2 * k));
            QVERIFY(!field->isHidden());
            QCOMPARE(rig.helper()->labelOf(page, field), label);
            // The send row's label is 15 pixels above its controls, the others' 16.
            QCOMPARE(field->y() - label->y(), k == 2 ? 15 : 16);
        }
    }
    // The first page's names follow the type; a hall in the reverb's first row.
    type->setSelection(kHall1);
    QCOMPARE(shownRows(rig, form), kHallNames);
}

void TestEffectDialogs::boardElementFieldStepReachesTheInstrument()
{
    DetailWindowRig rig(Detail::kBoardVoice.own);
    rig.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
    auto* field = rig.member<CTextSlider>(QStringLiteral("cTextSlider2453"));
    auto* fader = rig.member<CFader>(QStringLiteral("cFader2454"));
    QTest::keyClick(field, Qt::Key_Home);
    rig.port.messages.clear();
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(field->width() / 2, 2));
    // The board element's velocity sense depth: 4C 10 04.
    QCOMPARE(rig.port.messages, QList<QByteArray>{hex("f043107f004c100401f7")});
    QCOMPARE(fader->value(), 1);
}

void TestEffectDialogs::compareModeGreysBothPages()
{
    DetailWindowRig rig(Detail::kNormalVoice.chorus);
    auto* field = rig.member<CTextSlider>(QStringLiteral("cTextSlider2700"));
    auto* send = rig.member<CTextSlider>(QStringLiteral("cTextSlider2769"));
    QWidget* type = rig.member(QStringLiteral("cPullDownMenu2699"));
    rig.data().setCompareMode(true);
    for (CTextSlider* value : {field, send}) {
        QVERIFY(!value->isEnabled());
        QCOMPARE(value->palette().color(value->foregroundRole()), QColor(128, 128, 128));
    }
    QVERIFY(!type->isEnabled());
    rig.data().setCompareMode(false);
    for (CTextSlider* value : {field, send}) {
        QVERIFY(value->isEnabled());
        QCOMPARE(value->palette().color(value->foregroundRole()), QColor(0, 255, 255));
    }
    QVERIFY(type->isEnabled());
}

QTEST_MAIN(TestEffectDialogs)
#include "tst_effectdialogs.moc"
