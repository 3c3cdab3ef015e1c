// The voice edit window at run time, bound to the real console on the installed definition set:
// the page that follows the edit buffer, knobs and keyboards that reach the instrument, names,
// the compare look, the caption and tool bar, the selector lists and the expansion-board voice
// selection, and what the window does with input it cannot use.

#include "appserver.h"
#include "consolerig.h"
#include "fakeclientservices.h"
#include "fakedialogs.h"
#include "fakevoicedata.h"
#include "hotspotlabel.h"
#include "iquarnvoicedata.h"
#include "keyboard.h"
#include "memapilocker.h"
#include "moduleguids.h"
#include "nameeditor.h"
#include "pixmapswitcher.h"
#include "popup.h"
#include "quarnimemapiqobject.h"
#include "siminstrument.h"
#include "simport.h"
#include "synthmemory.h"
#include "voiceeditextensions.h"
#include "voiceeditpictures.h"

#include <QAbstractButton>
#include <QFrame>
#include <QPointer>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <functional>

namespace {

// What followed the edit buffer's dump that goes whole before a session's first change or note
// (the instrument may hold a voice of its own): the bulk dumps (F0 43 0n ...) at the start are
// left out. Without them the first message says so, and the comparison fails.
QList<QByteArray> afterTheEditBufferWhole(const QList<QByteArray>& sent)
{
    // Messages are skipped while the first byte is F0 and the high half of the third byte is 0. F0
    // 43 00 is skipped, and F0 43 10, a parameter change, stops the loop. The casts to quint8
    // matter because a plain char may be signed, and 0xF0 would then compare as -16.
    qsizetype first = 0;
    while (first < sent.size() && sent.at(first).size() > 2 && quint8(sent.at(first).at(0)) == 0xF0
           && (quint8(sent.at(first).at(2)) & 0xF0) == 0x00)
        ++first;
    if (first == 0)
        return QList<QByteArray>{QByteArrayLiteral("no edit buffer before")} + sent;
    // If nothing but dumps was sent, the result is an empty list.
    return sent.mid(first);
}

// Voice banks of the installed set.
constexpr short kNormalUser = 0;
constexpr short kDrumUser = 2;
constexpr short kBoardUser = 3;
// A bank number is not a page number: banks 2 and 11 both hold drum voices and lead to page 1.
constexpr short kDrumPreset = 11;

// The board selector's entries in the installed set.
const QString kBoards = QStringLiteral(
    "----------;XPB300-B2;XPB300-B6;XPB300-B3;XPB300-B5;XPB300-B7;XPB300-B4;XPB300-B1");
// The position in kBoards, counted from 0 with the dashes as entry 0. The window reports a board
// as this position minus one, so this board is number 1 in its signals.
constexpr int kBoardB6 = 2;

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// The window, with client services, bound to the real console; the console knows the client
// services too, as the shell sets it up (compare mode needs them).
struct BoundWindow {
    // The members are built in this order and destroyed in reverse. The pictures must be there
    // before the window is built, and the window, which holds a pointer to the services, must go
    // before them.
    TVoiceEditPictures pictures;
    ConsoleRig rig;
    FakeClientServices services;
    VoiceEditIEditorExtensions window{nullptr, &services};

    // editSet is handed to the rig together with the installed set, so a test can alter the
    // definition files before the console is used. An empty function leaves the set as it is.
    explicit BoundWindow(const std::function<void(const TInstalledBundle&)>& editSet = {})
        : rig(ConsoleRig::Set::Installed, editSet)
    {
        // The console gets its port, preferences and client services before the window is bound to
        // it, so the window already meets a complete console when it reads its first values.
        rig.api()->MAPI_associate(&rig.port, &rig.prefs, 0, &services);
        window.EX_postInitialize(rig.api());
    }

    IQuarnVoiceData& data() const
    {
        // The same console object is reached through this interface for its voice data and through
        // document() for its signals. The casts are not checked: a console without these types
        // would crash the test at once.
        return *dynamic_cast<IQuarnVoiceData*>(rig.api()->MAPI_qself());
    }
    QuarnIMemAPIQObject& document() const
    {
        return *qobject_cast<QuarnIMemAPIQObject*>(rig.api()->MAPI_qself());
    }
    template <class T = QWidget>
    T* member(const char* name) const
    {
        T* widget = window.member<T>(QString::fromLatin1(name));
        if (!widget)
            qFatal("the window has no %s", name);
        // A missing child ends the whole run, because every caller uses the returned pointer
        // without a check.
        return widget;
    }
    CNameEditor* nameEditor(int type) const
    {
        // The index is the voice type, which is also the page number: 0 normal, 1 drum, 2 board
        // voice.
        static const char* const names[] = {"cNameEditorNormal", "cNameEditorDrum",
                                            "cNameEditorPlugin"};
        return member<CNameEditor>(names[type]);
    }
    int page() const { return member<QStackedWidget>("widgetStack")->currentIndex(); }
    QString labels(const char* selector) const { return member<CPopup>(selector)->labels(); }

    // Loads a stored voice of the bank into the edit buffer through the console.
    void load(short bank, short voice = 0) { QVERIFY(data().loadToEditBuffer(bank, voice, false)); }
    // Accepts a name as the user does: the text, then the end of the edit.
    void acceptName(int type, const QString& text) const
    {
        // The qualified call uses the line edit's own setText(), so the text is put in without
        // going through anything CNameEditor may add.
        nameEditor(type)->QLineEdit::setText(text);
        // The signal is emitted by hand and takes the place of the user's Return key.
        emit nameEditor(type)->acceptEdit();
    }
    // A board voice in the edit buffer and a board chosen on its page.
    void chooseBoard(int index)
    {
        // The board voice must be loaded first, so that the choice below is made for a voice that
        // has a board.
        load(kBoardUser);
        member<CPopup>("cPluginBoardName")->setSelection(index);
    }
};

} // namespace

// Most tests drive the window through BoundWindow and the real console, then look at three places:
// what the window shows, what the console holds and what went out through the port. Messages from
// the set-up are cleared first, so that only the step under test counts.
class TestVoiceEditBehaviour : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // This runs once before the first test function, so the server instance exists before any
    // window is built.
    void initTestCase() { CAppServer::Instance(); }

    void pageFollowsEditBuffer_data();
    void pageFollowsEditBuffer();
    void unknownVoiceTypeLeavesWindowAlone();
    void knobOnOpenWindowReachesInstrument_data();
    void knobOnOpenWindowReachesInstrument();
    void keyboardsSitInTheWell();
    void keyboardPlaysOnPreferredChannel_data();
    void keyboardPlaysOnPreferredChannel();

    void compareLook();
    void nameAcceptance_data();
    void nameAcceptance();
    void typedYenShowsBackslash();
    void nameTypedAfterOneClickReachesInstrument_data();
    void nameTypedAfterOneClickReachesInstrument();
    void warningBoxGuards_data();
    void warningBoxGuards();
    void abortShowsConsoleName();

    void loadKeepsDirtyFlagAndSendsNothing_data();
    void loadKeepsDirtyFlagAndSendsNothing();
    void loadInitialisesBoardData_data();
    void loadInitialisesBoardData();
    void arpeggioLabel_data();
    void arpeggioLabel();
    void categoryPicture_data();
    void categoryPicture();
    void captionFollowsNameAndDirtyFlag();
    void toolBarButtonsShown();
    void unresolvedAddressGetsOneEntry_data();
    void unresolvedAddressGetsOneEntry();

    void boardCascade_data();
    void boardCascade();
    void nativeParamClickUsesCachedSelection();
    void boardVoiceRenames_data();
    void boardVoiceRenames();
    void unusableBoardVoiceList_data();
    void unusableBoardVoiceList();
};

void TestVoiceEditBehaviour::pageFollowsEditBuffer_data()
{
    QTest::addColumn<short>("bank");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("captionStart");
    QTest::newRow("normal user") << kNormalUser << 0 << "Normal - ";
    QTest::newRow("drum user") << kDrumUser << 1 << "Drum - ";
    QTest::newRow("board user") << kBoardUser << 2 << "Plugin - ";
    QTest::newRow("drum preset") << kDrumPreset << 1 << "Drum - ";
}

void TestVoiceEditBehaviour::pageFollowsEditBuffer()
{
    QFETCH(short, bank);
    QFETCH(int, page);
    QFETCH(QString, captionStart);
    BoundWindow bound;
    // Start from another page than the one expected.
    bound.load(page == 1 ? kBoardUser : kDrumUser);
    // If the window already stood on the expected page, the test would pass even if loading
    // switched nothing.
    QVERIFY(bound.page() != page);
    {
        // Named as a receive names it: a preset voice cannot be renamed through the console.
        TMemAPILocker lock(bound.rig.console);
        bound.rig.console->synthMemory()->SetVoiceName(bank, 1, QStringLiteral("Loaded"));
    }
    // Voice 1 is the one renamed above; the set-up loaded voice 0, so the name also proves that
    // the window took over the new voice.
    bound.load(bank, 1);
    QCOMPARE(bound.page(), page);
    QCOMPARE(bound.window.currentVoiceType(), page);
    // The name comes back padded with blanks to ten characters, so it is trimmed before the
    // comparison.
    QCOMPARE(bound.nameEditor(page)->text().trimmed(), QStringLiteral("Loaded"));
    QVERIFY2(bound.window.windowTitle().startsWith(captionStart),
             qPrintable(bound.window.windowTitle()));
}

void TestVoiceEditBehaviour::unknownVoiceTypeLeavesWindowAlone()
{
    TVoiceEditPictures pictures;
    // A fake console is used because its document lets the test set a voice type that no page
    // belongs to.
    TFakeVoiceDataMemAPI console;
    console.document.editType = 1;
    VoiceEditIEditorExtensions window(nullptr, nullptr);
    window.EX_postInitialize(&console);
    auto* stack = window.member<QStackedWidget>(QStringLiteral("widgetStack"));
    QCOMPARE(stack->currentIndex(), 1);
    QCOMPARE(window.member<QLineEdit>(QStringLiteral("cNameEditorDrum"))->text(),
             QStringLiteral("Fake"));

    // The pages are 0 to 2, so 3 is the first type without one. The name changes too, so a window
    // that copied it in spite of the type would give itself away.
    console.document.editType = 3;
    console.document.editName = QStringLiteral("Garbage");
    console.document.changes.clear();
    window.OnEditBufferLoaded(-1, -1);
    QCOMPARE(stack->currentIndex(), 1);
    QCOMPARE(window.currentVoiceType(), 1);
    for (const char* editor : {"cNameEditorNormal", "cNameEditorDrum", "cNameEditorPlugin"})
        QVERIFY(!window.member<QLineEdit>(QString::fromLatin1(editor))->text().contains("Garbage"));
    QCOMPARE(console.document.changes, QStringList());
    // The suppression must be back at 0, so leaving the load early may not keep the window's
    // messages blocked.
    QCOMPARE(console.document.midiSuppression, 0);
    QVERIFY(console.writes().isEmpty());
    // Nor does an aborted edit take over the unknown type.
    window.cNameEditor_abortChanged();
    QCOMPARE(window.currentVoiceType(), 1);
}

void TestVoiceEditBehaviour::knobOnOpenWindowReachesInstrument_data()
{
    QTest::addColumn<short>("bank");
    QTest::addColumn<QString>("knob");
    QTest::addColumn<QList<QByteArray>>("messages");
    QTest::addColumn<QByteArray>("address");
    // In these messages the three bytes after F0 43 10 7F 00 are the address, the next is the
    // value, and F7 ends the message. Home sends 00 and Up sends 01. The three voice types differ
    // in the first address byte: 40, 46 and 4C.
    QTest::newRow("normal volume")
        << kNormalUser << "AmpVolumeNormal"
        << QList<QByteArray>{hex("f043107f0040000100f7"), hex("f043107f0040000101f7")}
        << hex("400001");
    QTest::newRow("drum volume")
        << kDrumUser << "AmpVolumeDrum"
        << QList<QByteArray>{hex("f043107f0046000000f7"), hex("f043107f0046000001f7")}
        << hex("460000");
    QTest::newRow("board voice volume")
        << kBoardUser << "AmpVolumePlugin"
        << QList<QByteArray>{hex("f043107f004c000000f7"), hex("f043107f004c000001f7")}
        << hex("4c0000");
}

void TestVoiceEditBehaviour::knobOnOpenWindowReachesInstrument()
{
    QFETCH(short, bank);
    QFETCH(QString, knob);
    QFETCH(QList<QByteArray>, messages);
    QFETCH(QByteArray, address);
    // The instrument and its port are declared before the window's fixture and so outlive it; the
    // console keeps using the port given to it below.
    SimInstrument sim;
    SimPort port(sim);
    BoundWindow bound;
    // The simulated instrument reads the same definition folder as the console, so both agree on
    // the addresses.
    QVERIFY(sim.Load(bound.rig.bundle.folder));
    // This second association replaces the rig's own port, so that the messages reach the
    // simulated instrument.
    bound.rig.api()->MAPI_associate(&port, &bound.rig.prefs, 0, nullptr);
    bound.load(bank);
    bound.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bound.window));
    QWidget* control = bound.window.member(knob);
    QVERIFY(control && control->isVisible());
    // Whatever the load sent is dropped here, so the list holds the messages caused by the two
    // keys.
    port.messages.clear();
    QTest::keyClick(control, Qt::Key_Home);
    QTest::keyClick(control, Qt::Key_Up);
    // The edit buffer's dump goes out ahead of the first change and is cut off before the
    // comparison.
    QCOMPARE(afterTheEditBufferWhole(port.messages), messages);
    // This reads the value back at the instrument: a message can look right and still not be
    // accepted there.
    QCOMPARE(sim.ParameterBytes(0, address), hex("01"));
}

void TestVoiceEditBehaviour::keyboardsSitInTheWell()
{
    BoundWindow bound;
    for (const char* frame : {"frame0", "frame1", "frame2"}) {
        // The search stops at direct children, so the keyboard must belong to the frame itself;
        // its geometry is then relative to that frame. 520 by 33 is also the size of the keyboard
        // picture.
        const QList<CKeyboard*> keyboards =
            bound.member<QFrame>(frame)->findChildren<CKeyboard*>(Qt::FindDirectChildrenOnly);
        QCOMPARE(keyboards.size(), 1);
        QCOMPARE(keyboards.first()->geometry(), QRect(8, 375, 520, 33));
    }
}

void TestVoiceEditBehaviour::keyboardPlaysOnPreferredChannel_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<QList<QByteArray>>("messages");
    // The low half of the status byte is the channel modulo 16, so 16 becomes 0, 3 stays 3 and 1
    // stays 1. In 90 3C 64 the note is 3C, which is 60, with velocity 100; 80 starts the matching
    // note-off.
    QTest::newRow("16 is channel index 0")
        << 16 << QList<QByteArray>{hex("903c64"), hex("803c64")};
    QTest::newRow("3") << 3 << QList<QByteArray>{hex("933c64"), hex("833c64")};
    QTest::newRow("1") << 1 << QList<QByteArray>{hex("913c64"), hex("813c64")};
}

void TestVoiceEditBehaviour::keyboardPlaysOnPreferredChannel()
{
    QFETCH(int, channel);
    QFETCH(QList<QByteArray>, messages);
    BoundWindow bound;
    bound.rig.prefs.values[519] = channel;
    bound.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bound.window));
    auto* keyboard = bound.member<QFrame>("frame0")->findChild<CKeyboard*>();
    // A keyboard on a page that is not shown would make the test meaningless, so its visibility is
    // checked before the click.
    QVERIFY(keyboard && keyboard->isVisible());
    QRect key, upper;
    bool black = false;
    QVERIFY(CKeyboard::GetKeyRectangles(60, key, upper, black));
    bound.rig.port.messages.clear();
    // The centre of the main rectangle lies in the lower part of the key, away from the black
    // keys.
    QTest::mousePress(keyboard, Qt::LeftButton, {}, key.center());
    QTest::mouseRelease(keyboard, Qt::LeftButton, {}, key.center());
    // The rig's instrument holds the edit buffer: the note goes alone.
    QCOMPARE(bound.rig.port.messages, messages);
}

void TestVoiceEditBehaviour::compareLook()
{
    BoundWindow bound;
    // Four lamps stand for the rest, with both kinds and the elements 1, 2 and 4 among them.
    const QList<QWidget*> lamps = {
        bound.member("el1_efa_lightNormal"), bound.member("el1_efb_lightNormal"),
        bound.member("el2_efa_lightNormal"), bound.member("el4_efb_lightNormal")};
    // A failing QCOMPARE returns from this lambda only; the test is still marked as failed, but
    // the calls after it go on.
    const auto check = [&](bool comparing) {
        const QColor colour = comparing ? QColor(128, 128, 128) : QColor(0, 255, 255);
        // All three name fields must change, also those on pages that are not shown, since the
        // page can change later.
        for (int type = 0; type < 3; ++type) {
            CNameEditor* editor = bound.nameEditor(type);
            QCOMPARE(editor->isReadOnly(), comparing);
            QCOMPARE(editor->palette().color(editor->foregroundRole()), colour);
        }
        for (QWidget* lamp : lamps)
            QCOMPARE(lamp->isEnabled(), !comparing);
        int labels = 0;
        for (CHotspotLabel* label : bound.window.findChildren<CHotspotLabel*>()) {
            QCOMPARE(label->isEnabled(), !comparing);
            ++labels;
        }
        // The count guards the loop above: if the search found no labels, the loop would check
        // nothing and still pass.
        QCOMPARE(labels, 6);
        QCOMPARE(bound.window.voiceSyncEnabled(), !comparing);
    };
    check(false);
    // The signal comes from the console's document, as it does for the window in use, so the
    // connection made at binding is tested as well.
    emit bound.document().enterCompareMode(true);
    check(true);
    // Leaving compare mode must restore all of it; the colour, for example, goes from grey back to
    // cyan.
    emit bound.document().enterCompareMode(false);
    check(false);
}

void TestVoiceEditBehaviour::nameAcceptance_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("warned");
    // The edit buffer holds the name padded with blanks to its ten characters, and the field
    // shows what it holds.
    QTest::newRow("ASCII") << "Piano 2" << "Piano 2   " << "Piano 2   " << false;
    // U+00E9 is in Latin-1 but not in ASCII, so the name is refused as a whole. The field goes
    // back to the earlier name without its padding, while the edit buffer still holds the padded
    // one.
    QTest::newRow("accented Latin-1 letter")
        << QString::fromUtf8("Caf\u00e9") << "Good One" << "Good One  " << true;
    // The yen sign is U+00A5, outside ASCII too, but it is turned into a backslash before the
    // check and so passes without a warning.
    QTest::newRow("yen sign") << QString::fromUtf8("Yen\u00a5") << "Yen\\      "
                              << "Yen\\      " << false;
    // A letter outside Latin-1 becomes a question mark, which is ASCII, so this name is accepted
    // in its changed form.
    QTest::newRow("beyond Latin-1") << QString::fromUtf8("\u03a9mega") << "?mega     "
                                    << "?mega     " << false;
}

void TestVoiceEditBehaviour::nameAcceptance()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, stored);
    QFETCH(bool, warned);
    BoundWindow bound;
    // The fake takes the place of the real message box, which would otherwise wait for a click.
    FakeDialogs dialogs;
    // A good name is stored first, so that a refused one has something definite to fall back to.
    bound.acceptName(0, QStringLiteral("Good One"));
    QCOMPARE(bound.data().getEditVoiceName(), QStringLiteral("Good One  "));
    bound.rig.port.messages.clear();

    bound.acceptName(0, typed);
    QCOMPARE(bound.nameEditor(0)->text(), shown);
    QCOMPARE(bound.data().getEditVoiceName(), stored);
    QCOMPARE(dialogs.messages.size(), warned ? 1 : 0);
    if (warned) {
        const ShownMessage& box = dialogs.messages.first();
        QCOMPARE(box.icon, QMessageBox::Warning);
        QCOMPARE(box.parent, static_cast<QWidget*>(&bound.window));
        QCOMPARE(box.caption, QStringLiteral("KT5/KT7 Editor"));
        QCOMPARE(box.text, QStringLiteral("Use the ASCII characters only"));
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        // A refused name must send nothing to the instrument.
        QVERIFY(bound.rig.port.messages.isEmpty());
    } else {
        QVERIFY(!bound.rig.port.messages.isEmpty());
    }
}

void TestVoiceEditBehaviour::typedYenShowsBackslash()
{
    BoundWindow bound;
    CNameEditor* editor = bound.nameEditor(0);
    editor->clear();
    // The yen sign is typed as a key here, without accepting the name: the replacement happens
    // while typing, not at the end of the edit.
    QTest::keyClicks(editor, QStringLiteral("A") + QChar(0xA5) + QStringLiteral("B"));
    QCOMPARE(editor->text(), QStringLiteral("A\\B"));
}

// One click in the name field selects the whole name, so typing replaces it; Return sends the
// name characters, a shorter name padded with blanks as the instrument's own names are.
void TestVoiceEditBehaviour::nameTypedAfterOneClickReachesInstrument_data()
{
    QTest::addColumn<short>("bank");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<QByteArray>>("messages");
    QTest::addColumn<QByteArray>("name");   // the edit buffer's name characters at the instrument
    // The characters that differ from "Init Voice" are sent.
    QTest::newRow("normal, shorter name")
        << kNormalUser << 0 << "Bass"
        << QList<QByteArray>{hex("f043107f0040700042f7"), hex("f043107f0040700161f7"),
                             hex("f043107f0040700273f7"), hex("f043107f0040700373f7"),
                             hex("f043107f0040700520f7"), hex("f043107f0040700620f7"),
                             hex("f043107f0040700720f7"), hex("f043107f0040700820f7"),
                             hex("f043107f0040700920f7")}
        << QByteArray("Bass      ");
    // Position 7 is missing because both names have an "i" there. The drum voice uses 46 as its
    // first address byte where the normal voice uses 40.
    QTest::newRow("drum, ten characters")
        << kDrumUser << 1 << "Dance Kit2"
        << QList<QByteArray>{hex("f043107f0046700044f7"), hex("f043107f0046700161f7"),
                             hex("f043107f004670026ef7"), hex("f043107f0046700363f7"),
                             hex("f043107f0046700465f7"), hex("f043107f0046700520f7"),
                             hex("f043107f004670064bf7"), hex("f043107f0046700874f7"),
                             hex("f043107f0046700932f7")}
        << QByteArray("Dance Kit2");
}

void TestVoiceEditBehaviour::nameTypedAfterOneClickReachesInstrument()
{
    QFETCH(short, bank);
    QFETCH(int, type);
    QFETCH(QString, typed);
    QFETCH(QList<QByteArray>, messages);
    QFETCH(QByteArray, name);
    SimInstrument sim;
    SimPort port(sim);
    BoundWindow bound;
    // The instrument starts with blank memory, so the name read from it at the end can only have
    // come from the messages.
    QVERIFY(sim.Load(bound.rig.bundle.folder, SimInstrument::Memory::Blank));
    bound.rig.api()->MAPI_associate(&port, &bound.rig.prefs, 0, &bound.services);
    bound.load(bank);
    bound.window.show();
    QVERIFY(QTest::qWaitForWindowActive(&bound.window));
    CNameEditor* editor = bound.nameEditor(type);
    // The expected messages are the differences from this very name, so the test stops here if the
    // voice starts with another one.
    QCOMPARE(editor->text(), QStringLiteral("Init Voice"));
    port.messages.clear();

    // The click falls near the left edge of the field, on the text. It must be a single click,
    // because the selection has to come from the field itself and not from a double click.
    QTest::mouseClick(editor, Qt::LeftButton, {}, QPoint(4, editor->height() / 2));
    QVERIFY(editor->hasFocus());
    QCOMPARE(editor->text(), QStringLiteral("Init Voice"));   // shown as it was
    QCOMPARE(editor->selectedText(), QStringLiteral("Init Voice"));
    QTest::keyClicks(editor, typed);
    // Typing alone sends nothing; the name goes out when Return accepts it.
    QVERIFY(port.messages.isEmpty());
    QTest::keyClick(editor, Qt::Key_Return);

    QCOMPARE(afterTheEditBufferWhole(port.messages), messages);
    // The first address byte is 40 plus six for each voice type: 40 for normal, 46 for drum. The
    // last byte is the character's position in the name.
    const char address[] = {char(0x40 + 6 * type), 0x70, 0x00};
    QByteArray atInstrument;
    for (char position = 0; position < 10; ++position) {
        // The length is given because the last address byte is 0; without it the array would end
        // before that byte.
        QByteArray at(address, 3);
        at[2] = position;
        atInstrument += sim.ParameterBytes(0, at);
    }
    QCOMPARE(atInstrument, name);
}

void TestVoiceEditBehaviour::warningBoxGuards_data()
{
    QTest::addColumn<bool>("closeWindow");
    QTest::newRow("second acceptance while the box is up") << false;
    QTest::newRow("window closed while the box is up") << true;
}

void TestVoiceEditBehaviour::warningBoxGuards()
{
    QFETCH(bool, closeWindow);
    TVoiceEditPictures pictures;
    ConsoleRig rig;
    // The window is made with new because one of the rows deletes it while the box is up.
    auto* window = new VoiceEditIEditorExtensions(nullptr, nullptr);
    window->EX_postInitialize(rig.api());
    FakeDialogs dialogs;
    QPointer<VoiceEditIEditorExtensions> guard(window);
    // The fake dialog runs this while its box counts as open, which stands for what the user or
    // the system can do in that time.
    dialogs.whileShown = [&] {
        if (closeWindow)
            delete window;
        else
            window->cNameEditor_textChanged();
    };
    auto* editor = window->member<CNameEditor>(QStringLiteral("cNameEditorNormal"));
    editor->QLineEdit::setText(QString::fromUtf8("\u00c9t\u00e9"));
    // In the closing row the window is gone when this call comes back from the box, so its handler
    // may not touch a member after that.
    emit editor->acceptEdit();
    // The acceptance made inside the box must be swallowed, so there is still just one message.
    QCOMPARE(dialogs.messages.size(), 1);
    QCOMPARE(guard.isNull(), closeWindow);
    if (!closeWindow) {
        // The busy flag is down again: the next acceptance is handled.
        dialogs.whileShown = {};
        // The same refused text is set again, so a second message proves that the handler runs in
        // full once more.
        editor->QLineEdit::setText(QString::fromUtf8("\u00c9t\u00e9"));
        emit editor->acceptEdit();
        QCOMPARE(dialogs.messages.size(), 2);
        delete window;
    }
}

void TestVoiceEditBehaviour::abortShowsConsoleName()
{
    BoundWindow bound;
    bound.load(kDrumUser);
    bound.acceptName(1, QStringLiteral("Kit 9"));
    // This text is never accepted, so the console still holds "Kit 9", and the field must be
    // refilled from there.
    bound.nameEditor(1)->QLineEdit::setText(QStringLiteral("Half typed"));
    emit bound.nameEditor(1)->abortEdit();
    // The name comes back as the console stores it, five characters and five blanks.
    QCOMPARE(bound.nameEditor(1)->text(), QStringLiteral("Kit 9     "));
    QCOMPARE(bound.window.currentVoiceType(), 1);
}

void TestVoiceEditBehaviour::loadKeepsDirtyFlagAndSendsNothing_data()
{
    QTest::addColumn<bool>("dirty");
    // Both states are tested because the load may neither set the flag nor clear it: its own
    // writes must leave it as they found it.
    QTest::newRow("clean") << false;
    QTest::newRow("dirty") << true;
}

void TestVoiceEditBehaviour::loadKeepsDirtyFlagAndSendsNothing()
{
    QFETCH(bool, dirty);
    BoundWindow bound;
    bound.data().setEditBufferDirty(dirty);
    bound.rig.port.messages.clear();
    // The slot is called directly, so the console itself loads nothing and a changed flag or a
    // message can only come from the window.
    bound.window.OnEditBufferLoaded(-1, -1);
    QCOMPARE(bound.data().isEditBufferDirty(), dirty);
    // The window's own writes during the load reach no instrument.
    QCOMPARE(bound.rig.port.messages, QList<QByteArray>());
}

void TestVoiceEditBehaviour::loadInitialisesBoardData_data()
{
    QTest::addColumn<short>("category");
    QTest::addColumn<short>("voice");
    QTest::addColumn<int>("unisonSwitch"); // the board's first native parameter afterwards
    // The board data is initialised unless one of the two arguments is -2. The second and third
    // rows show that -2 is enough in either place.
    QTest::newRow("(-1, -1) initialises") << short(-1) << short(-1) << 0;
    QTest::newRow("(-2, 5) skips") << short(-2) << short(5) << 1;
    QTest::newRow("(5, -2) skips") << short(5) << short(-2) << 1;
    QTest::newRow("(-2, -2) skips") << short(-2) << short(-2) << 1;
}

void TestVoiceEditBehaviour::loadInitialisesBoardData()
{
    QFETCH(short, category);
    QFETCH(short, voice);
    QFETCH(int, unisonSwitch);
    BoundWindow bound;
    bound.chooseBoard(kBoardB6);
    IMemAPI* api = bound.rig.api();
    // The arguments are the first, the last and then the middle address byte, so this writes 1 to
    // the address 4C 20 00.
    api->MAPI_setIndParam(0x4C, 0x00, 0x20, 1, ~0u, IMemAPI::ePostMarkSendDirty);
    // If the value had not been stored, the first row would find 0 afterwards without any
    // initialisation, so it is checked first.
    QCOMPARE(api->MAPI_getIndParam(0x4C, 0x00, 0x20, false, nullptr), 1);
    bound.window.OnEditBufferLoaded(category, voice);
    QCOMPARE(api->MAPI_getIndParam(0x4C, 0x00, 0x20, false, nullptr), unisonSwitch);
}

void TestVoiceEditBehaviour::arpeggioLabel_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    // The numbers 0 to 1786 are preset types and 8192 to 8447 are the 256 user types: 8192 is User
    // 1, and 8192 + 255 = 8447 is User 256. The rows sit on both sides of each limit; a number in
    // the gap or beyond the end gives an empty label.
    QTest::newRow("0") << 0 << "Preset\nAp 001";
    QTest::newRow("1786") << 1786 << "Preset\nCo 111";
    QTest::newRow("1787") << 1787 << "";
    QTest::newRow("8191") << 8191 << "";
    QTest::newRow("8192") << 8192 << "User\nUser 1";
    QTest::newRow("8447") << 8447 << "User\nUser 256";
    QTest::newRow("8448") << 8448 << "";
}

void TestVoiceEditBehaviour::arpeggioLabel()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    BoundWindow bound;
    auto* label = bound.member<CHotspotLabel>("cHotspotLabelArpeggioBankTypeNormal");
    // The text set here shows that a number without a name really clears the label and does not
    // just leave it alone.
    label->setText(QStringLiteral("before"));
    // The normal voice's arpeggio type, 40 70 14.
    bound.rig.api()->MAPI_setIndParam(0x40, 0x14, 0x70, type, ~0u, IMemAPI::ePostMarkSendDirty);
    bound.window.arpChangedNormal(type);
    QCOMPARE(label->text(), text);
}

void TestVoiceEditBehaviour::categoryPicture_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("frame"); // the picture's frame afterwards
    QTest::newRow("none") << 0 << 0;
    QTest::newRow("Pd") << 10 << 10;
    // The picture has 17 frames, 0 to 16, so 16 is the last category with a frame and 17 the first
    // without one.
    QTest::newRow("Co, the last") << 16 << 16;
    // A category the pictures do not know leaves the picture as it was.
    QTest::newRow("no picture") << 17 << 3;
    QTest::newRow("far beyond") << 200 << 3;
}

// The page's category picture shows the voice's category in the frame of its value (the pictures
// follow the definition set's category list); a value without a picture changes nothing on the
// screen and sends nothing to the instrument.
void TestVoiceEditBehaviour::categoryPicture()
{
    QFETCH(int, category);
    QFETCH(int, frame);
    BoundWindow bound;
    bound.load(kNormalUser);
    auto* picture = bound.member<CPixmapSwitcher>("cVoiceCategoryPixmapNormal");
    QCOMPARE(picture->nSubImages(), 17);
    auto* selector = bound.member<CPopup>("CPullDownMenuNormalCat");
    // Category 3 is set first, through the address of the selector itself. It is the frame that
    // must still be shown after an unknown category, and it differs from the frames expected in
    // the other rows.
    bound.rig.api()->MAPI_setIndParam(selector->element, selector->param, selector->channel, 3, ~0u,
                                  IMemAPI::ePostMarkSendDirty);
    QCOMPARE(picture->getCurrentImageID(), 3);
    bound.rig.port.messages.clear();
    // Known categories take the full way through the console. The unknown ones are handed straight
    // to the window's slot, so the test does not depend on what the console does with a value
    // outside the list.
    if (category <= 16)
        bound.rig.api()->MAPI_setIndParam(selector->element, selector->param, selector->channel,
                                      category, ~0u, IMemAPI::ePostMarkSendDirty);
    else
        bound.window.voiceCategoryChangedNormal(category);
    QCOMPARE(picture->getCurrentImageID(), frame);
    if (category > 16)
        QCOMPARE(bound.rig.port.messages, QList<QByteArray>());
}

void TestVoiceEditBehaviour::captionFollowsNameAndDirtyFlag()
{
    BoundWindow bound;
    bound.acceptName(0, QStringLiteral("Capt"));
    // The flag is put down explicitly, so the first caption does not depend on what accepting a
    // name does to it.
    bound.data().setEditBufferDirty(false);
    // The caption is built from the voice type, the name without its padding and the page; the
    // star at the end stands for unsaved changes.
    QCOMPARE(bound.window.windowTitle(), QStringLiteral("Normal - Capt - Common"));
    bound.data().setEditBufferDirty(true);
    QCOMPARE(bound.window.windowTitle(), QStringLiteral("Normal - Capt - Common*"));
    bound.load(kDrumUser);
    bound.acceptName(1, QStringLiteral("Kit"));
    bound.data().setEditBufferDirty(false);
    QCOMPARE(bound.window.windowTitle(), QStringLiteral("Drum - Kit - Common"));
}

void TestVoiceEditBehaviour::toolBarButtonsShown()
{
    BoundWindow bound;
    QToolBar bar;
    QWidget group(&bar);
    // This button sits one level deeper than the other two, so the window must search the whole
    // tool bar and not just its direct children.
    auto* store = new QToolButton(&group);
    store->setObjectName(QStringLiteral("StoreButton"));
    auto* compare = new QToolButton(&bar);
    compare->setObjectName(QStringLiteral("CompareButton"));
    auto* other = new QToolButton(&bar);
    other->setObjectName(QStringLiteral("OtherButton"));
    for (QToolButton* button : {store, compare, other})
        button->hide();
    // The window finds the tool bar through the client services, where it is listed under its
    // module and editor number.
    bound.services.openEditors[{DialogsModule::guid, DialogsModule::kToolbarEditor}] = &bar;
    bound.window.UpdateUI();
    // isHidden() is asked because the tool bar itself is never shown: isVisible() would be false
    // for all three buttons whatever the window did.
    QVERIFY(!store->isHidden());
    QVERIFY(!compare->isHidden());
    // A button with another name must be left as it was, so the window may not simply show all of
    // them.
    QVERIFY(other->isHidden());
    // A tool bar without them is passed over.
    QToolBar empty;
    bound.services.openEditors[{DialogsModule::guid, DialogsModule::kToolbarEditor}] = &empty;
    bound.window.UpdateUI();
}

void TestVoiceEditBehaviour::unresolvedAddressGetsOneEntry_data()
{
    QTest::addColumn<QString>("selector");
    QTest::addColumn<QString>("address"); // given before binding; empty: the form's
    QTest::newRow("dormant arpeggio bank selector") << "cPullDownMenuNrmComARPBank" << "";
    QTest::newRow("unknown parameter")
        << "CPullDownMenuNormalSubCat" << "00kNormalCommonExtra/kNoSuchParameter";
}

void TestVoiceEditBehaviour::unresolvedAddressGetsOneEntry()
{
    QFETCH(QString, selector);
    QFETCH(QString, address);
    TVoiceEditPictures pictures;
    ConsoleRig rig;
    VoiceEditIEditorExtensions window(nullptr, nullptr);
    auto* popup = window.member<CPopup>(selector);
    QVERIFY(popup);
    if (!address.isEmpty())
        popup->setNamedAddress(address);
    // Binding resolves the addresses, so a different one has to be set before this call.
    window.EX_postInitialize(rig.api());
    QVERIFY(!popup->isConnected());
    // A selector whose address is not found stays unconnected and shows the single entry "0".
    QCOMPARE(popup->labels(), QStringLiteral("0"));
}

void TestVoiceEditBehaviour::boardCascade_data()
{
    QTest::addColumn<int>("board");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("msbList");
    QTest::addColumn<QString>("lsbList");
    QTest::addColumn<QString>("voiceListStart");
    // The first entry of the list stands for no board and must leave all three dependent lists
    // empty.
    QTest::newRow("first entry: no board") << 0 << "----------" << "" << "" << "";
    // The entries are separated by semicolons: this board has one MSB, 64, and two LSBs, 0 and 1.
    // The voices carry a number counted from 1 in front of their names.
    QTest::newRow("XPB300-B6") << kBoardB6 << "XPB300-B6" << "64" << "0;1"
                               << "001: EP A001;002: EP A002;";
}

void TestVoiceEditBehaviour::boardCascade()
{
    QFETCH(int, board);
    QFETCH(QString, name);
    QFETCH(QString, msbList);
    QFETCH(QString, lsbList);
    QFETCH(QString, voiceListStart);
    BoundWindow bound;
    bound.load(kBoardUser);
    QCOMPARE(bound.labels("cPluginBoardName"), kBoards);
    // Away from the board first, so that choosing it is a change.
    auto* boards = bound.member<CPopup>("cPluginBoardName");
    boards->setSelection(board == 0 ? kBoardB6 : 0);
    // The spies start after the preliminary choice above, so they count just the change under
    // test.
    QSignalSpy changed(&bound.window, &VoiceEdit::pluginBoardChanged);
    QSignalSpy nativeClick(&bound.window, &VoiceEdit::pluginNativeParamClick);
    boards->setSelection(board);
    QCOMPARE(changed.size(), 1);
    // The number in the signal is the position minus one: 2 gives 1, and the entry without a board
    // gives -1.
    QCOMPARE(changed.first(), (QList<QVariant>{name, board - 1}));
    QCOMPARE(bound.labels("cPlugMSB"), msbList);
    QCOMPARE(bound.labels("cPlugLSB"), lsbList);
    QCOMPARE(bound.labels("cPlugVoice").left(int(voiceListStart.size())), voiceListStart);
    // The comparison above looks at the first characters only. With an empty expected start it
    // would pass for any list, so the emptiness is checked separately.
    QCOMPARE(bound.labels("cPlugVoice").isEmpty(), voiceListStart.isEmpty());
    // The console holds the board chosen (position 0 is no board).
    QCOMPARE(bound.rig.api()->MAPI_getIndParam(0x4C, 0x40, 0x20, false, nullptr), board);
    // The button reports the board chosen; without a board it must stay silent.
    bound.member<QAbstractButton>("cOnOffButtonNativeParamPlugin")->click();
    if (board == 0)
        QVERIFY(nativeClick.isEmpty());
    else
        QCOMPARE(nativeClick, (QList<QList<QVariant>>{{name, board - 1}}));
}

void TestVoiceEditBehaviour::nativeParamClickUsesCachedSelection()
{
    BoundWindow bound;
    bound.chooseBoard(kBoardB6);
    auto* boards = bound.member<CPopup>("cPluginBoardName");
    auto* button = bound.member<QAbstractButton>("cOnOffButtonNativeParamPlugin");
    QSignalSpy nativeClick(&bound.window, &VoiceEdit::pluginNativeParamClick);
    // The first click reads the selector and keeps the answer for the clicks that follow.
    button->click();
    // The selector moves without a board change reaching the window: the click keeps to the
    // selection read after the last board change.
    {
        // The blocker ends with the block, so the selector can signal again when the next board is
        // chosen.
        const QSignalBlocker quiet(boards);
        boards->setSelection(1);
    }
    button->click();
    const QList<QVariant> b6 = {QStringLiteral("XPB300-B6"), kBoardB6 - 1};
    // Both clicks report number 1, the board at position 2, although the selector already stands
    // at position 1.
    QCOMPARE(nativeClick, (QList<QList<QVariant>>{b6, b6}));
    // A board change makes the next click read the selector again.
    boards->setSelection(7);
    button->click();
    // The board at position 7 is reported as number 6, which shows that the kept answer was
    // dropped.
    QCOMPARE(nativeClick.last(), (QList<QVariant>{QStringLiteral("XPB300-B1"), 6}));
}

void TestVoiceEditBehaviour::boardVoiceRenames_data()
{
    QTest::addColumn<bool>("afterLoad"); // the window has just shown a loaded edit buffer
    QTest::addColumn<bool>("compare");
    QTest::addColumn<bool>("renamed");
    // A board voice passes its name on to the edit buffer only if voice sync is on and the console
    // is not in compare mode. The two other rows take away one condition at a time.
    QTest::newRow("voice sync on") << false << false << true;
    QTest::newRow("right after a load") << true << false << false;
    QTest::newRow("in compare mode") << false << true << false;
}

void TestVoiceEditBehaviour::boardVoiceRenames()
{
    QFETCH(bool, afterLoad);
    QFETCH(bool, compare);
    QFETCH(bool, renamed);
    BoundWindow bound;
    bound.chooseBoard(kBoardB6);
    // The console gives the voice the name of the board's first voice.
    QCOMPARE(bound.data().getEditVoiceName(), QStringLiteral("EP A001   "));
    if (afterLoad)
        bound.window.OnEditBufferLoaded(-1, -1);
    if (compare) {
        bound.data().setCompareMode(true);
        QVERIFY(bound.data().compareMode());
        // Voice sync on all the same: the console's compare mode alone keeps the name.
        bound.window.OnEnterCompareMode(false);
    }
    QCOMPARE(bound.window.voiceSyncEnabled(), !afterLoad);
    const QString before = bound.data().getEditVoiceName();
    // Position 5 is the sixth voice, because positions count from 0 and the numbers in the labels
    // from 1.
    bound.member<CPopup>("cPlugVoice")->setSelection(5);
    const QString expected = renamed ? QStringLiteral("EP A006   ") : before;
    QCOMPARE(bound.data().getEditVoiceName(), expected);
    // The field is checked only outside compare mode; in that mode just the name held by the
    // console counts.
    if (!compare)
        QCOMPARE(bound.nameEditor(2)->text(), expected);
}

void TestVoiceEditBehaviour::unusableBoardVoiceList_data()
{
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<QString>("voiceListStart");
    // A list that declares no entries gives an empty voice selector.
    QTest::newRow("empty voice list") << QByteArray("[vce_list]\r\nsize=1\r\n")
                                      << QByteArray("[vce_list]\r\nsize=0\r\n") << "";
    // The entry 5 keeps its place with an empty name and is shown as "006: ", so the positions of
    // the voices after it do not shift.
    QTest::newRow("voice without a name")
        << QByteArray("5=5,0,EP A006\r\n") << QByteArray("5=5,0,\r\n")
        << "001: EP A001;002: EP A002;003: EP A003;004: EP A004;005: EP A005;006: ;";
}

void TestVoiceEditBehaviour::unusableBoardVoiceList()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QString, voiceListStart);
    // The board's file is changed while the fixture is being built, before the window reads it.
    // The searched text includes the line ends, so it must match the file byte for byte.
    BoundWindow bound([&](const TInstalledBundle& set) {
        set.replace(QStringLiteral("PlugIn/XPB300-B6.lst"), from, to);
    });
    bound.chooseBoard(kBoardB6);
    // The damaged voice list must not disturb the list of boards.
    QCOMPARE(bound.labels("cPluginBoardName"), kBoards);
    QCOMPARE(bound.labels("cPlugVoice").left(int(voiceListStart.size())), voiceListStart);
    QCOMPARE(bound.labels("cPlugVoice").isEmpty(), voiceListStart.isEmpty());
    // The voice that has no name is chosen while voice sync is off, as right after a load.
    bound.window.OnEditBufferLoaded(-1, -1);
    bound.member<CPopup>("cPlugVoice")->setSelection(5);
    // The name is accepted while voice sync is still off, so it stands on its own when sync comes
    // back on in the next step.
    bound.acceptName(2, QStringLiteral("Mine"));
    bound.window.OnEnterCompareMode(false);
    bound.rig.port.messages.clear();
    // Both ways to take over a board voice's name are called directly, with sync on and an
    // unusable voice chosen: position 5 is past the end of the empty list in one row and has no
    // name in the other.
    bound.window.syncPlugVoice();
    bound.window.PlugVoiceChanged(5);
    // The field, the edit buffer and the port must all be untouched: an empty name may not replace
    // the user's own.
    QCOMPARE(bound.nameEditor(2)->text(), QStringLiteral("Mine      "));
    QCOMPARE(bound.data().getEditVoiceName(), QStringLiteral("Mine      "));
    QCOMPARE(bound.rig.port.messages, QList<QByteArray>());
}

QTEST_MAIN(TestVoiceEditBehaviour)
#include "tst_voiceeditbehaviour.moc"
