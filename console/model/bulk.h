#pragma once
// The bulk engine: asks the instrument for bulk dumps, walks a request list one request at a
// time, checks each dump that comes back and stores it into the voice memory or the block store;
// sends the identity request and recognises the reply; builds dumps of voices into a send queue
// and sends them one message per tick of the console's bulk timer.
//
// Threads: create it on the GUI thread. Requests start on the GUI thread; MidiRecieve runs on the
// MIDI input thread inside the memory-API lock, and the receive signals are emitted there. Sends
// are built and paced on the GUI thread.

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
class CLibraryFile;
class CPrmCtrl;
class CVceMem;
struct BLK;
struct BLKPRM;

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

// One bulk-out category (a bank of user voices): items sent in this order.
struct BULKOUT {
    QString name;
    QList<uint8_t> items; // indexes into the bulk-out items
};

// One bulk-out item: the dumps of one voice, framed by a header and a footer dump. The entries'
// flags are not used.
struct BULKOUTITEM {
    int16_t category = 0;         // voice-memory category ("LibCateNo")
    int16_t blockCount = 0;       // dumps per voice, for counting only
    bool sendHeaderFooter = true; // "BulkControlSend"
    BULKADRSINFO header;          // where start and end differ the byte runs over the voices
    BULKADRSINFO footer;
    QList<BULKADRSINFO> entries;
    QList<BULKADRSINFO> paramChanges; // edit-buffer items only
};

// One select message, sent before a voice so that the instrument selects where it goes.
struct EDITBUFFSEL_DATA {
    int16_t rule = -1; // assign rule; -1 none
    int16_t midiType = 0;
    QByteArray adrs;
    QByteArray data;
};

struct EDITBUFFSEL {
    int waitTime = 0; // kept; pacing comes from the console's transmit interval
    QList<EDITBUFFSEL_DATA> messages;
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

    // --- sending (GUI thread). Each job is built into the queue behind what it still holds; the
    // first message goes out at once, every further one on a ContinueSend. ---
    bool BulkOutLibVce(short category, short voice);
    void BulkOutEditBufVce(short item, int unused, int compare, int category);
    // The voice's bytes come from the library file's image, block after block.
    void BulkOutLibFileVce(CLibraryFile* file, short category, short voice);
    void BulkOutCategory(int category, int unused = 0);
    bool BulkOutMulti();
    void BulkOutMultipleBulkHeader();
    bool BulkOutMultipleBulkFooter();
    // One tick: sends the next message; false when the job is done or nothing is being sent.
    bool ContinueSend();
    void FlushSendRequestList();
    bool SetBulkOutMidiHeaderFooter(const unsigned char* address);
    void SendEditBuffSelPrmChng(short list, int unused, short value);
    void BulkOutMultipleBulkHeaderCore(int category);
    void BulkOutMultipleBulkFooterCore(int category);
    bool IsMultipleBulkMode() const { return m_bMultipleBulk; }
    int GetSendQueueSize() const { return static_cast<int>(m_sendQueue.size()); }
    int GetSendIndex() const { return m_sendIndex; }
    // Whether the send that has just ended carried its voices whole: false when the building of
    // a voice stopped at a block it could not make as the instrument's memory map has it, so
    // that the instrument may hold part of that voice. Valid at the send's final report, until
    // the next send starts.
    bool SentWhole() const { return !m_sendCut; }

    int GetBulkOutCategorySize() const { return static_cast<int>(m_bulkOut.size()); }
    QString GetBulkOutCategoryName(int category) const;
    // Empty records outside the lists.
    BULKOUTITEM GetBulkOutEditBuffItemInfo(short item) const;
    // Categories -1, -2 and -3 select the edit-buffer items, `position` being the item number.
    bool GetBulkOutItemInfo(short category, short position, BULKOUTITEM& item) const;
    BULKOUTITEM GetBulkOutItemInfo(short category, short position) const;
    int GetBulkOutItemNum(short category) const;
    BULKOUT GetBulkOutCategoryInfo(short category) const;
    // Counting; nothing in the system asks.
    bool IsBulkHeader(short category, short position) const;
    int GetBulkOutNum(short category, short position) const;
    int GetBulkOutHdrNum(short category, short position) const;
    int GetBulkOutTotalNum(short category) const;
    bool IsBulkStrageHeader(int category) const;
    bool IsBulkStrageFooter(int category) const;
    HEADERCTR GetBulkStrageHeaderInfo(int category) const;
    HEADERCTR GetBulkStrageFooterInfo(int category) const;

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
    bool ReadAddressLine(CIniFileJob& job, const char* key, int occurrence, int16_t& type,
                         QByteArray& address, QByteArray& start, QByteArray& end);
    bool ReadBulkOutList(CIniFileJob& job);
    bool ReadBulkOutItems(CIniFileJob& job, const char* section, bool current,
                          QList<BULKOUTITEM>& items);
    bool ReadEntries(CIniFileJob& job, int count, int occurrence, QList<BULKADRSINFO>& entries);
    bool ReadSelectLists(CIniFileJob& job);
    void ReadStorageHeaders(CIniFileJob& job);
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

    // Sending. The queue is built under the bulk mutex; Start() releases it before the first
    // message goes out, so that a receiver of the progress signal may start or stop a job.
    void Start(QMutexLocker<QMutex>& lock);
    // Empties the queue; the caller holds the mutex or is the pacing tick.
    void ClearQueue();
    // Where a job's building starts: built into an empty queue, it is a new send, whole until a
    // voice's building stops short.
    void BeginJob();
    // Takes a message built with array new; false (nothing queued) for null.
    bool Queue(unsigned char* message, int length);
    // A bulk dump of MIDI type 0 with `address` (`length` bytes, padded to type 0's) and no data.
    bool QueueHeaderFooter(const QByteArray& address);
    // The edit-buffer item that sends a voice of kind `tmpl`; null when there is none.
    const BULKOUTITEM* EditBufferItem(int tmpl) const;
    // A dump of `length` bytes at `address` carries one instance of the block the instrument's
    // memory map (the main definition) has there: the instrument takes no other size. False
    // where a board's block of another size stands in for it: such a dump would be refused.
    bool InstrumentTakes(short type, QByteArray& address, int length) const;
    // The block and parameter at `address` of MIDI type `type`, and the stored voice's bytes
    // there, `stride` of them; false when a lookup fails or the bytes would run past the voice.
    // `useDuplicates` also looks at the voice memory's duplicate addresses.
    bool StoredBytes(short type, short category, short voice, QByteArray& address,
                     bool useDuplicates, BLK& block, BLKPRM& param, const uint8_t*& bytes,
                     short& stride) const;
    // Calls visit(address, single, block, param, bytes, stride) for each address of `entries`
    // whose stored bytes are found. A failed lookup ends the walk with false, or with
    // `skipMissing` skips the address; visit answers false to end the walk.
    template <typename Visit>
    bool ForEachStored(const QList<BULKADRSINFO>& entries, short category, short voice,
                       bool useDuplicates, bool skipMissing, Visit visit);
    // The voice's dumps of one item: false when a lookup failed (the building ends).
    bool QueueVoiceDumps(const BULKOUTITEM& item, short category, short voice);
    bool QueueParamChanges(const BULKOUTITEM& item, short category, short voice);
    bool QueueCategoryItem(const BULKOUTITEM& item);
    void QueueStorage(const QList<HEADERCTR>& list, int category);
    void SetEditBufferKind(int kind, bool received);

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
    // Sending.
    QList<BULKOUT> m_bulkOut;
    QList<BULKOUTITEM> m_bulkOutItems;
    QList<BULKOUTITEM> m_editBuffItems; // item i sends a voice of kind (template) i
    QList<EDITBUFFSEL> m_selectLists;
    uint32_t m_selectMode = 0; // 0 by the voice kind, 1 by the category, else none
    uint32_t m_multipleWaitTime = 0;
    QList<HEADERCTR> m_storageHeaders; // per bulk-out category; empty address: none
    QList<HEADERCTR> m_storageFooters;
    QList<QByteArray> m_sendQueue;
    int m_sendIndex = 0;
    bool m_bMultipleBulk = false;
    QList<int> m_segments; // queue length after each category queued in multiple-bulk mode
    bool m_sendCut = false; // a voice of the send was not queued whole
    QMutex m_bulkMutex;    // guards the queue while it is built and flushed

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
