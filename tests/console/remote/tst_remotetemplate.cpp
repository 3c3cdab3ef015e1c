// The control-surface manager's template reader: the choice of the template in a folder, the
// nineteen steps and their boxes, each section's reading and failures, the form lines, and the
// bad input the reader refuses (lists, trees, lines and fields that would be read past or
// overflow). The boxes are captured; the recorded captions are the oracle beside the state read.

#include "fakedialogs.h"
#include "inifilejobcache.h"
#include "installedmodel.h"
#include "prmctrl.h"
#include "remotectrlmng.h"
#include "remotefixture.h"

#include <QTest>

#include <functional>

using RemoteFixture::crlf;
using RemoteFixture::edited;
using RemoteFixture::surface;

namespace {

using Reader = bool (CRemoteCtrlMng::*)(const CIniFileJobCache*);

// Turns the reader names in the data rows into member function pointers, so that a row can hold
// plain text and runReaders can still call the real method. ReadParamSelectInfo has no entry,
// although state() can print what it fills; its test calls it directly.
Reader readerNamed(const QString& name)
{
    static const QHash<QString, Reader> readers = {
        {"ReadInitMsg", &CRemoteCtrlMng::ReadInitMsg},
        {"ReadKeyID", &CRemoteCtrlMng::ReadKeyID},
        {"ReadFaderID", &CRemoteCtrlMng::ReadFaderID},
        {"ReadEncoderID", &CRemoteCtrlMng::ReadEncoderID},
        {"ReadBankGroupList", &CRemoteCtrlMng::ReadBankGroupList},
        {"ReadLcdAddrList", &CRemoteCtrlMng::ReadLcdAddrList},
        {"ReadWindowFormatList", &CRemoteCtrlMng::ReadWindowFormatList},
        {"ReadFaderMasterAddr", &CRemoteCtrlMng::ReadFaderMasterAddr},
        {"ReadWindowList", &CRemoteCtrlMng::ReadWindowList},
        {"ReadWindowTreeList", &CRemoteCtrlMng::ReadWindowTreeList},
        {"ReadFormSection", &CRemoteCtrlMng::ReadFormSection},
        {"ReadFaderAddrList", &CRemoteCtrlMng::ReadFaderAddrList},
        {"ReadDisplayTime", &CRemoteCtrlMng::ReadDisplayTime},
        {"ReadKeyOnJumpList", &CRemoteCtrlMng::ReadKeyOnJumpList},
        {"ReadKnobCombList", &CRemoteCtrlMng::ReadKnobCombList},
        {"ReadInvalidChar", &CRemoteCtrlMng::ReadInvalidChar},
        {"ReadInitDispWindowTree", &CRemoteCtrlMng::ReadInitDispWindowTree},
        {"ReadDispStyleList", &CRemoteCtrlMng::ReadDispStyleList},
        {"ReadBitMaskPatternList", &CRemoteCtrlMng::ReadBitMaskPatternList},
    };
    // An unknown name stops the whole run here. Without this check value() would return a null
    // member pointer for a mistyped row, and calling through it is undefined.
    if (!readers.contains(name))
        qFatal("no reader %s", qPrintable(name));
    return readers.value(name);
}

// Keeps the order in which the boxes were shown, which the rows depend on: a reader's own box
// comes before the boxes of whatever called it. The caption carries the wording of the failure, so
// it is what the rows list; the text of a box is checked separately by the callers that care.
QStringList captions(const FakeDialogs& dialogs)
{
    QStringList out;
    for (const ShownMessage& m : dialogs.messages)
        out.append(m.caption);
    return out;
}

// Prints lower-case digits without separators, so an address written 3C0001 in a template is
// expected as 3c0001 in the rows, and an empty address prints as nothing at all.
QString hex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

// Prints a route up to its end mark and leaves the mark out: an initial window written 2-1 gives
// 0201. The size test comes first in the condition, so a route without an end mark is not read
// past its array. Routes of key jumps are printed with hex() instead and therefore show their
// closing ff.
QString route(const unsigned char* bytes)
{
    QByteArray out;
    for (int i = 0; i < kRouteSize && bytes[i] != kRouteEnd; ++i)
        out.append(static_cast<char>(bytes[i]));
    return hex(out);
}

// Writes a window tree on one line, recursively. A leaf is its window number; a node, marked by a
// negative window number, is its display shift number and its children in brackets. So "(2:1)
// (-1:)" is a node with shift number 2 over window 1, followed by a node with neither shift number
// nor children.
QString tree(const QList<windowTreeStruct>& list)
{
    QStringList out;
    for (const windowTreeStruct& t : list) {
        out.append(t.windowNo >= 0
                ? QString::number(t.windowNo)
                : QStringLiteral("(%1:%2)").arg(t.dispShiftNum).arg(tree(t.children)));
    }
    return out.join(' ');
}

// Writes the fixed texts first, each marked c, and then the variable ones, each marked v, whatever
// their order in the template. The special code is printed in hexadecimal because the template
// writes it that way: 110002 in a line is 110002 in the rows. The own text may be empty, which
// shows as two commas side by side.
QString lcdLines(const LCD_STR_INFO& info)
{
    QStringList out;
    for (const CONST_STR_INFO& c : info.constants)
        out.append(QStringLiteral("c%1,%2,%3")
                       .arg(c.bankGroup)
                       .arg(c.lcdPos)
                       .arg(QString::fromLatin1(c.text)));
    for (const VARIA_STR_INFO& v : info.variables)
        out.append(QStringLiteral("v%1,%2,%3,%4,%5,%6,%7,%8,%9,%10,%11,%12")
                       .arg(v.bankGroup)
                       .arg(v.knobNo)
                       .arg(v.toggle)
                       .arg(v.lcdPos)
                       .arg(v.cellWidth)
                       .arg(hex(v.address))
                       .arg(v.specialCode, 0, 16)
                       .arg(v.bitMaskNo)
                       .arg(v.dispStyleNo)
                       .arg(v.useOwnText)
                       .arg(QString::fromLatin1(v.text))
                       .arg(v.midiType));
    return out.join(' ');
}

// Joins with a bar because the messages contain commas themselves: two messages "3,B01000" and
// "3,B01001" become "3,B01000|3,B01001", and an empty list becomes an empty string.
QString messages(const CStrArray& list)
{
    QStringList out;
    for (int i = 0; i < list.count(); ++i)
        out.append(list.at(i));
    return out.join('|');
}

} // namespace

// Most tests here are tables: a row gives a template text, the readers to run on it, and the
// expected result, boxes and filled lists. runReaders does the work for the section tables, and
// state() turns the filled members into text for comparison. Other tests go through MakeList on a
// real folder, through ReadTemplate, or call a single line reader directly.
class TestRemoteTemplate : public QObject {
    Q_OBJECT

private:
    // What a reader filled, in a compact text: the tables compare it with literal text.
    static QString state(const CRemoteCtrlMng& m, const QString& reader)
    {
        // Each branch below is chosen by the reader's name and prints just the members listed
        // there, so a member left out of a branch is not covered by the rows that use it. A new
        // reader needs a branch here as well as an entry in readerNamed.
        QStringList out;
        if (reader == "ReadInitMsg")
            return messages(m.m_aInitMsg);
        // Prints the number of keys and only entries 39 to 42, which is enough to notice a list
        // shifted by one. In the complete template these read 27,28,29,2a, and 39 is hexadecimal
        // 27, so there the id equals its index.
        if (reader == "ReadKeyID") {
            for (const KEY_INFO& k : m.m_vKeyList)
                out.append(QString::number(k.keyId, 16));
            return QStringLiteral("%1:%2").arg(m.m_vKeyList.size()).arg(out.mid(39, 4).join(','));
        }
        if (reader == "ReadFaderID") {
            for (const FADER_INFO& f : m.m_vFaderList)
                out.append(QString::number(f.faderStatus, 16));
            return out.join(',');
        }
        if (reader == "ReadEncoderID") {
            for (const ENCODER_INFO& e : m.m_vEncoderList)
                out.append(QString::number(e.encoderId, 16));
            return out.join(',');
        }
        if (reader == "ReadBankGroupList")
            return QString::number(m.m_nBankGroupNum);
        if (reader == "ReadLcdAddrList") {
            for (const LCD_ADDR_LIST& c : m.m_vLcdAddrList)
                out.append(QStringLiteral("%1/%2").arg(c.upperAddr, 0, 16).arg(c.lowerAddr, 0, 16));
            return out.join(',');
        }
        // The exclamation mark appears when a format's route buffer does not have the full route
        // size. No row expects one, so a format created with a shorter buffer fails the comparison
        // even if its type is right.
        if (reader == "ReadWindowFormatList") {
            for (const WIND_FORM_INFO& f : m.m_vWindFormList)
                out.append(QString::number(f.formType) + (f.route.size() == kRouteSize ? "" : "!"));
            return out.join(',');
        }
        if (reader == "ReadWindowList") {
            for (const WINDOW_INFO& w : m.m_vWindowList)
                out.append(QStringLiteral("%1/%2").arg(w.name).arg(w.formType));
            return out.join(',');
        }
        // The number after w is the window's index when the top entry itself is a registered
        // window, and -1 when it is a node; the children follow in square brackets. An entry whose
        // children could not be built keeps its own fields and prints empty brackets.
        if (reader == "ReadWindowTreeList") {
            for (const TOP_WINDOW_TREE& t : m.m_vWindowTree)
                out.append(QStringLiteral("%1:%2,%3,%4,%5,%6,w%7[%8]")
                               .arg(t.name)
                               .arg(t.guiWindowId)
                               .arg(t.formatNo)
                               .arg(t.selChState)
                               .arg(t.partNo)
                               .arg(t.bankGroupNo)
                               .arg(t.windowNo)
                               .arg(tree(t.children)));
            return out.join(' ');
        }
        // Each window carries at most one form in this output: P for a part mixer, M for a
        // multi-edit form, and a dash when neither pointer is set. The dash stands both for a
        // window type without a form and for a form whose reading failed, so the result and the
        // boxes have to tell the two apart.
        if (reader == "ReadFormSection") {
            for (const WINDOW_INFO& w : m.m_vWindowList) {
                if (w.partMixer)
                    out.append(QStringLiteral("%1:P%2 [%3] [%4] {%5} {%6}")
                                   .arg(w.name)
                                   .arg(w.partMixer->midiFormat)
                                   .arg(messages(w.partMixer->sendMsg1))
                                   .arg(messages(w.partMixer->sendMsg2))
                                   .arg(lcdLines(w.partMixer->dispModeValue))
                                   .arg(lcdLines(w.partMixer->dispModeName)));
                else if (w.multiEdit) {
                    QStringList params;
                    // Only address, name and MIDI type of a parameter are printed here, to keep
                    // the rows short. The remaining fields of a parameter line are compared one by
                    // one in lines().
                    for (const PARAM_STR_INFO& p : w.multiEdit->params)
                        params.append(QStringLiteral("%1/%2/%3")
                                          .arg(hex(p.address))
                                          .arg(QString::fromLatin1(p.name))
                                          .arg(p.midiType));
                    out.append(QStringLiteral("%1:M%2 %3,%4 {%5}")
                                   .arg(w.name)
                                   .arg(w.multiEdit->midiFormat)
                                   .arg(w.multiEdit->constLcdPos)
                                   .arg(w.multiEdit->constText)
                                   .arg(params.join(' ')));
                } else {
                    out.append(w.name + ":-");
                }
            }
            return out.join(' ');
        }
        if (reader == "ReadFaderMasterAddr")
            return QStringLiteral("%1:%2")
                .arg(m.m_nFaderMasterMidiFormat)
                .arg(hex(m.m_pFaderMasterAddr));
        // The MIDI format is printed before the address pairs, so a row also shows whether a
        // failed read left the format at its starting value. A pair without addresses prints as a
        // lone slash.
        if (reader == "ReadFaderAddrList") {
            for (const FADER_ADDR_INFO& f : m.m_vFaderAddrList)
                out.append(hex(f.address1) + '/' + hex(f.address2));
            return QStringLiteral("%1:%2").arg(m.m_nFaderMidiFormat).arg(out.join(','));
        }
        if (reader == "ReadDisplayTime")
            return QString::number(m.m_nDispTime);
        if (reader == "ReadKeyOnJumpList") {
            for (const KEY_ON_JUMP_INFO& j : m.m_vKeyOnJumpList)
                out.append(QStringLiteral("%1,%2,%3,%4")
                               .arg(j.selChState)
                               .arg(j.keyNo)
                               .arg(j.heldKeyNo)
                               .arg(hex(j.route)));
            return out.join(' ');
        }
        if (reader == "ReadKnobCombList") {
            for (const KNOB_COMB_INFO& k : m.m_vKnobCombList)
                out.append(QStringLiteral("%1/%2").arg(k.keyNo).arg(k.encoderId));
            return out.join(',');
        }
        if (reader == "ReadInvalidChar")
            return QStringLiteral("%1[%2][%3]")
                .arg(m.m_nInvalidCharType)
                .arg(QLatin1Char(m.m_cInvalidChar))
                .arg(QString::fromLatin1(m.m_szInvalidChars));
        if (reader == "ReadInitDispWindowTree")
            return route(m.m_szInitTreeRoute.data());
        if (reader == "ReadDispStyleList") {
            // An entry without a value prints as a dash instead of being skipped, because bit-mask
            // and style numbers in the form lines refer to entries by position: an unreadable
            // style must still hold its place.
            for (const std::optional<DISP_STYLE_INFO>& s : m.m_vDispStyleList) {
                if (!s) {
                    out.append("-");
                    continue;
                }
                QStringList entries;
                for (const DISP_STYLE& e : s->styles)
                    entries.append(QString::fromLatin1(e.key + '=' + e.text));
                out.append(QStringLiteral("%1/%2[%3]")
                               .arg(s->name)
                               .arg(s->paramSize)
                               .arg(entries.join(',')));
            }
            return out.join(' ');
        }
        if (reader == "ReadBitMaskPatternList") {
            for (const BIT_MASK& b : m.m_vBitMaskList)
                out.append(QStringLiteral("%1/%2/%3")
                               .arg(b.byteCount)
                               .arg(hex(b.bytes))
                               .arg(b.mask, 0, 16));
            return out.join(',');
        }
        // The tables are stored from index 0 but named from 1 in the file, hence t + 1: an entry
        // of [ParamSelectType1] prints with the prefix "1:". Empty tables print nothing.
        if (reader == "ReadParamSelectInfo") {
            for (int t = 0; t < CRemoteCtrlMng::kParamSelectTables; ++t) {
                for (const PARAM_SELECT_CATEGORY_DATA& c : m.m_avParamSelect[t])
                    out.append(QStringLiteral("%1:%2/%3/%4/%5/%6")
                                   .arg(t + 1)
                                   .arg(QString::fromLatin1(c.longName))
                                   .arg(QString::fromLatin1(c.shortName))
                                   .arg(c.minValue)
                                   .arg(c.maxValue)
                                   .arg(c.strTableKey));
            }
            return out.join(',');
        }
        qFatal("no state for %s", qPrintable(reader));
    }

    // Runs `readers` in order on `text` (written with "\n"; read with CR LF); the last reader's
    // result, the boxes and the last reader's state are compared.
    void runReaders(CRemoteCtrlMng& m, const QByteArray& text, const QStringList& readers)
    {
        // These columns come from the current row of whichever test called this helper, so each
        // such test must declare them with sectionColumns().
        QFETCH(bool, ok);
        QFETCH(QStringList, boxes);
        QFETCH(QString, filled);
        // Created before the first reader runs, so that its boxes are collected as well as those
        // of the last one.
        FakeDialogs dialogs;
        const CIniFileJobCache parsed(crlf(text));
        bool result = false;
        // Only the last reader's result survives the loop. Earlier readers prepare what the last
        // one needs, such as formats for the windows and windows for the forms; their results are
        // not compared, but any box they show is and would fail the row.
        for (const QString& reader : readers)
            result = (m.*readerNamed(reader))(&parsed);
        // The boxes are compared before the result, so a reader that fails unexpectedly is
        // reported with its own message and not just as true against false.
        QCOMPARE(captions(dialogs), boxes);
        // For the section readers the message stands in the caption and the box text is the fixed
        // word ERROR. The choice of a template differs here: its refusal has "Not support" as
        // text.
        for (const ShownMessage& shown : dialogs.messages)
            QCOMPARE(shown.text, QStringLiteral("ERROR"));
        QCOMPARE(result, ok);
        // Compared for failing rows too: what a reader leaves behind after an error is part of the
        // expected behaviour, for instance a list at full size with default entries after the
        // broken item.
        QCOMPARE(state(m, readers.last()), filled);
    }

    // Declares the columns shared by sections, mended and addressShorterThanItsTypeFails. Rows are
    // streamed in this order, and the names must match those fetched in runReaders.
    static void sectionColumns()
    {
        QTest::addColumn<QStringList>("readers");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QString>("filled");
    }

private slots:
    // Qt Test runs each private slot as a test and uses a slot with the same name plus "_data" to
    // fill its table first. Renaming one of a pair without the other leaves the test without rows,
    // and its fetches then fail.
    void readsCompleteTemplate();
    void makeListSteps_data();
    void makeListSteps();
    void choosesTemplate_data();
    void choosesTemplate();
    void sections_data();
    void sections();
    void mended_data();
    void mended();
    void lines_data();
    void lines();
    void addressShorterThanItsTypeFails_data();
    void addressShorterThanItsTypeFails();
    void readsPartsIni_data();
    void readsPartsIni();
    void secondLoadStartsEmpty();
    void knobSearch();
};

// Every list of our template, as read through the folder walk.
void TestRemoteTemplate::readsCompleteTemplate()
{
    RemoteFixture::Folder folder;
    folder.writeSurface();
    FakeDialogs dialogs;
    CRemoteCtrlMng m;
    // The type must be set before MakeList, which uses it to decide which template in the folder
    // fits. Type 1 is the one named TQ8 in the choice rows below, and the complete template lists
    // TQ8 among its supported names.
    m.m_nRemoteType = 1;
    QVERIFY(m.MakeList(folder.path()));
    QCOMPARE(captions(dialogs), QStringList());
    QCOMPARE(m.m_strTemplateFile, folder.path() + "/surface.tpr");

    QCOMPARE(state(m, "ReadInitMsg"), "3,B00000|6,F04310200AF7");
    // All 61 keys must be present; the four printed ones are a sample from the middle of the list.
    QCOMPARE(state(m, "ReadKeyID"), "61:27,28,29,2a");
    QCOMPARE(state(m, "ReadFaderID"), "e0,e1,e2,e3,e4,e5,e6,e7,e8");
    QCOMPARE(state(m, "ReadEncoderID"), "10,11,12,13,14,15,16,17");
    QCOMPARE(m.m_nBankGroupNum, 2);
    QCOMPARE(state(m, "ReadLcdAddrList"), "0/40,7/47,e/4e,15/55,1c/5c,23/63,2a/6a,31/71");
    QCOMPARE(state(m, "ReadWindowFormatList"), "0,1,2");
    QCOMPARE(state(m, "ReadFaderMasterAddr"), "0:3c0010");
    QCOMPARE(state(m, "ReadWindowList"), "Mixer/0,Voice/1,Blank/2");
    // A top entry that is a window; a node whose children are a node with a display shift
    // number over a window, and a node of "Size" 0.
    QCOMPARE(state(m, "ReadWindowTreeList"),
        "Mixer:1,0,-1,-1,-1,w0[] VoiceTop:2,1,1,3,0,w-1[(2:1) (-1:)]");
    // The second message list reads the second "0" and "1" and the only "2"; the varia line
    // "1" has no second appearance and reads its first; the window of form type 2 has no form.
    QCOMPARE(state(m, "ReadFormSection"),
        "Mixer:P0 [3,B01000|3,B01001] [3,B01100|3,B01101|3,B01102] "
        "{c-1,0,VOL v-1,0,0,0,1,3c0001,0,-1,0,0,,0 v0,1,1,1,1,3c0101,110002,-1,0,1,Own,0} {} "
        "Voice:M0 0,VOICE {3c0002//0 3c0003/Name/0} Blank:-");
    // Eight pairs, one for each fader: the second byte of each address counts up from 00 to 07 in
    // the first address and from 08 to 0f in the second.
    QCOMPARE(state(m, "ReadFaderAddrList"),
        "0:3c0000/3c0800,3c0100/3c0900,3c0200/3c0a00,3c0300/3c0b00,3c0400/3c0c00,"
        "3c0500/3c0d00,3c0600/3c0e00,3c0700/3c0f00");
    QCOMPARE(m.m_nDispTime, 800);
    // Here the routes include their end mark: a route written 1-0 is stored as 01 00 ff. The
    // initial window route, printed three lines further down, goes through route() and shows no
    // mark.
    QCOMPARE(state(m, "ReadKeyOnJumpList"), "1,30,-1,0100ff -1,31,44,00ff");
    QCOMPARE(state(m, "ReadKnobCombList"), "18/0,19/1,20/2,21/3,22/4,23/5,24/6,25/7");
    QCOMPARE(state(m, "ReadInvalidChar"), "0[*][]");
    QCOMPARE(state(m, "ReadInitDispWindowTree"), "010000");
    QCOMPARE(state(m, "ReadDispStyleList"), "OffOn/1[0=off,1=on]");
    // The mask value is the bytes read as one big-endian number: 00 f0 gives f0.
    QCOMPARE(state(m, "ReadBitMaskPatternList"), "2/00f0/f0");
    // "parts.ini" has tables 1 and 3 but none for 2: the gap ends the tables.
    QCOMPARE(state(m, "ReadParamSelectInfo"), "1:Piano/Pno/0/7/1,1:Organ/Org/8/15/1");
}

// Each step broken in turn: its own boxes, then the step's box after all steps; every other
// step still reads.
void TestRemoteTemplate::makeListSteps_data()
{
    // Each row replaces one piece of the complete template. The search text usually takes in the
    // section heading, since a bare "Size=1" or "Size=2" would not say which section is meant. The
    // row's number is the number of the step and also that in the last caption.
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<QStringList>("boxes");

    // The key is misspelt rather than removed, so the section is still there and the failure is
    // the missing key, not a missing section.
    QTest::newRow("0 init key") << QByteArray("Standalone=StandaloneInit")
                                << QByteArray("Standalon=StandaloneInit")
                                << QStringList {
                                       "Keyword \"Standalone\" is not found...\nSECTION [InitItem]",
                                       "CRemoteCtrlMng::MakeList - 0"};
    // The key, fader and encoder lists have fixed sizes, so one too few, as here, or one too many,
    // as in the fader row, is refused by the count alone, before any item matters.
    QTest::newRow("1 keys 60")
        << QByteArray("[KeyIDList]\nSize=61") << QByteArray("[KeyIDList]\nSize=60")
        << QStringList {"Number of KEY ID is not right.\nYou must register 61 ID by all means.",
               "CRemoteCtrlMng::MakeList - 1"};
    QTest::newRow("2 faders")
        << QByteArray("[FaderIDList]\nSize=9") << QByteArray("[FaderIDList]\nSize=10")
        << QStringList {"Number of FADER ID is not right.\nYou must register 9 ID by all means.",
               "CRemoteCtrlMng::MakeList - 2"};
    QTest::newRow("3 encoders")
        << QByteArray("[EncoderIDList]\nSize=8") << QByteArray("[EncoderIDList]\nSize=7")
        << QStringList {"Number of ENCODER ID is not right.\nYou must register 8 ID by all means.",
               "CRemoteCtrlMng::MakeList - 3"};
    QTest::newRow("4 bank groups 0")
        << QByteArray("[BankGroup]\nSize=2") << QByteArray("[BankGroup]\nSize=0")
        << QStringList {"Number of \"Size\" is not right...(0)\nSECTION [BankGroup]",
               "CRemoteCtrlMng::MakeList - 4"};
    QTest::newRow("5 cells") << QByteArray("[LcdAddrStruct]") << QByteArray("[LcdAddr]")
                             << QStringList {"A section is not found... : [LcdAddrStruct]\n",
                                    "CRemoteCtrlMng::MakeList - 5"};
    // The first three formats are still present, so the windows that use them are read normally
    // and no later step adds a box. Number 3 is the first one missing because items count from 0.
    QTest::newRow("6 formats")
        << QByteArray("[WindowFormat]\nSize=3") << QByteArray("[WindowFormat]\nSize=4")
        << QStringList {
               "This number is not found...\n SECTION [WindowFormat] - ITEM [Size] - NUMBER [3]",
               "CRemoteCtrlMng::MakeList - 6"};
    QTest::newRow("7 master")
        << QByteArray("MidiFormat=0\nSize=1\n0=3C0010")
        << QByteArray("MidiFormat=0\nSize=2\n0=3C0010")
        << QStringList {
               "A value of \"Size\" must be 1, but becomes 2...\nSECTION [FaderMasterValueDisplay]",
               "CRemoteCtrlMng::MakeList - 7"};
    // A window list entry left empty is a part-mixer window without a name: its form fails too.
    QTest::newRow("8 windows")
        << QByteArray("[WindowList]\nSize=3") << QByteArray("[WindowList]\nSize=4")
        << QStringList {
               "This number is not found...\n SECTION [WindowList] - ITEM [Size] - NUMBER [3]",
               "CRemoteCtrlMng::MakeList - 8", "CRemoteCtrlMng::MakeList - 10"};
    // Only the tree step fails, although the initial window is named by a route through that tree:
    // step 16 reads the route without looking it up, and so shows no box here.
    QTest::newRow("9 tree") << QByteArray("[WindowTreeList]") << QByteArray("[WindowTrees]")
                            << QStringList {"A section is not found... : [WindowTreeList]\n",
                                   "CRemoteCtrlMng::MakeList - 9"};
    QTest::newRow("10 form") << QByteArray("[Voice]\nMidiFormat=0")
                             << QByteArray("[Voice]\nMidiFmt=0")
                             << QStringList {
                                    "Keyword \"MidiFormat\" is not found...\nSECTION [Voice]",
                                    "CRemoteCtrlMng::MakeList - 10"};
    QTest::newRow("11 fader addresses")
        << QByteArray("[FaderValueDisplay]") << QByteArray("[FaderValues]")
        << QStringList {"A section is not found... : [FaderValueDisplay]\n",
               "CRemoteCtrlMng::MakeList - 11"};
    QTest::newRow("12 time") << QByteArray("Time=800") << QByteArray("Time=0")
                             << QStringList {
                                    "Number of \"Time\" is not right...(0)\nSECTION [DisplayTime]",
                                    "CRemoteCtrlMng::MakeList - 12"};
    QTest::newRow("13 jumps") << QByteArray("[KeyOnJump]") << QByteArray("[KeyJump]")
                              << QStringList {"A section is not found... : [KeyOnJump]\n",
                                     "CRemoteCtrlMng::MakeList - 13"};
    QTest::newRow("14 knobs") << QByteArray("[KnobCombination]") << QByteArray("[Knobs]")
                              << QStringList {"A section is not found... : [KnobCombination]\n",
                                     "CRemoteCtrlMng::MakeList - 14"};
    // Type 0 accepts exactly one character, so two asterisks are refused. A longer text needs type
    // 1, which the section rows cover.
    QTest::newRow("15 invalid char")
        << QByteArray("0=0,*") << QByteArray("0=0,**")
        << QStringList {"I can register only character one...\nSECTION [InvalidChar]",
               "CRemoteCtrlMng::MakeList - 15"};
    QTest::newRow("16 initial window")
        << QByteArray("[InitDispWindowTree]\nSize=1") << QByteArray("[InitDispWindowTree]\nSize=2")
        << QStringList {
               "A value of \"Size\" must be 1, but becomes 2...\nSECTION [InitDispWindowTree]",
               "CRemoteCtrlMng::MakeList - 16"};
    QTest::newRow("17 styles") << QByteArray("[DispStyleList]") << QByteArray("[DispStyles]")
                               << QStringList {"A section is not found... : [DispStyleList]\n",
                                      "CRemoteCtrlMng::MakeList - 17"};
    // The item declares one byte but gives the four digits of two. The declared length has to
    // agree with the digits, otherwise the item is refused.
    QTest::newRow("18 bit masks")
        << QByteArray("0=2,00F0") << QByteArray("0=1,00F0")
        << QStringList {
               "A value is not right...\n SECTION [BitMaskPattern] - ITEM [Size] - NUMBER [0]",
               "CRemoteCtrlMng::MakeList - 18"};
}

void TestRemoteTemplate::makeListSteps()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QStringList, boxes);
    RemoteFixture::Folder folder;
    folder.writeSurface(edited(surface(), {from}, {to}));
    FakeDialogs dialogs;
    CRemoteCtrlMng m;
    m.m_nRemoteType = 1;
    // MakeList reports failure if any step failed, even though the lists of the other steps are
    // filled.
    QVERIFY(!m.MakeList(folder.path()));
    QCOMPARE(captions(dialogs), boxes);
    // The steps after the broken one still read.
    QCOMPARE(m.m_vKnobCombList.isEmpty(), QTest::currentDataTag() == QLatin1String("14 knobs"));
    // Holds for the broken bit-mask row as well: the list is sized from "Size" before its items
    // are read, so a refused item leaves one default entry and not an empty list. The knob list is
    // empty in its own row because there the whole section is missing.
    QCOMPARE(m.m_vBitMaskList.size(), 1);
}

// Which "*.tpr" serves the type: the listing by size (largest first), "Support" items that
// begin the type's name, candidates that cannot be read.
void TestRemoteTemplate::choosesTemplate_data()
{
    // Names and contents are paired by index. An empty "chosen" means that no template serves the
    // type and MakeList must fail.
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QByteArrayList>("contents");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QStringList>("boxes");

    const QByteArray full = surface();
    // One added comment line changes the size of the file but nothing that is read from it, so the
    // order in which candidates are tried is the only difference between the two copies.
    const QByteArray larger = full + crlf("; a comment that makes this copy the larger one\n");
    // Puts other items into the [Support] section of an otherwise complete template, so that a
    // refusal can only come from those items.
    const auto support = [&full](const QByteArray& items) {
        return edited(full, {"[Support]\nSize=2\n0=NONE\n1=TQ8\n"}, {"[Support]\n" + items});
    };
    // The caption of the refusal is the name of the requested type, here that of type 1.
    const QStringList notSupported {"TQ8"};

    QTest::newRow("none in folder")
        << QStringList() << QByteArrayList() << 1 << QString() << notSupported;
    QTest::newRow("other files only")
        << QStringList {"surface.tpm"} << QByteArrayList {full} << 1 << QString() << notSupported;
    QTest::newRow("larger first") << QStringList {"a.tpr", "b.tpr"} << QByteArrayList {full, larger}
                                  << 1 << "b.tpr" << QStringList();
    // The larger b.tpr is tried first and shows its box; the search then goes on to a.tpr and
    // succeeds. A box from a skipped candidate therefore does not make MakeList fail.
    QTest::newRow("no Support, next tried")
        << QStringList {"a.tpr", "b.tpr"}
        << QByteArrayList {full, edited(larger, {"[Support]"}, {"[Supported]"})} << 1 << "a.tpr"
        << QStringList {"A section was not found... : [Support]\n"};
    // Two boxes: the one for the unreadable candidate, and then the refusal, since no other file
    // is left. The wording "was not found" differs from the "is not found" of most section
    // readers, and the rows compare it literally.
    QTest::newRow("no Size") << QStringList {"a.tpr"} << QByteArrayList {support("0=TQ8\n")} << 1
                             << QString()
                             << QStringList {
                                    "Keyword \"Size\" was not found...\nSECTION [Support]", "TQ8"};
    QTest::newRow("item missing")
        << QStringList {"a.tpr"} << QByteArrayList {support("Size=2\n0=NONE\n")} << 1 << QString()
        << QStringList {
               "This number was not found...\n SECTION [Support] - ITEM [Size] - NUMBER [1]",
               "TQ8"};
    // An item matches when the type's name begins with it, not the other way round: TQ begins TQ8
    // and is accepted, while TQ8X, two rows further down, is longer than the name and is not.
    QTest::newRow("prefix TQ") << QStringList {"a.tpr"}
                               << QByteArrayList {support("Size=1\n0=TQ\n")} << 1 << "a.tpr"
                               << QStringList();
    // An empty text begins any name, so an empty item makes the template fit whatever type is
    // asked for.
    QTest::newRow("empty item") << QStringList {"a.tpr"} << QByteArrayList {support("Size=1\n0=\n")}
                                << 1 << "a.tpr" << QStringList();
    QTest::newRow("TQ8 and more") << QStringList {"a.tpr"}
                                  << QByteArrayList {support("Size=1\n0=TQ8X\n")} << 1 << QString()
                                  << notSupported;
    // NONE is an ordinary item that fits the name of type 0. The next row shows that it does not
    // act as a wildcard for other types.
    QTest::newRow("NONE for type 0")
        << QStringList {"a.tpr"} << QByteArrayList {support("Size=1\n0=NONE\n")} << 0 << "a.tpr"
        << QStringList();
    QTest::newRow("NONE not for type 1")
        << QStringList {"a.tpr"} << QByteArrayList {support("Size=1\n0=NONE\n")} << 1 << QString()
        << notSupported;
    // Its "Support" items keep their line feeds and name no type.
    QByteArray lfOnly = full;
    // Without the carriage returns the item is read as "TQ8" plus a line feed, which the name TQ8
    // does not begin with. The file is skipped without a box of its own, so just the refusal is
    // left.
    lfOnly.replace("\r\n", "\n");
    QTest::newRow("line feeds only")
        << QStringList {"a.tpr"} << QByteArrayList {lfOnly} << 1 << QString() << notSupported;
    // A folder whose name matches cannot be read.
    QTest::newRow("folder candidate")
        << QStringList {"dir.tpr/", "b.tpr"} << QByteArrayList {QByteArray(), full} << 1 << "b.tpr"
        << QStringList {"A section was not found... : [Support]\n"};
    // A type the name table does not hold.
    QTest::newRow("type 2") << QStringList {"a.tpr"} << QByteArrayList {full} << 2 << QString()
                            << QStringList {"2"};
}

void TestRemoteTemplate::choosesTemplate()
{
    QFETCH(QStringList, names);
    QFETCH(QByteArrayList, contents);
    QFETCH(int, type);
    QFETCH(QString, chosen);
    QFETCH(QStringList, boxes);
    RemoteFixture::Folder folder;
    for (int i = 0; i < names.size(); ++i) {
        // A trailing slash in the name asks for a folder instead of a file. Its entry in
        // "contents" is an unused placeholder that keeps the two lists aligned.
        if (names.at(i).endsWith('/'))
            QVERIFY(QDir(folder.path()).mkdir(names.at(i).chopped(1)));
        else
            folder.write(names.at(i), contents.at(i));
    }
    folder.write("parts.ini", RemoteFixture::read("parts.ini"));
    FakeDialogs dialogs;
    CRemoteCtrlMng m;
    m.m_nRemoteType = static_cast<uint32_t>(type);
    QCOMPARE(m.MakeList(folder.path()), !chosen.isEmpty());
    QCOMPARE(captions(dialogs), boxes);
    if (chosen.isEmpty()) {
        // Choosing comes before reading, so a refusal must leave the manager's lists untouched.
        QVERIFY(m.m_vKeyList.isEmpty()); // no section reader ran
        // last() needs at least one box. The comparison of the captions above returns early on a
        // mismatch, and each row without a chosen file lists one or more boxes.
        QCOMPARE(dialogs.messages.last().text, QStringLiteral("Not support"));
    } else {
        QCOMPARE(m.m_strTemplateFile, folder.path() + '/' + chosen);
    }
}

// The sections on their own, with the edge cases of their format.
void TestRemoteTemplate::sections_data()
{
    sectionColumns();
    // Stands for "no box expected" in the rows below.
    const QStringList none;
    // Numbers 0 to 8 become the status bytes e0 to e8. The 20 in item 7 lies outside that range
    // and gives 0 for its fader, without a box and without failing the list.
    QTest::newRow("fader ids 0, 8, 20")
        << QStringList {"ReadFaderID"}
        << QByteArray("[FaderIDList]\nSize=9\n0=0\n1=1\n2=2\n3=3\n4=4\n5=5\n6=6\n7=20\n8=8\n")
        << true << none << "e0,e1,e2,e3,e4,e5,e6,0,e8";
    // The items are hexadecimal, so 10 is stored as 0x10. Reading stops at the first missing
    // number: there is one box for item 2, none for 3 to 7, and the list stays at its eight
    // entries with the rest at 0.
    QTest::newRow("encoder item missing")
        << QStringList {"ReadEncoderID"} << QByteArray("[EncoderIDList]\nSize=8\n0=10\n1=11\n")
        << false
        << QStringList {"This number is not found...\n SECTION [EncoderIDList] - ITEM [Size] - NUMBER [2]"}
        << "10,11,0,0,0,0,0,0";
    // The messages are found in two hops: the key Standalone in [InitItem] names the section that
    // holds them. The Plugin key does not stand in for it, even though its section is complete.
    QTest::newRow("init message plug-in only")
        << QStringList {"ReadInitMsg"}
        << QByteArray("[InitItem]\nPlugin=P\n[P]\nSize=1\n0=3,B00000\n") << false
        << QStringList {"Keyword \"Standalone\" is not found...\nSECTION [InitItem]"} << "";
    QTest::newRow("init message section missing")
        << QStringList {"ReadInitMsg"} << QByteArray("[InitItem]\nStandalone=S\n") << false
        << QStringList {"A section is not found... : [S]\n"} << "";
    // The expected 1 is the starting value of the bank group number, kept when the section cannot
    // be read.
    QTest::newRow("bank groups missing Size")
        << QStringList {"ReadBankGroupList"} << QByteArray("[BankGroup]\nCount=2\n") << false
        << QStringList {"Keyword \"Size\" is not found...\nSECTION [BankGroup]"} << "1";
    // The largest number accepted. Together with the refusals of 0 and of 32 in other rows, this
    // fixes the range at 1 to 31.
    QTest::newRow("bank groups 31") << QStringList {"ReadBankGroupList"}
                                    << QByteArray("[BankGroup]\nSize=31\n") << true << none << "31";
    QTest::newRow("cell pairs") << QStringList {"ReadLcdAddrList"}
                                << QByteArray("[LcdAddrStruct]\nSize=2\n0=00,40\n1=1F,5F\n") << true
                                << none << "0/40,1f/5f";
    // Tree leaves and nodes: a top entry that is a window, a node of Size 0 with and without a
    // display shift number.
    QTest::newRow("tree leaves and nodes")
        << QStringList {"ReadWindowFormatList", "ReadWindowList", "ReadWindowTreeList"}
        << QByteArray(
               "[WindowFormat]\nSize=1\n0=2\n[WindowList]\nSize=2\n0=0,W0\n1=0,W1\n"
               "[WindowTreeList]\nSize=2\n0=-3,W1,0,0,-1,-1\n1=4,T,0,1,8,-1\n"
               "[W0]\nX=1\n[W1]\nX=1\n[T]\nSize=3\n0=W0\n1=E\n2=F\n[E]\nSize=0\nDispShiftNum=5\n[F]\nSize=0\n")
        << true << none << "W1:-3,0,0,-1,-1,w1[] T:4,0,1,8,-1,w-1[0 (5:) (-1:)]";
    // A leaf the window list lacks: its box, one for each section above it, one more for the
    // top entry.
    QTest::newRow("tree leaf not registered")
        << QStringList {"ReadWindowFormatList", "ReadWindowList", "ReadWindowTreeList"}
        << QByteArray(
               "[WindowFormat]\nSize=1\n0=2\n[WindowList]\nSize=1\n0=0,W0\n"
               "[WindowTreeList]\nSize=1\n0=1,T,0,0,-1,-1\n[T]\nSize=1\n0=A\n[A]\nSize=1\n0=X\n[X]\nK=1\n")
        << false
        << QStringList {"[X] is not registered with [WindowList]...",
               "Cannot build a Window-Tree...\n SECTION [A]",
               "Cannot build a Window-Tree...\n SECTION [T]",
               "Cannot build a Window-Tree...\n SECTION [T]"}
        << "T:1,0,0,-1,-1,w-1[]";
    // T reports its own missing item, so it adds just one further box, that of the list entry. T2
    // was read without error, but the children are dropped as a whole: the entry prints empty
    // brackets, not half a tree.
    QTest::newRow("tree child missing")
        << QStringList {"ReadWindowTreeList"}
        << QByteArray(
               "[WindowTreeList]\nSize=1\n0=1,T,0,0,-1,-1\n[T]\nSize=2\n0=T2\n[T2]\nSize=0\n")
        << false
        << QStringList {"This number was not found...\n SECTION [T] - ITEM [Size] - NUMBER [1]",
               "Cannot build a Window-Tree...\n SECTION [T]"}
        << "T:1,0,0,-1,-1,w-1[]";
    QTest::newRow("tree node negative")
        << QStringList {"ReadWindowTreeList"}
        << QByteArray("[WindowTreeList]\nSize=1\n0=1,T,0,0,-1,-1\n[T]\nSize=-1\n") << false
        << QStringList {"A value of \"Size\" is a minus...(-1) : [T]\n",
               "Cannot build a Window-Tree...\n SECTION [T]"}
        << "T:1,0,0,-1,-1,w-1[]";
    // Forms: a missing sub-section is reported as a missing key.
    QTest::newRow("no DispModeName")
        << QStringList {"ReadWindowFormatList", "ReadWindowList", "ReadFormSection"}
        << QByteArray("[WindowFormat]\nSize=1\n0=0\n[WindowList]\nSize=1\n0=0,Mix\n"
                      "[Mix]\nMidiFormat=0\nSendMsg1Size=0\nSendMsg2Size=0\n"
                      "[DispModeValue]\nConstantSize=0\nVariableSize=0\n")
        << false << QStringList {"Keyword \"DispModeName\" is not found...\nSECTION [Mix]"}
        << "Mix:-";
    // For a sub-section the box names both the window's section and the sub-section. The constant
    // line was read successfully before the missing key was noticed, and is dropped with the form.
    QTest::newRow("sub-section key missing")
        << QStringList {"ReadWindowFormatList", "ReadWindowList", "ReadFormSection"}
        << QByteArray("[WindowFormat]\nSize=1\n0=0\n[WindowList]\nSize=1\n0=0,Mix\n"
                      "[Mix]\nMidiFormat=0\nSendMsg1Size=0\nSendMsg2Size=0\n"
                      "[DispModeValue]\nConstantSize=1\n0=-1,0,A\n")
        << false
        << QStringList {"Keyword \"VariableSize\" is not found...\nSECTION [Mix] - SUB SECTION [DispModeValue]"}
        << "Mix:-";
    QTest::newRow("sub-section item missing")
        << QStringList {"ReadWindowFormatList", "ReadWindowList", "ReadFormSection"}
        << QByteArray("[WindowFormat]\nSize=1\n0=0\n[WindowList]\nSize=1\n0=0,Mix\n"
                      "[Mix]\nMidiFormat=0\nSendMsg1Size=0\nSendMsg2Size=0\n"
                      "[DispModeValue]\nConstantSize=2\nVariableSize=0\n0=-1,0,A\n")
        << false
        << QStringList {"This number is not found...\n SECTION [Mix] - SUB SECTION [DispModeValue] - ITEM [ConstantSize] - NUMBER [1]"}
        << "Mix:-";
    // Empty lists are forms all the same; a failing second form leaves the third without one.
    QTest::newRow("empty forms, second fails")
        << QStringList {"ReadWindowFormatList", "ReadWindowList", "ReadFormSection"}
        << QByteArray(
               "[WindowFormat]\nSize=2\n0=0\n1=1\n[WindowList]\nSize=3\n0=1,A\n1=1,B\n2=1,A\n"
               "[A]\nMidiFormat=0\nSendMsg1Size=0\nSendMsg2Size=0\nConstantStr=3\nParamSize=0\n"
               "[B]\nMidiFormat=0\nSendMsg1Size=0\nSendMsg2Size=0\nParamSize=0\n")
        << false << QStringList {"Keyword \"ConstantStr\" is not found...\nSECTION [B]"}
        << "A:M0 3, {} B:- A:-";
    QTest::newRow("multi-edit item missing")
        << QStringList {"ReadWindowFormatList", "ReadWindowList", "ReadFormSection"}
        << QByteArray(
               "[WindowFormat]\nSize=1\n0=1\n[WindowList]\nSize=1\n0=0,A\n"
               "[A]\nMidiFormat=2\nSendMsg1Size=0\nSendMsg2Size=0\nConstantStr=3,X\nParamSize=1\n")
        << false
        << QStringList {"This number is not found...\n SECTION [A] - ITEM [ParamSize] - NUMBER [0]"}
        << "A:-";
    // Display styles: a style whose section is missing leaves its entry empty and the list read.
    QTest::newRow("style missing")
        << QStringList {"ReadDispStyleList"}
        << QByteArray(
               "[DispStyleList]\nSize=3\n0=A\n1=B\n2=C\n[A]\nParamSize=1\nSize=2\n0=0,off\n1=1,on\n"
               "[C]\nParamSize=2\nSize=2\n0=1,one\n1=1,uno\n")
        << true << QStringList {"A section is not found... : [B]\n"}
        << "A/1[0=off,1=on] - C/2[1=one,1=uno]";
    QTest::newRow("style ParamSize 0")
        << QStringList {"ReadDispStyleList"}
        << QByteArray("[DispStyleList]\nSize=1\n0=A\n[A]\nParamSize=0\nSize=0\n") << true
        << QStringList {"Number of \"ParamSize\" is not right...(0)\nSECTION [A]"} << "-";
    // Unlike a style that cannot be read, a missing item in the list itself makes the reader fail.
    // Style A, read before the gap, is kept, and the second entry stays empty.
    QTest::newRow("style list item missing")
        << QStringList {"ReadDispStyleList"}
        << QByteArray("[DispStyleList]\nSize=2\n0=A\n[A]\nParamSize=1\nSize=0\n") << false
        << QStringList {"This number was not found...\n SECTION [DispStyleList] - ITEM [Size] - NUMBER [1]"}
        << "A/1[] -";
    // Reading stops at the bad item 0, so the valid item 1 also stays at its defaults. Both
    // entries exist because the list was sized beforehand.
    QTest::newRow("bit mask 1 byte declared, 2 given")
        << QStringList {"ReadBitMaskPatternList"}
        << QByteArray("[BitMaskPattern]\nSize=2\n0=1,0F00\n1=2,0F00\n") << false
        << QStringList {"A value is not right...\n SECTION [BitMaskPattern] - ITEM [Size] - NUMBER [0]"}
        << "0//0,0//0";
    // The first byte is the high one: 0f 00 gives the mask f00.
    QTest::newRow("bit mask 0F00")
        << QStringList {"ReadBitMaskPatternList"}
        << QByteArray("[BitMaskPattern]\nSize=1\n0=2,0F00\n") << true << none << "2/0f00/f00";
    // Fader addresses, master, invalid character, display time, jumps, knobs, initial window.
    QTest::newRow("fader item 5 missing")
        << QStringList {"ReadFaderAddrList"}
        << QByteArray(
               "[FaderValueDisplay]\nMidiFormat=3\nSize=8\n0=3C0000,3C0800\n1=3C0100 3C0900\n"
               "2=3C0200  3C0A00\n3=3C0300,3C0B00\n4=3C0400,3C0C00\n")
        << false
        << QStringList {"This number is not found...\n SECTION [FaderValueDisplay] - ITEM [Size] - NUMBER [5]"}
        << "0:3c0000/3c0800,3c0100/3c0900,3c0200/3c0a00,3c0300/3c0b00,3c0400/3c0c00,/,/,/";
    // Size is checked before anything is stored, so neither the format 4 nor the address reaches
    // the manager.
    QTest::newRow("master Size 2")
        << QStringList {"ReadFaderMasterAddr"}
        << QByteArray("[FaderMasterValueDisplay]\nMidiFormat=4\nSize=2\n0=3C\n") << false
        << QStringList {"A value of \"Size\" must be 1, but becomes 2...\nSECTION [FaderMasterValueDisplay]"}
        << "0:";
    QTest::newRow("invalid char *")
        << QStringList {"ReadInvalidChar"} << QByteArray("[InvalidChar]\nSize=1\n0=0,*\n") << true
        << none << "0[*][]";
    // Type 1 fills the text and leaves the single character at its blank default; type 0, in the
    // row above, does the opposite.
    QTest::newRow("invalid text ----")
        << QStringList {"ReadInvalidChar"} << QByteArray("[InvalidChar]\nSize=1\n0=1,----\n")
        << true << none << "1[ ][----]";
    QTest::newRow("invalid type 2")
        << QStringList {"ReadInvalidChar"} << QByteArray("[InvalidChar]\nSize=1\n0=2,x\n") << false
        << QStringList {"<Type>=2 : This number is not defined...\nSECTION [InvalidChar]"}
        << "0[ ][]";
    // The type is cut to one byte before it is checked: 256 keeps a low byte of 0 and is accepted
    // as type 0, whereas 2 in the row above is refused.
    QTest::newRow("invalid type 256 is 0")
        << QStringList {"ReadInvalidChar"} << QByteArray("[InvalidChar]\nSize=1\n0=256,#\n") << true
        << none << "0[#][]";
    QTest::newRow("invalid Size 2")
        << QStringList {"ReadInvalidChar"} << QByteArray("[InvalidChar]\nSize=2\n0=0,*\n") << false
        << QStringList {"A value of \"Size\" must be 1, but becomes 2...\nSECTION [InvalidChar]"}
        << "0[ ][]";
    QTest::newRow("time 50") << QStringList {"ReadDisplayTime"}
                             << QByteArray("[DisplayTime]\nTime=50\n") << true << none << "50";
    QTest::newRow("time missing")
        << QStringList {"ReadDisplayTime"} << QByteArray("[DisplayTime]\nSeconds=1\n") << false
        << QStringList {"Keyword \"Time\" is not found...\nSECTION [DisplayTime]"} << "0";
    // The route 3-0 becomes the bytes 03 and 00 followed by the end mark ff.
    QTest::newRow("jump 1,30,-1,3-0")
        << QStringList {"ReadKeyOnJumpList"} << QByteArray("[KeyOnJump]\nSize=1\n0=1,30,-1,3-0\n")
        << true << none << "1,30,-1,0300ff";
    // The trailing comment after the semicolon is not taken into the route, which is the single
    // level 2. Item 1 is missing and its entry keeps the defaults, with an empty route.
    QTest::newRow("jump item missing")
        << QStringList {"ReadKeyOnJumpList"}
        << QByteArray("[KeyOnJump]\nSize=2\n0=-1,5,44,2 ; comment\n") << false
        << QStringList {"This number is not found...\n SECTION [KeyOnJump] - ITEM [Size] - NUMBER [1]"}
        << "-1,5,44,02ff 0,0,0,";
    // Two keys may share an encoder; the list keeps both. knobSearch below shows which of them a
    // search by encoder returns.
    QTest::newRow("knobs, one encoder twice")
        << QStringList {"ReadKnobCombList"}
        << QByteArray("[KnobCombination]\nSize=2\n0=18,3\n1=19,3\n") << true << none << "18/3,19/3";
    QTest::newRow("initial window 2-1")
        << QStringList {"ReadInitDispWindowTree"}
        << QByteArray("[InitDispWindowTree]\nSize=1\n0=2-1\n") << true << none << "0201";
}

void TestRemoteTemplate::sections()
{
    QFETCH(QStringList, readers);
    QFETCH(QByteArray, text);
    CRemoteCtrlMng m;
    // The manager has no controller here, so the length of an address cannot be checked against
    // its MIDI type. addressShorterThanItsTypeFails repeats the run with one.
    runReaders(m, text, readers);
}

// Input the format leaves unchecked: each is refused with a message, read no further, and the
// reader fails (the suite's ASan run shows that nothing is read past).
void TestRemoteTemplate::mended_data()
{
    sectionColumns();
    // Two formats whose types differ from their numbers: format 0 has type 0 and format 1 has type
    // 2. This lets a row tell a format number from a form type.
    const QByteArray formats = "[WindowFormat]\nSize=2\n0=0\n1=2\n";
    // A multi-edit window complete up to its parameters; the rows append "ParamSize" and the
    // lines, which then fall into section [A].
    const QByteArray window = "[WindowFormat]\nSize=1\n0=1\n[WindowList]\nSize=1\n0=0,A\n"
                              "[A]\nMidiFormat=0\nSendMsg1Size=0\nSendMsg2Size=0\nConstantStr=0\n";
    // A part-mixer window that ends inside [DispModeValue], so appended lines belong to that
    // sub-section. [DispModeName] is left out: the rows fail before it would be looked for, and no
    // box mentions it.
    const QByteArray mixer = "[WindowFormat]\nSize=1\n0=0\n[WindowList]\nSize=1\n0=0,M\n"
                             "[M]\nMidiFormat=0\nSendMsg1Size=0\nSendMsg2Size=0\n[DispModeValue]\n";
    const QStringList forms {"ReadWindowFormatList", "ReadWindowList", "ReadFormSection"};
    const QString minus = QStringLiteral("A value of \"Size\" is a minus...(-1) : [%1]\n");

    // The first number of a window item is an index into the formats. A uses format 1 and gets its
    // type 2. B asks for format 2, but only 0 and 1 exist, so it is refused and its entry stays
    // unnamed with type 0.
    QTest::newRow("format number outside")
        << QStringList {"ReadWindowFormatList", "ReadWindowList"}
        << formats + "[WindowList]\nSize=2\n0=1,A\n1=2,B\n"
        << false
        << QStringList {"A value is not right...\n SECTION [WindowList] - ITEM [Size] - NUMBER [1]"}
        << "A/2,/0";
    QTest::newRow("window without name")
        << QStringList {"ReadWindowFormatList", "ReadWindowList"}
        << formats + "[WindowList]\nSize=1\n0=1\n"
        << false
        << QStringList {"A value is not right...\n SECTION [WindowList] - ITEM [Size] - NUMBER [0]"}
        << "/0";
    // An entry needs six fields: window id, name, format, channel state, part and bank group. With
    // five, none of them is stored, not even the name.
    QTest::newRow("tree entry of five tokens")
        << QStringList {"ReadWindowTreeList"}
        << QByteArray("[WindowTreeList]\nSize=1\n0=1,T,0,0,-1\n[T]\nSize=0\n") << false
        << QStringList {"A value is not right...\n SECTION [WindowTreeList] - ITEM [Size] - NUMBER [0]"}
        << ":0,0,0,0,0,w-1[]";
    QTest::newRow("negative formats")
        << QStringList {"ReadWindowFormatList"} << QByteArray("[WindowFormat]\nSize=-1\n") << false
        << QStringList {minus.arg("WindowFormat")} << "";
    QTest::newRow("negative windows")
        << QStringList {"ReadWindowList"} << QByteArray("[WindowList]\nSize=-1\n") << false
        << QStringList {minus.arg("WindowList")} << "";
    QTest::newRow("negative cells")
        << QStringList {"ReadLcdAddrList"} << QByteArray("[LcdAddrStruct]\nSize=-1\n") << false
        << QStringList {minus.arg("LcdAddrStruct")} << "";
    QTest::newRow("negative tree")
        << QStringList {"ReadWindowTreeList"} << QByteArray("[WindowTreeList]\nSize=-1\n") << false
        << QStringList {minus.arg("WindowTreeList")} << "";
    // The count is refused before the list is sized, so no memory is asked for two thousand
    // million entries, and the list stays empty even though item 0 is valid.
    QTest::newRow("huge list")
        << QStringList {"ReadKeyOnJumpList"}
        << QByteArray("[KeyOnJump]\nSize=2000000000\n0=1,30,-1,3-0\n") << false
        << QStringList {"Number of \"Size\" is not right...(2000000000)\nSECTION [KeyOnJump]"}
        << "";
    // Sections that name one another: stopped at the depth a route can name.
    QStringList cycle;
    for (int i = 0; i < 8; ++i)
        cycle << "Cannot build a Window-Tree...\n SECTION [B]"
              << "Cannot build a Window-Tree...\n SECTION [A]";
    cycle.prepend("Cannot build a Window-Tree...\n SECTION [A]");
    cycle.append("Cannot build a Window-Tree...\n SECTION [A]");
    QTest::newRow("tree cycle")
        << QStringList {"ReadWindowTreeList"}
        << QByteArray(
               "[WindowTreeList]\nSize=1\n0=1,A,0,0,-1,-1\n[A]\nSize=1\n0=B\n[B]\nSize=1\n0=A\n")
        << false << cycle << "A:1,0,0,-1,-1,w-1[]";
    // Children that name the same sections again and again: stopped at the node count.
    QTest::newRow("tree fan-out") << QStringList {"ReadWindowTreeList"}
                                  << QByteArray("[WindowTreeList]\nSize=1\n0=1,A,0,0,-1,-1\n"
                                                "[A]\nSize=256\n")
            +
            [] {
                // The text before this already opened [A] with its size, so the first 256 items
                // belong to A. They all name B, whose own 256 items all name C, an empty node.
                QByteArray items;
                for (int i = 0; i < 256; ++i)
                    items += QByteArray::number(i) + "=B\n";
                items += "[B]\nSize=256\n";
                for (int i = 0; i < 256; ++i)
                    items += QByteArray::number(i) + "=C\n";
                return items + "[C]\nSize=0\n";
            }() << false
                                  << QStringList {"Cannot build a Window-Tree...\n SECTION [C]",
                                         "Cannot build a Window-Tree...\n SECTION [B]",
                                         "Cannot build a Window-Tree...\n SECTION [A]",
                                         "Cannot build a Window-Tree...\n SECTION [A]"}
                                  << "A:1,0,0,-1,-1,w-1[]";
    QTest::newRow("32 bank groups")
        << QStringList {"ReadBankGroupList"} << QByteArray("[BankGroup]\nSize=32\n") << false
        << QStringList {"Number of \"Size\" is not right...(32)\nSECTION [BankGroup]"} << "1";
    // A parameter line needs nine fields; the tenth, a name, is optional.
    QTest::newRow("param line of eight fields")
        << forms << window + "ParamSize=1\n0=0,0,0,1,3C0002,0,-1,0\n"
        << false << QStringList {"Function \"ReadParamLine\" gave back an error."} << "A:-";
    // Two hexadecimal digits make a byte, so a single one gives an empty address, which is refused
    // even without a controller.
    QTest::newRow("param address of one digit")
        << forms << window + "ParamSize=1\n0=0,0,0,1,3,0,-1,0,0\n"
        << false << QStringList {"Function \"ReadParamLine\" gave back an error."} << "A:-";
    // A negative count of lines is reported as a failure of the line reader, not with the "is a
    // minus" message that the other lists use.
    QTest::newRow("negative param count")
        << forms << window + "ParamSize=-2\n"
        << false << QStringList {"Function \"ReadParamLine\" gave back an error."} << "A:-";
    // A variable line needs ten fields. There is only one item "0" in the sub-section and the
    // constant list is empty, so the variable list falls back on that first appearance.
    QTest::newRow("varia line of nine fields")
        << forms << mixer + "ConstantSize=0\nVariableSize=1\n0=-1,0,0,0,1,3C0001,0,-1,0\n"
        << false << QStringList {"Function \"ReadVariaLine\" gave back an error."} << "M:-";
    QTest::newRow("const line without text")
        << forms << mixer + "ConstantSize=1\nVariableSize=0\n0=-1,0\n"
        << false << QStringList {"Function \"ReadConstLine\" gave back an error."} << "M:-";
    QTest::newRow("negative const count")
        << forms << mixer + "ConstantSize=-1\nVariableSize=0\n"
        << false << QStringList {"Function \"ReadConstLine\" gave back an error."} << "M:-";
    QTest::newRow("negative varia count")
        << forms << mixer + "ConstantSize=0\nVariableSize=-1\n"
        << false << QStringList {"Function \"ReadVariaLine\" gave back an error."} << "M:-";
    // The message box names the key that holds the count, here SendMsg1Size, where the plain lists
    // say "Size".
    QTest::newRow("negative message count")
        << forms
        << QByteArray(
               "[WindowFormat]\nSize=1\n0=1\n[WindowList]\nSize=1\n0=0,A\n"
               "[A]\nMidiFormat=0\nSendMsg1Size=-1\nSendMsg2Size=0\nConstantStr=0\nParamSize=0\n")
        << false << QStringList {"A value of \"SendMsg1Size\" is a minus...(-1) : [A]\n"} << "A:-";
    // Each level of a route is a single digit, so 12 is not a level. The whole item is refused and
    // none of its numbers is stored.
    QTest::newRow("jump route with two digits")
        << QStringList {"ReadKeyOnJumpList"} << QByteArray("[KeyOnJump]\nSize=1\n0=1,30,-1,12-0\n")
        << false
        << QStringList {"A value is not right...\n SECTION [KeyOnJump] - ITEM [Size] - NUMBER [0]"}
        << "0,0,0,";
    QTest::newRow("jump without route")
        << QStringList {"ReadKeyOnJumpList"} << QByteArray("[KeyOnJump]\nSize=1\n0=1,30,-1\n")
        << false
        << QStringList {"A value is not right...\n SECTION [KeyOnJump] - ITEM [Size] - NUMBER [0]"}
        << "0,0,0,";
    // One level more than the next row, which is the longest route accepted. The refused route is
    // not cut to fit: nothing of it is kept.
    QTest::newRow("initial route of 16 levels")
        << QStringList {"ReadInitDispWindowTree"}
        << QByteArray("[InitDispWindowTree]\nSize=1\n0=0-1-2-3-4-5-6-7-8-9-0-1-2-3-4-5\n") << false
        << QStringList {"A value is not right...\n SECTION [InitDispWindowTree] - ITEM [Size] - NUMBER [0]"}
        << "";
    QTest::newRow("initial route of 15 levels")
        << QStringList {"ReadInitDispWindowTree"}
        << QByteArray("[InitDispWindowTree]\nSize=1\n0=0-1-2-3-4-5-6-7-8-9-0-1-2-3-4\n") << true
        << QStringList() << "000102030405060708090001020304";
    QTest::newRow("knob item of one number")
        << QStringList {"ReadKnobCombList"} << QByteArray("[KnobCombination]\nSize=1\n0=18\n")
        << false
        << QStringList {"A value is not right...\n SECTION [KnobCombination] - ITEM [Size] - NUMBER [0]"}
        << "0/0";
    QTest::newRow("fader item of one address")
        << QStringList {"ReadFaderAddrList"}
        << QByteArray("[FaderValueDisplay]\nMidiFormat=0\nSize=1\n0=3C0000\n") << false
        << QStringList {"A value is not right...\n SECTION [FaderValueDisplay] - ITEM [Size] - NUMBER [0]"}
        << "0:/";
    // A bad entry inside a style costs only that style: it becomes an empty entry while the list
    // itself counts as read.
    QTest::newRow("style entry without text")
        << QStringList {"ReadDispStyleList"}
        << QByteArray("[DispStyleList]\nSize=1\n0=A\n[A]\nParamSize=1\nSize=1\n0=0\n") << true
        << QStringList {"A value is not right...\n SECTION [A] - ITEM [Size] - NUMBER [0]"} << "-";
    // Too long a text is shortened to 56 characters without a box, and the reader succeeds; a text
    // that is absent, in the next row, is an error.
    QTest::newRow("invalid text of 60, cut to 56")
        << QStringList {"ReadInvalidChar"}
        << QByteArray("[InvalidChar]\nSize=1\n0=1,") + QByteArray(60, 'x') + "\n"
        << true << QStringList() << "1[ ][" + QString(56, 'x') + "]";
    QTest::newRow("invalid text missing")
        << QStringList {"ReadInvalidChar"} << QByteArray("[InvalidChar]\nSize=1\n0=1\n") << false
        << QStringList {"A value is not right...\n SECTION [InvalidChar] - ITEM [Size] - NUMBER [0]"}
        << "0[ ][]";
}

void TestRemoteTemplate::mended()
{
    // The rows have the same columns, so the same body serves. The separate slot is needed because
    // Qt Test pairs a table with a test by name, and the fetches in sections() then read the rows
    // of mended_data.
    sections();
}

// The three line kinds: fields, optional texts, empty fields, hex fields, and short lines.
void TestRemoteTemplate::lines_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("read");

    // The expected text repeats the fields in order, so it ends with a comma when the optional
    // name is absent.
    QTest::newRow("param of nine")
        << "param" << QByteArray("3,1,2,1,3C0001,0,-1,0,0") << true << "3,1,2,1,3c0001,0,-1,0,0,";
    // A line feed at the end of the name is removed, as the next row shows, but a carriage return
    // is kept.
    QTest::newRow("param of ten") << "param" << QByteArray("3,0,2,2,3C0001,0,1,2,1,Cutoff\r")
                                  << true << "3,0,2,2,3c0001,0,1,2,1,Cutoff\r";
    QTest::newRow("param with line feed") << "param" << QByteArray("3,0,2,2,3C0001,0,1,2,1,Res\n")
                                          << true << "3,0,2,2,3c0001,0,1,2,1,Res";
    // Empty fields are skipped instead of counted: the ten places hold nine values, and those
    // after the gap move forward. The result equals that of "param of nine".
    QTest::newRow("empty field shifts")
        << "param" << QByteArray("3,,1,2,1,3C0001,0,-1,0,0") << true << "3,1,2,1,3c0001,0,-1,0,0,";
    // The half byte at the end is dropped: 3C001 becomes 3c 00. This passes only because no
    // controller is set to demand a longer address.
    QTest::newRow("five digits") << "param" << QByteArray("0,0,0,1,3C001,0,-1,0,0") << true
                                 << "0,0,0,1,3c00,0,-1,0,0,";
    QTest::newRow("select table 1") << "param" << QByteArray("0,0,0,1,3C0001,110000,-1,0,0") << true
                                    << "0,0,0,1,3c0001,110000,-1,0,0,";
    QTest::newRow("select table 10") << "param" << QByteArray("0,0,0,1,3C0001,110009,-1,0,0")
                                     << true << "0,0,0,1,3c0001,110009,-1,0,0,";
    QTest::newRow("param of eight")
        << "param" << QByteArray("0,0,0,1,3C0001,0,-1,0") << false << "";
    // A null byte array makes lines() pass a null pointer, which the reader must refuse rather
    // than read.
    QTest::newRow("param null") << "param" << QByteArray() << false << "";
    QTest::newRow("varia example") << "varia" << QByteArray("-1,3,1,3,1,3C0001,110002,-1,0,0")
                                   << true << "-1,3,1,3,1,3c0001,110002,-1,0,0,";
    QTest::newRow("varia with text") << "varia" << QByteArray("2,3,0,3,2,3C0001,0,-1,0,1,Own")
                                     << true << "2,3,0,3,2,3c0001,0,-1,0,1,Own";
    QTest::newRow("varia of nine")
        << "varia" << QByteArray("-1,3,1,3,1,3C0001,110002,-1,0") << false << "";
    QTest::newRow("const") << "const" << QByteArray("-1,4,MASTER") << true << "-1,4,MASTER";
    // The trailing comma leaves nothing after it, and a fixed text must not be empty.
    QTest::newRow("const without text") << "const" << QByteArray("-1,4,") << false << "";
    // Blanks before the numbers are ignored, but the text is kept as written, with its leading
    // blanks and the one inside.
    QTest::newRow("const of blanks") << "const" << QByteArray(" 1, 2,  A B") << true << "1,2,  A B";
}

void TestRemoteTemplate::lines()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, line);
    QFETCH(bool, ok);
    QFETCH(QString, read);
    CRemoteCtrlMng m;
    // constData() of a null byte array is an empty string and not a null pointer, so the null case
    // has to be chosen here explicitly.
    const char* text = line.isNull() ? nullptr : line.constData();
    const QByteArray copy = line;
    QString got;
    if (kind == "param") {
        PARAM_STR_INFO p;
        QCOMPARE(m.ReadParamLine(text, &p), ok);
        got = QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8,%9,%10")
                  .arg(p.knobNo)
                  .arg(p.toggle)
                  .arg(p.lcdPos)
                  .arg(p.cellWidth)
                  .arg(hex(p.address))
                  .arg(p.specialCode, 0, 16)
                  .arg(p.bitMaskNo)
                  .arg(p.dispStyleNo)
                  .arg(p.useOwnName)
                  .arg(QString::fromLatin1(p.name));
    } else if (kind == "varia") {
        VARIA_STR_INFO v;
        QCOMPARE(m.ReadVariaLine(text, &v), ok);
        got = QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8,%9,%10,%11")
                  .arg(v.bankGroup)
                  .arg(v.knobNo)
                  .arg(v.toggle)
                  .arg(v.lcdPos)
                  .arg(v.cellWidth)
                  .arg(hex(v.address))
                  .arg(v.specialCode, 0, 16)
                  .arg(v.bitMaskNo)
                  .arg(v.dispStyleNo)
                  .arg(v.useOwnText)
                  .arg(QString::fromLatin1(v.text));
    } else {
        CONST_STR_INFO c;
        QCOMPARE(m.ReadConstLine(text, &c), ok);
        got = QStringLiteral("%1,%2,%3")
                  .arg(c.bankGroup)
                  .arg(c.lcdPos)
                  .arg(QString::fromLatin1(c.text));
    }
    // After a refused line the fields are not compared, since a failing reader may have filled
    // some of them; the empty "read" column of those rows is unused.
    if (ok)
        QCOMPARE(got, read);
    QCOMPARE(line, copy); // the reader works on a copy
}

// With a controller, an address must hold the bytes its MIDI type's messages carry.
void TestRemoteTemplate::addressShorterThanItsTypeFails_data()
{
    sectionColumns();
    const QByteArray window
        = "[WindowFormat]\nSize=1\n0=1\n[WindowList]\nSize=1\n0=0,A\n"
          "[A]\nMidiFormat=0\nSendMsg1Size=0\nSendMsg2Size=0\nConstantStr=0\nParamSize=1\n";
    const QStringList forms {"ReadWindowFormatList", "ReadWindowList", "ReadFormSection"};
    QTest::newRow("param of three bytes") << forms << window + "0=0,0,0,1,3C0001,0,-1,0,0\n"
                                          << true << QStringList() << "A:M0 0, {3c0001//0}";
    // The same kind of two-byte address passes in lines_data, where there is no controller; here
    // the form is dropped.
    QTest::newRow("param of two bytes")
        << forms << window + "0=0,0,0,1,3C00,0,-1,0,0\n"
        << false << QStringList {"Function \"ReadParamLine\" gave back an error."} << "A:-";
    QTest::newRow("master of two bytes")
        << QStringList {"ReadFaderMasterAddr"}
        << QByteArray("[FaderMasterValueDisplay]\nMidiFormat=0\nSize=1\n0=3C00\n") << false
        << QStringList {"A value is not right...\n SECTION [FaderMasterValueDisplay] - ITEM [Size] - NUMBER [0]"}
        << "0:";
    // Both addresses have two bytes where three are needed. The list already has its one entry,
    // which stays empty.
    QTest::newRow("fader of two bytes")
        << QStringList {"ReadFaderAddrList"}
        << QByteArray("[FaderValueDisplay]\nMidiFormat=0\nSize=1\n0=3C0000,3C08\n") << false
        << QStringList {"A value is not right...\n SECTION [FaderValueDisplay] - ITEM [Size] - NUMBER [0]"}
        << "0:/";
}

void TestRemoteTemplate::addressShorterThanItsTypeFails()
{
    QFETCH(QStringList, readers);
    QFETCH(QByteArray, text);
    Installation installation;
    CPrmCtrl controller(nullptr);
    QVERIFY(controller.CreatePrmCtrl(0));
    // The rows are only meaningful if addresses of the MIDI type used here have three bytes.
    // Checking that first makes a change in the installed model show up here, not as puzzling row
    // failures.
    QCOMPARE(controller.GetMidiFrmtInfo(static_cast<int8_t>(controller.GetAdrCateInfo(0) & 0xFF))
                 .adrsLen,
        3);
    // Declared after the controller on purpose of lifetime: locals are destroyed in reverse order,
    // so the manager goes before the object whose address it was given.
    CRemoteCtrlMng m;
    m.SetPrmCtrl(&controller);
    runReaders(m, text, readers);
}

void TestRemoteTemplate::readsPartsIni_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("filled");

    QTest::newRow("tables 1 and 3")
        << RemoteFixture::read("parts.ini") << "1:Piano/Pno/0/7/1,1:Organ/Org/8/15/1";
    // A table whose section exists but has no count is skipped and the next one is read; a section
    // that is missing altogether ends the reading, as the row above shows.
    QTest::newRow("table 1 without count")
        << crlf("[ParamSelectType1]\nX=1\n[ParamSelectType2]\nCategoryNum=1\n1=A,B,1,2,3\n")
        << "2:A/B/1/2/3";
    // Items count from 1 here, unlike in the template. Item 2 has just a name and is kept with an
    // empty short name and zeros. Item 3 is missing, which ends everything: the complete first two
    // entries stay, but table 2 is not read.
    QTest::newRow("missing item ends all") << crlf(
        "[ParamSelectType1]\nCategoryNum=3\n1=A,B,1,2,3\n2=C\n[ParamSelectType2]\nCategoryNum=1\n1=D\n")
                                           << "1:A/B/1/2/3,1:C//0/0/0";
    // Fields are long name, short name, lowest value, highest value and text key. Each name is
    // shortened to its own limit, and the numbers after it are still read correctly.
    QTest::newRow("names cut to 49 and 29") << crlf(
        "[ParamSelectType1]\nCategoryNum=1\n1=" + QByteArray(60, 'L') + "," + QByteArray(40, 'S')
        + ",0,127,7\n") << "1:" + QString(49, 'L') + "/" + QString(29, 'S') + "/0/127/7";
    // A null text stands for a folder without the file; the reader gets a null pointer, must
    // accept it and leaves the tables empty.
    QTest::newRow("no file") << QByteArray() << "";
}

void TestRemoteTemplate::readsPartsIni()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, filled);
    CRemoteCtrlMng m;
    const CIniFileJobCache parsed(text);
    m.ReadParamSelectInfo(text.isNull() ? nullptr : &parsed);
    QCOMPARE(state(m, "ReadParamSelectInfo"), filled);
}

// A second load of the same template reads the same lists, not the first one's twice.
void TestRemoteTemplate::secondLoadStartsEmpty()
{
    FakeDialogs dialogs;
    const CIniFileJobCache tpl(surface());
    const CIniFileJobCache parts(RemoteFixture::read("parts.ini"));
    CRemoteCtrlMng m;
    QVERIFY(m.ReadTemplate(&tpl, &parts));
    // The same manager is used again, so each list must be emptied before it is filled. If it were
    // only appended to, there would be 6 windows and 4 start messages instead of 3 and 2.
    QVERIFY(m.ReadTemplate(&tpl, &parts));
    QCOMPARE(captions(dialogs), QStringList());
    QCOMPARE(state(m, "ReadParamSelectInfo"), "1:Piano/Pno/0/7/1,1:Organ/Org/8/15/1");
    QCOMPARE(state(m, "ReadKeyOnJumpList"), "1,30,-1,0100ff -1,31,44,00ff");
    QCOMPARE(m.m_vWindowList.size(), 3);
    QCOMPARE(m.m_aInitMsg.count(), 2);
}

void TestRemoteTemplate::knobSearch()
{
    CRemoteCtrlMng m;
    // Each pair is the key number followed by the encoder id. Encoder 3 appears twice so that the
    // search has to choose.
    m.m_vKnobCombList = {{18, 3}, {19, 3}, {20, 5}};
    // With false the search goes by encoder id and returns the index of the first match: 0 for
    // encoder 3, although entry 1 has it too. With true it goes by key number, so 19 gives 1,
    // while 3, which is only an encoder here, gives -1.
    QCOMPARE(m.SearchKnobCombNumber(3, false), 0);
    QCOMPARE(m.SearchKnobCombNumber(5, false), 2);
    QCOMPARE(m.SearchKnobCombNumber(19, true), 1);
    QCOMPARE(m.SearchKnobCombNumber(3, true), -1);
}

// Supplies main() for this test program. The generated moc file has to be included below because
// the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestRemoteTemplate)
#include "tst_remotetemplate.moc"
