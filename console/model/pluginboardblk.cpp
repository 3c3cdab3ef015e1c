/*
 * Loads the plug-in boards found in one folder and answers lookups in their blocks, styles and
 * voice names. Each board is read in stages from its own file and from the voice file it names,
 * and joins the list only if every stage succeeds. A block of the selected board can take the
 * place of the main block of the same name. The edit data of all boards can be joined into one
 * array in board and block order, or cut into named records that are matched to the present boards
 * again. Lists given out by pointer remain the boards' property and end with DeleteList.
 */
#include "pluginboardblk.h"

#include "asgnstyle.h"
#include "deflist.h"
#include "dispstyle.h"
#include "editorblk.h"
#include "inifilejob.h"

#include <QDir>

#include <cstring>

namespace {

// MIDI program numbers run from 0 to 127; each bank keeps a name for every one of them.
constexpr int kPrograms = 128;
// A range list may point to any voice section, itself included: nesting deeper than this, or
// more section reads than the budget for one voice list, fails the voice list.
constexpr int kMaxVoiceSectionDepth = 16;
// The depth limit alone would not bound the work: with two range lines in each section, 16 levels
// already come to 65535 reads.
constexpr int kVoiceSectionBudget = 4096;

constexpr char kSilence[] = "Silence"; // a program the voice list does not name
constexpr char kSilent[] = "Silent";   // a bank the board does not have

// Text is taken as Latin-1, and `out` is left as it was when the key cannot be read.
bool ReadText(CIniFileJob& job, const char* key, QString& out)
{
    char value[CIniFileJob::kValueSize];
    if (!job.GetItem(key, value))
        return false;
    out = QString::fromLatin1(value);
    return true;
}

bool IsPlainFileName(const QString& name)
{
    // Both kinds of slash are refused: "a.tpm" passes, "b/a.tpm" and "b\a.tpm" do not.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

// Finds the entry for the value or appends one, so several lines with the same MSB fill one entry.
// The reference points into the list and must not be kept across another append to it.
PLUG_VOICE_MSB& MSBEntry(QList<PLUG_VOICE_MSB>& entries, uint32_t value)
{
    for (PLUG_VOICE_MSB& entry : entries) {
        if (entry.msb == value)
            return entry;
    }
    entries.append(PLUG_VOICE_MSB{value, {}});
    return entries.last();
}

PLUG_VOICE_LSB& LSBEntry(PLUG_VOICE_MSB& msb, uint32_t value)
{
    for (PLUG_VOICE_LSB& entry : msb.lsbs) {
        if (entry.lsb == value)
            return entry;
    }
    // A new bank starts with all 128 names set, so that a program number in range can be looked up
    // without a further check.
    msb.lsbs.append(PLUG_VOICE_LSB{value, QList<QString>(kPrograms, QString::fromLatin1(kSilence))});
    return msb.lsbs.last();
}

} // namespace

CPlugInBoardBlk::~CPlugInBoardBlk()
{
    DeleteList();
}

// ---- Building ----

bool CPlugInBoardBlk::MakeList(QString folder, CEditorBlk* blocks)
{
    // Must be set before any board is read: the block stage takes its MIDI formats and the size
    // limits from here.
    m_blocks = blocks;
    // The name is appended directly, so `folder` has to end with a slash, as the result of
    // DefinitionFolderOf does.
    m_folder = folder + QLatin1String("PlugIn");
    if (!m_boards.isEmpty())
        DeleteList();
    // The entries are sorted by file size, and this order becomes the board numbering and the
    // layout of the joined edit data. A board file that changes its size can therefore move to
    // another number.
    const QDir dir(m_folder, QStringLiteral("*.tpm"), QDir::Size,
                   QDir::Dirs | QDir::Files | QDir::Drives);
    const QStringList entries = dir.entryList();
    for (const QString& entry : entries) {
        // A board that fails is freed and left out; the others are still loaded, and the result is
        // true even if none is left.
        auto* board = new PLUGIN_BOARD_DATA;
        if (ReadPlugBoardData(m_folder + QLatin1Char('/') + entry, board))
            m_boards.append(board);
        else
            DeleteBoard(board);
    }
    return true;
}

bool CPlugInBoardBlk::ReadPlugBoardData(QString path, PLUGIN_BOARD_DATA* board)
{
    CIniFileJob job(path);
    if (!job.Opened() || !job.GetSection("PlugInBorad"))
        return CIniFileJob::FileJobErr();
    int msb = 0;
    int lsb = 0;
    int productNo = 0;
    if (!ReadText(job, "Name", board->name) || !job.GetItem("MSB", msb)
        || !job.GetItem("LSB", lsb) || !job.GetItem("ProductNo", productNo)
        || !ReadText(job, "VoiceFile", board->voiceFile))
        return CIniFileJob::FileJobErr();
    // The three numbers are cut to their low 8 bits: a value of 256 in the file would be stored as
    // 0.
    board->msb = static_cast<uint8_t>(msb);
    board->lsb = static_cast<uint8_t>(lsb);
    board->productNo = static_cast<uint8_t>(productNo);
    board->path = path;
    // The voice file is joined to the board folder: only a plain name of that folder is taken.
    if (!IsPlainFileName(board->voiceFile))
        return CIniFileJob::FileJobErr();
    // The stages run from left to right and stop at the first failure. What the earlier ones have
    // built stays in `board`, and MakeList then releases it through DeleteBoard.
    return ReadPlugInBlk(path, board) && ReadDispStyle(path, board)
        && ReadAssignStyle(path, board)
        && ReadVoiceList(m_folder + QLatin1Char('/') + board->voiceFile, board);
}

// Board blocks are read with the main blocks' MIDI types; they keep no parameter-name list.
bool CPlugInBoardBlk::ReadPlugInBlk(QString path, PLUGIN_BOARD_DATA* board)
{
    CIniFileJob job(path);
    const CMidiFormat* formats = m_blocks ? m_blocks->GetMidiFormat() : nullptr;
    // Without the main blocks' formats no board can be read, so the main block list has to be
    // there first.
    if (!formats || !job.Opened()
        || !CEditorBlk::ReadBlockList(job, formats, board->blocks, nullptr, true))
        return CIniFileJob::FileJobErr();
    for (const BLK& block : std::as_const(board->blocks)) {
        if (!FitsMainBlock(block))
            return CIniFileJob::FileJobErr();
    }
    return true;
}

// A board block stands in for the main block of its name, whose size callers have reserved
// (stored voices, whole-block writes): it must not be larger.
bool CPlugInBoardBlk::FitsMainBlock(const BLK& block) const
{
    // Uses m_blocks without a null check: ReadPlugInBlk has already obtained the formats through
    // it. The first main block of the same name decides; with 20 bytes there, a board block of 24
    // makes the whole board fail.
    for (int n = 0; n < m_blocks->GetBlkCount(); ++n) {
        const BLK* main = m_blocks->GetBlkAt(n);
        if (main && main->name && block.name && std::strcmp(main->name, block.name) == 0)
            return block.dataSize <= main->dataSize;
    }
    // A block without a main counterpart replaces nothing, so its size is not limited here.
    return true;
}

// Board tables are not extended by the boards: the board list is still being read.
bool CPlugInBoardBlk::ReadDispStyle(QString path, PLUGIN_BOARD_DATA* board)
{
    CIniFileJob job(path);
    if (!job.Opened() || !CDispStyle::ReadTables(job, nullptr, board->dispStyles, {}, nullptr))
        return CIniFileJob::FileJobErr();
    return true;
}

bool CPlugInBoardBlk::ReadAssignStyle(QString path, PLUGIN_BOARD_DATA* board)
{
    CIniFileJob job(path);
    if (!job.Opened() || !CAsgnStyle::ReadStyles(job, board->asgnStyles)
        || !CAsgnStyle::ReadLists(job, nullptr, board->asgnData, {}))
        return CIniFileJob::FileJobErr();
    return true;
}

// Each line gives an MSB and the name of the section with its voices. Sections may refer to
// further sections, which LoadVoiceSection follows.
bool CPlugInBoardBlk::ReadVoiceList(QString path, PLUGIN_BOARD_DATA* board)
{
    CIniFileJob job(path);
    int count = 0;
    if (!job.GetSection("vce_list") || !DefList::ReadSize(job, count))
        return CIniFileJob::FileJobErr();
    char line[CIniFileJob::kValueSize];
    // One budget serves all lines of the list and is not renewed per line, so it limits the total
    // work for a board.
    int budget = kVoiceSectionBudget;
    for (int i = 0; i < count; ++i) {
        if (!DefList::ReadLine(job, i, line))
            return CIniFileJob::FileJobErr();
        const int msb = job.Get1stNumToken(line, DefList::kDelimiters);
        QString section;
        job.Get2ndStrToken(section);
        PLUG_VOICE_MSB& entry = MSBEntry(board->voices, static_cast<uint32_t>(msb));
        // The top section admits all 128 programs; range lines further down set their own limits.
        if (!LoadVoiceSection(path, entry, section, 0, kPrograms - 1, 0, budget))
            return CIniFileJob::FileJobErr();
    }
    return true;
}

// Entry point for a single section, which starts at depth 0 with a full budget of its own.
bool CPlugInBoardBlk::LoadVoiceSection(QString path, PLUG_VOICE_MSB& msb, QString section,
                                       int low, int high)
{
    int budget = kVoiceSectionBudget;
    return LoadVoiceSection(path, msb, section, low, high, 0, budget);
}

// Each call reads with a reader of its own: a range line's section is read while the caller's
// section is still being walked.
bool CPlugInBoardBlk::LoadVoiceSection(const QString& path, PLUG_VOICE_MSB& msb,
                                       const QString& section, int low, int high, int depth,
                                       int& budget)
{
    // Depths 0 to 15 are accepted. The budget drops by one per section: the 4096th read leaves 0
    // and still passes, the next one gives -1 and fails.
    if (depth >= kMaxVoiceSectionDepth || --budget < 0)
        return CIniFileJob::FileJobErr();
    CIniFileJob job(path);
    int type = 0;
    int count = 0;
    if (!job.GetSection(section.toLatin1().constData()) || !job.GetItem("type", type)
        || !DefList::ReadSize(job, count))
        return CIniFileJob::FileJobErr();
    // Type 0 holds range lines that lead to other sections, type 2 holds voice lines; another type
    // fails the whole voice list.
    if (type != 0 && type != 2)
        return CIniFileJob::FileJobErr();
    char line[CIniFileJob::kValueSize];
    for (int j = 0; j < count; ++j) {
        if (!DefList::ReadLine(job, j, line))
            return CIniFileJob::FileJobErr();
        // The three fields depend on the type. In a range line they are the first program, the
        // last program and a section name; in a voice line they are the program, the LSB and the
        // voice name.
        const int first = job.Get1stNumToken(line, DefList::kDelimiters);
        const int second = job.Get2ndNumToken();
        QString text;
        job.Get2ndStrToken(text);
        if (type == 0) {
            // The line's own range replaces the caller's and is not cut down to it: inside a range
            // of 0 to 63, a line for 10 to 100 admits programs up to 100.
            if (!LoadVoiceSection(path, msb, text, first, second, depth + 1, budget))
                return CIniFileJob::FileJobErr();
            continue;
        }
        // The bank is created before the range test, so it exists even if none of its programs are
        // admitted. With a range of 0 to 63, a line for program 70 adds the bank but leaves its
        // name at "Silence". If a program appears twice, the later line wins.
        PLUG_VOICE_LSB& lsb = LSBEntry(msb, static_cast<uint32_t>(second));
        if (first >= low && first <= high && first >= 0 && first < kPrograms)
            lsb.names[first] = text;
    }
    return true;
}

// ---- Releasing ----

void CPlugInBoardBlk::DeleteList()
{
    // The selection number is not reset. It is checked against the list at each use, so a number
    // beyond a shorter new list simply means no board.
    for (PLUGIN_BOARD_DATA* board : std::as_const(m_boards))
        DeleteBoard(board);
    m_boards.clear();
}

// Also frees what a board that failed to read had read so far.
void CPlugInBoardBlk::DeleteBoard(PLUGIN_BOARD_DATA* board)
{
    // These records hold memory that clearing a list does not release, so each kind goes through
    // the function of the class that reads it, before the board itself is deleted.
    DeleteList(&board->blocks);
    DeleteList(&board->dispStyles);
    DeleteList(&board->asgnData);
    board->asgnStyles.clear();
    delete board;
}

void CPlugInBoardBlk::DeleteList(QList<BLK>* blocks)
{
    for (BLK& block : *blocks)
        CEditorBlk::DeleteBlk(block);
    blocks->clear();
}

void CPlugInBoardBlk::DeleteList(QList<DSOBJ>* styles)
{
    CDispStyle::FreeTables(*styles);
}

void CPlugInBoardBlk::DeleteList(QList<AS_DATA>* data)
{
    CAsgnStyle::FreeLists(*data);
}

void CPlugInBoardBlk::DeleteList(QList<AS_INFO>* styles)
{
    styles->clear();
}

// ---- Selection ----

const PLUGIN_BOARD_DATA* CPlugInBoardBlk::SelectedBoard() const
{
    // A selection outside the board list gives null, which the callers take as "no board
    // selected".
    return GetPlugInBoardData(m_selected);
}

// Exchanges a main block's record for that of the selected board, matched by name. Without a
// selected board, a name or a match, `block` stays as it came in.
void CPlugInBoardBlk::CheckPlugInBoardBlk(BLK& block) const
{
    const PLUGIN_BOARD_DATA* board = SelectedBoard();
    if (!board || !block.name)
        return;
    for (const BLK& candidate : board->blocks) {
        if (candidate.name && std::strcmp(candidate.name, block.name) == 0) {
            // Replaces the whole record, not only the size, so that the caller continues with the
            // board's values throughout.
            block = candidate;
            return;
        }
    }
}

// Null when no board is selected. The list is the board's own, so changes to it take effect there,
// and the pointer is valid only until the boards are deleted. The three functions below work the
// same way.
QList<BLK>* CPlugInBoardBlk::GetPlugInBoardBlkList()
{
    PLUGIN_BOARD_DATA* board = GetPlugInBoardData(m_selected);
    return board ? &board->blocks : nullptr;
}

QList<DSOBJ>* CPlugInBoardBlk::GetPlugInBoardDispStyleList()
{
    PLUGIN_BOARD_DATA* board = GetPlugInBoardData(m_selected);
    return board ? &board->dispStyles : nullptr;
}

QList<AS_INFO>* CPlugInBoardBlk::GetPlugInBoardAssignStyleList()
{
    PLUGIN_BOARD_DATA* board = GetPlugInBoardData(m_selected);
    return board ? &board->asgnStyles : nullptr;
}

QList<AS_DATA>* CPlugInBoardBlk::GetPlugInBoardAssignDataList()
{
    PLUGIN_BOARD_DATA* board = GetPlugInBoardData(m_selected);
    return board ? &board->asgnData : nullptr;
}

bool CPlugInBoardBlk::GetPlugInBoardDispStyle(int table, DSOBJ& style) const
{
    const PLUGIN_BOARD_DATA* board = SelectedBoard();
    // An unknown table or a missing board gives false and leaves `style` untouched.
    if (!board || table < 0 || table >= board->dispStyles.size())
        return false;
    style = board->dispStyles.at(table);
    return true;
}

// ---- Board list ----

PLUGIN_BOARD_DATA* CPlugInBoardBlk::GetPlugInBoardData(int board) const
{
    // The range check the other lookups rely on: they pass on the caller's number, -1 included,
    // and only test for null.
    return board >= 0 && board < m_boards.size() ? m_boards.at(board) : nullptr;
}

QList<BLK>* CPlugInBoardBlk::GetPlugInBoardBlk(int board) const
{
    PLUGIN_BOARD_DATA* data = GetPlugInBoardData(board);
    return data ? &data->blocks : nullptr;
}

bool CPlugInBoardBlk::GetPlugInBoardInfo(int board, PLUGIN_BOARD_INFO* info) const
{
    const PLUGIN_BOARD_DATA* data = GetPlugInBoardData(board);
    if (!data || !info)
        return false;
    *info = PLUGIN_BOARD_INFO{data->name, data->msb,  data->lsb,
                              data->productNo, data->path, data->voiceFile};
    return true;
}

// Counts from 1 so that 0 can mean "not found": a match at list index 2 returns 3. Of two boards
// with the same identity, the first is found.
int CPlugInBoardBlk::boardIdentifier2RTIdx(int identity) const
{
    for (int i = 0; i < m_boards.size(); ++i) {
        if (m_boards.at(i)->Identity() == identity)
            return i + 1;
    }
    return 0;
}

// ---- Edit-buffer cache ----

int CPlugInBoardBlk::GetTotalBlkSize() const
{
    // Sums the blocks of all boards, not just the selected one. Boards with blocks of 10 and 20
    // bytes and of 30 bytes give 60, the exact length of a joined array.
    int total = 0;
    for (const PLUGIN_BOARD_DATA* board : m_boards) {
        for (const BLK& block : board->blocks)
            total += block.dataSize;
    }
    return total;
}

// Copies the edit data of every block one after another, without names or separators. The walk
// over boards and blocks must stay the same here, in restoreEditBuffer and in BlockPlaces, or
// bytes would land in the wrong block.
bool CPlugInBoardBlk::cacheEditBuffer(QByteArray* array) const
{
    const int total = GetTotalBlkSize();
    if (total <= 0 || !array)
        return false;
    // Sized once beforehand, so the pointer taken next stays valid during the copying.
    array->resize(total);
    char* out = array->data();
    for (const PLUGIN_BOARD_DATA* board : m_boards) {
        for (const BLK& block : board->blocks) {
            std::memcpy(out, block.editData, block.dataSize);
            out += block.dataSize;
        }
    }
    return true;
}

bool CPlugInBoardBlk::restoreEditBuffer(const QByteArray* array)
{
    const int total = GetTotalBlkSize();
    // Checked before the first write, so an array of another length leaves all edit data as it
    // was.
    if (total <= 0 || !array || array->size() != total)
        return false;
    const char* in = array->constData();
    for (PLUGIN_BOARD_DATA* board : std::as_const(m_boards)) {
        for (BLK& block : board->blocks) {
            std::memcpy(block.editData, in, block.dataSize);
            in += block.dataSize;
        }
    }
    return true;
}

// Describes the layout of a joined array: blocks of 10, 20 and 30 bytes start at 0, 10 and 30. The
// places point to the boards and must not outlive them.
QList<CPlugInBoardBlk::BlockPlace> CPlugInBoardBlk::BlockPlaces() const
{
    QList<BlockPlace> places;
    qsizetype at = 0;
    for (const PLUGIN_BOARD_DATA* board : m_boards) {
        for (const BLK& block : board->blocks) {
            places.append({board, QString::fromLatin1(block.name), at, block.dataSize});
            at += block.dataSize;
        }
    }
    return places;
}

QList<BOARD_BLOCK_RECORD> CPlugInBoardBlk::NamedBlocks(const QByteArray& joined) const
{
    QList<BOARD_BLOCK_RECORD> records;
    // An array of another length cannot be cut by the present layout, so it contributes no
    // records.
    if (joined.size() == GetTotalBlkSize()) {
        for (const BlockPlace& place : BlockPlaces())
            records.append({place.board->name, uint32_t(place.board->Identity()), place.block,
                            joined.mid(place.at, place.size)});
    }
    // Records kept aside in m_unplaced are added in either case, so they are passed on even while
    // no block takes them.
    return records + m_unplaced;
}

// Puts each record at the place of its block and collects those without one. `joined` is a copy
// that serves as the base: blocks without a record keep the bytes it came with.
QByteArray CPlugInBoardBlk::PlacedBlocks(const QList<BOARD_BLOCK_RECORD>& records,
                                         QByteArray joined,
                                         QList<BOARD_BLOCK_RECORD>& unplaced) const
{
    // Cleared before the records are read, so the caller must not pass the same list for both.
    unplaced.clear();
    QList<BlockPlace> places;
    if (joined.size() == GetTotalBlkSize())
        places = BlockPlaces();
    // A place takes one record only. With two boards of the same identity, the first matching
    // record goes to the first board and the second to the next.
    QList<bool> taken(places.size(), false);
    for (const BOARD_BLOCK_RECORD& record : records) {
        qsizetype found = 0;
        // Identity, block name and size must all agree; the board's name is not compared.
        while (found < places.size()
               && (taken.at(found) || uint32_t(places.at(found).board->Identity()) != record.identity
                   || places.at(found).block != record.block
                   || places.at(found).size != record.data.size()))
            ++found;
        // Also true when there are no places at all, so an array of the wrong length sends every
        // record to `unplaced`.
        if (found == places.size()) {
            unplaced.append(record);
            continue;
        }
        taken[found] = true;
        // The replaced stretch has the same length as the record, so the positions of the other
        // places remain right.
        joined.replace(places.at(found).at, record.data.size(), record.data);
    }
    return joined;
}

// ---- Voice lookups ----

int CPlugInBoardBlk::GetMSBCount(int board) const
{
    const PLUGIN_BOARD_DATA* data = GetPlugInBoardData(board);
    return data ? static_cast<int>(data->voices.size()) : 0;
}

int CPlugInBoardBlk::GetMSB(int board, int index) const
{
    const PLUGIN_BOARD_DATA* data = GetPlugInBoardData(board);
    // 0 can also be a real MSB, so callers should keep the index below GetMSBCount.
    if (!data || index < 0 || index >= data->voices.size())
        return 0;
    return static_cast<int>(data->voices.at(index).msb);
}

// An unknown MSB gives 0, the same as a match on the first entry; FindMSB tells the two apart.
int CPlugInBoardBlk::GetMSBIndex(int board, int msb) const
{
    const PLUGIN_BOARD_DATA* data = GetPlugInBoardData(board);
    if (!data)
        return 0;
    for (int i = 0; i < data->voices.size(); ++i) {
        // Values are stored unsigned, and casting the argument the same way lets even -1 match an
        // entry that was read as -1.
        if (data->voices.at(i).msb == static_cast<uint32_t>(msb))
            return i;
    }
    return 0;
}

// Shared by the LSB and name lookups. The pointer goes into the board's voice list and ends with
// the board.
const PLUG_VOICE_MSB* CPlugInBoardBlk::FindMSB(int board, int msb) const
{
    const PLUGIN_BOARD_DATA* data = GetPlugInBoardData(board);
    if (!data)
        return nullptr;
    for (const PLUG_VOICE_MSB& entry : data->voices) {
        if (entry.msb == static_cast<uint32_t>(msb))
            return &entry;
    }
    return nullptr;
}

int CPlugInBoardBlk::GetLSBCount(int board, int msb) const
{
    const PLUG_VOICE_MSB* entry = FindMSB(board, msb);
    return entry ? static_cast<int>(entry->lsbs.size()) : 0;
}

int CPlugInBoardBlk::GetLSB(int board, int msb, int index) const
{
    const PLUG_VOICE_MSB* entry = FindMSB(board, msb);
    if (!entry || index < 0 || index >= entry->lsbs.size())
        return 0;
    return static_cast<int>(entry->lsbs.at(index).lsb);
}

// As with GetMSBIndex, 0 stands both for the first bank and for one that is not there.
int CPlugInBoardBlk::GetLSBIndex(int board, int msb, int lsb) const
{
    const PLUG_VOICE_MSB* entry = FindMSB(board, msb);
    if (!entry)
        return 0;
    for (int i = 0; i < entry->lsbs.size(); ++i) {
        if (entry->lsbs.at(i).lsb == static_cast<uint32_t>(lsb))
            return i;
    }
    return 0;
}

// The two fallback names differ in meaning: a bank that exists answers "Silence" for a program its
// list does not name, while an unknown board, MSB or LSB, or a program outside 0 to 127, gives
// "Silent".
QString CPlugInBoardBlk::GetVoiceName(int board, int msb, int lsb, int program) const
{
    const PLUG_VOICE_MSB* entry = FindMSB(board, msb);
    if (entry && program >= 0 && program < kPrograms) {
        for (const PLUG_VOICE_LSB& bank : entry->lsbs) {
            if (bank.lsb == static_cast<uint32_t>(lsb))
                return bank.names.at(program);
        }
    }
    return QString::fromLatin1(kSilent);
}
