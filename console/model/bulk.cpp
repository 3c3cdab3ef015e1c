#include "bulk.h"

#include "blkadrs.h"
#include "blkrecords.h"
#include "deflist.h"
#include "editorblk.h"
#include "inifilejob.h"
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
constexpr unsigned char kIdentityReply[kIdentityReplyLength] = {
    0xF0, 0x7E, 0x00, 0x06, 0x02, 0x43, 0x00, 0x41, 0x00, 0x06, 0x00, 0x00, 0x00, 0x7F, 0xF7};
constexpr unsigned char kIdentityFamilies[] = {0x33, 0x34};
constexpr unsigned char kAllDevices = 0x7F;

} // namespace

CBulk::CBulk()
{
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
    m_clock = std::move(clock);
    m_progressStart = m_clock();
}

void CBulk::DeleteList()
{
    m_bankLists.clear();
    m_presetLists.clear();
    m_headers.clear();
    m_footers.clear();
    m_current.clear();
    m_entryCount = 0;
    m_bPresetMode = false;
    m_presetFile.clear();
    m_explanationNo = 0;
}

// ---------------------------------------------------------------------------------------------
// Definition lists

bool CBulk::MakeList(QString path)
{
    DeleteList();
    m_path = path;
    CIniFileJob job(path);
    if (!m_pMidiFormat || !job.Opened())
        return false;
    if (!ReadPatterns(job, "header", m_headers) || !ReadPatterns(job, "hooter", m_footers)
        || !ReadReqLists(job, "bulk_req_list", m_bankLists, m_reqTimeOut, m_reqWaitTime))
        return false;
    // The send lists are read here, before the preset lists.
    ReadPresetLists(job);
    return true;
}

bool CBulk::ReadAddressLine(CIniFileJob& job, int index, int16_t& type, QByteArray& address,
                            QByteArray& start, QByteArray& end)
{
    char line[CIniFileJob::kValueSize];
    if (!DefList::ReadLine(job, index, line))
        return false;
    type = static_cast<int16_t>(job.Get1stNumToken(line, DefList::kDelimiters));
    const int length = m_pMidiFormat->GetAdrLen(type);
    if (length <= 0)
        return false;
    QByteArray* targets[] = {&address, &start, &end};
    for (QByteArray* target : targets) {
        char hex[CIniFileJob::kValueSize];
        job.Get2ndStrToken(hex);
        unsigned char* bytes = nullptr;
        if (!DefList::NewHexBytes(hex, length, &bytes))
            return false;
        *target = QByteArray(reinterpret_cast<const char*>(bytes), length);
        delete[] bytes;
    }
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
            entry.flag = job.Get2ndNumToken() != 0;
            list.entries.append(entry);
        }
        lists.append(list);
        return true;
    });
}

// Nothing here fails the build: what is missing ends the reading.
void CBulk::ReadPresetLists(CIniFileJob& job)
{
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

// Requests a list asks for: per entry the product of its address bytes' range widths, held at
// INT_MAX for ranges no instrument could answer.
int CBulk::TotalRequests(const QList<BULKREQ>& lists, int list)
{
    if (list < 0 || list >= lists.size())
        return 0;
    constexpr qint64 kMost = std::numeric_limits<int>::max();
    qint64 total = 0;
    for (const BULKADRSINFO& entry : lists.at(list).entries) {
        qint64 product = 1;
        for (qsizetype i = 0; i < entry.adrs.size(); ++i) {
            product *= static_cast<uint8_t>(entry.rangeEnd.at(i))
                - static_cast<uint8_t>(entry.rangeStart.at(i)) + 1;
            product = std::min(product, kMost);
        }
        total = std::min(total + product, kMost);
    }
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
    m_headerStatus = 0;
    m_bDuplicate = false;
    m_bError1 = m_bError2 = m_bError3 = false;
    m_bRxErrorLatch = false;
}

void CBulk::SetBulkReqReady(bool on)
{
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
    m_bReady = true;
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
    m_entryIndex = 1;
    m_state = kEditBufferRequest;
    m_requestsSent = 1;
    m_requestsExpected = 1;
    m_bReady = false;
    m_editBuffCategory = -1;
    m_bEntryFlag = true;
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
    // The send queue is flushed and the multiple-bulk mode left here once sending exists.
    disconnect(this, nullptr, nullptr, nullptr);
}

void CBulk::ReportProgress()
{
    const qint64 now = m_clock();
    if (now - m_progressStart <= kProgressInterval)
        return;
    const qint64 percent =
        m_requestsExpected > 0 ? qint64(m_requestsSent) * 100 / m_requestsExpected : 0;
    emit bulkRcvProgressChanged(static_cast<int>(std::min<qint64>(percent, 99)));
    m_progressStart = now;
}

void CBulk::ContinueRequest(int interval, bool newInterval)
{
    if (newInterval)
        s_requestInterval = interval;
    if (m_state < kBankRequest || m_state > kEditBufferRequest)
        return;
    // Errors are reported one per step; the latch stays set.
    const struct {
        bool* flag;
        Error code;
    } errors[] = {{&m_bError1, kChecksumError},
                  {&m_bError2, kByteCountError},
                  {&m_bError3, kDataSetError}};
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
        if (entry.rangeStart == entry.rangeEnd) {
            for (int i = 0; i < length; ++i)
                working[i] = static_cast<char>(working.at(i) | entry.rangeStart.at(i));
            SetBulkReqMidi(m_bEntryFlag, entry.midiType,
                           reinterpret_cast<const unsigned char*>(working.constData()),
                           s_requestInterval);
            ++m_entryIndex;
            m_bytePos = 0;
            m_runningValue = -1;
            return;
        }
        // Address bytes are walked from the last one; each byte whose range is wider than one
        // value is asked for value by value, the other bytes kept at the entry's address.
        bool sent = false;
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
            if (start != end) {
                working[p] = static_cast<char>(m_runningValue);
                SetBulkReqMidi(m_bEntryFlag, entry.midiType,
                               reinterpret_cast<const unsigned char*>(working.constData()),
                               s_requestInterval);
                sent = true;
            }
            if (++m_runningValue > end) {
                ++m_bytePos;
                m_runningValue = -1;
                m_bReady = true;
            }
        }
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
    m_lastFooterCategory = m_lastFooterNumber = -1;
    emit bulkRcvProgressChanged(100);
    m_progressStart = m_clock();
}

void CBulk::SetBulkReqMidi(bool flag, short type, const unsigned char* address, int interval)
{
    Q_UNUSED(flag);
    ++m_requestsSent;
    const int length = m_pMidiFormat ? m_pMidiFormat->GetAdrLen(type) : 0;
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
    if (IsIdentityReply(message, length)) {
        emit identityReplyRecieved();
        return 0;
    }
    if (m_bRxErrorLatch || !TestBasicFormat(message, length))
        return 0;
    emit bulkRecieved();
    bool changed = false;
    RxBulk(message, length, changed);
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
    const int dump = (m_pMidiFormat->GetMidiTypeInfo(m_reqType) >> 24) & 0xFF;
    if (dump == 0xFF)
        return MIDI_FRMT();
    return m_pMidiFormat->GetMidiFrmtInfo(static_cast<int8_t>(dump));
}

int CBulk::FindEnd(const unsigned char* message, int length)
{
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
    const int count = message[format.byte_count_pos] * 256 + message[format.byte_count_pos + 1];
    return end - dataStart - 1 == count;
}

void CBulk::SetError(bool& flag)
{
    flag = true;
    m_bRxErrorLatch = true;
}

void CBulk::RxBulk(const unsigned char* message, int length, bool& changed)
{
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
        m_bDuplicate = category == m_lastFooterCategory && number == m_lastFooterNumber;
        m_blockCount = 0;
        bool accepted = false;
        if (m_state == kEditBufferRequest) {
            for (int kind = 0; kind < 3 && !accepted; ++kind) {
                if (format.adrsLen >= 3 && std::memcmp(adrs, kEditBufferHeaders[kind], 3) == 0
                    && !m_bDuplicate) {
                    accepted = true;
                    m_editBuffCategory = kind;
                }
            }
        } else {
            accepted = !m_bDuplicate && address == m_reqAddress;
        }
        if (accepted) {
            m_headerStatus = 1;
            m_headerCategory = category;
            m_headerNumber = number;
            m_bDuplicate = false;
        } else {
            m_headerStatus = 0;
        }
        m_bReady = false;
        return;
    }
    if (FooterCtrl(adrs, format.adrsLen, category, number)) {
        if (!TestDataSetNum(category)) {
            SetError(m_bError3);
            return;
        }
        if (m_headerStatus == 1 && category == m_headerCategory && number == m_headerNumber
            && !m_bDuplicate) {
            m_headerStatus = 2;
            m_lastFooterCategory = category;
            m_lastFooterNumber = number;
            m_bReady = true;
            if (category > kLastStoredCategory && m_pPrmCtrl)
                m_pPrmCtrl->CopyToEditBuff(category, number, false);
        } else {
            m_bReady = false;
        }
        return;
    }
    if (m_headerStatus == 1) {
        if (!m_pVceMem
            || !m_pVceMem->SetBulk(m_headerCategory, m_headerNumber, adrs, bytes, dataLength,
                                   changed))
            StoreBlockData(m_reqType, adrs, bytes, dataLength);
    }
    ++m_blockCount;
}

bool CBulk::StoreBlockData(short type, unsigned char* address, const unsigned char* data,
                           int length)
{
    BLK block;
    if (!m_pPrmCtrl || !m_pPrmCtrl->GetBlk(type, address, block) || block.dataSize > length)
        return false;
    return m_pPrmCtrl->SetBlkData(type, address, const_cast<unsigned char*>(data));
}

bool CBulk::MatchPattern(const QList<HEADERCTR>& patterns, const unsigned char* address,
                         int length, unsigned char& category, unsigned char& number)
{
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
    if (m_state == kMultiRequest)
        return m_blockCount == kMultiBlocks;
    if (!m_pVceMem || !m_pPrmCtrl || category < 0 || category >= m_pVceMem->GetCategoryCount())
        return false;
    return m_blockCount
        == m_pPrmCtrl->BlkAdrs()->GetBlkAdrsSize(m_pVceMem->GetCategory(category).tmpl);
}
