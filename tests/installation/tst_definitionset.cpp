// The shipped definition set, read with the console's own readers: every reader's list builds,
// the memory map is consistent, and every compiled-in parameter name finds its parameter.

#include "blkadrs.h"
#include "definitionlines.h"
#include "hdr.h"
#include "inifilejob.h"
#include "midiformat.h"
#include "parameternametable.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using namespace DefinitionLines;

// File paths are made by plain concatenation, here and in the tests, so KT_DEFINITION_DIR has to
// end with a slash.
const QString kDir = QStringLiteral(KT_DEFINITION_DIR);
const QString kMain = kDir + QStringLiteral("VEKT5_7.tpm");
constexpr char kDelims[] = ",\t";

// Both ends are inclusive: paramAt and blockOf accept low and high themselves. The step is
// expected to equal the block's line count.
struct Range {
    int low = 0, high = 0, step = 0; // three-byte addresses as numbers
};

// The vectors lo, hi and def are filled byte by byte and hold `size` entries each. A negative link
// means the parameter selects nothing.
struct Param {
    int address = 0, offset = 0, size = 0, assign = 0, display = 0, link = -1;
    std::vector<int> lo, hi, def;
};

// memSize, lineCount and paramCount are what the file declares, or -1 for a missing key; params is
// what was really parsed. Keeping both lets blocksAreInternallyConsistent compare them.
struct Block {
    QString section, name;
    int memSize = 0, lineCount = 0, paramCount = 0;
    std::vector<Range> ranges;
    std::vector<Param> params;

    // Adds up the parsed sizes, so it can differ from the declared memSize when the file
    // contradicts itself.
    int dataSize() const
    {
        int n = 0;
        for (const Param& p : params)
            n += p.size;
        return n;
    }
    // An address counts only if one of the block's ranges holds it, even when a parameter is
    // listed there. The first range that holds it decides, and the first parameter with the
    // address wins. The pointer goes into params and is valid only while that vector stays
    // unchanged.
    const Param* paramAt(int address) const
    {
        for (const Range& r : ranges) {
            if (address < r.low || address > r.high)
                continue;
            for (const Param& p : params)
                if (p.address == address)
                    return &p;
            return nullptr;
        }
        return nullptr;
    }
};

// Reads the blocks of a file's [block_list] the way the block store lays them out.
bool readBlocks(const QString& path, std::vector<Block>& blocks)
{
    // One job serves the whole read: GetSection moves it to another section, and the number, item
    // and tokens calls that follow read from there. On false, blocks may already hold the blocks
    // read before the failure.
    CIniFileJob job(path);
    const QStringList names = listNames(job, "block_list");
    if (names.isEmpty())
        return false;
    for (const QString& section : names) {
        Block b;
        b.section = section;
        if (!job.GetSection(section.toLatin1().constData()))
            return false;
        b.memSize = number(job, "MemSize");
        b.name = QString::fromLatin1(item(job, "Name"));
        b.paramCount = number(job, "BlkPrmSize");
        b.lineCount = number(job, "size");
        // A missing count reads as -1, so the loop below does not run and the block gets no
        // ranges.
        const int infos = number(job, "adrsInfoSize");
        for (int i = 0; i < infos; ++i) {
            const QList<QByteArray> t = tokens(job, QStringLiteral("info%1").arg(i).toLatin1());
            if (t.size() != 5)
                return false;
            // Fields 0 and 1 are hexadecimal addresses, field 4 is a decimal step. Fields 2 and 3
            // are required by the count but not kept.
            b.ranges.push_back({t[0].toInt(nullptr, 16), t[1].toInt(nullptr, 16), t[4].toInt()});
        }
        for (int line = 0; line < b.lineCount;) {
            QList<QByteArray> t = tokens(job, QByteArray::number(line));
            // The first line of a parameter has exactly eleven fields. Since tokens() drops empty
            // fields, a line with a blank field comes out shorter and makes the read fail.
            if (t.size() != 11)
                return false;
            Param p;
            p.address = t[0].toInt(nullptr, 16);
            p.offset = t[2].toInt();
            p.size = t[3].toInt();
            p.assign = t[7].toInt();
            p.display = t[8].toInt();
            p.link = t[9].toInt();
            for (int j = 0; j < p.size; ++j, ++line) {
                // On the first pass this reads the parameter's head line again, so byte 0 takes
                // its limits and default from there. Lines for further bytes may be shorter, but
                // need the seven fields up to the default.
                t = tokens(job, QByteArray::number(line));
                if (t.size() < 7)
                    return false;
                p.lo.push_back(t[4].toInt(nullptr, 16));
                p.hi.push_back(t[5].toInt(nullptr, 16));
                p.def.push_back(t[6].toInt(nullptr, 16));
            }
            b.params.push_back(p);
        }
        blocks.push_back(b);
    }
    return true;
}

// Returns the first block with a range that holds the address, or null.
// addressRangesOfBlocksNeverOverlap is what makes the first match the only one for the main file.
// The pointer goes into the vector passed in.
const Block* blockOf(const std::vector<Block>& blocks, int address)
{
    for (const Block& b : blocks)
        for (const Range& r : b.ranges)
            if (address >= r.low && address <= r.high)
                return &b;
    return nullptr;
}

// Compares the block's Name value, not the name of its section.
// boardFilesReplaceOnlyTheirNativeBlock finds the generic board block this way.
const Block* blockNamed(const std::vector<Block>& blocks, const QString& name)
{
    for (const Block& b : blocks)
        if (b.name == name)
            return &b;
    return nullptr;
}

// The caller must make sure that four bytes are there from `at` on. The cast to uint8_t keeps
// bytes from 0x80 up from being sign-extended into the higher bits. The bytes 00 01 E2 40 give
// 0x0001E240, which is 123456.
uint32_t bigEndian32(const QByteArray& bytes, qsizetype at)
{
    uint32_t v = 0;
    for (qsizetype i = at; i < at + 4; ++i)
        v = v << 8 | uint8_t(bytes.at(i));
    return v;
}

// Channels a per-element group repeats over: four normal elements, 73 drum keys.
int channelCount(int element)
{
    // The argument is the high address byte: 0x46 still gives 4, 0x47 gives 73.
    return element >= 0x47 ? 73 : 4;
}

// Every address a name-table entry names: one per element or drum key of a per-channel group.
std::vector<int> addressesOf(const valentry& e)
{
    // A block value above 0xFF already holds the upper two address bytes and gives a single
    // address. A smaller one is the high byte alone, and the channel fills the middle byte: block
    // 0x41 with param 0x05 gives 0x410005, 0x410105, 0x410205 and 0x410305.
    std::vector<int> addresses;
    if (e.block > 0xFF)
        addresses.push_back((e.block << 8) | e.param);
    else
        for (int ch = 0; ch < channelCount(e.block); ++ch)
            addresses.push_back((e.block << 16) | (ch << 8) | e.param);
    return addresses;
}

// Which parameters each value list of the set belongs to: their name-table names without the
// voice prefix (kNrm, kDrm, kPlg). A parameter of any other name that shows the list took it
// through a rule that matches too wide; a new list says here whose it is.
struct ListOwners {
    // Both are regular expressions that whole() anchors at both ends, so a pattern has to cover
    // the full list name or parameter name.
    const char* lists;
    const char* names;
};

// TListOwnership::check takes the first entry whose `lists` pattern fits and looks no further, so
// two entries must not fit the same list name. All permitted parameters of a list belong in its
// one entry.
const ListOwners kListOwners[] = {
    {"OnOff", "ComARP(Sw|Hold)|ComLFOKeyOnReset|ComQEDPortamentoSw|ElmLFOKeyOnSync|KeyRcvNoteOff"
              "|NtvB\\d(UnisonSw|ArpStepSw|RcvB4SysEx|NoteSel\\dIns)"},
    {"TempoSync", "ComLFOTempoSync|ElmKeyOnDelayTempoSync"},
    {"Note", "(ComARP|Elm)NoteLimit(Low|High)|Elm(Level|FilterCutoff)ScalingBP\\d"
             "|Elm(AEG|FEG|PEG)TimeKeyFollowCenterNotes?|ElmPitchKeyFollowCenterNote"
             "|NtvB\\dNoteSel\\d"},
    {"Pan", "(Rev|Cho|Com|Elm|Key)Pan|NtvB\\dNoteSel\\dPan"},
    {"Category", "ComVoiceMainCategory"},
    {"SubCat\\w+", "ComVoiceSubCategory"},
    {"EffTypes", "(Rev|Cho|InsA|InsB)Type"},
    {"FilterType", "ElmFilterType"},
    {"EQType", "(Elm|Key)EQType"},
    {"LFOWave", "ComLFOWave"},
    {"ElmLFOWave", "ElmLFOWave"},
    {"LFODest", "ComLFODest\\d"},
    {"LFOPhase", "ComLFOPhase"},
    {"LFOPhaseOffset", "ElmLFOPhaseOffset"},
    {"CtrlSource", "ComCtrlSrc\\d"},
    {"CtrlDest", "ComCtrlDest\\d"},
    {"KeyOnAssign", "ComKeyOnAssign|KeyAssignMode"},
    {"MonoPoly", "ComQEDMonoPoly"},
    {"InsSwitch", "(Elm|Key)InsEffSwitch"},
    {"InsConnect", "ComInsertionConnectType"},
    {"PortamentoMode", "ComQEDPortamentoMode|NtvB4PortamentoMode"},
    {"PortamentoTimeMode", "ComPortamentoMode"},
    {"NoteName", "ComMicroTuningRoot"},
    {"MicroTuningScale", "ComMicroTuningScale"},
    {"EQGain", "ComEQ(Low|LowMid|HighMid|High)Gain|(Elm|Key)EQ\\dGain|ElmEQ(Low|High)Gain"
               "|NtvB\\d(EQLoGain|EQHiGain|InsLowEQGain|InsHighEQGain)"},
    {"EQFreq", "(Elm|Key)EQ\\dFreq"},
    {"EQFreqByte", "ElmEQ(Low|High)Freq|NtvB\\d(EQLoFreq|EQHiFreq|InsLowEQFreq|InsHighEQFreq)"},
    {"TempoNote", "ComLFOTempoSpeed|ElmKeyOnDelayTempo"},
    {"EGSegment", "Elm(AEG|FEG|PEG)TimeVeloSegment"},
    {"ArpType", "ComARP(Type|SF\\d)"},
    {"ArpKeyMode", "ComARPKeyMode"},
    {"ArpVelMode", "ComARPVelMode"},
    {"ArpChangeTiming", "ComARPChangeTiming"},
    {"QuantizeValue", "ComARPQauntVal"},
    {"UnitMultiply", "ComARPUnitMulti"},
    {"ElmWave", "ElmWaveNumber"},
    {"DrumWave", "KeyWaveNumber"},
    {"VoiceWaveType", "KeyWaveType"},
    {"AlternateGroup", "KeyAlternateGroup"},
    {"Phrase", "AudPhraseNumber"},
    {"UserStep", "ComUserWaveTotalStep"},
    {"UserSlope", "ComUserWaveSlope"},
    // The effects' own lists, which the links of their type give the sixteen parameters.
    {"RevTime|EffHPF|EffLPF|EffFreq|EffEQGain|ErRevBalance|DryWet|ErType|EffLFOFreq|NoteLength"
     "|EffOnOff|AmpType|CompRatio|Vowel",
     "(Rev|Cho|InsA|InsB)Param\\d+"},
    // The boards' own lists.
    {"BoardLFOFreq", "NtvB\\dInsLFOFreq"},
    {"BoardDryWet", "NtvB\\dInsDryWet(Level)?"},
    {"ClipCurve", "NtvB\\dInsClipCurve"},
    {"SustainCurve", "NtvB\\dSustainCurve"},
    {"PianoMode", "NtvB\\d(PF|B6)?Mode"}, // B2 answers to B6's name too
    {"ControlNumber", "NtvB4AC4Controller|NtvB7\\w+No"},
    {"AC1Destination", "NtvB1AC1Destination"},
    {"AC4Parameter", "NtvB4AC4ParamSelect"},
    {"BreathMode", "NtvB7BreathMode"},
};

// The group makes the anchors hold for every alternative of a pattern; in ^A|B$ each anchor would
// bind to one side only. Without anchors "LFOWave" would also match the list "ElmLFOWave" and,
// standing earlier in the table, decide for it.
QRegularExpression whole(const char* pattern)
{
    return QRegularExpression(QStringLiteral("^(?:%1)$").arg(QLatin1String(pattern)));
}

// Collects the parameters that show a value list not theirs, and the lists shown.
struct TListOwnership {
    // Faults are gathered instead of failing at the first one, so a single run reports them
    // together.
    QStringList faults;
    // Used at the end of the test to find lists of the main file that no parameter shows.
    QSet<QString> shown;

    // Strips the voice prefix before matching, so one pattern serves several voice kinds:
    // kDrmKeyPan becomes KeyPan, which the "Pan" entry accepts. The fault text keeps the full
    // name.
    void check(const QString& list, const char* ident)
    {
        shown << list;
        static const QRegularExpression voicePrefix(QStringLiteral("^k(Nrm|Drm|Plg)"));
        const QString name = QString::fromLatin1(ident).remove(voicePrefix);
        for (const ListOwners& o : kListOwners) {
            if (!whole(o.lists).match(list).hasMatch())
                continue;
            if (!whole(o.names).match(name).hasMatch())
                faults << QStringLiteral("%1 shows %2").arg(QLatin1String(ident), list);
            return;
        }
        // Reached when no entry fits the list, so a list added to the definition set fails here as
        // soon as a parameter shows it, until kListOwners names its owners.
        faults << QStringLiteral("%1 shows %2, a list of no one").arg(QLatin1String(ident), list);
    }
};

// The list a display style names: a table of the main file (100 up) or the board's own (500
// up, named after the board); empty for a built-in style.
QString listOfStyle(int display, const QStringList& mainTables, const QStringList& boardTables)
{
    // The board's range has to be tried first because its numbers are also above 100. With style
    // 501 and the board table "PianoMode_B1" at index 1, the result is "PianoMode": the part from
    // the last underscore on is cut, so that boards can share one owner entry. A name without an
    // underscore stays whole.
    if (display >= 500 && display - 500 < boardTables.size()) {
        const QString name = boardTables[display - 500];
        return name.left(name.lastIndexOf(QLatin1Char('_')));
    }
    // Style 103 gives mainTables[3]. A number past the end of the table falls through to the empty
    // result, as a built-in style does.
    if (display >= 100 && display - 100 < mainTables.size())
        return mainTables[display - 100];
    return {};
}

} // namespace

// Qt Test runs initTestCase first and skips the other tests if it fails, so they can rely on the
// members it fills and only read them. Tests that read a file open their own CIniFileJob, because
// the selected section is state of the job and would leak from one test into the next.
class TestDefinitionSet : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void mainFileHoldsEveryReaderSection_data();
    void mainFileHoldsEveryReaderSection();
    void messageFormatsFrameDumpsSafely();
    void headerTemplatesAndBankListsBuild();
    void blocksAreInternallyConsistent();
    void addressRangesOfBlocksNeverOverlap();
    void everyCompiledInNameResolvesToABlockParameter();
    void bankListsLayOutTheLibraryRecords_data();
    void bankListsLayOutTheLibraryRecords();
    void libraryImageHasTheFixedSize();
    void editBufferHeadersMapToCurrentCategories();
    void boardFilesReplaceOnlyTheirNativeBlock();
    void voiceSelectBanksNameStoredCategories();
    void containerTemplateHoldsEveryStoredVoice();
    void everyValueListIsShownOnlyByItsKindOfParameter();

private:
    // The main file's blocks, read once. Pointers from blockOf and paramAt point into it, so it
    // must not change after initTestCase.
    std::vector<Block> m_blocks;
    // Number of value lists in the main file; it bounds the display styles to 100 .. 100 +
    // m_tables - 1.
    int m_tables = 0;
    // The same kind of bound for the assign styles from 100 up. If the size key were missing it
    // would be -1, and no style from 100 up would pass.
    int m_assignStyles = 0;
};

void TestDefinitionSet::initTestCase()
{
    // Sends the writable standard locations to test directories, so a run stays away from the
    // user's own settings and data.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY2(readBlocks(kMain, m_blocks), "the main file's blocks do not read");
    CIniFileJob job(kMain);
    m_tables = listNames(job, "DispStyleList").size();
    QVERIFY(job.GetSection("AssignStyleList"));
    m_assignStyles = number(job, "size");
}

// One row for each section, so a missing one is reported under its own name and the others are
// still checked.
void TestDefinitionSet::mainFileHoldsEveryReaderSection_data()
{
    QTest::addColumn<QString>("section");
    for (const char* s : {"LibHdrTplList", "midi_format", "midi_format_list", "common_info",
                          "block_list", "InitLinkList", "Init adrs", "Init data",
                          "InitDataMapList", "bank_block_adrs_list", "voice_memory_category",
                          "voice_memory_template", "header", "hooter", "bulk_req_list",
                          "bulk_out_list", "bulk_out_item_list", "bulk_out_current_list",
                          "EditBuffSelPrmChngList", "preset_info", "preset_bulk_req_list",
                          "DispStyleList", "AssignStyleList", "AssignStyleDataList",
                          "libraryfile_Com", "libraryfile_Header", "libraryfile_VoiceHeader",
                          "libraryfile_Directory", "library_Voice_Data"})
        QTest::newRow(s) << QString::fromLatin1(s);
}

void TestDefinitionSet::mainFileHoldsEveryReaderSection()
{
    QFETCH(QString, section);
    CIniFileJob job(kMain);
    // Checked on its own, so that a file that cannot be opened is not mistaken for a missing
    // section.
    QVERIFY(job.Opened());
    QVERIFY(job.GetSection(section.toLatin1().constData()));
}

void TestDefinitionSet::messageFormatsFrameDumpsSafely()
{
    CMidiFormat formats;
    QVERIFY(formats.MakeList(kMain));
    // The rest of the tests treat addresses as three bytes packed into one number, which this
    // length has to bear out.
    QCOMPARE(formats.GetAdrLen(0), 3);
    // The value packs four format indexes, one to a byte, with the dump's in the top byte. With
    // 0x03020100 the dump is format 3, and the loop at the end checks formats 0, 1, 2 and 3.
    const int info = formats.GetMidiTypeInfo(0);
    const MIDI_FRMT dump = formats.GetMidiFrmtInfo((info >> 24) & 0xFF);
    QVERIFY(dump.byte_count_pos >= 0);
    // The whole template is compared with incoming dumps, so it must end before the count.
    QVERIFY(dump.formatLen <= dump.byte_count_pos);
    // The checksum has to start somewhere before the end of the address, so that it takes in at
    // least the last address byte.
    QVERIFY(dump.checksumStart >= 0);
    QVERIFY(dump.checksumStart < dump.adrs_pos + dump.adrsLen);
    // A negative position would mean that the format has no place for a device number; none of the
    // four may lack it.
    for (int i = 0; i < 4; ++i)
        QVERIFY(formats.GetMidiFrmtInfo((info >> (8 * i)) & 0xFF).device_num_pos >= 0);
}

void TestDefinitionSet::headerTemplatesAndBankListsBuild()
{
    CHdr headers;
    QVERIFY(headers.MakeList(kMain));
    CMidiFormat formats;
    QVERIFY(formats.MakeList(kMain));
    CBlkAdrs banks;
    // The bank reader gets a pointer to the formats. They are built first, and being declared
    // earlier they are also destroyed later than the reader that holds the pointer.
    banks.InitSet(&formats);
    QVERIFY(banks.MakeList(kMain));
    // A normal voice is 21 blocks: the multi receive counts 21 between header and footer.
    const int blockCounts[] = {21, 80, 9};
    // There are exactly three kinds, 0 to 2, so the index after them must report an empty list.
    QCOMPARE(banks.GetBlkAdrsSize(3), 0);
    for (int kind = 0; kind < 3; ++kind) {
        QCOMPARE(banks.GetBlkAdrsSize(kind), blockCounts[kind]);
        QCOMPARE(headers.GetHdrNum(kind), 3);
        // The first header of a kind is the one that carries the voice name, ten bytes long.
        const LIBHDRDATA name = headers.GetHdrData(kind, 0);
        QVERIFY(name.nameFlag);
        QCOMPARE(name.dataLen, int16_t(10));
        for (int n = 0; n < banks.GetBlkAdrsSize(kind); ++n) {
            const LIBVCEDATA_ADRS a = banks.GetVceDataFileBlk(kind, n);
            QCOMPARE(a.midiType, 0);
            // Packs the three address bytes into the form the blocks use: 0x0E, 0x0F, 0x00 become
            // 0x0E0F00.
            const int address = (a.adrs[0] << 16) | (a.adrs[1] << 8) | a.adrs[2];
            const Block* b = blockOf(m_blocks, address);
            // Being inside a block is not enough: the entry must name the low end of the block's
            // first range, as a bank list refers to whole blocks.
            QVERIFY2(b && b->ranges.front().low == address, qPrintable(QString::number(address, 16)));
        }
    }
}

void TestDefinitionSet::blocksAreInternallyConsistent()
{
    for (const Block& b : m_blocks) {
        const QByteArray at = b.section.toLatin1();
        // A definition line stands for one data byte, so the declared size, the number of lines
        // and the sum of the parameter sizes must agree.
        QCOMPARE(b.memSize, b.lineCount);
        QCOMPARE(b.dataSize(), b.lineCount);
        QCOMPARE(int(b.params.size()), b.paramCount);
        // Dumps carry their byte count in plain 7-bit bytes.
        QVERIFY2(b.memSize <= 127, at.constData());
        for (const Range& r : b.ranges) {
            // The step of a range is the size of one copy of the block, hence the same number
            // again.
            QCOMPARE(r.step, b.lineCount);
            QVERIFY2((r.low >> 8) == (r.high >> 8), at.constData()); // only the last byte spans
        }
        // Offsets must follow from the sizes without gaps: parameters of sizes 1, 2 and 1 have the
        // offsets 0, 1 and 3.
        int offset = 0;
        for (const Param& p : b.params) {
            QCOMPARE(p.offset, offset);
            offset += p.size;
            // Comparing pointers checks two things at once: the address lies in one of the block's
            // ranges, and no earlier parameter has the same address, since paramAt would return
            // that one.
            QVERIFY2(b.paramAt(p.address) == &p, at.constData());
            // Either no display (-1), a built-in style, or a list the main file really has. The
            // boards' own numbers, from 500 up, have no place in the main file.
            QVERIFY(p.display == -1 || (p.display >= 0 && p.display <= 37)
                    || (p.display >= 100 && p.display < 100 + m_tables));
            QVERIFY((p.assign >= 0 && p.assign <= 8)
                    || (p.assign >= 100 && p.assign < 100 + m_assignStyles));
            // Limits and defaults travel in MIDI data bytes, whose top bit must be clear.
            for (int j = 0; j < p.size; ++j)
                QVERIFY(p.lo[j] < 0x80 && p.hi[j] < 0x80 && p.def[j] < 0x80);
        }
    }
}

void TestDefinitionSet::addressRangesOfBlocksNeverOverlap()
{
    // Compares each pair of blocks once; ranges within the same block are not compared. The ends
    // are inclusive, so the comparison is strict: a range that ends at 0x10 and another that
    // starts at 0x10 do overlap.
    for (size_t i = 0; i < m_blocks.size(); ++i)
        for (size_t j = i + 1; j < m_blocks.size(); ++j)
            for (const Range& a : m_blocks[i].ranges)
                for (const Range& b : m_blocks[j].ranges)
                    QVERIFY2(a.high < b.low || b.high < a.low,
                             qPrintable(m_blocks[i].section + " / " + m_blocks[j].section));
}

void TestDefinitionSet::everyCompiledInNameResolvesToABlockParameter()
{
    // Board groups resolve in the generic board block here, and in their board's block below.
    int names = 0;
    for (const valgroup& g : ParameterNameTable::nameTable().groups()) {
        // The prefix is 14 characters long, so name[14] is the board's digit: a group whose name
        // starts with kPluginNativeB1 is checked against XPB300-B1.tpm. The scheme holds for
        // one-digit boards.
        const bool board = std::strncmp(g.name, "kPluginNativeB", 14) == 0;
        std::vector<Block> boardBlocks;
        if (board) {
            const QString file = kDir + QStringLiteral("PlugIn/XPB300-B%1.tpm").arg(g.name[14]);
            QVERIFY2(readBlocks(file, boardBlocks), qPrintable(file));
        }
        // A null name ends a group's entries. The count goes up by one for an entry, however many
        // addresses it expands to.
        for (const valentry* e = g.first; e->name; ++e, ++names) {
            std::vector<int> addresses;
            if (e->block > 0xFF)
                addresses.push_back((e->block << 8) | e->param);
            else
                for (int ch = 0; ch < channelCount(e->block); ++ch)
                    addresses.push_back((e->block << 16) | (ch << 8) | e->param);
            for (int a : addresses) {
                const Block* b = blockOf(m_blocks, a);
                QVERIFY2(b && b->paramAt(a), e->name);
                // The generic board block may leave a parameter without a display (-1), because
                // its meaning depends on the board. In that case the board's own block, checked
                // next, has to supply one.
                QVERIFY2(b->paramAt(a)->display != -1 || board, e->name);
                if (board) {
                    const Block* own = blockOf(boardBlocks, a);
                    QVERIFY2(own && own->paramAt(a) && own->paramAt(a)->display != -1, e->name);
                }
            }
        }
    }
    // Guards against entries that get lost or added unnoticed. A deliberate change of the name
    // table has to change this number too.
    QCOMPARE(names, 852);
}

void TestDefinitionSet::bankListsLayOutTheLibraryRecords_data()
{
    QTest::addColumn<QString>("bank");
    QTest::addColumn<int>("recordSize");
    QTest::addColumn<QList<int>>("marks"); // pairs: entry index, record offset
    QList<int> drum;
    // The drum keys follow seven common blocks, 50 bytes apart. The last, k = 72, is entry 79 at
    // offset 265 + 3600 = 3865, and 50 bytes more reach the record size, 3915.
    for (int k = 0; k < 73; ++k)
        drum << 7 + k << 265 + 50 * k;
    // The marks are 159 bytes apart, one for each run of four blocks. The last run starts at entry
    // 17, offset 789, and ends at 789 + 159 = 948, the record size.
    QTest::newRow("normal") << "BankNormal" << 948
                            << QList<int>{5, 312, 9, 471, 13, 630, 17, 789};
    QTest::newRow("drum") << "BankDrum" << 3915 << drum;
    QTest::newRow("board") << "BankPlugin" << 349 << QList<int>{7, 246, 8, 285};
}

void TestDefinitionSet::bankListsLayOutTheLibraryRecords()
{
    QFETCH(QString, bank);
    QFETCH(int, recordSize);
    QFETCH(QList<int>, marks);
    CIniFileJob job(kMain);
    QVERIFY(job.GetSection(bank.toLatin1().constData()));
    const int n = number(job, "size");
    // starts[i] is the sum of the sizes of the blocks before entry i, which is where that block
    // lies when the record is written end to end.
    std::vector<int> starts;
    int offset = 0;
    for (int i = 0; i < n; ++i) {
        const QList<QByteArray> t = tokens(job, QByteArray::number(i));
        QCOMPARE(t.size(), 2);
        const Block* b = blockOf(m_blocks, t[1].toInt(nullptr, 16));
        QVERIFY(b);
        starts.push_back(offset);
        offset += b->memSize;
    }
    QCOMPARE(offset, recordSize);
    // Reads the marks in twos; the condition i + 1 < size keeps an odd last number from being read
    // as half a pair.
    for (int i = 0; i + 1 < marks.size(); i += 2)
        QCOMPARE(starts[size_t(marks[i])], marks[i + 1]);
}

void TestDefinitionSet::libraryImageHasTheFixedSize()
{
    CIniFileJob job(kMain);
    QVERIFY(job.GetSection("libraryfile_Com"));
    QCOMPARE(number(job, "fileSize"), 522624);
    QVERIFY(job.GetSection("library_Voice_Data"));
    const int base = number(job, "mem_offset");
    // Each row is voice count, offset and bytes per voice. The second bank starts where the first
    // ends, 128 * 960 = 122880, but gaps are allowed: it ends at 245760 and the third starts at
    // 246816.
    const QList<QList<int>> expected = {{128, 0, 960}, {128, 122880, 960}, {32, 246816, 5072},
                                        {64, 415296, 352}, {64, 437824, 352}, {64, 460352, 352}};
    QCOMPARE(number(job, "size"), int(expected.size()));
    for (int i = 0; i < expected.size(); ++i) {
        const QList<QByteArray> t = tokens(job, QByteArray::number(i));
        QCOMPARE(t.size(), 5);
        QCOMPARE(QList<int>({t[1].toInt(), t[2].toInt(), t[3].toInt()}), expected[i]);
        // The offsets count from mem_offset, not from the start of the file. The last bank ends at
        // 460352 + 64 * 352 = 482880 past that base, which must still lie within the image.
        QVERIFY(base + t[2].toInt() + t[1].toInt() * t[3].toInt() <= 522624);
    }
}

void TestDefinitionSet::editBufferHeadersMapToCurrentCategories()
{
    CIniFileJob job(kMain);
    const QStringList categories = listNames(job, "voice_memory_category");
    QVERIFY(job.GetSection("header"));
    const int n = number(job, "size");
    // Pairs of an edit buffer's header address and the voice kind its category must have as
    // template.
    const QList<QPair<int, int>> edit = {{0x0E0F00, 0}, {0x0E2F00, 1}, {0x0E1F00, 2}};
    for (const auto& [address, kind] : edit) {
        int category = -1;
        // Selected again on each pass, because the checks at the end of the pass leave the job in
        // the category's own section.
        QVERIFY(job.GetSection("header"));
        // The first matching header line ends the search. If none matches, category stays -1 and
        // the range check below fails before it can be used as an index.
        for (int i = 0; i < n && category < 0; ++i) {
            const QList<QByteArray> t = tokens(job, QByteArray::number(i));
            if (t[1].toInt(nullptr, 16) == address)
                category = t[5].toInt();
        }
        // The upper bound protects the index into categories on the next line; the lower one
        // refuses categories 0 to 12 for an edit buffer.
        QVERIFY(category > 12 && category < categories.size());
        QVERIFY(job.GetSection(categories[category].toLatin1().constData()));
        QCOMPARE(number(job, "template"), kind);
        QCOMPARE(number(job, "voice_num"), 1);
        QCOMPARE(number(job, "edit"), 0);
        QCOMPARE(number(job, "current"), 0);
    }
}

void TestDefinitionSet::boardFilesReplaceOnlyTheirNativeBlock()
{
    const Block* generic = blockNamed(m_blocks, QStringLiteral("PlgNative"));
    QVERIFY(generic);
    const QStringList files = QDir(kDir + "PlugIn").entryList({"*.tpm"}, QDir::Files, QDir::Name);
    QCOMPARE(files.size(), 7);
    // Collects the identities seen so far, to make sure that no two board files claim the same
    // one.
    QSet<int> identities;
    for (const QString& file : files) {
        CIniFileJob job(kDir + "PlugIn/" + file);
        QVERIFY(job.GetSection("PlugInBorad"));
        // The Name key has to repeat the file's name without its extension.
        QCOMPARE(QString::fromLatin1(item(job, "Name")) + ".tpm", file);
        // MSB, LSB and product number make one number: 1, 2 and 3 give 0x010203. Zero is refused
        // because it would identify no board.
        const int identity = (number(job, "MSB") << 16) | (number(job, "LSB") << 8)
                             | number(job, "ProductNo");
        QVERIFY(identity != 0 && !identities.contains(identity));
        identities << identity;
        QVERIFY(QFile::exists(kDir + "PlugIn/" + QString::fromLatin1(item(job, "VoiceFile"))));
        std::vector<Block> own;
        QVERIFY(readBlocks(kDir + "PlugIn/" + file, own));
        // A board file brings exactly one block, and its name must be that of the generic block it
        // replaces.
        QCOMPARE(int(own.size()), 1);
        QCOMPARE(own[0].name, generic->name);
        // The board's block stands in for the generic one whole: the console pairs the two by
        // size and line count, and the instrument takes a dump of the native block at the
        // generic block's size only.
        QCOMPARE(own[0].memSize, generic->memSize);
        QCOMPARE(own[0].lineCount, generic->lineCount);
        QCOMPARE(own[0].dataSize(), generic->dataSize());
        QCOMPARE(own[0].ranges.size(), generic->ranges.size());
        QCOMPARE(own[0].ranges.front().low, generic->ranges.front().low);
        QCOMPARE(own[0].ranges.front().high, generic->ranges.front().high);
        // The board's block may describe its parameters differently, but only at addresses where
        // the generic block has one too. The opposite is not required here.
        for (const Param& p : own[0].params)
            QVERIFY(generic->paramAt(p.address));
    }
}

void TestDefinitionSet::voiceSelectBanksNameStoredCategories()
{
    // A second job for the main file, so that reading its category list does not move the section
    // of the one for parts.ini.
    CIniFileJob main(kMain);
    const int categories = listNames(main, "voice_memory_category").size();
    CIniFileJob job(kDir + "parts.ini");
    QVERIFY(job.GetSection("VoiceSelectType0"));
    const int n = number(job, "CategoryNum");
    QVERIFY(n > 0);
    QSet<int> banks;
    // These entries are numbered from 1, unlike the lists that listNames reads from 0.
    for (int i = 1; i <= n; ++i) {
        // Empty fields vanish when the line is split, so every entry needs all six.
        const QList<QByteArray> t = tokens(job, QByteArray::number(i));
        QCOMPARE(t.size(), 6);
        QCOMPARE(t[0].toInt(), 1);
        // Field 3 is an index into the main file's voice_memory_category list, so it must lie
        // within that list.
        QVERIFY(t[3].toInt() >= 0 && t[3].toInt() < categories);
        const int msb = t[4].toInt(), lsb = t[5].toInt();
        QVERIFY(msb < 0x80 && lsb < 0x80);
        QVERIFY2(!(msb == 63 && lsb >= 4 && lsb <= 7), "imports clear LSB 4-7 under MSB 63");
        // Bank select MSB and LSB make one key, 63 and 8 giving 0x3F08. Two entries with the same
        // pair could not be told apart by their bank numbers.
        QVERIFY(!banks.contains((msb << 8) | lsb));
        banks << ((msb << 8) | lsb);
    }
}

// The container form fills its template: a chunk table from FileHeaderSize + 1 in steps of 8,
// 32-byte chunk heads and records, a root record per stored voice after root record 0, entry and
// data records from each category's first record on, and the voice's blocks at the data offset
// its data record gives.
void TestDefinitionSet::containerTemplateHoldsEveryStoredVoice()
{
    CIniFileJob job(kMain);
    QVERIFY(job.GetSection("QZBK_Format"));
    QFile file(kDir + QString::fromLatin1(item(job, "DataFile")));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    const QByteArray image = file.readAll();
    const QString duplicate = QString::fromLatin1(item(job, "DuplicateFile"));
    QVERIFY(duplicate.size() > 3 && QFile::exists(kDir + duplicate));
    // Chunk table entries are read from behind the file header up to this position, and chunks may
    // start only from here on.
    const int headSize = number(job, "FileHeaderSize") + number(job, "ChunkInformationSize");
    QVERIFY(number(job, "FileHeaderSize") > 0 && headSize < image.size());

    // Chunk offsets by id, the first entry of an id counting; and where each chunk ends.
    QMap<QByteArray, qsizetype> chunks;
    // An entry is eight bytes: a four-character id, then the chunk's offset as a big-endian
    // number. An offset of 0xFFFFFFFF marks an entry without a chunk and is passed over.
    for (qsizetype q = number(job, "FileHeaderSize") + 1; q < headSize; q += 8) {
        const QByteArray id = image.mid(q, 4);
        const uint32_t offset = bigEndian32(image, q + 4);
        if (!chunks.contains(id) && offset != 0xFFFFFFFF)
            chunks.insert(id, offset);
    }
    // The map hands its values out in order of the ids, so they need sorting by offset before the
    // binary search in extent.
    QList<qsizetype> starts = chunks.values();
    std::sort(starts.begin(), starts.end());
    // The table gives no lengths, so a chunk is taken to reach up to the next higher start, or to
    // the end of the image. With starts at 100, 500 and 900, the chunk at 500 spans 500 to 900.
    const auto extent = [&](const QByteArray& id) {
        const qsizetype at = chunks.value(id, -1);
        const auto next = std::upper_bound(starts.cbegin(), starts.cend(), at);
        return qMakePair(at, next == starts.cend() ? image.size() : *next);
    };
    QVERIFY(starts.first() >= headSize);

    QVERIFY(job.GetSection("QZBK_CHUNK_INFO"));
    const QList<QByteArray> root = tokens(job, "root");
    QCOMPARE(root.size(), 3);
    QVERIFY(root[2].toInt() >= 0 && root[2].toInt() < 16); // outside the name field
    QList<QPair<QByteArray, QByteArray>> pairs; // entry chunk, data chunk
    QList<QByteArray> ids{root[1]};
    // The size is read again on each pass, which works because nothing in the loop selects another
    // section.
    for (int i = 0; i < number(job, "size"); ++i) {
        const QList<QByteArray> t = tokens(job, QByteArray::number(i));
        QCOMPARE(t.size(), 2);
        pairs << qMakePair(t[0], t[1]);
        ids << t[0] << t[1];
    }
    // Later lookups go through extent, where an unknown id would give a start of -1; so the ids in
    // use are checked here first.
    for (const QByteArray& id : std::as_const(ids))
        QVERIFY2(chunks.contains(id), id.constData());

    // Has to come before the next GetSection: listNames moves the job to the category list, and
    // the reads after it need QZBK_DATA_INFO.
    const QStringList categories = listNames(job, "voice_memory_category");
    QVERIFY(job.GetSection("QZBK_DATA_INFO"));
    // Position k in this list is also the index of the category, which is how the loop below finds
    // its section.
    QList<QPair<int, int>> entries; // pair, first record
    for (int k = 0; k < number(job, "size"); ++k) {
        const QList<QByteArray> t = tokens(job, QByteArray::number(k));
        QCOMPARE(t.size(), 2);
        entries << qMakePair(t[0].toInt(), t[1].toInt());
    }
    // The upper bound keeps categories[k] below within its list.
    QVERIFY(!entries.isEmpty() && entries.size() <= categories.size());

    constexpr int kRecord = 32;
    int rootRecords = 1; // record 0 stays the template's
    // Kept across categories, as several of them may put their voices into the same data chunk.
    // The stretches are half-open: the second number is the first byte behind the voice.
    QMap<QByteArray, QList<QPair<qsizetype, qsizetype>>> used; // voice data per data chunk
    for (qsizetype k = 0; k < entries.size(); ++k) {
        const auto [pair, first] = entries.at(k);
        QVERIFY(pair >= 0 && pair < pairs.size());
        QVERIFY(job.GetSection(categories[k].toLatin1().constData()));
        // Read now, because the job leaves the category's section further down in the same pass.
        const int voices = number(job, "voice_num");
        QVERIFY(tokens(job, "voice_name_adrs").value(2).toInt() <= 16);
        QCOMPARE(number(job, "template"), pair);
        // The voice's data is the blocks of bank-block list `pair`, end to end.
        QVERIFY(job.GetSection("bank_block_adrs_list"));
        // The argument is evaluated before the call, so item() still reads bank_block_adrs_list,
        // selected just above, and yields the name of the section the job then moves to. Dropping
        // the first GetSection would look the name up in the category's section.
        QVERIFY(job.GetSection(item(job, QByteArray::number(pair)).constData(),
                               "bank_block_adrs_list"));
        // The bytes one voice takes, from the blocks' declared sizes. It is the length of the
        // stretch checked for each voice below.
        int voiceSize = 0;
        for (int i = 0; i < number(job, "size"); ++i) {
            const Block* b = blockOf(m_blocks, tokens(job, QByteArray::number(i)).value(1).toInt(nullptr, 16));
            QVERIFY(b);
            voiceSize += b->memSize;
        }
        const auto entryChunk = extent(pairs[pair].first);
        const auto dataChunk = extent(pairs[pair].second);
        // Space for the chunk head, the records before the category's first, and one record a
        // voice. With first = 1 and 128 voices it is 32 + 32 * 129 = 4160 bytes.
        const qsizetype records = 32 + kRecord * (first + voices);
        QVERIFY2(entryChunk.first + records <= entryChunk.second, qPrintable(categories[k]));
        QVERIFY2(dataChunk.first + records <= dataChunk.second, qPrintable(categories[k]));
        for (int v = 0; v < voices; ++v) {
            // Byte 8 of a data record holds the voice's offset, counted from the start of its
            // chunk. For first = 1 and v = 0 it is read 32 + 32 + 8 = 72 bytes into the chunk.
            const qsizetype data =
                dataChunk.first + bigEndian32(image, dataChunk.first + 32 + kRecord * (first + v) + 8);
            // Data that began before the end of the records would be overwritten by them, or
            // overwrite them, when the template is filled.
            QVERIFY(data >= dataChunk.first + records && data + voiceSize <= dataChunk.second);
            // A voice must not share a byte with any voice placed earlier in this data chunk.
            // Touching is fine, since the stored end is exclusive.
            for (const auto& [from, to] : used[pairs[pair].second])
                QVERIFY2(data + voiceSize <= from || data >= to,
                         qPrintable(QStringLiteral("%1 voice %2").arg(categories[k]).arg(v)));
            used[pairs[pair].second] << qMakePair(data, data + voiceSize);
        }
        rootRecords += voices;
    }
    // The root chunk is checked last because it lists the voices of all categories together, and
    // the sum is known only now.
    const auto rootChunk = extent(root[1]);
    QVERIFY(rootChunk.first + 32 + kRecord * rootRecords <= rootChunk.second);
}

void TestDefinitionSet::everyValueListIsShownOnlyByItsKindOfParameter()
{
    CIniFileJob job(kMain);
    const QStringList mainTables = listNames(job, "DispStyleList");
    // Finds a parameter's name by its address; the links in the second half of the test give
    // addresses, not names.
    std::map<int, const char*> identAt;
    TListOwnership owners;
    for (const valgroup& g : ParameterNameTable::nameTable().groups()) {
        std::vector<Block> boardBlocks;
        QStringList boardTables;
        const bool board = std::strncmp(g.name, "kPluginNativeB", 14) == 0;
        if (board) {
            const QString file = kDir + QStringLiteral("PlugIn/XPB300-B%1.tpm").arg(g.name[14]);
            QVERIFY2(readBlocks(file, boardBlocks), qPrintable(file));
            CIniFileJob boardJob(file);
            boardTables = listNames(boardJob, "DispStyleList");
        }
        for (const valentry* e = g.first; e->name; ++e)
            for (int a : addressesOf(*e)) {
                // A board's parameters are looked up in its own block, since the generic one may
                // show no display for them.
                const Block* b = blockOf(board ? boardBlocks : m_blocks, a);
                QVERIFY2(b && b->paramAt(a), e->name);
                const QString list = listOfStyle(b->paramAt(a)->display, mainTables, boardTables);
                if (!list.isEmpty())
                    owners.check(list, e->name);
                // Board names stay out: the boards' blocks share the generic block's addresses, so
                // their names would overwrite one another, and the links followed below belong to
                // the main file.
                if (!board)
                    identAt[a] = e->name;
            }
    }
    // The lists that links give a parameter while another parameter selects them.
    const QStringList links = listNames(job, "InitLinkList");
    const QStringList addressLists = listNames(job, "Init adrs");
    const QStringList maps = listNames(job, "InitDataMapList");
    const QStringList sets = listNames(job, "Init data");
    for (const Block& b : m_blocks)
        for (const Param& driver : b.params) {
            if (driver.link < 0)
                continue;
            const QStringList link = links.value(driver.link).split(QLatin1Char(','));
            QCOMPARE(link.size(), 2);
            QStringList dependents;
            for (const QString& entry :
                 listNames(job, addressLists.value(link[0].toInt()).toLatin1().constData()))
                dependents << entry.section(QLatin1Char(','), 1, 1);
            // The list of entries is fetched once, before the first pass, so selecting other
            // sections inside the loop does not disturb it.
            for (const QString& entry :
                 listNames(job, maps.value(link[1].toInt()).toLatin1().constData())) {
                const int setIndex = entry.section(QLatin1Char(','), 1, 1).toInt();
                const QByteArray set = sets.value(setIndex).toLatin1();
                QVERIFY2(job.GetSection(set.constData()), set.constData());
                const int lines = number(job, "size");
                // Counts parameters, not lines: it advances only on a line that starts a
                // parameter, which keeps it in step with dependents when one takes several bytes.
                int item = 0;
                for (int line = 0; line < lines; ++line) {
                    const QList<QByteArray> t = tokens(job, QByteArray::number(line));
                    if (t.size() < 7) // a further byte of the item before
                        continue;
                    // A dependent lies in the driver's own block and channel, so only its low byte
                    // comes from the list: driver 0x020140 with dependent 45 gives 0x020145.
                    const int dependent = (driver.address & 0xFFFF00)
                                          | (dependents.value(item++).toInt(nullptr, 16) & 0xFF);
                    // Must stay ahead of identAt[dependent] below, which would insert a null name
                    // for an unknown address.
                    QVERIFY(identAt.count(dependent));
                    // In a data set the display style is field 5, not field 8 as in a block. No
                    // board tables are passed, as these sets come from the main file.
                    const QString list = listOfStyle(t[5].toInt(), mainTables, {});
                    if (!list.isEmpty())
                        owners.check(list, identAt[dependent]);
                }
            }
        }
    QVERIFY2(owners.faults.isEmpty(), qPrintable(owners.faults.join(QLatin1Char('\n'))));
    // Every list of the main file is shown by someone.
    for (const QString& list : mainTables)
        QVERIFY2(owners.shown.contains(list), qPrintable(list));
}

// Runs on a core application without a GUI, so this test needs no display, unlike those that show
// widgets.
QTEST_GUILESS_MAIN(TestDefinitionSet)
#include "tst_definitionset.moc"
