// Expansion boards read from a board folder: order, identity, blocks, tables, voice lists,
// selection and the boards' part of the edit-buffer cache.

#include "deffixture.h"
#include "editorblk.h"
#include "midiformat.h"
#include "pluginboardblk.h"
#include "strarray.h"

#include <QDir>
#include <QStandardPaths>
#include <QTest>

namespace {

// The fixture folder holds PlugIn/ with Alpha.tpm (largest), Broken.tpm (middle, lacks its
// assign data list) and Beta.tpm (smallest), and the voice lists of Alpha and Beta.
QString fixtureFolder()
{
    // The macro and the literal are joined at compile time. The trailing slash matters, because
    // callers append file names directly.
    return QStringLiteral(KT_MODEL_FIXTURES "/boards/");
}

QByteArray bytes(const uint8_t* data, int count)
{
    // The explicit count keeps zero bytes: a buffer of 40 10 00 gives three bytes, where reading
    // up to a terminator would give two.
    return QByteArray(reinterpret_cast<const char*>(data), count);
}

// The boards of a definition folder, read with the MIDI types of the model fixture; or, given
// a main definition, with its MIDI types beside its blocks, which the boards then stand in for.
struct Boards {
    // Builds the lists in the order of their dependence: the formats first, because the blocks are
    // set up with them, then the optional main blocks, and the boards last, because their MakeList
    // takes the blocks. The objects are linked by the addresses of these members, so an instance
    // should stay where it was built.
    explicit Boards(const QString& folder, const QString& main = {})
    {
        formats.MakeList(main.isEmpty() ? DefFixture::path("model.tpm") : main);
        blocks.InitSet(nullptr, &formats);
        if (!main.isEmpty()) {
            mainRead = blocks.MakeList(main);
            // This link lets a lookup through blocks reach the selected board's block. It is made
            // just when main blocks exist for a board to replace.
            blocks.SetPlugInBoardBlk(&boards);
        }
        // The blocks are passed along even when they are empty. With main blocks read, a board
        // whose block is larger than the main block of the same name is left out.
        made = boards.MakeList(folder, &blocks);
    }
    QStringList names() const
    {
        QStringList out;
        for (int i = 0; i < boards.GetPlugInBoardNum(); ++i)
            out << boards.GetPlugInBoardData(i)->name;
        return out;
    }
    CMidiFormat formats;
    CEditorBlk blocks;
    CPlugInBoardBlk boards;
    bool made = false;
    bool mainRead = false;
};

QString mainDefinition()
{
    return fixtureFolder() + QLatin1String("main.tpm");
}

// A copy of the fixture's PlugIn folder in a folder of its own (the parse cache is keyed by
// path), with `from` replaced by `to` in `file` when `file` is given.
QString copyFolder(const QTemporaryDir& dir, const QString& file = {}, const QByteArray& from = {},
                   const QByteArray& to = {})
{
    // Counts over the whole run, so two rows that share one temporary folder get def1/ and def2/
    // and the second cannot be answered from what was parsed for the first.
    static int serial = 0;
    const QString folder = dir.filePath(QStringLiteral("def%1/").arg(++serial));
    const QString plugIn = folder + QLatin1String("PlugIn/");
    // The helper returns a value, so QVERIFY, which leaves a function with a plain return, cannot
    // be used here. A failed set-up ends the run instead.
    if (!QDir().mkpath(plugIn))
        qFatal("cannot make %s", qPrintable(plugIn));
    const QDir source(fixtureFolder() + QLatin1String("PlugIn"));
    for (const QString& name : source.entryList(QDir::Files)) {
        QFile in(source.filePath(name));
        if (!in.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(name));
        QByteArray content = in.readAll();
        // With the default arguments file is empty and equals no entry name, so each file is
        // copied unchanged.
        if (name == file) {
            // Without this check, a fixture edit that removes the searched text would let a
            // failure row run against an intact board.
            if (!content.contains(from))
                qFatal("%s lacks %s", qPrintable(name), from.constData());
            // Replaces each occurrence in the file, not just the first, so from must be long
            // enough to hit only the intended place.
            content.replace(from, to);
        }
        QFile out(plugIn + name);
        // Comparing the written count with the size also catches a partial write.
        if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size())
            qFatal("cannot write %s", qPrintable(name));
    }
    return folder;
}

} // namespace

// Tests the board list from loading to the edit-buffer cache. Each test builds its own Boards
// object, so a selection or a changed edit buffer does not carry over to the next one. Tests that
// need altered definitions work on copies below m_dir and leave the fixture folder untouched.
class TestPlugInBoardBlk : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this slot once before the other tests, so the standard paths already point to
    // the test locations when the first board folder is read.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void readsBoardsLargestFileFirstAndLeavesBrokenOneOut();
    void ordersFilesOfEqualSizeByName();
    void answersNoBoardsWithoutBoardFolder();
    void rebuildDiscardsEarlierBoards();
    void describesBoards();
    void findsBoardByIdentity_data();
    void findsBoardByIdentity();
    void readsBoardBlocksStylesAndAssignLists();
    void namesVoices_data();
    void namesVoices();
    void listsBanksInOrderOfFirstAppearance();
    void lookupsOutsideTheListsAnswerZero();
    void dropsBoardWithBrokenDefinition_data();
    void dropsBoardWithBrokenDefinition();
    void substitutesBlocksOfSelectedBoardOnly();
    void servesTablesOfSelectedBoardOnly();
    void selectedBoardStandsInForMainBlockInLookups();
    void dropsBoardWhoseBlockOutgrowsMainBlock();
    void cachesAndRestoresBoardEditData();
    void refusesRestoreOfWrongSize();

private:
    // Shared by the tests and removed together with the test object. The subfolder nowhere/ is not
    // created by any test, so its path serves as a missing board folder.
    QTemporaryDir m_dir;
};

// ---- Board list ----

void TestPlugInBoardBlk::readsBoardsLargestFileFirstAndLeavesBrokenOneOut()
{
    // Broken.tpm comes between the other two by size, so finding Beta after Alpha shows that
    // reading goes on after a file that fails.
    Boards read(fixtureFolder());
    QVERIFY(read.made);
    QCOMPARE(read.names(), QStringList({"XPB300-TA", "XPB300-TB"}));
    QVERIFY(!read.boards.GetPlugInBoardData(2));
    QVERIFY(!read.boards.GetPlugInBoardData(-1));
}

void TestPlugInBoardBlk::ordersFilesOfEqualSizeByName()
{
    // The copy contains Alpha, Broken and Beta; the loop adds two files that tie with Beta in
    // size.
    const QString folder = copyFolder(m_dir);
    // Two more copies of Beta, of equal size, whose names sort the other way round than their
    // board names.
    for (const char* name : {"Zeta", "Eta"}) {
        // Zeta gets T1 and Eta gets T2. The new text is as long as the old, so the files keep
        // Beta's size and only the tie rule decides their order.
        QByteArray content = DefFixture::read("boards/PlugIn/Beta.tpm");
        content.replace("XPB300-TB", QByteArray("XPB300-") + (name[0] == 'Z' ? "T1" : "T2"));
        QFile out(folder + QLatin1String("PlugIn/") + QLatin1String(name) + QLatin1String(".tpm"));
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(content), content.size());
    }
    Boards read(folder);
    // Alpha leads by size, then Beta, Eta and Zeta follow by file name. Sorting by board name
    // would put T1 before T2.
    QCOMPARE(read.names(), QStringList({"XPB300-TA", "XPB300-TB", "XPB300-T2", "XPB300-T1"}));
}

void TestPlugInBoardBlk::answersNoBoardsWithoutBoardFolder()
{
    Boards read(m_dir.filePath(QStringLiteral("nowhere/")));
    // A missing board folder counts as success with an empty list, so an installation without
    // boards does not fail.
    QVERIFY(read.made);
    QCOMPARE(read.boards.GetPlugInBoardNum(), 0);
    QCOMPARE(read.boards.GetTotalBlkSize(), 0);
    QCOMPARE(read.boards.boardIdentifier2RTIdx(0), 0);
}

void TestPlugInBoardBlk::rebuildDiscardsEarlierBoards()
{
    Boards read(fixtureFolder());
    // The selection makes the rebuild start from a list in use. Afterwards there must be two
    // boards again, not four.
    read.boards.SetSelectedPlugInBoardNo(1);
    QVERIFY(read.boards.MakeList(fixtureFolder(), &read.blocks));
    QCOMPARE(read.names(), QStringList({"XPB300-TA", "XPB300-TB"}));
    // A rebuild that finds nothing also has to clear the list, or the boards of the previous
    // folder would remain.
    QVERIFY(read.boards.MakeList(m_dir.filePath(QStringLiteral("nowhere/")), &read.blocks));
    QCOMPARE(read.boards.GetPlugInBoardNum(), 0);
}

void TestPlugInBoardBlk::describesBoards()
{
    Boards read(fixtureFolder());
    PLUGIN_BOARD_INFO info;
    // Index 1 is Beta, since this list counts from zero and starts with the largest file.
    QVERIFY(read.boards.GetPlugInBoardInfo(1, &info));
    QCOMPARE(info.name, QStringLiteral("XPB300-TB"));
    QCOMPARE(info.msb, 63);
    QCOMPARE(info.lsb, 0);
    QCOMPARE(info.productNo, 2);
    QCOMPARE(info.path, fixtureFolder() + QLatin1String("PlugIn/Beta.tpm"));
    QCOMPARE(info.voiceFile, QStringLiteral("BetaVoice.txt"));
    // A refused index leaves the caller's structure alone: the name checked next still comes from
    // the successful call above.
    QVERIFY(!read.boards.GetPlugInBoardInfo(2, &info));
    QCOMPARE(info.name, QStringLiteral("XPB300-TB"));
}

void TestPlugInBoardBlk::findsBoardByIdentity_data()
{
    QTest::addColumn<int>("identity");
    QTest::addColumn<int>("entry");
    // The identity holds the MSB shifted left by 16 bits with the product number at the bottom:
    // MSB 63 and product 1 give 4128769. The answer is the board's index plus one, which leaves 0
    // free for no match.
    QTest::newRow("first board") << (63 << 16 | 1) << 1;
    QTest::newRow("second board") << (63 << 16 | 2) << 2;
    // A board that was left out of the list cannot be found by its identity either.
    QTest::newRow("left-out board") << (63 << 16 | 9) << 0;
    QTest::newRow("bytes swapped") << (1 << 16 | 63) << 0;
    QTest::newRow("none") << 0 << 0;
}

void TestPlugInBoardBlk::findsBoardByIdentity()
{
    QFETCH(int, identity);
    QFETCH(int, entry);
    Boards read(fixtureFolder());
    QCOMPARE(read.boards.boardIdentifier2RTIdx(identity), entry);
}

void TestPlugInBoardBlk::readsBoardBlocksStylesAndAssignLists()
{
    Boards read(fixtureFolder());
    const PLUGIN_BOARD_DATA* alpha = read.boards.GetPlugInBoardData(0);
    QVERIFY(alpha);
    // The accessor returns the address of the board's own list, not of a copy, so changes made
    // through it reach the board.
    QCOMPARE(read.boards.GetPlugInBoardBlk(0), &alpha->blocks);
    QCOMPARE(alpha->blocks.size(), 1);
    const BLK& block = alpha->blocks.at(0);
    QCOMPARE(block.name, "PlgNative");
    QCOMPARE(block.dataSize, 3);
    // Three parameters announced, two lines given: the list keeps the two.
    QVERIFY(block.params);
    QCOMPARE(block.params->size(), 2);
    QCOMPARE(block.params->at(1).names->at(0), QStringLiteral("Native B"));
    // The length argument is needed because the last byte is zero; a plain literal conversion
    // would stop before it.
    QCOMPARE(bytes(block.defData, 3), QByteArray("\x40\x10\x00", 3));
    // After loading, the edit buffer starts out equal to the defaults.
    QCOMPARE(bytes(block.editData, 3), QByteArray("\x40\x10\x00", 3));

    QCOMPARE(alpha->dispStyles.size(), 1);
    QCOMPARE(alpha->dispStyles.at(0).name, "AlphaSwitch");
    // The display map is keyed by two-digit text, so value 1 is looked up as 01.
    QCOMPARE(alpha->dispStyles.at(0).map->value(QStringLiteral("01")), QStringLiteral("On"));

    QCOMPARE(alpha->asgnStyles.size(), 1);
    QCOMPARE(alpha->asgnStyles.at(0).max, 2);
    QCOMPARE(alpha->asgnData.size(), 1);
    QCOMPARE(alpha->asgnData.at(0).count, 3);
    QCOMPARE(bytes(alpha->asgnData.at(0).data, 3), QByteArray("\x10\x20\x30", 3));

    QCOMPARE(read.boards.GetPlugInBoardData(1)->blocks.size(), 2);
    // The sum runs over the blocks of both boards: 3 bytes for Alpha, 2 and 1 for Beta. The
    // edit-buffer cache has the same length of 6.
    QCOMPARE(read.boards.GetTotalBlkSize(), 3 + 2 + 1);
}

// ---- Voice lists ----

void TestPlugInBoardBlk::namesVoices_data()
{
    QTest::addColumn<int>("board");
    QTest::addColumn<int>("msb");
    QTest::addColumn<int>("lsb");
    QTest::addColumn<int>("program");
    QTest::addColumn<QString>("name");
    // Two fallback texts must be kept apart in this table. Silence means the bank exists but has
    // no voice at that program; Silent means that the board, the bank or the program number itself
    // is not valid.
    QTest::newRow("named through a range") << 0 << 63 << 0 << 0 << "Piano";
    QTest::newRow("second range of the same section") << 0 << 63 << 0 << 10 << "Organ";
    QTest::newRow("later line replaces") << 0 << 63 << 0 << 1 << "Bright Again";
    QTest::newRow("MSB's second section") << 0 << 63 << 0 << 127 << "Last";
    QTest::newRow("outside every range") << 0 << 63 << 0 << 5 << "Silence";
    QTest::newRow("bank made by a skipped line") << 0 << 63 << 1 << 3 << "Silence";
    // A voice line without a name still defines the voice, so the answer is an empty text and not
    // one of the fallbacks.
    QTest::newRow("missing name is empty") << 0 << 63 << 2 << 4 << "";
    QTest::newRow("bank the MSB lacks") << 0 << 63 << 5 << 0 << "Silent";
    QTest::newRow("MSB the board lacks") << 0 << 64 << 0 << 0 << "Silent";
    // Programs run from 0 to 127, so 128 and -1 check the first value beyond each end.
    QTest::newRow("program past 127") << 0 << 63 << 0 << 128 << "Silent";
    QTest::newRow("negative program") << 0 << 63 << 0 << -1 << "Silent";
    // Two MSBs of Beta may refer to the same voice section; the lookup through MSB 64 must still
    // reach its voice.
    QTest::newRow("one section under two MSBs") << 1 << 64 << 8 << 0 << "Beta Voice";
    QTest::newRow("board past the end") << 2 << 63 << 0 << 0 << "Silent";
}

void TestPlugInBoardBlk::namesVoices()
{
    QFETCH(int, board);
    QFETCH(int, msb);
    QFETCH(int, lsb);
    QFETCH(int, program);
    QFETCH(QString, name);
    Boards read(fixtureFolder());
    QCOMPARE(read.boards.GetVoiceName(board, msb, lsb, program), name);
}

void TestPlugInBoardBlk::listsBanksInOrderOfFirstAppearance()
{
    Boards read(fixtureFolder());
    const CPlugInBoardBlk& boards = read.boards;
    // [vce_list] names MSB 63 twice: one entry.
    QCOMPARE(boards.GetMSBCount(0), 1);
    QCOMPARE(boards.GetMSB(0, 0), 63);
    QCOMPARE(boards.GetLSBCount(0, 63), 3);
    // The third argument is a position in the bank list, not a bank number; the two happen to be
    // equal for this MSB.
    const QList<int> lsbs{boards.GetLSB(0, 63, 0), boards.GetLSB(0, 63, 1), boards.GetLSB(0, 63, 2)};
    QCOMPARE(lsbs, QList<int>({0, 1, 2}));
    // The index lookup is the inverse of GetLSB: position 2 gave bank 2, and bank 2 gives position
    // 2.
    QCOMPARE(boards.GetLSBIndex(0, 63, 2), 2);

    QCOMPARE(boards.GetMSBCount(1), 2);
    QCOMPARE(boards.GetMSB(1, 1), 64);
    QCOMPARE(boards.GetMSBIndex(1, 64), 1);
    // Position 0 holds bank 8, which shows that position and bank number are different things.
    QCOMPARE(boards.GetLSB(1, 64, 0), 8);
}

void TestPlugInBoardBlk::lookupsOutsideTheListsAnswerZero()
{
    Boards read(fixtureFolder());
    const CPlugInBoardBlk& boards = read.boards;
    // Positions count from zero, so 0 is both the first position and the answer for an absent
    // bank. A caller that has to tell them apart must check with GetMSB or GetLSB.
    QCOMPARE(boards.GetMSBIndex(1, 63), 0);
    QCOMPARE(boards.GetMSBIndex(1, 65), 0);
    QCOMPARE(boards.GetMSBCount(2), 0);
    QCOMPARE(boards.GetMSB(0, 1), 0);
    QCOMPARE(boards.GetMSB(-1, 0), 0);
    QCOMPARE(boards.GetLSBCount(0, 64), 0);
    QCOMPARE(boards.GetLSB(0, 63, 3), 0);
    QCOMPARE(boards.GetLSB(0, 63, -1), 0);
    QCOMPARE(boards.GetLSBIndex(0, 63, 9), 0);
    QCOMPARE(boards.GetLSBIndex(0, 64, 0), 0);
}

// ---- Failures ----

void TestPlugInBoardBlk::dropsBoardWithBrokenDefinition_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    const QString board = QStringLiteral("Alpha.tpm");
    const QString voices = QStringLiteral("AlphaVoice.txt");
    // Type 2 sections give voices by number; type 0 sections map a program range to another
    // section. Here the range leads back to the section it stands in, so following the names would
    // not end. The board has to be dropped instead.
    QTest::newRow("voice section names itself")
        << voices << QByteArray("type=2\r\nsize=1\r\n0=200,0,Beyond")
        << QByteArray("type=0\r\nsize=1\r\n0=0,127,AlphaWide");
    // The same loop over two sections: comparing a section only with itself would miss this one.
    QTest::newRow("voice sections name each other")
        << voices << QByteArray("type=2\r\nsize=1\r\n0=200,0,Beyond")
        << QByteArray("type=0\r\nsize=1\r\n0=0,127,AlphaRanges");
    // The path leads to the existing voice file, so the board is refused for the folder part in
    // the name and not because the file is absent.
    QTest::newRow("voice file in a parent folder")
        << board << QByteArray("VoiceFile=AlphaVoice.txt")
        << QByteArray("VoiceFile=../PlugIn/AlphaVoice.txt");
    // Even the current folder is refused: the entry must be a bare file name.
    QTest::newRow("voice file with a folder")
        << board << QByteArray("VoiceFile=AlphaVoice.txt") << QByteArray("VoiceFile=./AlphaVoice.txt");
    QTest::newRow("voice file missing")
        << board << QByteArray("VoiceFile=AlphaVoice.txt") << QByteArray("VoiceFile=Absent.txt");
    QTest::newRow("unknown voice section type")
        << voices << QByteArray("type=2\r\nsize=1\r\n0=200") << QByteArray("type=1\r\nsize=1\r\n0=200");
    QTest::newRow("voice section missing")
        << voices << QByteArray("1=63,AlphaExtra") << QByteArray("1=63,AlphaAbsent");
    // The announced count is one higher than the lines present. Voice lists must be complete,
    // unlike a block's parameter list, where missing lines are tolerated.
    QTest::newRow("voice list line missing")
        << voices << QByteArray("[vce_list]\r\nsize=2") << QByteArray("[vce_list]\r\nsize=3");
    QTest::newRow("voice section line missing")
        << voices << QByteArray("type=2\r\nsize=5") << QByteArray("type=2\r\nsize=6");
    QTest::newRow("identity key missing")
        << board << QByteArray("ProductNo=1") << QByteArray("Product=1");
    // The section is looked up exactly as the board files spell it, so the usual spelling makes
    // the board unreadable.
    QTest::newRow("board section named otherwise")
        << board << QByteArray("[PlugInBorad]") << QByteArray("[PlugInBoard]");
    QTest::newRow("block of a MIDI type without addresses")
        << board << QByteArray("midi=0") << QByteArray("midi=7");
    // A count far beyond the lines must end in a dropped board, not in a list filled up with empty
    // blocks.
    QTest::newRow("block count beyond the lines")
        << board << QByteArray("[block_list]\r\nsize=1") << QByteArray("[block_list]\r\nsize=100000");
    QTest::newRow("display table missing")
        << board << QByteArray("0=AlphaSwitch") << QByteArray("0=AlphaAbsent");
    QTest::newRow("assign style line missing")
        << board << QByteArray("[AssignStyleList]\r\nsize=1") << QByteArray("[AssignStyleList]\r\nsize=2");
    // Renaming the header hides the whole list, which gives Alpha the same defect that Broken.tpm
    // has.
    QTest::newRow("assign data list missing")
        << board << QByteArray("[AssignStyleDataList]") << QByteArray("[AssignStyleData]");
}

void TestPlugInBoardBlk::dropsBoardWithBrokenDefinition()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    Boards read(copyFolder(m_dir, file, from, to));
    // A broken board does not make the build fail; it is just missing from the list.
    QVERIFY(read.made);
    QCOMPARE(read.names(), QStringList({"XPB300-TB"}));
    // Beta moves up to entry 1 when Alpha is gone. Entry numbers depend on which boards loaded,
    // while the identity stays the same.
    QCOMPARE(read.boards.boardIdentifier2RTIdx(63 << 16 | 2), 1);
}

// ---- Selection ----

void TestPlugInBoardBlk::substitutesBlocksOfSelectedBoardOnly()
{
    Boards read(fixtureFolder());
    CPlugInBoardBlk& boards = read.boards;
    char name[] = "PlgNative";
    BLK main;
    main.name = name;
    // The boards' blocks of this name have 3 and 2 bytes, so a size of 4 identifies the main block
    // in the checks below.
    main.dataSize = 4;

    BLK block = main;
    // With no board selected the block must pass through unchanged.
    boards.CheckPlugInBoardBlk(block);
    QCOMPARE(block.dataSize, 4);
    QCOMPARE(boards.GetSelectedPlugInBoardNo(), -1);

    // Selection uses the zero-based list index, so 1 is Beta; the entries from
    // boardIdentifier2RTIdx are one higher.
    boards.SetSelectedPlugInBoardNo(1);
    boards.CheckPlugInBoardBlk(block);
    QCOMPARE(block.dataSize, 2);
    // The block now carries the board's own buffer pointer, so a write through it lands in the
    // board's edit data and not in the main block's.
    QCOMPARE(block.editData, boards.GetPlugInBoardData(1)->blocks.at(0).editData);

    // Differs only in letter case, so this shows that block names are matched case-sensitively.
    char other[] = "plgnative";
    BLK unmatched = main;
    unmatched.name = other;
    boards.CheckPlugInBoardBlk(unmatched);
    QCOMPARE(unmatched.dataSize, 4);

    boards.SetSelectedPlugInBoardNo(-1);
    // The earlier call overwrote block with the board's data; it has to start from the main block
    // again to show that nothing is replaced.
    block = main;
    boards.CheckPlugInBoardBlk(block);
    QCOMPARE(block.dataSize, 4);
}

void TestPlugInBoardBlk::servesTablesOfSelectedBoardOnly()
{
    Boards read(fixtureFolder());
    CPlugInBoardBlk& boards = read.boards;
    DSOBJ style;
    // Before a selection the tables are refused or null, even though two boards are loaded.
    QVERIFY(!boards.GetPlugInBoardDispStyle(0, style));
    QVERIFY(!boards.GetPlugInBoardBlkList());
    QVERIFY(!boards.GetPlugInBoardAssignDataList());

    boards.SetSelectedPlugInBoardNo(1);
    QVERIFY(boards.GetPlugInBoardDispStyle(0, style));
    QCOMPARE(style.name, "BetaSwitch");
    QVERIFY(!boards.GetPlugInBoardDispStyle(1, style));
    QVERIFY(!boards.GetPlugInBoardDispStyle(-1, style));
    QCOMPARE(boards.GetPlugInBoardBlkList(), &boards.GetPlugInBoardData(1)->blocks);
    QCOMPARE(boards.GetPlugInBoardAssignStyleList()->size(), 1);
}

void TestPlugInBoardBlk::selectedBoardStandsInForMainBlockInLookups()
{
    // main.tpm holds a block named like the boards' native blocks, with other defaults.
    Boards read(fixtureFolder(), mainDefinition());
    QVERIFY(read.mainRead);
    const unsigned char address[3] = {0x4C, 0x20, 0x41};
    // Reads one byte through the main block list. The result is -1 unless GetData answers 1, and
    // as a byte lies between 0 and 255 a failed read cannot pass for a value.
    const auto valueAt = [&]() {
        unsigned char value = 0xFF;
        return read.blocks.GetData(0, address, &value) == 1 ? int(value) : -1;
    };
    QCOMPARE(valueAt(), 0x22);
    read.boards.SetSelectedPlugInBoardNo(1);
    // The address falls on the second byte of the native block. Beta's data starts 05 06, so 06 is
    // expected; Alpha's starts 40 10, so selecting it gives 10.
    QCOMPARE(valueAt(), 0x06);
    read.boards.SetSelectedPlugInBoardNo(0);
    QCOMPARE(valueAt(), 0x10);
    read.boards.SetSelectedPlugInBoardNo(-1);
    QCOMPARE(valueAt(), 0x22);
}

void TestPlugInBoardBlk::dropsBoardWhoseBlockOutgrowsMainBlock()
{
    // Three bytes fit the main block and four do not, so this copy exceeds the limit by a single
    // byte.
    const QString folder = copyFolder(m_dir, QStringLiteral("Alpha.tpm"),
                                      QByteArray("MemSize=3"), QByteArray("MemSize=4"));
    Boards withMain(folder, mainDefinition());
    QVERIFY(withMain.mainRead);
    QCOMPARE(withMain.names(), QStringList({"XPB300-TB"}));
    // Without a main block of that name nothing limits it.
    Boards alone(folder);
    QCOMPARE(alone.names(), QStringList({"XPB300-TA", "XPB300-TB"}));
}

// ---- Edit-buffer cache ----

void TestPlugInBoardBlk::cachesAndRestoresBoardEditData()
{
    Boards read(fixtureFolder());
    CPlugInBoardBlk& boards = read.boards;
    QByteArray cache;
    QVERIFY(boards.cacheEditBuffer(&cache));
    // Boards in list order, blocks in board order.
    QCOMPARE(cache, QByteArray("\x40\x10\x00\x05\x06\x07", 6));

    // The six bytes are handed out in the order they were collected: 01 02 03 to Alpha, 04 05 to
    // Beta's first block and 06 to its second.
    cache = QByteArray("\x01\x02\x03\x04\x05\x06", 6);
    QVERIFY(boards.restoreEditBuffer(&cache));
    QCOMPARE(bytes(boards.GetPlugInBoardData(0)->blocks.at(0).editData, 3),
             QByteArray("\x01\x02\x03", 3));
    QCOMPARE(bytes(boards.GetPlugInBoardData(1)->blocks.at(1).editData, 1), QByteArray("\x06"));
    // The defaults stay.
    QCOMPARE(bytes(boards.GetPlugInBoardData(0)->blocks.at(0).defData, 3),
             QByteArray("\x40\x10\x00", 3));
}

void TestPlugInBoardBlk::refusesRestoreOfWrongSize()
{
    Boards read(fixtureFolder());
    CPlugInBoardBlk& boards = read.boards;
    // The cache must be exactly 6 bytes long; 5 and 7 test one byte to either side.
    const QByteArray shorter(5, '\x11');
    QVERIFY(!boards.restoreEditBuffer(&shorter));
    const QByteArray longer(7, '\x11');
    QVERIFY(!boards.restoreEditBuffer(&longer));
    QByteArray cache;
    QVERIFY(boards.cacheEditBuffer(&cache));
    // The defaults are still there, so the refusal came before any byte was copied.
    QCOMPARE(cache, QByteArray("\x40\x10\x00\x05\x06\x07", 6));

    Boards none(m_dir.filePath(QStringLiteral("nowhere/")));
    QByteArray untouched("abc");
    // With no boards there is nothing to store. The call answers false and leaves the caller's
    // array as it was, so data already in it is not lost.
    QVERIFY(!none.boards.cacheEditBuffer(&untouched));
    QCOMPARE(untouched, QByteArray("abc"));
    QVERIFY(!none.boards.restoreEditBuffer(&untouched));
}

QTEST_GUILESS_MAIN(TestPlugInBoardBlk)
#include "tst_pluginboardblk.moc"
