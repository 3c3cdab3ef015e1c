/*
 * Exchanges voice dumps with the instrument in both directions, steered by lists read from a
 * definition file. For a list request, StartList sends the first request, MidiRecieve checks a
 * dump and RxBulk stores it, and ContinueRequest sends the next request once m_bReady says that
 * the last answer is complete. A send job is first built as whole messages in m_sendQueue, and
 * ContinueSend then sends one message per call. Both directions share m_state, so an instance is
 * either receiving or sending. InitSet and then MakeList must run before either direction can
 * work.
 */
#include "bulk.h"

#include "blkadrs.h"
#include "blkrecords.h"
#include "deflist.h"
#include "editorblk.h"
#include "inifilejob.h"
#include "libraryfile.h"
#include "midictrl.h"
#include "prmctrl.h"
#include "remotectrlmng.h"
#include "vcemem.h"

#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <memory>

namespace {

// The interval that requests carry, one value for the whole process; -1: none.
std::atomic<int> s_requestInterval {-1};

// The edit-buffer requests, one per kind of voice; the instrument answers the one it holds.
constexpr unsigned char kEditBufferRequests[][3] = {
    {0x0E, 0x0F, 0x00}, {0x0E, 0x1F, 0x00}, {0x0E, 0x2F, 0x00}};
// Header addresses of the edit-buffer dumps in the order they are tried; the index is the
// edit-buffer category.
constexpr unsigned char kEditBufferHeaders[][3] = {
    {0x0E, 0x0F, 0x00}, {0x0E, 0x2F, 0x00}, {0x0E, 0x1F, 0x00}};
// The interval form puts this in the first address byte and the interval in one data byte.
constexpr unsigned char kIntervalRequest = 0x12;
constexpr unsigned char kSysExEnd = 0xF7;
// Categories above this are edit buffers: an accepted footer copies the voice there.
constexpr int kLastStoredCategory = 12;
constexpr unsigned kRemoteRefreshAll = 15;

constexpr int kIdentityReplyLength = 15;
constexpr int kIdentityDevicePos = 2;
constexpr int kIdentityFamilyPos = 8;
// IsIdentityReply compares a message with this table byte by byte. The table's values at positions
// 2 and 8 are not used: there the message is tested against the device number and
// kIdentityFamilies.
constexpr unsigned char kIdentityReply[kIdentityReplyLength] = {
    0xF0, 0x7E, 0x00, 0x06, 0x02, 0x43, 0x00, 0x41, 0x00, 0x06, 0x00, 0x00, 0x00, 0x7F, 0xF7};
constexpr unsigned char kIdentityFamilies[] = {0x33, 0x34};
constexpr unsigned char kAllDevices = 0x7F;

// The next token of the current split as `count` bytes of hexadecimal text.
bool NextHexToken(CIniFileJob& job, int count, QByteArray& out)
{
    char hex[CIniFileJob::kValueSize];
    job.Get2ndStrToken(hex);
    // A count of 0 stands for a message without data. Its token has been consumed by then, so the
    // tokens that follow on the line keep their places.
    if (count == 0) {
        out.clear();
        return true;
    }
    unsigned char* bytes = nullptr;
    if (!DefList::NewHexBytes(hex, count, &bytes))
        return false;
    out = QByteArray(reinterpret_cast<const char*>(bytes), count);
    delete[] bytes;
    return true;
}

// The next token of the current split as a decimal number; false when none is left.
bool NextNumber(CIniFileJob& job, int& out)
{
    char token[CIniFileJob::kValueSize];
    job.Get2ndStrToken(token);
    // An empty token means that the line is used up. Testing it before the conversion lets a
    // caller tell a missing number from a written 0, which the optional assign rule in
    // ReadSelectLists depends on.
    if (!*token)
        return false;
    out = CIniFileJob::DecimalValue(token);
    return true;
}

// Counts are held at INT_MAX for ranges no instrument could answer.
constexpr qint64 kMostCount = std::numeric_limits<int>::max();

// Addresses an entry's range covers: the product of its bytes' range widths.
qint64 AddressCount(const BULKADRSINFO& entry)
{
    qint64 product = 1;
    // The shortest of the three arrays bounds the loop, so an entry whose arrays are empty is not
    // indexed and counts as 1. Ranges 10..10, 00..7F and 00..03 give 1 * 128 * 4 = 512.
    const qsizetype length =
        std::min({entry.adrs.size(), entry.rangeStart.size(), entry.rangeEnd.size()});
    for (qsizetype i = 0; i < length; ++i) {
        product *= static_cast<uint8_t>(entry.rangeEnd.at(i))
            - static_cast<uint8_t>(entry.rangeStart.at(i)) + 1;
        // Capping after each factor keeps the product in range: a factor is at most 256, and
        // INT_MAX * 256 still fits 64 bits.
        product = std::min(product, kMostCount);
    }
    return product;
}

// One value of one address byte of a ranged entry.
struct RangeStep {
    int pos = 0;
    uint8_t value = 0;
};

// For each address byte from the last to the first whose start and end differ, every value from
// start to end. Empty when the range is a single value in every byte.
QList<RangeStep> RangeSteps(const BULKADRSINFO& entry)
{
    // For start 10 05 00 and end 10 06 01 the steps are (2, 00), (2, 01), (1, 05), (1, 06): the
    // last byte comes first, and byte 0 gives no step because its start equals its end.
    QList<RangeStep> steps;
    const qsizetype length =
        std::min({entry.adrs.size(), entry.rangeStart.size(), entry.rangeEnd.size()});
    for (qsizetype p = length - 1; p >= 0; --p) {
        const auto start = static_cast<uint8_t>(entry.rangeStart.at(p));
        const auto end = static_cast<uint8_t>(entry.rangeEnd.at(p));
        // v is an int so that a range ending at 0xFF terminates; an 8-bit counter would wrap to 0
        // and stay below the end for good.
        for (int v = start; start != end && v <= end; ++v)
            steps.append({static_cast<int>(p), static_cast<uint8_t>(v)});
    }
    return steps;
}

// Calls visit(address, single) for each address an entry stands for: its address alone when its
// range is one value in every byte, else one address per range step, the working address keeping
// the values written at later positions. Stops when visit answers false, and answers that.
template <typename Visit>
bool ForEachAddress(const BULKADRSINFO& entry, Visit visit)
{
    // With the address 10 00 00 and the steps (2, 00), (2, 01), (1, 05), (1, 06), the visited
    // addresses are 10 00 00, 10 00 01, 10 05 01 and 10 06 01. The last byte stays at 01 while
    // byte 1 is walked.
    QByteArray working = entry.adrs;
    const QList<RangeStep> steps = RangeSteps(entry);
    if (steps.isEmpty())
        return visit(working, true);
    for (const RangeStep& step : steps) {
        // The visitor gets the working address itself, not a copy, so a change it makes to other
        // bytes carries over into the following steps.
        working[step.pos] = static_cast<char>(step.value);
        if (!visit(working, false))
            return false;
    }
    return true;
}

// data() detaches the array from its implicitly shared copies, so writing through the pointer
// changes this array alone. The pointer holds until the array is resized, reassigned or destroyed.
unsigned char* Bytes(QByteArray& bytes)
{
    return reinterpret_cast<unsigned char*>(bytes.data());
}

// Parts whose mute and solo status is sent again after a multi.
constexpr int kStatusParts = 16;
// Categories below 0 in GetBulkOutItemInfo select the edit-buffer items.
constexpr int kFirstEditBufferSelection = -3;

} // namespace

CBulk::CBulk()
{
    // The clock function shares ownership of the timer, so the timer lives as long as m_clock or a
    // copy of it, beyond the end of this constructor.
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    m_clock = [timer]() { return timer->elapsed(); };
    m_progressStart = m_clock();
}

CBulk::~CBulk()
{
    DeleteList();
}

void CBulk::InitSet(CPrmCtrl* controller, CEditorBlk* blocks, CVceMem* voices,
                    CMidiFormat* formats)
{
    m_pPrmCtrl = controller;
    m_pEditorBlk = blocks;
    m_pVceMem = voices;
    m_pMidiFormat = formats;
}

void CBulk::SetClock(Clock clock)
{
    // The new clock is called at once, so it must be callable. The progress start is taken again
    // because times from two different clocks cannot be subtracted from each other.
    m_clock = std::move(clock);
    m_progressStart = m_clock();
}

void CBulk::DeleteList()
{
    // The readers append to these lists, so MakeList depends on finding them empty. The receive
    // and send state in m_state, the time-outs and the wait times are left as they are.
    m_bankLists.clear();
    m_presetLists.clear();
    m_headers.clear();
    m_footers.clear();
    m_current.clear();
    m_entryCount = 0;
    m_bPresetMode = false;
    m_presetFile.clear();
    m_explanationNo = 0;
    m_bulkOut.clear();
    m_bulkOutItems.clear();
    m_editBuffItems.clear();
    m_selectLists.clear();
    m_selectMode = 0;
    m_storageHeaders.clear();
    m_storageFooters.clear();
    m_sendQueue.clear();
    m_sendIndex = 0;
    m_segments.clear();
    m_bMultipleBulk = false;
}

// ---------------------------------------------------------------------------------------------
// Definition lists

bool CBulk::MakeList(QString path)
{
    // The order of the readers matters: ReadStorageHeaders makes one entry per category of
    // m_bulkOut, so ReadBulkOutList has to come first. The header, footer, request, send and
    // selection lists are required, while the storage headers and preset lists may be missing.
    // After a failure the lists read up to that point remain until the next DeleteList.
    DeleteList();
    m_path = path;
    CIniFileJob job(path);
    if (!m_pMidiFormat || !job.Opened())
        return false;
    if (!ReadPatterns(job, "header", m_headers) || !ReadPatterns(job, "hooter", m_footers)
        || !ReadReqLists(job, "bulk_req_list", m_bankLists, m_reqTimeOut, m_reqWaitTime))
        return false;
    if (!ReadBulkOutList(job) || !ReadBulkOutItems(job, "bulk_out_item_list", false, m_bulkOutItems)
        || !ReadBulkOutItems(job, "bulk_out_current_list", true, m_editBuffItems)
        || !ReadSelectLists(job))
        return false;
    ReadStorageHeaders(job);
    ReadPresetLists(job);
    return true;
}

bool CBulk::ReadAddressLine(CIniFileJob& job, int index, int16_t& type, QByteArray& address,
                            QByteArray& start, QByteArray& end)
{
    return ReadAddressLine(job, QByteArray::number(index).constData(), 0, type, address, start,
                           end);
}

bool CBulk::ReadAddressLine(CIniFileJob& job, const char* key, int occurrence, int16_t& type,
                            QByteArray& address, QByteArray& start, QByteArray& end)
{
    // A line holds the MIDI type, then the address, range start and range end, each as hexadecimal
    // bytes of that type's address length. Tokens after these stay unread in the job's current
    // split, and callers fetch them right after this call, so nothing may start another split in
    // between.
    char line[CIniFileJob::kValueSize];
    if (!job.GetItem(key, line, occurrence))
        return false;
    type = static_cast<int16_t>(job.Get1stNumToken(line, DefList::kDelimiters));
    const int length = m_pMidiFormat->GetAdrLen(type);
    if (length <= 0)
        return false;
    QByteArray* targets[] = {&address, &start, &end};
    for (QByteArray* target : targets) {
        if (!NextHexToken(job, length, *target))
            return false;
    }
    // The range users count on end being at or above start. A start of 05 with an end of 03 would
    // give AddressCount a factor of -1 and RangeSteps no values for that byte.
    for (int i = 0; i < length; ++i) {
        if (static_cast<uint8_t>(end.at(i)) < static_cast<uint8_t>(start.at(i)))
            return false;
    }
    return true;
}

bool CBulk::ReadPatterns(CIniFileJob& job, const char* section, QList<HEADERCTR>& patterns)
{
    int count = 0;
    if (!job.GetSection(section) || !DefList::ReadSize(job, count))
        return false;
    for (int i = 0; i < count; ++i) {
        HEADERCTR pattern;
        if (!ReadAddressLine(job, i, pattern.midiType, pattern.adrs, pattern.rangeStart,
                             pattern.rangeEnd))
            return false;
        const int position = job.Get2ndNumToken();
        const int category = job.Get2ndNumToken();
        // MatchPattern reads the voice number at this position and subtracts the range start found
        // there, so the position must lie inside the address. The category is kept in one byte,
        // hence the limit of 0xFF.
        if (position < 0 || position >= pattern.adrs.size() || category < 0 || category > 0xFF)
            return false;
        pattern.numberPos = static_cast<uint8_t>(position);
        pattern.category = static_cast<uint8_t>(category);
        patterns.append(pattern);
    }
    return true;
}

bool CBulk::ReadReqLists(CIniFileJob& job, const char* section, QList<BULKREQ>& lists,
                         int& timeOut, int& waitTime)
{
    // Both times are required. They are written straight to the caller's variables, so they may
    // already have changed when a list further down turns out to be broken.
    if (!job.GetSection(section) || !job.GetItem("time_out", timeOut)
        || !job.GetItem("ReqWaitTime", waitTime))
        return false;
    return DefList::ReadNamedSubSections(job, section, section, [&](const QByteArray&) {
        BULKREQ list;
        char name[CIniFileJob::kValueSize];
        int count = 0;
        if (!job.GetItem("name", name) || !DefList::ReadSize(job, count))
            return false;
        job.Get1stStrToken(name, DefList::kDelimiters, list.name);
        for (int i = 0; i < count; ++i) {
            BULKADRSINFO entry;
            int16_t type = 0;
            if (!ReadAddressLine(job, i, type, entry.adrs, entry.rangeStart, entry.rangeEnd))
                return false;
            entry.midiType = static_cast<int16_t>(type & 0xFF);
            // A non-zero flag says that the answer comes as a header, blocks and a footer. The
            // answer to an entry without the flag is a bare block, which RxBulk stores at once and
            // counts as the complete reply.
            entry.flag = job.Get2ndNumToken() != 0;
            list.entries.append(entry);
        }
        // A list is appended once all of its entries have been read, so a broken list leaves the
        // ones before it whole and adds nothing of itself.
        lists.append(list);
        return true;
    });
}

// Nothing here fails the build: what is missing ends the reading.
void CBulk::ReadPresetLists(CIniFileJob& job)
{
    // The preset lists are read just when preset_mode is non-zero and a preset file is named.
    // Otherwise they stay empty, and a preset request walks an empty list.
    int mode = 0;
    if (job.GetSection("common_info") && job.GetItem("preset_mode", mode))
        m_bPresetMode = mode != 0;
    char file[CIniFileJob::kValueSize];
    if (!m_bPresetMode || !job.GetSection("preset_info") || !job.GetItem("preset_file", file))
        return;
    m_presetFile = QString::fromLatin1(file);
    if (!job.GetItem("explanation_no", m_explanationNo))
        m_explanationNo = 0;
    // Lists read before a broken one are kept.
    ReadReqLists(job, "preset_bulk_req_list", m_presetLists, m_presetTimeOut, m_presetWaitTime);
}

QString CBulk::GetBulkReqCategoryName(int list) const
{
    return list >= 0 && list < m_bankLists.size() ? m_bankLists.at(list).name : QString();
}

// Requests a list asks for: per entry the product of its address bytes' range widths.
int CBulk::TotalRequests(const QList<BULKREQ>& lists, int list)
{
    if (list < 0 || list >= lists.size())
        return 0;
    // Both summands are at most INT_MAX when they are added, so the 64-bit sum cannot overflow,
    // and the capped total fits the int that is returned.
    qint64 total = 0;
    for (const BULKADRSINFO& entry : lists.at(list).entries)
        total = std::min(total + AddressCount(entry), kMostCount);
    return static_cast<int>(total);
}

int CBulk::GetBulkReqTotalNum(short list) const
{
    return TotalRequests(m_bankLists, list);
}

int CBulk::GetPresetVoiceBulkReqTotalNum(short list) const
{
    return TotalRequests(m_presetLists, list);
}

// ---------------------------------------------------------------------------------------------
// Requests

void CBulk::ClearRxStatusAll()
{
    // m_headerStatus runs through these values: 0 no header accepted, 1 header accepted and blocks
    // awaited, 2 matching footer accepted, 3 a block stored without header and footer. The
    // category and number of the last header and footer are not touched here.
    m_headerStatus = 0;
    m_bDuplicate = false;
    m_bError1 = m_bError2 = m_bError3 = false;
    m_bRxErrorLatch = false;
}

void CBulk::SetBulkReqReady(bool on)
{
    // Switching off also clears the error latch, which otherwise makes MidiRecieve drop further
    // dumps. Switching on leaves the receive status as it is.
    m_bRequestActive = on;
    if (!on)
        ClearRxStatusAll();
}

// A list number outside the lists walks an empty list: it ends at the first reply.
void CBulk::StartList(const QList<BULKREQ>& lists, int list, State state, int interval,
                      bool resetCategories)
{
    ClearRxStatusAll();
    m_current = list >= 0 && list < lists.size() ? lists.at(list).entries
                                                 : QList<BULKADRSINFO>();
    m_entryCount = static_cast<int>(m_current.size());
    m_entryIndex = 0;
    m_bytePos = 0;
    m_runningValue = -1;
    m_state = state;
    m_requestsSent = 0;
    m_requestsExpected = TotalRequests(lists, list);
    // No answer is outstanding yet, so the first request may go out at once. ContinueRequest below
    // also needs m_state to be set already, because it does nothing outside the request states.
    m_bReady = true;
    // A preset request passes false. The category and number of the last accepted header then stay
    // in force, and RxBulk can file a reply without a header under them.
    if (resetCategories) {
        m_headerCategory = m_headerNumber = -1;
        m_lastFooterCategory = m_lastFooterNumber = -1;
    }
    ContinueRequest(interval, true);
}

int CBulk::BulkReq(int list, int interval)
{
    StartList(m_bankLists, list, kBankRequest, interval, true);
    return 0;
}

int CBulk::MultiReq(int interval)
{
    // List 0 is the one that holds the multi. The state makes two differences from BulkReq:
    // TestDataSetNum expects the fixed kMultiBlocks, and FinishRequest copies category 0, voice 0
    // into the edit buffer.
    StartList(m_bankLists, 0, kMultiRequest, interval, true);
    return 0;
}

int CBulk::PresetBulkReq(int list, int interval)
{
    StartList(m_presetLists, list, kPresetRequest, interval, false);
    return 0;
}

int CBulk::QuarnEditBuffBulkReq(int interval)
{
    ClearRxStatusAll();
    m_current.clear();
    m_entryCount = 0;
    // There is no list to walk. An index of 1 above a count of 0 makes ContinueRequest pass over
    // its loop, and with m_bEntryFlag set it then waits for an accepted footer before it finishes.
    m_entryIndex = 1;
    m_state = kEditBufferRequest;
    m_requestsSent = 1;
    m_requestsExpected = 1;
    m_bReady = false;
    // No answer's kind yet. The edit buffer keeps its own until the answer's voice is whole in
    // it: it still holds its voice whole, which a host's project save reads with that kind.
    m_editBuffCategory = -1;
    m_bEntryFlag = true;
    // Marked before the requests go out: a message sent between them and the first block
    // changes what the instrument answers with, and must find the receive running.
    if (m_pPrmCtrl && m_pPrmCtrl->m_editBufferReceiveBegun)
        m_pPrmCtrl->m_editBufferReceiveBegun();
    for (const auto& address : kEditBufferRequests)
        SetBulkReqMidi(true, 0, address, interval);
    return 0;
}

int CBulk::IdentityReq()
{
    ClearRxStatusAll();
    if (m_pPrmCtrl)
        CMidiCtrl(m_pPrmCtrl, 0).IdentityRequest(m_pPrmCtrl->m_nDeviceNo);
    return 0;
}

void CBulk::StopRequests()
{
    m_state = kIdle;
    FlushSendRequestList();
    // With these arguments Qt removes all connections made from this object's signals, so
    // receivers have to connect again before the next job.
    disconnect(this, nullptr, nullptr, nullptr);
    m_bMultipleBulk = false;
}

void CBulk::ReportProgress()
{
    const qint64 now = m_clock();
    if (now - m_progressStart <= kProgressInterval)
        return;
    // The product is formed in 64 bits, since a large request count times 100 could overflow an
    // int. With no expected requests the progress is reported as 0.
    const qint64 percent =
        m_requestsExpected > 0 ? qint64(m_requestsSent) * 100 / m_requestsExpected : 0;
    // The value is held at 99 because 100 is the sign of completion, which FinishRequest sends.
    emit bulkRcvProgressChanged(static_cast<int>(std::min<qint64>(percent, 99)));
    m_progressStart = now;
}

// Called by StartList to open a request and by MidiRecieve after each dump that fits the template.
// One call sends at most one list request and then returns; the loop just passes over address
// bytes and entries that need no request. When the list is used up and no footer is outstanding,
// it finishes the request.
void CBulk::ContinueRequest(int interval, bool newInterval)
{
    // MidiRecieve calls with newInterval false and an interval of 0 that is not used, so the
    // interval given at the start stays valid for the whole list.
    if (newInterval)
        s_requestInterval = interval;
    // This range test needs the request states to be numbered without a gap from kBankRequest to
    // kEditBufferRequest, with the idle and send states outside.
    if (m_state < kBankRequest || m_state > kEditBufferRequest)
        return;
    // Errors are reported one per step; the latch stays set.
    const struct {
        bool* flag;
        Error code;
    } errors[] = {{&m_bError1, kChecksumError},
                  {&m_bError2, kByteCountError},
                  {&m_bError3, kDataSetError}};
    // Returning here means that no further request goes out after a faulty dump in this step.
    // Since the latch makes MidiRecieve drop what follows, the request stands still until
    // ClearRxStatusAll runs, for example through a new request.
    for (const auto& error : errors) {
        if (*error.flag) {
            *error.flag = false;
            emit bulkRcvErrorOccurred(error.code);
            return;
        }
    }
    while (m_entryIndex < m_entryCount) {
        ReportProgress();
        if (!m_bReady)
            return;
        m_bReady = false;
        const BULKADRSINFO& entry = m_current.at(m_entryIndex);
        const int length = static_cast<int>(entry.adrs.size());
        QByteArray working = entry.adrs;
        m_bEntryFlag = entry.flag != 0;
        // An entry with one value per byte needs one request. The range start is combined into the
        // address by OR: an address byte of 20 with a start of 05 asks for 25, and a start that
        // repeats the address byte changes nothing.
        if (entry.rangeStart == entry.rangeEnd) {
            for (int i = 0; i < length; ++i)
                working[i] = static_cast<char>(working.at(i) | entry.rangeStart.at(i));
            SetBulkReqMidi(m_bEntryFlag, entry.midiType,
                           reinterpret_cast<const unsigned char*>(working.constData()),
                           s_requestInterval);
            // The index moves on before the answer arrives. While a dump is being received it
            // therefore points past the entry asked for, and m_bEntryFlag keeps what RxBulk needs
            // to know about that entry.
            ++m_entryIndex;
            m_bytePos = 0;
            m_runningValue = -1;
            return;
        }
        // Address bytes are walked from the last one; each byte whose range is wider than one
        // value is asked for value by value, the other bytes kept at the entry's address.
        bool sent = false;
        // With three address bytes, m_bytePos 0, 1 and 2 select bytes 2, 1 and 0. At m_bytePos 3
        // the result is -1, which raises m_bytePos to 4, and the test below then moves on to the
        // next entry.
        const int p = length - m_bytePos - 1;
        if (p < 0) {
            ++m_bytePos;
            m_runningValue = -1;
            m_bReady = true;
        } else {
            const int start = static_cast<uint8_t>(entry.rangeStart.at(p));
            const int end = static_cast<uint8_t>(entry.rangeEnd.at(p));
            if (m_runningValue == -1)
                m_runningValue = start;
            // A byte with a single value sends nothing. Its running value passes the end at once,
            // m_bReady is set again, and the loop goes on to the byte before it within the same
            // call.
            if (start != end) {
                working[p] = static_cast<char>(m_runningValue);
                SetBulkReqMidi(m_bEntryFlag, entry.midiType,
                               reinterpret_cast<const unsigned char*>(working.constData()),
                               s_requestInterval);
                sent = true;
            }
            // Going past the end closes this byte and sets m_bReady even when its last value has
            // just been sent. The header of the answer clears the flag again in RxBulk.
            if (++m_runningValue > end) {
                ++m_bytePos;
                m_runningValue = -1;
                m_bReady = true;
            }
        }
        // All address bytes are done, so the walk starts afresh with the next entry. m_bReady must
        // be true here, or the loop would return before sending that entry's first request.
        if (m_bytePos > length) {
            ++m_entryIndex;
            m_bytePos = 0;
            m_runningValue = -1;
            m_bReady = true;
        }
        if (sent)
            return;
    }
    // The last dump's footer is still awaited.
    if (m_bEntryFlag && m_headerStatus != 2)
        return;
    FinishRequest();
}

void CBulk::FinishRequest()
{
    // A completed multi is copied from category 0, voice 0 into the edit buffer first; the
    // parameter set, links, remote display and solo and mute state are brought in line with it
    // afterwards. A request ended by StopRequests does not come through here.
    if (m_pPrmCtrl && m_state == kMultiRequest) {
        m_pPrmCtrl->CopyToEditBuff(0, 0, false);
        m_pPrmCtrl->CopyParamSet();
        m_pPrmCtrl->ResetLink();
        m_pPrmCtrl->RemoteCtrlMng()->Refresh(kRemoteRefreshAll);
        m_pPrmCtrl->ResetSoloMuteMode();
    } else if (m_pPrmCtrl && m_state == kPresetRequest) {
        m_pPrmCtrl->StorePresetVoice();
    }
    m_entryIndex = 0;
    m_state = kIdle;
    ClearRxStatusAll();
    // Without this reset, a new request for the voice received last would have its header taken
    // for a duplicate and refused.
    m_lastFooterCategory = m_lastFooterNumber = -1;
    emit bulkRcvProgressChanged(100);
    m_progressStart = m_clock();
}

void CBulk::SetBulkReqMidi(bool flag, short type, const unsigned char* address, int interval)
{
    Q_UNUSED(flag);
    ++m_requestsSent;
    const int length = m_pMidiFormat ? m_pMidiFormat->GetAdrLen(type) : 0;
    // Kept for judging the answer: DumpFormat finds the template through m_reqType, and RxBulk
    // compares the header's address with m_reqAddress. The address is kept in its plain form,
    // since the interval form below changes the first byte of what is sent. The caller's buffer
    // must hold as many bytes as the type's address length.
    m_reqType = type;
    m_reqAddress = QByteArray(reinterpret_cast<const char*>(address), length);
    if (!m_pPrmCtrl || length <= 0)
        return;
    QByteArray sent = m_reqAddress;
    unsigned char data = 0;
    short dataLength = 0;
    const int heading = std::min(length, 3);
    const bool addressed = std::any_of(sent.cbegin(), sent.cbegin() + heading,
                                       [](char byte) { return byte != 0; });
    // An interval is added when it is not negative and one of the first three address bytes is
    // non-zero. The address 0E 0F 00 with interval 10 goes out as 12 0F 00 with the data byte 0A.
    // Just the low eight bits are kept, so 300 becomes 2C.
    if (interval >= 0 && addressed) {
        sent[0] = static_cast<char>(kIntervalRequest);
        data = static_cast<unsigned char>(interval & 0xFF);
        dataLength = 1;
    }
    CMidiCtrl(m_pPrmCtrl, 0)
        .BulkRequest(type, reinterpret_cast<const unsigned char*>(sent.constData()),
                     dataLength ? &data : nullptr, dataLength);
}

// ---------------------------------------------------------------------------------------------
// Receive

int CBulk::MidiRecieve(const unsigned char* message, int length)
{
    if (!message || length <= 0)
        return 0;
    // Tested before the error latch and the dump template, so an identity reply is reported even
    // after a receive error and in any state.
    if (IsIdentityReply(message, length)) {
        emit identityReplyRecieved();
        return 0;
    }
    if (m_bRxErrorLatch || !TestBasicFormat(message, length))
        return 0;
    // Emitted for a message that fits the dump template, before its checksum and byte count are
    // tested and even when RxBulk then ignores it because no request is running.
    emit bulkRecieved();
    bool changed = false;
    RxBulk(message, length, changed);
    // RxBulk just sets flags; this step acts on them by reporting an error, sending the next
    // request or finishing.
    ContinueRequest(0, false);
    return 0;
}

bool CBulk::IsIdentityReply(const unsigned char* message, int length) const
{
    if (!message || length != kIdentityReplyLength)
        return false;
    for (int i = 0; i < kIdentityReplyLength; ++i) {
        if (i == kIdentityDevicePos) {
            const unsigned char device = m_pPrmCtrl ? m_pPrmCtrl->m_nDeviceNo : 0;
            if (message[i] != kAllDevices && message[i] != device)
                return false;
        } else if (i == kIdentityFamilyPos) {
            if (std::find(std::begin(kIdentityFamilies), std::end(kIdentityFamilies), message[i])
                == std::end(kIdentityFamilies))
                return false;
        } else if (message[i] != kIdentityReply[i]) {
            return false;
        }
    }
    return true;
}

MIDI_FRMT CBulk::DumpFormat() const
{
    if (!m_pMidiFormat)
        return MIDI_FRMT();
    // The top byte of the type information is the number of the dump format, and 0xFF stands for
    // none. The lowest byte of the same value is the parameter-change format, which
    // SendEditBuffSelPrmChng uses.
    const int dump = (m_pMidiFormat->GetMidiTypeInfo(m_reqType) >> 24) & 0xFF;
    if (dump == 0xFF)
        return MIDI_FRMT();
    return m_pMidiFormat->GetMidiFrmtInfo(static_cast<int8_t>(dump));
}

int CBulk::FindEnd(const unsigned char* message, int length)
{
    // The search stops at kMaxDumpLength, so an end byte beyond it counts as missing and the
    // message is refused.
    const int limit = std::min(length, kMaxDumpLength);
    const void* end = std::memchr(message, kSysExEnd, static_cast<size_t>(limit));
    return end ? static_cast<int>(static_cast<const unsigned char*>(end) - message) : -1;
}

// The template's fixed bytes, with this console's device number (or "all") at its place. A
// message shorter than the template, or without its end, does not fit.
bool CBulk::TestBasicFormat(const unsigned char* message, int length) const
{
    const MIDI_FRMT format = DumpFormat();
    if (!format.format || format.formatLen <= 0 || length < format.formatLen
        || FindEnd(message, length) < 0)
        return false;
    const unsigned char device = m_pPrmCtrl ? m_pPrmCtrl->m_nDeviceNo : 0;
    for (int i = 0; i < format.formatLen; ++i) {
        if (i == format.device_num_pos) {
            // Two conditions apply to the device byte: it must be this console's number or the
            // value for all devices, and its upper four bits must equal those of the template.
            const bool ours = message[i] == device || message[i] == kAllDevices;
            if (!ours || (message[i] & 0xF0) != (format.format[i] & 0xF0))
                return false;
        } else if (message[i] != format.format[i]) {
            return false;
        }
    }
    return true;
}

bool CBulk::TestCheckSum(const unsigned char* message, int end, const MIDI_FRMT& format) const
{
    // The checksum is the byte right before the end byte and is not part of the sum. With the end
    // at 20 and a checksumStart of 6, byte 19 is compared with the checksum of the 13 bytes 6 to
    // 18.
    const int checksumPos = end - 1;
    if (format.checksumStart < 0 || format.checksumStart >= checksumPos)
        return false;
    return message[checksumPos]
        == CMidiCtrl::GetCheckSum(message + format.checksumStart,
                                  static_cast<short>(checksumPos - format.checksumStart));
}

// The count names the data bytes; the checksum byte follows them.
bool CBulk::TestByteCount(const unsigned char* message, int end, const MIDI_FRMT& format) const
{
    const int dataStart = format.adrs_pos + format.adrsLen;
    if (format.byte_count_pos < 0 || format.byte_count_pos + 1 >= end || dataStart >= end)
        return false;
    // The count is stored high byte first, so 00 10 means 16. With data starting at 10 and the end
    // at 27, the checksum sits at 26 and 27 - 10 - 1 = 16 data bytes fit that count.
    const int count = message[format.byte_count_pos] * 256 + message[format.byte_count_pos + 1];
    return end - dataStart - 1 == count;
}

void CBulk::SetError(bool& flag)
{
    // The flag chooses which error ContinueRequest will report and is cleared by that report. The
    // latch outlives it and keeps later blocks of the broken voice from being stored.
    flag = true;
    m_bRxErrorLatch = true;
}

void CBulk::RxBulk(const unsigned char* message, int length, bool& changed)
{
    // Dumps are taken just while a request runs. Past this point a dump is sorted by its address:
    // a header opens a voice, a footer closes it, and anything else counts as a block. Headers are
    // looked up first, so an address that fits both pattern lists is treated as a header.
    if (m_state == kSendWithPartStatus || m_state == kSending || m_state == kIdle)
        return;
    const MIDI_FRMT format = DumpFormat();
    const int end = FindEnd(message, length);
    if (end < 0 || !TestCheckSum(message, end, format)) {
        SetError(m_bError1);
        return;
    }
    if (!TestByteCount(message, end, format) || format.adrs_pos < 0 || format.adrsLen <= 0) {
        SetError(m_bError2);
        return;
    }
    // Address and data are copied: the stores take writable buffers.
    const int dataStart = format.adrs_pos + format.adrsLen;
    const int dataLength = end - dataStart - 1;
    QByteArray address(reinterpret_cast<const char*>(message + format.adrs_pos), format.adrsLen);
    const QByteArray data(reinterpret_cast<const char*>(message + dataStart), dataLength);
    auto* adrs = reinterpret_cast<unsigned char*>(address.data());
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
    unsigned char category = 0;
    unsigned char number = 0;
    // The entry asked for bare blocks, so no header precedes this dump. It goes to the parameter
    // controller when the last header has category 1, there is no header number or there is no
    // voice memory, and otherwise into the stored voice of that last header. Either way the
    // request is answered and the next may go out.
    if (!m_bEntryFlag) {
        if (m_headerCategory == 1 || m_headerNumber == -1 || !m_pVceMem)
            StoreBlockData(m_reqType, adrs, bytes, dataLength);
        else
            m_pVceMem->SetBulk(m_headerCategory, m_headerNumber, adrs, bytes, dataLength, changed);
        m_headerStatus = 3;
        m_bReady = true;
        return;
    }
    if (HeaderCtrl(adrs, format.adrsLen, category, number)) {
        // A header naming the voice that was completed last is a repeat. It is not accepted, so
        // the status drops to 0, its blocks are counted but not stored, and its footer does not
        // complete anything.
        m_bDuplicate = category == m_lastFooterCategory && number == m_lastFooterNumber;
        m_blockCount = 0;
        bool accepted = false;
        if (m_state == kEditBufferRequest) {
            // Three requests went out together, and m_reqAddress holds just the last of them, so
            // the answer is recognised by its first three address bytes instead. The index found
            // is the edit-buffer category, which is why the order of kEditBufferHeaders must not
            // be changed to that of the requests.
            for (int kind = 0; kind < 3 && !accepted; ++kind) {
                if (format.adrsLen >= 3 && std::memcmp(adrs, kEditBufferHeaders[kind], 3) == 0
                    && !m_bDuplicate) {
                    accepted = true;
                    // The edit buffer takes the answer's kind with its voice, at the footer.
                    m_editBuffCategory = kind;
                }
            }
        } else {
            // For a list request the whole address must be the one asked for, so a dump of another
            // voice does not slip into this place.
            accepted = !m_bDuplicate && address == m_reqAddress;
        }
        if (accepted) {
            m_headerStatus = 1;
            m_headerCategory = category;
            m_headerNumber = number;
            m_bDuplicate = false;
            // The voice's place is written over from its first block on.
            if (m_state != kEditBufferRequest && m_pPrmCtrl)
                m_pPrmCtrl->ForgetReplacedOrigin(category, number, number);
        } else {
            m_headerStatus = 0;
        }
        m_bReady = false;
        return;
    }
    if (FooterCtrl(adrs, format.adrsLen, category, number)) {
        // The count is tested before asking whether the header was accepted, so a wrong number of
        // blocks latches an error for a refused voice too.
        if (!TestDataSetNum(category)) {
            SetError(m_bError3);
            return;
        }
        // The footer has to name the same category and number as the open header. If it does not,
        // m_bReady stays false and ContinueRequest keeps waiting.
        if (m_headerStatus == 1 && category == m_headerCategory && number == m_headerNumber
            && !m_bDuplicate) {
            m_headerStatus = 2;
            m_lastFooterCategory = category;
            m_lastFooterNumber = number;
            m_bReady = true;
            // The voice came whole (an error latched before drops the footer, a block missing
            // fails the count above): the edit buffer takes it here, with its kind. A receive
            // cut short leaves the edit buffer's voice and kind as they were.
            if (category > kLastStoredCategory && m_pPrmCtrl
                && m_pPrmCtrl->CopyToEditBuff(category, number, false)
                && m_state == kEditBufferRequest) {
                SetEditBufferKind(m_editBuffCategory, true);
                if (m_pPrmCtrl->m_editBufferReceived)
                    m_pPrmCtrl->m_editBufferReceived();
            }
        } else {
            m_bReady = false;
        }
        return;
    }
    if (m_headerStatus == 1) {
        // The voice memory is tried first with the place named by the header. A block it does not
        // take is offered to the parameter controller instead.
        if (!m_pVceMem
            || !m_pVceMem->SetBulk(m_headerCategory, m_headerNumber, adrs, bytes, dataLength,
                                   changed))
            StoreBlockData(m_reqType, adrs, bytes, dataLength);
    }
    // Blocks are counted whether or not they were stored, because the footer checks how many dumps
    // arrived between it and the header.
    ++m_blockCount;
}

bool CBulk::StoreBlockData(short type, unsigned char* address, const unsigned char* data,
                           int length)
{
    // SetBlkData is given no length, so data shorter than the block is refused here. The block
    // must be known to the controller for its size to be compared.
    BLK block;
    if (!m_pPrmCtrl || !m_pPrmCtrl->GetBlk(type, address, block) || block.dataSize > length)
        return false;
    return m_pPrmCtrl->SetBlkData(type, address, const_cast<unsigned char*>(data));
}

bool CBulk::MatchPattern(const QList<HEADERCTR>& patterns, const unsigned char* address,
                         int length, unsigned char& category, unsigned char& number)
{
    // The first pattern that fits wins, so the order in the definition file matters. A pattern
    // shorter than the address is passed over, and one that is longer is compared over the
    // address's length. Bytes with a single range value must equal the pattern's address, the
    // others must lie within the range. When nothing fits, category and number keep the caller's
    // values.
    for (const HEADERCTR& pattern : patterns) {
        if (pattern.adrs.size() < length)
            continue;
        bool fits = true;
        for (int j = 0; j < length && fits; ++j) {
            const uint8_t start = pattern.rangeStart.at(j);
            const uint8_t end = pattern.rangeEnd.at(j);
            fits = start == end ? address[j] == static_cast<uint8_t>(pattern.adrs.at(j))
                                : address[j] >= start && address[j] <= end;
        }
        if (!fits || pattern.numberPos >= length)
            continue;
        // The number counts from the range start at the number position: an address byte of 25
        // with a start of 20 gives voice 5.
        category = pattern.category;
        number = static_cast<unsigned char>(
            address[pattern.numberPos] - static_cast<uint8_t>(pattern.rangeStart.at(pattern.numberPos)));
        return true;
    }
    return false;
}

bool CBulk::HeaderCtrl(const unsigned char* address, int length, unsigned char& category,
                       unsigned char& number) const
{
    return MatchPattern(m_headers, address, length, category, number);
}

bool CBulk::FooterCtrl(const unsigned char* address, int length, unsigned char& category,
                       unsigned char& number) const
{
    return MatchPattern(m_footers, address, length, category, number);
}

bool CBulk::TestDataSetNum(short category) const
{
    // A multi has a fixed number of blocks. For other voices the expected count is the length of
    // the block address list belonging to the category's template, the same list that describes
    // the voice's layout.
    if (m_state == kMultiRequest)
        return m_blockCount == kMultiBlocks;
    if (!m_pVceMem || !m_pPrmCtrl || category < 0 || category >= m_pVceMem->GetCategoryCount())
        return false;
    return m_blockCount
        == m_pPrmCtrl->BlkAdrs()->GetBlkAdrsSize(m_pVceMem->GetCategory(category).tmpl);
}

// ---------------------------------------------------------------------------------------------
// Send lists

// Each line: name, item count n, then n item numbers.
bool CBulk::ReadBulkOutList(CIniFileJob& job)
{
    int count = 0;
    if (!job.GetSection("bulk_out_list") || !DefList::ReadSize(job, count))
        return false;
    for (int i = 0; i < count; ++i) {
        char line[CIniFileJob::kValueSize];
        if (!DefList::ReadLine(job, i, line))
            return false;
        BULKOUT category;
        job.Get1stStrToken(line, DefList::kDelimiters, category.name);
        int items = 0;
        if (!NextNumber(job, items) || items < 0)
            return false;
        // The numbers are indexes into m_bulkOutItems: a line with a name, then 3, 0, 1 and 4,
        // gives the items 0, 1 and 4. That list is read later, so whether an index exists is
        // tested where it is used.
        for (int j = 0; j < items; ++j) {
            int number = 0;
            if (!NextNumber(job, number) || number < 0 || number > 0xFF)
                return false;
            category.items.append(static_cast<uint8_t>(number));
        }
        m_bulkOut.append(category);
    }
    return true;
}

bool CBulk::ReadEntries(CIniFileJob& job, int count, int occurrence, QList<BULKADRSINFO>& entries)
{
    // The keys are the numbers 0 to count - 1. As the same keys may appear twice in a section,
    // occurrence says which run is meant: 0 for the dump entries, 1 for the parameter changes.
    for (int i = 0; i < count; ++i) {
        BULKADRSINFO entry;
        if (!ReadAddressLine(job, QByteArray::number(i).constData(), occurrence, entry.midiType,
                             entry.adrs, entry.rangeStart, entry.rangeEnd))
            return false;
        entries.append(entry);
    }
    return true;
}

// The edit-buffer items (`current`) have no voice-memory category; their parameter-change
// entries are a second run of the same numbered keys.
bool CBulk::ReadBulkOutItems(CIniFileJob& job, const char* section, bool current,
                             QList<BULKOUTITEM>& items)
{
    return DefList::ReadNamedSubSections(job, section, section, [&](const QByteArray&) {
        BULKOUTITEM item;
        int blockCount = 0;
        int category = 0;
        int count = 0;
        if (!ReadAddressLine(job, "header", 0, item.header.midiType, item.header.adrs,
                             item.header.rangeStart, item.header.rangeEnd)
            || !ReadAddressLine(job, "hooter", 0, item.footer.midiType, item.footer.adrs,
                                item.footer.rangeStart, item.footer.rangeEnd)
            || !job.GetItem("blkSize", blockCount) || (!current && !job.GetItem("LibCateNo", category))
            || !DefList::ReadSize(job, count) || !ReadEntries(job, count, 0, item.entries))
            return false;
        // A category outside the range ends the reading with a failure, whereas a block count
        // outside it is moved to the nearest limit. Edit-buffer items skip the category key and
        // keep 0.
        if (category < 0 || category > std::numeric_limits<int16_t>::max())
            return false;
        item.category = static_cast<int16_t>(category);
        item.blockCount = static_cast<int16_t>(
            std::clamp<int>(blockCount, 0, std::numeric_limits<int16_t>::max()));
        // The key is optional, and an item without it is sent with header and footer.
        int send = 1;
        if (job.GetItem("BulkControlSend", send))
            item.sendHeaderFooter = send != 0;
        int changes = 0;
        if (current && job.GetItem("ParameterChangeSize", changes)
            && (changes < 0 || !ReadEntries(job, changes, 1, item.paramChanges)))
            return false;
        items.append(item);
        return true;
    });
}

// Each message: MIDI type, address, data length, data, assign rule (optional).
bool CBulk::ReadSelectLists(CIniFileJob& job)
{
    constexpr char kSection[] = "EditBuffSelPrmChngList";
    const bool read = DefList::ReadNamedSubSections(job, kSection, kSection, [&](const QByteArray&) {
        EDITBUFFSEL list;
        int count = 0;
        if (!job.GetItem("waitTime", list.waitTime) || !DefList::ReadSize(job, count))
            return false;
        for (int i = 0; i < count; ++i) {
            char line[CIniFileJob::kValueSize];
            if (!DefList::ReadLine(job, i, line))
                return false;
            EDITBUFFSEL_DATA message;
            const int type = job.Get1stNumToken(line, DefList::kDelimiters);
            const int length = m_pMidiFormat->GetAdrLen(type);
            int dataLength = 0;
            // The data length comes before the data on the line because NextHexToken must know how
            // many bytes to expect. A length of 0 is allowed and gives a message without data.
            if (length <= 0 || !NextHexToken(job, length, message.adrs)
                || !NextNumber(job, dataLength) || dataLength < 0
                || !NextHexToken(job, dataLength, message.data))
                return false;
            message.midiType = static_cast<int16_t>(type);
            // The rule is the last token and may be absent; the message then gets -1, which stands
            // for no assign rule.
            int rule = -1;
            message.rule = static_cast<int16_t>(NextNumber(job, rule) ? rule : -1);
            list.messages.append(message);
        }
        m_selectLists.append(list);
        return true;
    });
    // The mode decides how a selection list is chosen when a voice is sent: 0 by the voice's
    // template, 1 by its category, and other values send no selection. Without the key the 0 set
    // by DeleteList stays.
    int mode = 0;
    if (read && job.GetSection(kSection) && job.GetItem("mode", mode))
        m_selectMode = static_cast<uint32_t>(mode);
    return read;
}

// Never fails the build: a category without its key has no storage header or footer.
void CBulk::ReadStorageHeaders(CIniFileJob& job)
{
    int wait = 0;
    if (!job.GetSection("multiple_bulk_control") || !job.GetItem("WaitTime", wait))
        return;
    m_multipleWaitTime = static_cast<uint32_t>(wait);
    // The keys are formed from prefix and category number, such as header0 and footer0 for
    // category 0.
    for (qsizetype i = 0; i < m_bulkOut.size(); ++i) {
        const struct {
            const char* prefix;
            QList<HEADERCTR>& list;
        } kinds[] = {{"header", m_storageHeaders}, {"footer", m_storageFooters}};
        for (const auto& kind : kinds) {
            HEADERCTR pattern;
            if (ReadAddressLine(job, (kind.prefix + QByteArray::number(i)).constData(), 0,
                                pattern.midiType, pattern.adrs, pattern.rangeStart,
                                pattern.rangeEnd))
                pattern.numberPos = static_cast<uint8_t>(job.Get2ndNumToken());
            else
                pattern = HEADERCTR();
            // An entry is added even when its key is missing. This keeps both lists in step with
            // m_bulkOut, so a category number can index them directly; an empty address marks the
            // gap.
            kind.list.append(pattern);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Send lookups

QString CBulk::GetBulkOutCategoryName(int category) const
{
    return category >= 0 && category < m_bulkOut.size() ? m_bulkOut.at(category).name : QString();
}

BULKOUTITEM CBulk::GetBulkOutEditBuffItemInfo(short item) const
{
    const BULKOUTITEM* found = EditBufferItem(item);
    return found ? *found : BULKOUTITEM();
}

const BULKOUTITEM* CBulk::EditBufferItem(int tmpl) const
{
    return tmpl >= 0 && tmpl < m_editBuffItems.size() ? &m_editBuffItems.at(tmpl) : nullptr;
}

bool CBulk::GetBulkOutItemInfo(short category, short position, BULKOUTITEM& item) const
{
    // Categories -3 to -1 stand for the edit buffer, and position is then the template number. On
    // failure the caller's item is left unchanged.
    if (category >= kFirstEditBufferSelection && category < 0) {
        const BULKOUTITEM* found = EditBufferItem(position);
        if (found)
            item = *found;
        return found != nullptr;
    }
    if (category < 0 || category >= m_bulkOut.size() || position < 0
        || position >= m_bulkOut.at(category).items.size())
        return false;
    // The lookup takes two steps: the position in the category gives an item number, and that
    // number selects the item. Several categories can therefore share one item.
    const int number = m_bulkOut.at(category).items.at(position);
    if (number >= m_bulkOutItems.size())
        return false;
    item = m_bulkOutItems.at(number);
    return true;
}

BULKOUTITEM CBulk::GetBulkOutItemInfo(short category, short position) const
{
    // In this form a negative category gives an empty item; the edit-buffer items are reached
    // through the form above or GetBulkOutEditBuffItemInfo.
    BULKOUTITEM item;
    if (category >= 0)
        GetBulkOutItemInfo(category, position, item);
    return item;
}

int CBulk::GetBulkOutItemNum(short category) const
{
    return category >= 0 && category < m_bulkOut.size()
        ? static_cast<int>(m_bulkOut.at(category).items.size())
        : 0;
}

BULKOUT CBulk::GetBulkOutCategoryInfo(short category) const
{
    return category >= 0 && category < m_bulkOut.size() ? m_bulkOut.at(category) : BULKOUT();
}

bool CBulk::IsBulkHeader(short category, short position) const
{
    // An item has a header unless its address is empty or starts with 0xFF, the mark for none.
    BULKOUTITEM item;
    return GetBulkOutItemInfo(category, position, item) && !item.header.adrs.isEmpty()
        && static_cast<uint8_t>(item.header.adrs.at(0)) != 0xFF;
}

int CBulk::GetBulkOutNum(short category, short position) const
{
    // This counts the messages of one voice: 20 blocks with a header and footer make 22.
    const BULKOUTITEM item = GetBulkOutItemInfo(category, position);
    return item.blockCount + (IsBulkHeader(category, position) ? 2 : 0);
}

int CBulk::GetBulkOutHdrNum(short category, short position) const
{
    if (!IsBulkHeader(category, position))
        return 0;
    // The header's range covers the voices of the item, so the size of the range is the number of
    // voices.
    return static_cast<int>(AddressCount(GetBulkOutItemInfo(category, position).header));
}

int CBulk::GetBulkOutTotalNum(short category) const
{
    qint64 total = 0;
    for (short position = 0; position < GetBulkOutItemNum(category); ++position) {
        // Messages per voice times voices: 22 messages for 128 voices add 2,816. An item without a
        // header has a voice count of 0 and adds nothing.
        total += qint64(GetBulkOutNum(category, position)) * GetBulkOutHdrNum(category, position);
        total = std::min(total, kMostCount);
    }
    return static_cast<int>(total);
}

bool CBulk::IsBulkStrageHeader(int category) const
{
    return category >= 0 && category < m_storageHeaders.size()
        && !m_storageHeaders.at(category).adrs.isEmpty();
}

bool CBulk::IsBulkStrageFooter(int category) const
{
    return category >= 0 && category < m_storageFooters.size()
        && !m_storageFooters.at(category).adrs.isEmpty();
}

HEADERCTR CBulk::GetBulkStrageHeaderInfo(int category) const
{
    return IsBulkStrageHeader(category) ? m_storageHeaders.at(category) : HEADERCTR();
}

HEADERCTR CBulk::GetBulkStrageFooterInfo(int category) const
{
    return IsBulkStrageFooter(category) ? m_storageFooters.at(category) : HEADERCTR();
}

// ---------------------------------------------------------------------------------------------
// Building send jobs

void CBulk::SetEditBufferKind(int kind, bool received)
{
    // The kind is held here and in the controller's m_editBufferOrigin, and this method sets both.
    // A running edit-buffer receive changes just m_editBuffCategory until the footer arrives, then
    // calls this method to bring the two together.
    m_editBuffCategory = kind;
    if (!m_pPrmCtrl)
        return;
    m_pPrmCtrl->m_editBufferOrigin.kind = static_cast<short>(kind);
    // A received voice is no stored voice.
    if (received)
        m_pPrmCtrl->m_editBufferOrigin.category = m_pPrmCtrl->m_editBufferOrigin.number = -1;
}

bool CBulk::Queue(unsigned char* message, int length)
{
    // Queue takes over the buffer and frees it with delete[] on each way out, also when the
    // message is refused. The caller must not use it afterwards. The queue keeps its own copy.
    const std::unique_ptr<unsigned char[]> owned(message);
    if (!owned || length <= 0)
        return false;
    m_sendQueue.append(QByteArray(reinterpret_cast<const char*>(owned.get()), length));
    return true;
}

// The dump's address has type 0's length: a shorter header address is padded with zeros.
bool CBulk::QueueHeaderFooter(const QByteArray& address)
{
    const int length = m_pMidiFormat ? m_pMidiFormat->GetAdrLen(0) : 0;
    if (!m_pPrmCtrl || length <= 0 || address.isEmpty())
        return false;
    // With an address length of 3, a header address of 0E 0F becomes 0E 0F 00, and bytes beyond
    // the third are cut off. The message itself carries no data, just the address.
    QByteArray adrs = address.left(length);
    adrs.append(QByteArray(length - adrs.size(), '\0'));
    int size = 0;
    unsigned char* message =
        CMidiCtrl(m_pPrmCtrl, 0).PreProcessBulkOut(0, Bytes(adrs), nullptr, 0, size);
    return Queue(message, size);
}

bool CBulk::SetBulkOutMidiHeaderFooter(const unsigned char* address)
{
    // The caller's address must hold as many bytes as the address length of MIDI type 0, since
    // that many are copied from it.
    const int length = m_pMidiFormat ? m_pMidiFormat->GetAdrLen(0) : 0;
    return address && length > 0
        && QueueHeaderFooter(QByteArray(reinterpret_cast<const char*>(address), length));
}

void CBulk::QueueStorage(const QList<HEADERCTR>& list, int category)
{
    if (category >= 0 && category < list.size() && !list.at(category).adrs.isEmpty())
        QueueHeaderFooter(list.at(category).adrs);
}

void CBulk::BulkOutMultipleBulkHeaderCore(int category)
{
    QueueStorage(m_storageHeaders, category);
}

void CBulk::BulkOutMultipleBulkFooterCore(int category)
{
    QueueStorage(m_storageFooters, category);
}

bool CBulk::StoredBytes(short type, short category, short voice, QByteArray& address,
                        bool useDuplicates, BLK& block, BLKPRM& param, const uint8_t*& bytes,
                        short& stride) const
{
    // Finds the parameter at an address and then its bytes inside the stored voice. With
    // useDuplicates the voice memory gets the type's address length, and otherwise 0. The pointer
    // handed back leads into the voice memory and is no copy, so it must be used before that
    // memory changes.
    uint8_t* position = nullptr;
    uint8_t size = 0;
    const int length = useDuplicates && m_pMidiFormat ? m_pMidiFormat->GetAdrLen(type) : 0;
    if (!m_pEditorBlk || !m_pVceMem
        || !m_pEditorBlk->GetBlkPrm(type, Bytes(address), block, param)
        || !m_pVceMem->GetData(category, voice, Bytes(address), position, size, stride,
                               useDuplicates, length))
        return false;
    // The whole stretch that will be sent must lie inside the voice's image. In an image of 200
    // bytes, a position of 190 with a stride of 12 would end at 202 and is refused.
    int voiceSize = 0;
    const uint8_t* image = m_pVceMem->GetVoiceMem(category, voice, &voiceSize);
    if (!image || !position || stride <= 0 || position < image
        || position - image + stride > voiceSize)
        return false;
    bytes = position;
    return true;
}

void CBulk::SendEditBuffSelPrmChng(short list, int, short value)
{
    if (list < 0 || list >= m_selectLists.size() || !m_pPrmCtrl || !m_pMidiFormat)
        return;
    constexpr uint8_t kSingleValue = 3;
    for (const EDITBUFFSEL_DATA& message : m_selectLists.at(list).messages) {
        const auto format = static_cast<int8_t>(m_pMidiFormat->GetMidiTypeInfo(message.midiType));
        // A format of this kind carries one value, so the caller's value replaces the data from
        // the file: voice 5 sends the single byte 05. A value of -1 says that the caller has none,
        // and the file's data is used.
        const bool single =
            m_pMidiFormat->GetMidiFrmtInfo(format).midi_type == kSingleValue && value != -1;
        QByteArray data = single ? QByteArray(1, static_cast<char>(value)) : message.data;
        QByteArray address = message.adrs;
        CMidiCtrl builder(m_pPrmCtrl, 0);
        // This must come before ParamChange: it makes the builder keep the message for
        // GetPreProcessedMessage, so that it can take its turn in the queue.
        builder.PreProcessNextMessage();
        builder.ParamChange(message.midiType, Bytes(address), Bytes(data),
                            static_cast<short>(data.size()), message.rule);
        int length = 0;
        unsigned char* captured = builder.GetPreProcessedMessage(length);
        Queue(captured, length);
    }
}

bool CBulk::InstrumentTakes(short type, QByteArray& address, int length) const
{
    // A dump is made just when its length equals the line count of the block found at its address.
    // The block is looked up again for the address as it stands now, which may differ from the
    // entry it was derived from.
    BLK own;
    return m_pEditorBlk && m_pEditorBlk->GetBlk(type, Bytes(address), own)
        && own.lineCount == length;
}

void CBulk::BeginJob()
{
    // m_sendCut says that a job is not whole. It is reset for an empty queue alone, so a job added
    // to messages still waiting does not wipe out the mark of the one before it.
    if (m_sendQueue.isEmpty())
        m_sendCut = false;
}

// The first message of a job goes out after the mutex is released: a receiver of the progress
// signal may start another job or stop this one.
void CBulk::Start(QMutexLocker<QMutex>& lock)
{
    // The caller must still hold the lock, which is released here and not taken again. The state
    // and index are set before that, so another thread that gets the mutex finds the job complete.
    m_state = kSending;
    m_sendIndex = 0;
    lock.unlock();
    ContinueSend();
}

// Combines the address walk with the lookup of the stored bytes and passes both to visit.
// skipMissing decides what a failed lookup means: true goes on to the next address, as a category
// send wants, and false ends the walk, as a single voice needs. A visit that answers false ends it
// in both cases.
template <typename Visit>
bool CBulk::ForEachStored(const QList<BULKADRSINFO>& entries, short category, short voice,
                          bool useDuplicates, bool skipMissing, Visit visit)
{
    for (const BULKADRSINFO& entry : entries) {
        const bool complete = ForEachAddress(entry, [&](QByteArray& address, bool single) {
            BLK block;
            BLKPRM param;
            const uint8_t* bytes = nullptr;
            short stride = 0;
            if (!StoredBytes(entry.midiType, category, voice, address, useDuplicates, block,
                             param, bytes, stride))
                return skipMissing;
            return visit(address, single, block, param, bytes, stride);
        });
        if (!complete)
            return false;
    }
    return true;
}

bool CBulk::QueueVoiceDumps(const BULKOUTITEM& item, short category, short voice)
{
    // Stops at the first address that cannot be found, whose length does not fit its block or
    // whose message cannot be built. Messages queued before that stay in the queue, and the caller
    // marks the send as cut.
    return ForEachStored(item.entries, category, voice, true, false,
                         [&](QByteArray& address, bool single, const BLK& block, const BLKPRM&,
                             const uint8_t* bytes, short stride) {
        if (!InstrumentTakes(block.midiType, address, stride))
            return false;
        // An address alone may carry the voice number through the format's data-position
        // patch.
        CMidiCtrl builder(m_pPrmCtrl, 0);
        if (single)
            builder.SetAssignValue0(static_cast<unsigned short>(voice));
        int n = 0;
        unsigned char* message =
            builder.PreProcessBulkOut(block.sendMidiType, Bytes(address), bytes, stride, n);
        return Queue(message, n);
    });
}

// Each captured parameter change of the stored voice; a build that captures nothing queues
// nothing.
bool CBulk::QueueParamChanges(const BULKOUTITEM& item, short category, short voice)
{
    // Here param.size bytes go out, the one parameter at the address, where QueueVoiceDumps sends
    // a whole stride. The -1 stands for no assign rule.
    return ForEachStored(item.paramChanges, category, voice, true, false,
                         [&](QByteArray& address, bool, const BLK& block, const BLKPRM& param,
                             const uint8_t* bytes, short) {
        CMidiCtrl builder(m_pPrmCtrl, 0);
        builder.PreProcessNextMessage();
        builder.ParamChange(block.sendMidiType, Bytes(address), bytes, param.size, -1);
        int n = 0;
        unsigned char* captured = builder.GetPreProcessedMessage(n);
        Queue(captured, n);
        return true;
    });
}

bool CBulk::BulkOutLibVce(short category, short voice)
{
    // The steps sit in a function of their own so that a failing one can leave with return while
    // Start still runs. With nothing queued, Start leads straight to the closing progress report,
    // so a receiver waiting for the end is told. The result is true in all cases; m_sendCut tells
    // whether the voice is whole.
    QMutexLocker lock(&m_bulkMutex);
    BeginJob();
    // A lookup that fails ends the building; what is queued so far is sent, and once the voice
    // has begun the send is not whole.
    [&] {
        if (!m_pPrmCtrl || !m_pVceMem || !m_pEditorBlk || category < 0
            || category >= m_pVceMem->GetCategoryCount())
            return;
        const int tmpl = m_pPrmCtrl->GetLibCateInfoAll(category).tmpl;
        // The selection messages go ahead of the header, so the instrument is set to the right
        // kind of edit buffer before the voice arrives.
        if (m_selectMode == 0 || m_selectMode == 1)
            SendEditBuffSelPrmChng(static_cast<short>(m_selectMode == 0 ? tmpl : category), 0,
                                   voice);
        const BULKOUTITEM* item = EditBufferItem(tmpl);
        if (!item || (item->sendHeaderFooter && !QueueHeaderFooter(item->header.adrs)))
            return;
        if (!QueueVoiceDumps(*item, category, voice)
            || (item->sendHeaderFooter && !QueueHeaderFooter(item->footer.adrs))) {
            m_sendCut = true;
            return;
        }
        // The parameter changes follow the footer, when the dump they apply to is complete.
        QueueParamChanges(*item, category, voice);
    }();
    Start(lock);
    return true;
}

bool CBulk::BulkOutMulti()
{
    const bool result = BulkOutLibVce(0, 0);
    // Start has already sent the first message, so the state is changed afterwards. If the queue
    // was empty, the job is over by now, the state is idle and must stay so. Otherwise
    // ContinueSend finds this state at the end and sends the parts' status.
    if (m_state == kSending)
        m_state = kSendWithPartStatus;
    return result;
}

void CBulk::BulkOutEditBufVce(short item, int, int compare, int category)
{
    QMutexLocker lock(&m_bulkMutex);
    BeginJob();
    // Segments belong to a multiple send. Cleared here, they do not add to the number that the
    // closing progress report of this job carries.
    m_segments.clear();
    SetEditBufferKind(item, false);
    if (m_selectMode == 0 || m_selectMode == 1)
        SendEditBuffSelPrmChng(static_cast<short>(m_selectMode == 0 ? item : category), 0, -1);
    const BULKOUTITEM* found = EditBufferItem(item);
    [&] {
        if (!found || !m_pEditorBlk || !m_pMidiFormat
            || (found->sendHeaderFooter && !QueueHeaderFooter(found->header.adrs)))
            return;
        for (const BULKADRSINFO& entry : found->entries) {
            const auto length = static_cast<short>(m_pMidiFormat->GetAdrLen(entry.midiType));
            const bool complete = ForEachAddress(entry, [&](QByteArray& address, bool single) {
                BLK block;
                BLKPRM param;
                if (!m_pEditorBlk->GetBlkPrm(entry.midiType, Bytes(address), block, param))
                    return false;
                // compare selects the block's second data; 0 selects the data being edited.
                const uint8_t* data = compare ? block.secondData : block.editData;
                int at = param.offset;
                if (!single) {
                    if (!block.adrsInfo || param.adrsInfo >= block.adrsInfo->size())
                        return false;
                    const BLKADRINFO& info = block.adrsInfo->at(param.adrsInfo);
                    const int repeat = CEditorBlk::GetRepeatCount(Bytes(address), length, info);
                    if (repeat < 0)
                        return false;
                    // The offset is that of the first instance, and the repeat count moves on from
                    // there: offset 4, step 10 and repeat 3 give byte 34. A negative repeat count
                    // ends the building, since such an address has no instance.
                    at += info.step * repeat;
                }
                // One instance of the block's lines, inside the block's data.
                const int size = block.lineCount;
                // The read must end within the block: starting at 34, ten bytes need a dataSize of
                // at least 44. The length must also be the one that InstrumentTakes accepts for
                // the address.
                if (!data || at < 0 || size <= 0 || at + size > block.dataSize
                    || !InstrumentTakes(entry.midiType, address, size))
                    return false;
                int n = 0;
                unsigned char* message = CMidiCtrl(m_pPrmCtrl, 0).PreProcessBulkOut(
                    block.sendMidiType, Bytes(address), data + at, static_cast<short>(size), n);
                return Queue(message, n);
            });
            if (!complete) {
                m_sendCut = true;
                return;
            }
        }
        if (found->sendHeaderFooter && !QueueHeaderFooter(found->footer.adrs))
            m_sendCut = true;
    }();
    Start(lock);
}

// The slot's blocks lie one after another, each at its first parameter's offset; every read stays
// inside the slot, whose extent is the distance between two neighbouring slots of the image.
void CBulk::BulkOutLibFileVce(CLibraryFile* file, short category, short voice)
{
    QMutexLocker lock(&m_bulkMutex);
    BeginJob();
    m_segments.clear();
    // Once the voice's header is queued, a building that stops leaves the voice cut.
    const bool whole = [&] {
        int list = -1;
        int unused = -1;
        const uint8_t* slot = file ? file->GetVoiceAddress(category, voice, list) : nullptr;
        const uint8_t* first = file ? file->GetVoiceAddress(category, 0, unused) : nullptr;
        const uint8_t* second = file ? file->GetVoiceAddress(category, 1, unused) : nullptr;
        // The size of a slot is not stored, so it is taken from voices 0 and 1: slots starting at
        // 1,000 and 1,600 give an extent of 600 bytes. Without two ascending slots the extent is
        // 0, and the size test below refuses the blocks.
        const qint64 extent = first && second && second > first ? second - first : 0;
        if (!slot || !m_pPrmCtrl || !m_pVceMem || !m_pEditorBlk || !m_pMidiFormat
            || category < 0 || category >= m_pVceMem->GetCategoryCount())
            return true;
        const int tmpl = m_pPrmCtrl->GetLibCateInfoAll(category).tmpl;
        const BULKOUTITEM* item = EditBufferItem(tmpl);
        if (!item || m_pMidiFormat->GetAdrLen(item->header.midiType) <= 0)
            return true;
        if (m_selectMode == 0 || m_selectMode == 1)
            SendEditBuffSelPrmChng(static_cast<short>(m_selectMode == 0 ? tmpl : category), 0,
                                   -1);
        if (item->sendHeaderFooter && !QueueHeaderFooter(item->header.adrs))
            return true;
        qint64 at = 0;
        const int count = m_pPrmCtrl->BlkAdrs()->GetBlkAdrsSize(list);
        for (int i = 0; i < count; ++i) {
            const LIBVCEDATA_ADRS entry = file->GetVceDataFileBlk(list, i);
            const int length = m_pMidiFormat->GetAdrLen(entry.midiType);
            if (!entry.adrs || length <= 0)
                return false;
            QByteArray address(reinterpret_cast<const char*>(entry.adrs), length);
            // This call gets the writable address and comes before the parameter lookup, which
            // then uses the address as this call leaves it.
            m_pVceMem->CheckDuplicateAdrs(entry.midiType, Bytes(address), length, true);
            BLK block;
            BLKPRM param;
            if (!m_pEditorBlk->GetBlkPrm(static_cast<short>(entry.midiType), Bytes(address), block,
                                         param))
                return false;
            // The running position adds a block's parameter offset and, after it is queued, its
            // size. A first block with offset 0 and size 20 takes bytes 0 to 19; a second with
            // offset 4 and size 10 takes bytes 24 to 33. Leaving out a block would shift the ones
            // after it, so a failure ends the voice.
            at += param.offset;
            const int size = block.lineCount;
            if (at < 0 || size <= 0 || at + size > extent
                || !InstrumentTakes(static_cast<short>(entry.midiType), address, size))
                return false;
            int n = 0;
            unsigned char* message = CMidiCtrl(m_pPrmCtrl, 0).PreProcessBulkOut(
                block.midiType, Bytes(address), slot + at, static_cast<short>(size), n);
            if (!Queue(message, n))
                return false;
            at += size;
        }
        return !item->sendHeaderFooter || QueueHeaderFooter(item->footer.adrs);
    }();
    if (!whole)
        m_sendCut = true;
    Start(lock);
}

// One pass per voice that the header's range runs over; addresses whose lookups fail are
// skipped. False when a message could not be made: the building ends.
bool CBulk::QueueCategoryItem(const BULKOUTITEM& item)
{
    // voice counts the passes and is the index in the voice memory, whatever values the header's
    // range starts from. A range of 20..2F in one byte sends the voices 0 to 15 under the header
    // bytes 20 to 2F.
    short voice = 0;
    QByteArray header = item.header.adrs;
    QByteArray footer = item.footer.adrs;
    const auto pass = [&]() {
        if (item.sendHeaderFooter && !QueueHeaderFooter(header))
            return false;
        // The arguments false and true mean that duplicate addresses are not looked for and that
        // an address without stored bytes is passed over.
        const bool complete = ForEachStored(
            item.entries, item.category, voice, false, true,
            [&](QByteArray& address, bool, const BLK& block, const BLKPRM&, const uint8_t* bytes,
                short stride) {
                if (!InstrumentTakes(block.midiType, address, stride))
                    return false;
                int n = 0;
                unsigned char* message = CMidiCtrl(m_pPrmCtrl, 0).PreProcessBulkOut(
                    block.sendMidiType, Bytes(address), bytes, stride, n);
                return Queue(message, n);
            });
        if (!complete)
            return false;
        if (item.sendHeaderFooter && !QueueHeaderFooter(footer))
            return false;
        ++voice;
        return true;
    };
    const QList<RangeStep> steps = RangeSteps(item.header);
    if (steps.isEmpty()) {
        if (!header.isEmpty() && !footer.isEmpty()) {
            // A single voice still has its place in the last address byte, which comes from the
            // header's range start, for the footer as well as the header.
            header.back() = item.header.rangeStart.back();
            footer.back() = item.header.rangeStart.back();
        }
        return pass();
    }
    for (const RangeStep& step : steps) {
        header[step.pos] = static_cast<char>(step.value);
        // The footer takes over the byte that was changed in the header, so both name the same
        // voice; RxBulk expects the same of a dump it receives. A footer that is too short to have
        // this byte is left as it is.
        if (step.pos < footer.size())
            footer[step.pos] = static_cast<char>(step.value);
        if (!pass())
            return false;
    }
    return true;
}

void CBulk::BulkOutCategory(int category, int)
{
    QMutexLocker lock(&m_bulkMutex);
    BeginJob();
    // Within a multiple send, BulkOutMultipleBulkHeader has queued one storage header for the
    // whole set, so the categories add none of their own.
    if (!m_bMultipleBulk)
        QueueStorage(m_storageHeaders, category);
    if (m_pPrmCtrl && m_pEditorBlk && category >= 0 && category < m_bulkOut.size()) {
        for (const uint8_t number : m_bulkOut.at(category).items) {
            // An item number outside the list is passed over. An item that cannot be built ends
            // the category and marks the send as cut.
            if (number < m_bulkOutItems.size() && !QueueCategoryItem(m_bulkOutItems.at(number))) {
                m_sendCut = true;
                break;
            }
        }
    }
    // A category in a multiple send is just queued. The queue's length at this point is noted as
    // the end of its segment: ends of 300 and 450 mean messages 0 to 299 and 300 to 449. Sending
    // starts with BulkOutMultipleBulkFooter.
    if (m_bMultipleBulk) {
        m_segments.append(static_cast<int>(m_sendQueue.size()));
        return;
    }
    QueueStorage(m_storageFooters, category);
    m_segments.clear();
    Start(lock);
}

void CBulk::BulkOutMultipleBulkHeader()
{
    // Opens a multiple send. The calls must come in this order: this one, BulkOutCategory for the
    // categories wanted, then BulkOutMultipleBulkFooter. The storage header and footer of category
    // 0 frame the whole set.
    BeginJob();
    m_segments.clear();
    m_bMultipleBulk = true;
    BulkOutMultipleBulkHeaderCore(0);
}

bool CBulk::BulkOutMultipleBulkFooter()
{
    // The footer is queued last, after the categories' messages. The segments are kept, because
    // the closing progress report gives their number.
    BulkOutMultipleBulkFooterCore(0);
    m_bMultipleBulk = false;
    m_state = kSending;
    m_sendIndex = 0;
    return ContinueSend();
}

// ---------------------------------------------------------------------------------------------
// Pacing

void CBulk::ClearQueue()
{
    // Takes no lock, so that ContinueSend can use it at the end of a job; other callers go through
    // FlushSendRequestList.
    m_sendQueue.clear();
    m_sendIndex = 0;
}

void CBulk::FlushSendRequestList()
{
    // A QMutex is not recursive by default, so this must not be called by code that already holds
    // m_bulkMutex.
    QMutexLocker lock(&m_bulkMutex);
    ClearQueue();
}

// Runs on the GUI thread without the mutex, like every tick of the console's bulk timer; at the
// end of a job it empties the queue without locking again.
bool CBulk::ContinueSend()
{
    // Sends one message and answers true as long as there was one, which asks the caller to come
    // back. The call that finds the queue used up closes the job and answers false. Which closing
    // report goes out is decided by the state on entry.
    const bool sending = m_state == kSendWithPartStatus || m_state == kSending;
    if (sending && m_sendIndex < m_sendQueue.size()) {
        // A copy: a receiver of the progress report may empty the queue.
        const QByteArray message = m_sendQueue.at(m_sendIndex++);
        if (m_pPrmCtrl)
            CMidiCtrl(m_pPrmCtrl, 0)
                .SendExclMsg(reinterpret_cast<const unsigned char*>(message.constData()),
                             static_cast<int>(message.size()));
        // The index has moved on already, so the message just sent is counted. With four messages
        // the reports are 25, 50 and 75; the fourth gives 100, which is held back, and the next
        // call reports it as the end of the job.
        const qint64 sent = m_sendIndex;
        const qint64 total = m_sendQueue.size();
        qint64 percent = -1;
        int segment = 0;
        if (m_bMultipleBulk && !m_segments.isEmpty()) {
            // While m_bMultipleBulk is set, progress is measured within the current segment. With
            // segment ends of 300 and 450 and 360 messages sent, it is (360 - 300) * 100 / 150 =
            // 40 for segment 1. Past the last segment the percentage stays -1 and nothing is
            // reported.
            qint64 previous = 0;
            for (qsizetype c = 0; sent < total && c < m_segments.size(); ++c) {
                if (m_segments.at(c) > sent) {
                    percent = (sent - previous) * 100 / (m_segments.at(c) - previous);
                    segment = static_cast<int>(c);
                    break;
                }
                previous = m_segments.at(c);
            }
        } else {
            percent = sent * 100 / total;
        }
        if (percent >= 0 && percent <= 99)
            emit bulkSendProgressChanged(static_cast<int>(percent), segment);
        return true;
    }
    ClearQueue();
    if (m_state == kSendWithPartStatus && m_pPrmCtrl) {
        // The parts are given the status they already have; the purpose is to send it to the
        // instrument once the multi has gone out.
        for (int part = 0; part < kStatusParts; ++part) {
            m_pPrmCtrl->SetMuteStatus(part, m_pPrmCtrl->IsMuteStatus(part), true);
            m_pPrmCtrl->SetSoloStatus(part, m_pPrmCtrl->IsSoloStatus(part), true);
        }
    }
    if (sending) {
        // The state is idle before the signal goes out, so a receiver may start the next job from
        // it without having its new state overwritten here.
        m_state = kIdle;
        emit bulkSendProgressChanged(100, static_cast<int>(m_segments.size()));
    } else {
        // No job was running, and a percentage of 0 tells this apart from the 100 of a job that
        // ended.
        emit bulkSendProgressChanged(0, 0);
    }
    return false;
}
