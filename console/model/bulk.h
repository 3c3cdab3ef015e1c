#pragma once
// The bulk engine: asks the instrument for bulk dumps, walks a request list one request at a
// time, checks each dump that comes back and stores it into the voice memory or the block store;
// sends the identity request and recognises the reply.
//
// Threads: create it on the GUI thread. Requests start on the GUI thread; MidiRecieve runs on the
// MIDI input thread inside the memory-API lock, and the receive signals are emitted there.

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

#include "midiformat.h"

class CBlkAdrs;
class CEditorBlk;
class CIniFileJob;
class CPrmCtrl;
class CVceMem;

// One request entry. The three addresses have the address length of the entry's MIDI type.
struct BULKADRSINFO {
    QByteArray adrs;       // fixed bytes
    QByteArray rangeStart;
    QByteArray rangeEnd;   // no byte below the start's
    int16_t midiType = 0;
    uint8_t flag = 0;      // dumps come framed by a header and a footer
};

struct BULKREQ {
    QString name;
    QList<BULKADRSINFO> entries;
};

// A header or footer pattern: where start and end differ the byte may range between them.
struct HEADERCTR {
    uint8_t numberPos = 0; // address byte that gives the voice number
    uint8_t category = 0;
    QByteArray adrs;
    QByteArray rangeStart;
    QByteArray rangeEnd;
    int16_t midiType = 0;
};

class CBulk : public QObject {
    Q_OBJECT
public:
    enum State : uint32_t {
        kSendWithPartStatus = 0,
        kSending = 1,
        kBankRequest = 2,
        kMultiRequest = 3,
        kPresetRequest = 4,
        kEditBufferRequest = 5,
        kIdle = 6,
    };
    enum Error { kChecksumError = 1, kByteCountError = 2, kDataSetError = 3 };
    // Blocks a multi dump holds between its header and footer.
    static constexpr int kMultiBlocks = 21;
    // Progress reports come at most this often (ms).
    static constexpr int kProgressInterval = 500;
    // The end of a dump is looked for within this many bytes.
    static constexpr int kMaxDumpLength = 32767;

    using Clock = std::function<qint64()>; // milliseconds, never going back

    CBulk();
    ~CBulk() override;
    CBulk(const CBulk&) = delete;
    CBulk& operator=(const CBulk&) = delete;

    void InitSet(CPrmCtrl* controller, CEditorBlk* blocks, CVceMem* voices, CMidiFormat* formats);
    bool MakeList(QString path);
    // Replaces the progress clock (tests); restarts it.
    void SetClock(Clock clock);

    // --- requests (GUI thread; results carry nothing) ---
    int BulkReq(int list, int interval);
    int MultiReq(int interval);
    int PresetBulkReq(int list, int interval);
    int QuarnEditBuffBulkReq(int interval);
    int IdentityReq();
    void StopRequests();

    // --- receive (MIDI input thread): one SysEx message of `length` bytes, F0 first ---
    int MidiRecieve(const unsigned char* message, int length);

    int GetBulkReqCategorySize() const { return static_cast<int>(m_bankLists.size()); }
    QString GetBulkReqCategoryName(int list) const;
    int GetBulkReqTotalNum(short list) const;
    int GetPresetVoiceBulkReqTotalNum(short list) const;
    int GetBulkReqTimeOut() const { return m_reqTimeOut; }
    uint32_t GetState() const { return m_state; }

    // Stubs kept for the controller's forwarders.
    void BulkReqStop() { m_bStop = true; }
    void SetBulkReqReady(bool on);
    bool ReadyNextBulkReq() const { return m_bReady; }
    void ClearRxStatusAll();
    bool IsBulkReceiveError() const { return m_bRxErrorLatch; }
    int GetEditBuffCategory() const { return m_editBuffCategory; }
    bool IsPresetMode() const { return m_bPresetMode; }

signals:
    void bulkRcvProgressChanged(int percent);
    void bulkSendProgressChanged(int percent, int segment);
    void bulkRcvErrorOccurred(int code);
    void identityReplyRecieved();
    void bulkRecieved();

private:
    void DeleteList();
    bool ReadPatterns(CIniFileJob& job, const char* section, QList<HEADERCTR>& patterns);
    bool ReadReqLists(CIniFileJob& job, const char* section, QList<BULKREQ>& lists,
                      int& timeOut, int& waitTime);
    void ReadPresetLists(CIniFileJob& job);
    // Token line: MIDI type, address, range start, range end; the rest stays in the reader.
    bool ReadAddressLine(CIniFileJob& job, int index, int16_t& type, QByteArray& address,
                         QByteArray& start, QByteArray& end);
    static int TotalRequests(const QList<BULKREQ>& lists, int list);

    void StartList(const QList<BULKREQ>& lists, int list, State state, int interval,
                   bool resetCategories);
    void ContinueRequest(int interval, bool newInterval);
    void FinishRequest();
    void ReportProgress();
    void SetBulkReqMidi(bool flag, short type, const unsigned char* address, int interval);

    // Position of the message's F7 within `length` and kMaxDumpLength, else -1.
    static int FindEnd(const unsigned char* message, int length);
    bool TestBasicFormat(const unsigned char* message, int length) const;
    void RxBulk(const unsigned char* message, int length, bool& changed);
    bool TestCheckSum(const unsigned char* message, int end, const MIDI_FRMT& format) const;
    bool TestByteCount(const unsigned char* message, int end, const MIDI_FRMT& format) const;
    static bool MatchPattern(const QList<HEADERCTR>& patterns, const unsigned char* address,
                             int length, unsigned char& category, unsigned char& number);
    bool HeaderCtrl(const unsigned char* address, int length, unsigned char& category,
                    unsigned char& number) const;
    bool FooterCtrl(const unsigned char* address, int length, unsigned char& category,
                    unsigned char& number) const;
    bool TestDataSetNum(short category) const;
    bool IsIdentityReply(const unsigned char* message, int length) const;
    // Stores one data block into the block store when the dump carries the whole block.
    bool StoreBlockData(short type, unsigned char* address, const unsigned char* data,
                        int length);
    void SetError(bool& flag);
    MIDI_FRMT DumpFormat() const;

    CPrmCtrl* m_pPrmCtrl = nullptr;
    CEditorBlk* m_pEditorBlk = nullptr;
    CVceMem* m_pVceMem = nullptr;
    CMidiFormat* m_pMidiFormat = nullptr;
    QString m_path;

    uint32_t m_state = kIdle;
    QList<BULKREQ> m_bankLists;
    QList<BULKREQ> m_presetLists;
    QList<HEADERCTR> m_headers;
    QList<HEADERCTR> m_footers;
    int m_reqTimeOut = 0;
    int m_reqWaitTime = 0;
    int m_presetTimeOut = 0;
    int m_presetWaitTime = 0;
    bool m_bPresetMode = false;
    QString m_presetFile;
    int m_explanationNo = 0;
    // Sending state (send queue, bulk-out lists) joins here; the mutex guards the queue.
    QMutex m_bulkMutex;

    // The request walk.
    QList<BULKADRSINFO> m_current;
    int m_entryCount = 0;
    int m_entryIndex = 0;
    int m_bytePos = 0;
    int m_runningValue = -1;
    bool m_bReady = false;
    bool m_bEntryFlag = false;
    bool m_bStop = false;
    bool m_bRequestActive = false;
    int16_t m_reqType = 0;
    QByteArray m_reqAddress; // before the interval form replaced its first byte

    // Receive status.
    uint8_t m_headerStatus = 0; // 0 none, 1 header accepted, 2 footer accepted, 3 plain stored
    int16_t m_headerCategory = -1;
    int16_t m_headerNumber = -1;
    int16_t m_lastFooterCategory = -1;
    int16_t m_lastFooterNumber = -1;
    bool m_bDuplicate = false;
    int m_blockCount = 0;
    bool m_bError1 = false;
    bool m_bError2 = false;
    bool m_bError3 = false;
    bool m_bRxErrorLatch = false;
    int m_requestsSent = 0;
    int m_requestsExpected = 0;
    int m_editBuffCategory = -1;

    Clock m_clock;
    qint64 m_progressStart = 0;
};
