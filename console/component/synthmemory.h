#pragma once
// The console's front on the instrument's memory model. It builds and owns the parameter
// controller, reads and writes parameters by address with the expansion board's selection
// presented as virtual parameters, answers parameter, bank and voice names and display texts,
// starts bulk transfers on behalf of a receiver object, and saves and loads library files and
// document streams.
//
// Addresses are taken in memory-map order: element, channel, param.
// Threads: the front has no lock of its own. The console calls parameter access under the
// memory-API lock from any thread; bank, voice, clipboard, file and bulk entry points run on
// the GUI thread; the stream bodies take the memory-API lock themselves.

#include "pluginboardblk.h"
#include "voicebanks.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>

class CLibraryFile;
class CPrmCtrl;
class IMemAPI;
class IStream;
class QDataStream;
class QObject;
class TMIDIProxyInOut;
struct PRMINFO;

class CSynthMemory {
public:
    // Virtual parameters of the expansion board.
    static constexpr int kBoardElement = 0x4C;
    static constexpr int kBoardSelectChannel = 0x20;
    static constexpr int kBoardSelectParam = 0x40; // stores the board's identity
    static constexpr int kBoardVoiceChannel = 0x10;
    static constexpr int kBoardBankMSBParam = 0x00;
    static constexpr int kBoardBankLSBParam = 0x01;
    static constexpr int kBoardVoiceParam = 0x02;
    // The native parameters 4C 20 00 .. 4C 20 3F that change with the board.
    static constexpr int kBoardNativeParams = 64;
    // Widest value the front converts, in bytes.
    static constexpr int kMaxValueBytes = 4;

    // Silent: a definition set that does not build is not shown to the user; for a model of its
    // own that checks data, beside a console that reports it.
    enum class TBuildFailure { Shown, Silent };
    explicit CSynthMemory(IMemAPI* memory, TBuildFailure buildFailure = TBuildFailure::Shown);
    virtual ~CSynthMemory();
    CSynthMemory(const CSynthMemory&) = delete;
    CSynthMemory& operator=(const CSynthMemory&) = delete;

    // --- construction and settings ---
    // Builds the controller (or reads the definition files again into the one there is), then
    // the links, the bank list and the template voices of the categories of bank type 2.
    void InitDefaultSettings();
    void SetMIDI(TMIDIProxyInOut* proxy, int index);
    void setDeviceID(int device);
    void SetMidiCh(int channel);

    // --- parameter access; unknown addresses read 0, write false ---
    int GetIndParam(int element, int channel, int param);
    // The stored value without the board rules.
    int GetIndParamInternal(int element, int channel, int param);
    int GetIndParamMin(int element, int channel, int param);
    int GetIndParamMax(int element, int channel, int param);
    bool SetIndParamAndDirty(int element, int channel, int param, long value, unsigned long flags);
    bool SetIndParamAndDirtyInternal(int element, int channel, int param, long value,
                                     unsigned long flags);
    bool SetIndParamDirty(int element, int channel, int param, unsigned long flags);
    int GetParamDirtyFlag(unsigned int block, int pos);
    static int GetParamDirtyFlag(int pos, const unsigned char* flags);
    int GetBlkAndParamDirtyFlag(unsigned int block, unsigned int& blockDirty,
                                unsigned char*& flags);
    int GetNumElements() const;
    int GetNumParams(unsigned int block) const;
    bool GetParamAddress(unsigned int block, int n, unsigned char* address);
    bool GetDisplayString(int element, int channel, int param, QString& text, int value);
    bool GetParameterNameString(int element, int channel, int param, QString& name);
    // valid: the parameter is shown; compare: compare mode (controls are disabled in it).
    bool GetWidgetWindowState(int element, int channel, int param, bool& valid, bool& compare);

    // --- banks and names (category: voice-memory category; part: multi part 0..15) ---
    int GetBankType(int category) const;
    bool IsBankEditable(int category) const;
    // The category exists and holds a voice numbered `voice`.
    bool HasVoice(int category, int voice) const;
    bool GetBankName(int category, QString& name) const;
    bool GetVoiceNameInBank(int category, int voice, QString& text);
    bool GetVoiceNameInBank(int category, int voice, QString& name, QString& categoryText);
    void SetVoiceName(int category, int voice, const QString& name);
    bool GetShortBankName(int msb, int lsb, QString& name);
    bool GetDisplayBankInfo(int n, QString& text, int& type, int& msb, int& lsb, int& tableId);
    bool GetBankNameString(int part, QString& name);
    bool GetVoiceNameString(int part, int voice, QString& name);
    bool GetVoiceShortNameString(int part, int voice, QString& name);
    bool GetBankTableID(int part, int& tableId);
    // The first argument is not read.
    bool GetVoiceNameString(int, int voice, int msb, int lsb, QString& name);
    bool GetVoiceBulkReceiveName(int n, QString& name);
    bool GetVoiceBulkSendName(int n, QString& name);

    // --- voices ---
    // Initialises a stored voice; when it was the edit buffer's, the edit buffer has none now.
    bool InitVoice(int category, int voice);
    unsigned char* GetInitVoiceData(int category, unsigned long& size);
    bool CopyVoiceToEditBuffer(int category, int voice);
    bool CopyEditBufferToVoice(int category, int voice);
    // Moves voices first..last before voice dest; the edit buffer's source voice, when moved or
    // shifted, stays its source at its new place.
    bool MoveVoicesInBank(int category, int first, int last, int dest);
    // Voices first..last of the category were written over (CPrmCtrl::ForgetReplacedOrigin).
    void forgetReplacedEditBufferSource(int category, int first, int last);
    // The edit buffer holds a voice that no place of the library holds any more (a new
    // document's): it has no stored voice. Its kind stays.
    void forgetEditBufferSource();
    // The clipboard's voice block: 0x75, category, first, last, then the voices.
    bool GetDataForClipboard(int category, int first, int last, QByteArray& block);
    // Writes the block's voices from voice dest on, as many as fit before the category's end.
    bool SetDataFromClipboard(int category, int dest, const QByteArray& block);
    void getVoiceParameterData();
    void resetVoiceParameterData();
    void deleteVoiceParameterData();

    // --- bulk transfers: the engine's signals go to the receiver's slots of the same meaning;
    // the engine drops the connections when it stops. An interval of -1 leaves out the
    // interval byte of the requests. ---
    int requestPresetVoiceBulk(QObject* receiver, int interval);
    int requestMultiBulk(QObject* receiver, int interval);
    void requestEditBuffBulk(QObject* receiver, int interval);
    int requestUserVoiceBulk(int bank, QObject* receiver, int interval);
    int sendMultiBulk(QObject* receiver);
    void sendUserVoiceBulk(int category, QObject* receiver);
    void sendMultipleBulkHeader(QObject* receiver);
    int sendMultipleBulkFooter(QObject* receiver);
    void sendIdentityReqBulk(QObject* receiver);
    bool BulkDumpVoice(int category, int voice, QObject* receiver);
    bool BulkDumpImportLibraryVoice(CLibraryFile* file, int category, int voice,
                                    QObject* receiver);
    bool BulkDumpEditBuffer(QObject* receiver, int category);
    bool sendEditBufferBulk(QObject* receiver);
    bool continueBulkSend();
    // At a send's final report: every voice of it went out whole (CBulk::SentWhole).
    bool bulkSentWhole() const;
    void stopBulkRequest();
    // What the bulk engine is doing: nothing, sending, or asking for dumps and receiving them.
    enum class BulkJob { None, Send, Request };
    BulkJob bulkJob() const;
    // The running request is the preset voices': its dumps go to the instrument's preset voices
    // (kept apart from the library), not into the library's banks.
    bool receivingPresetVoices() const;

    // --- MIDI input ---
    // A SysEx for the bulk receiver; noLeadingF0: the bytes come without their F0.
    void parseBulkResponse(const void* data, int length, bool noLeadingF0);
    // A control-surface message; nothing outside remote-control mode, which is never on.
    int parseRemoteControl(const void* data, int length, bool, unsigned char** reply);
    void connectRemoteNotifier(QObject* receiver, const char* slot);

    // --- files and streams ---
    // The library to the file `name`, replaced whole or left as it was; `cause` (when given)
    // receives why a save failed, as the system says it (empty when it gave none).
    bool saveFile(const QString& name, QString* cause = nullptr);
    // An opened library file (earlier models' files converted), owned by the caller; null
    // when it cannot be opened, `cause` (when given) then saying why as the system does, or
    // empty when the file was read but holds no library.
    CLibraryFile* GetVoiceImportLibrary(QString name, QString* cause = nullptr);
    bool loadFile(const QString& name);
    // The document stream body: library image, "VCE_EDIT_BUF", edit-buffer voice type and the
    // edit buffer. Both run under the memory-API lock. Loading is parseViaStream followed by
    // applyViaStream; a caller that must refuse a damaged body whole parses first and applies
    // only what it accepts.
    // The edit buffer written is the edited voice (editedVoice), and `boards` (when given)
    // receives its boards' blocks, taken with it; nothing is written without it.
    bool saveViaStream(QDataStream& stream, QByteArray* boards = nullptr);
    bool loadViaStream(QDataStream& stream);
    // The edited voice in the edit-buffer part's form (with no kind known, the voice of the first
    // bank's kind that the window shows; empty for a kind no bank of the model has) and its
    // boards' blocks, under the memory-API lock: the edit buffer's, or while
    // comparing the compare cache's, where the edits wait while the edit buffer holds the
    // compared voice; nothing changes. False when compare mode's cache holds no voice of the edit
    // buffer's category with its boards: the edits cannot be told from it.
    bool editedVoice(QByteArray& voice, QByteArray& boards);
    // A document stream body as read, before anything of it reaches the memory.
    struct TDocumentBody {
        enum class EditBufferPart { Absent, Valid, Damaged };
        // The library part held a whole image whose header passes; `image` holds it.
        bool libraryRead = false;
        QByteArray image;
        // Absent: no marker (the stream ended, or other data follow the library part); Damaged:
        // the marker with a voice type or block that is cut short or does not fit the model.
        EditBufferPart editBufferPart = EditBufferPart::Absent;
        qint32 editBufferType = 0;
        QByteArray editBuffer;
        // The boards' blocks of the edit buffer, which the project keeps in a section of its own
        // after this body, joined in the board list's order; empty: the boards keep theirs.
        // Blocks of another size than the model's boards are kept aside (unplaced) and leave the
        // boards as they are.
        QByteArray editBufferBoards;
        // The same blocks named by board and block, in a project that names them: these are then
        // placed, and the joined blocks (kept for earlier editors) are not read.
        bool boardBlocksNamed = false;
        QList<BOARD_BLOCK_RECORD> namedBoardBlocks;
        // The library place the edit buffer's voice came from (its source), kept in the same
        // section; -1, -1: none, as in a project written before the section held it.
        qint16 editBufferSourceCategory = -1;
        qint16 editBufferSourceVoice = -1;
    };
    // Reads the body without touching the memory. The stream is left after the edit-buffer
    // part; when other data take the marker's place, before them (on a device that can seek).
    void parseViaStream(QDataStream& stream, TDocumentBody& body);
    // The library when it was read (the answer), then the edit buffer when its part is valid.
    bool applyViaStream(const TDocumentBody& body);
    // The same in its two steps, for a caller that does more between them: the library (false,
    // and the library as it was, when it was not read or does not load), then the edit buffer.
    bool applyLibraryPart(const TDocumentBody& body);
    void applyEditBufferPart(const TDocumentBody& body);
    // Selects the board the edit buffer names (4C 20 40; none for a board this installation
    // lacks), whose blocks then stand in for the model's: what a restored edit buffer needs
    // before any window shows its board's parameters (restoring the boards' blocks selects none,
    // and a window opened first, as a restart reopens them, would find no parameters to show).
    void selectEditBufferBoard();
    // The boards' blocks of the edit buffer (empty without boards), and their size in the model.
    QByteArray editBufferBoards();
    int editBufferBoardsSize() const;
    // Boards' blocks joined as editBufferBoards gives them, as records named by board and block,
    // followed by the blocks a loaded project held that no board here could take.
    QList<BOARD_BLOCK_RECORD> namedBoardBlocks(const QByteArray& joined);
    // The edit buffer's source as a project keeps it (-1, -1: none), and whether a source read
    // from a project names a voice of the library that the edit buffer's voice can have come
    // from. Under the memory-API lock.
    void editBufferSource(qint16& category, qint16& voice) const;
    bool isEditBufferSourceOf(const TDocumentBody& body) const;
    // The library image of the older host chunk, read raw from the host's stream; then voice 0 of
    // category 0 goes to the edit buffer, links are re-evaluated and solo and mute reset.
    bool loadIStream(IStream* stream);
    // The same in steps: the image's size (0 without a model), whether an image passes the
    // library part's test, and the load that follows the read (image null: the read failed),
    // itself the image applied (false, and the library as it was, when it does not load) and
    // voice 0 of category 0 put into the edit buffer.
    uint32_t libraryImageSize() const;
    bool imageLoads(const QByteArray& image);
    bool loadImage(const QByteArray* image);
    bool applyImage(const QByteArray& image);
    void editFirstVoice();

    // --- built, called nowhere in the system ---
    bool GetElementDirty(unsigned int block, unsigned int mask);
    int GetBlkNumber(int element, int channel, int param);
    short GetPrmChngSize(int element, int channel, int param);
    void FormPrmChngBuffer(int element, int channel, int param, unsigned char* out);
    // Unsigned big-endian integer of `count` bytes, and the reverse.
    static int ConvDataToInt(int count, const unsigned char* data);
    static void ConvIntToData(int count, int value, unsigned char* data);

    // --- state shared with the document object ---
    int editBufferVoiceType() const { return m_editBufferVoiceType; }
    void setEditBufferVoiceType(int type) { m_editBufferVoiceType = type; }
    // Read by the windows on the GUI thread, changed with the edit buffer under the memory-API
    // lock, also by a project save on a host thread.
    bool compareMode() const { return m_compareMode; }
    void setCompareMode(bool on) { m_compareMode = on; }
    // The controller, also while its build failed; the bank controller only after a build
    // that succeeded.
    CPrmCtrl* controller() const { return m_controller.get(); }
    CPrmCtrl* bankController() const { return m_bankController; }
    CVoiceBanks& voiceBanks() { return m_voiceBanks; }
    IMemAPI* memAPI() const { return m_memAPI; }

private:
    // The parameter's record when the address is a parameter of one to kMaxValueBytes bytes.
    bool valueParam(int element, int channel, int param, PRMINFO& info);
    // The parameter's minimum or maximum in data form; 0 for an unknown address.
    int modelLimit(int element, int channel, int param, bool maximum);
    enum class BulkLink { Receive, Send, Identity };
    void connectBulk(QObject* receiver, BulkLink link);
    // Records the stored voice the edit buffer corresponds to (bank controller present).
    void setEditBufferOrigin(int category, int voice);
    // Board position 1.. of the selected board (4C 20 40), 0 for none.
    int selectedBoardPosition();
    // The part's bank select MSB and LSB (37 pp 00 and 37 pp 01).
    void partBank(int part, int& msb, int& lsb);
    // The controller's category record; false when the category does not exist.
    bool categoryInfo(CPrmCtrl* controller, int category, int& bankType, int& voiceCount,
                      bool& editable, QString* name = nullptr) const;
    // Shows the build failure once, on the GUI thread.
    static void reportBuildFailure();

    int m_editBufferVoiceType = -1;
    std::unique_ptr<CPrmCtrl> m_controller;
    CPrmCtrl* m_bankController = nullptr;
    CVoiceBanks m_voiceBanks;
    std::atomic<bool> m_compareMode{false};
    IMemAPI* m_memAPI = nullptr;
    TBuildFailure m_buildFailure = TBuildFailure::Shown;
};
