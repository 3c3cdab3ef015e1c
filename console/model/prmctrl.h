#pragma once
// The parameter controller: owner and front of the console's instrument model. It builds every
// list of the main definition file in one fixed order, holds the MIDI settings and the two port
// proxies that every outgoing message uses, and forwards parameter access to the list that owns
// the work. The console serialises all access with its memory-API lock; only the changed-address
// set has a lock of its own.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QRecursiveMutex>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

#include "blkadrs.h"
#include "hdr.h"
#include "midiformat.h"
#include "remotectrlmng.h"
#include "vcemem.h"

class CAsgnStyle;
class CBulk;
class CCopyBlkInfo;
class CCopyPrmInfo;
class CDispStyle;
class CEditorBlk;
class CPlugInBoardBlk;
class CSpecialPrmInfo;
class CStrArray;
class IMemAPI;
class TMIDIProxyInOut;
struct BLK;
struct BLKPRM;
struct BLKCOMINFO;
struct BULKOUTITEM;
struct PLUGIN_BOARD_DATA;
struct PLUGIN_BOARD_INFO;
struct PRMINFO;
struct PRM_ADDRESS;
struct _RCPARAM_INFO;

class CPrmCtrl {
public:
    // One address of the changed-address set, in the order of the instrument's address bytes.
    struct EditorAddressChange {
        int32_t element = 0; // high address byte
        int32_t channel = 0; // middle byte
        int32_t param = 0;   // low byte
    };

    // Bytes of a caller's buffer for GetValToStr, terminator included; longer texts are cut.
    static constexpr int kValTextSize = 256;
    // Widest value GetStrTblKeyData shows, in bytes.
    static constexpr int kMaxKeyBytes = 4;

    explicit CPrmCtrl(IMemAPI* api);
    virtual ~CPrmCtrl();
    CPrmCtrl(const CPrmCtrl&) = delete;
    CPrmCtrl& operator=(const CPrmCtrl&) = delete;

    // --- building the model ---
    void Init();
    // Builds the model from the installation's main definition file; false when a list fails,
    // leaving the lists built before it in place.
    bool CreatePrmCtrl(int mode);
    bool MakeList();

    // --- MIDI ports (not owned) ---
    void SetMIDI(TMIDIProxyInOut* proxy, int index);
    // Null while suppressed, for an index other than 0 and 1, or before a proxy is attached.
    TMIDIProxyInOut* MIDI(int index) const;
    void SuppressMIDI(bool on);

    // --- expansion boards ---
    int GetPlugInBoardNum() const;
    PLUGIN_BOARD_DATA* GetPlugInBoardData(int board) const;
    // Entry 0 stands for no board; entry n describes board n - 1.
    bool GetPlugInBoardInfo(int entry, PLUGIN_BOARD_INFO& info) const;
    void SelectPlugInBoard(int board, bool check);
    int InitPlugInBoardData();
    int GetSelectedPlugInBoardNo() const;
    QString GetLibFileExtensionName() const;

    // Remote-control mode serves a control surface. Nothing switches it on in this system;
    // tests switch it on for themselves to drive the surface path end to end.
    static bool IsRemoteCtrlMode();
    static void SetRemoteCtrlModeForTesting(bool on);

    // --- parameter writes ---
    // `data` is the MIDI form in the parameter's size. link != 0 runs the parameter's link step
    // (result in `linked`); midi != 0 sends the parameter change when mute and solo allow.
    bool SetData(short type, unsigned char* address, unsigned char* data, bool& linked, int link,
                 int midi, bool remote, unsigned char linkValue);
    bool SetBlkData(short type, unsigned char* address, unsigned char* data);
    bool SetParamDirtyFlag(short type, unsigned char* address, unsigned char flag);

    // --- parameter reads ---
    bool GetData(short type, unsigned char* address, unsigned char* out);
    bool GetData(short type, unsigned char* address, unsigned char* out, int offset);
    // Points `data` into the block store (no copy).
    bool GetData(short type, unsigned char* address, unsigned char*& data, unsigned char& size);
    bool GetDef(short type, unsigned char* address, unsigned char*& data, unsigned char& size);
    bool GetPrmInfo(short type, unsigned char* address, PRMINFO& info);

    // --- dirty flags of block n (0 for n past the last block) ---
    int GetBlkAndParamDirtyFlag(unsigned int n, unsigned char& blockDirty,
                                unsigned char*& byteDirty);
    int GetBlkParamCount(unsigned int n);
    int GetBlkDirtyFlag(unsigned int n);
    int GetParamDirtyFlag(unsigned int n, int pos);

    // --- value conversion (MIDI form <-> data form) and texts ---
    bool MidiToData(short type, unsigned char* address, unsigned char* in, unsigned char* out);
    bool MidiToDataMin(short type, unsigned char* address, unsigned char* in, unsigned char* out);
    bool MidiToDataMax(short type, unsigned char* address, unsigned char* in, unsigned char* out);
    bool DataToMidi(short type, unsigned char* address, unsigned char* in, unsigned char* out);
    // The display text of a data-form value, NUL-terminated into `text` (kValTextSize bytes).
    bool GetValToStr(unsigned int type, unsigned char* address, unsigned char* data, char* text);
    int GetStrTblNum() const;
    QString GetStrTblKeyData(unsigned int table, unsigned int value) const;
    int GetAssignTblNum() const;
    MIDI_FRMT GetMidiFrmtInfo(int index) const;
    int GetAdrCateInfo(int index) const;
    int GetCnvData(int count, unsigned char* data) const;
    // A parameter changed elsewhere, for the remote control manager; it has nothing to do: 0.
    int ChangeParam(_RCPARAM_INFO* info);

    // --- forwarders to the block store ---
    int GetBlkCount() const;
    bool ResetLink(short type, unsigned char* address, unsigned char* data, unsigned char size,
                   short link);
    void ResetLink();
    bool GetAddress(short type, unsigned char* address, int n, unsigned char*& out);
    bool GetParamAddress(unsigned int block, int n, unsigned char* out);
    int GetBlkNumber(unsigned char* address);
    short GetPrmChngSize(short type, unsigned char* address);
    void FormPrmChngBuffer(short type, unsigned char* address, unsigned char* out, short size,
                           unsigned char* data) const;

    // --- built, called nowhere in the system ---
    int GetLibHdrNum(int index) const;
    LIBHDRDATA GetLibHdrData(int index, int item) const;
    bool IsParam(short type, unsigned char* address);
    int GetDataRef(short type, unsigned char* address, unsigned char* out);
    bool GetBlkPrm(short type, unsigned char* address, BLK& block, BLKPRM& parameter);
    bool GetBlk(short type, unsigned char* address, BLK& block);
    int GetAdrCateNum() const;
    int GetMidiTypeSize() const;
    QString GetAdrCateName(int index) const;
    QString GetMidiTypeName(int index) const;
    int GetMidiTypeInfo(int index) const;
    BLKCOMINFO GetComInfo() const;
    bool GetPrmName(short type, unsigned char* address, QString& name);
    // Big-endian value of `count` bytes, and a value into `count` big-endian bytes.
    int GetData(unsigned char* data, int count) const;
    int ConvDataToInt(int count, unsigned char* data) const;
    void ConvIntToData(int value, int count, unsigned char* data) const;
    int GetStrTblKeyNum(unsigned int table) const;
    QString GetStrTblData(unsigned int table) const;
    bool IsDisableCmd(unsigned int key) const;
    void BulkOutStop();

    // Assign tables: the entry count of table `table` (0 past the last table), and the bytes
    // of one entry as decimal text, three characters a byte (empty outside the table).
    int GetAssignKeyNum(int table) const;
    QString GetAssignTblData(int table, int entry) const;

    // Part volumes. `address` holds one address byte per element, as many as the volume MIDI
    // type's address length; the result is the first part with that volume address, else -1.
    int GetVolumeAddressIndex(unsigned int* address) const;
    void SendVolumeParam(int part, bool zero);
    // Sends the part-assign lines, in part mode only.
    void SendPartAssign();

    // Standard MIDI File variable-length quantity: 7 bits a byte, most significant first, the
    // high bit set on every byte but the last. Values above kMaxVarLen need more than
    // kMaxVarLenBytes bytes and are refused: false (empty text), nothing written.
    static constexpr unsigned long kMaxVarLen = 0x0FFFFFFF;
    static constexpr int kMaxVarLenBytes = 4;
    bool GetVarLenQnt(unsigned long value, unsigned char* out, unsigned long* length) const;
    // The same bytes as Latin-1 characters.
    QString GetVarLenQnt(unsigned long value) const;
    // Track events with delta time 0.
    enum MetaEvent { kMetaTimeSignature, kMetaTempo, kMetaEndOfTrack };
    // Appends meta event `kind` to `events`; false for another kind or no list.
    bool SetMetaEvent(int kind, QList<QByteArray>* events) const;

    // Parameter lists are kept nowhere: neither writes a file nor changes `list`.
    void WriteParamList(QString path, CStrArray& list);
    void ReadParamList(QString path, CStrArray& list);

    // The edit buffer's first byte at header item 0 of template `tpl`, as decimal text cut to
    // the item's data length; empty without such an item or parameter.
    QString GetEdtBufVceName(int tpl);

    // --- changed addresses (any thread; the set's lock is innermost) ---
    // Addresses of the special functions, the trigger check and the set: element, channel, param.
    static constexpr int kPrmAddressLength = 3;
    // Status addresses under which part states are announced; they are no instrument addresses.
    static constexpr int kStatusElement = 1;     // channel: part; param: kMuteParam ...
    static constexpr int kPartSwitchElement = 2; // channel: part; param: switch bit
    static constexpr int kMuteParam = 0;
    static constexpr int kSoloParam = 1;
    static constexpr int kInsertParam = 2;
    // Queues an address and alerts the memory API's task object when it was not waiting yet.
    // Element and param must stay below 4096; other addresses are not queued.
    void EditorAddressChanged(const EditorAddressChange& change);
    // Takes one waiting address, continuing after the last one taken; false when none waits.
    bool GetEditorAddressChange(int& element, int& channel, int& param);
    // Whether an address waits to be taken.
    bool HasEditorAddressChanges();

    // --- part status (parts 0 .. the number of part volumes - 1) ---
    bool IsMuteStatus(int part) const;
    bool IsSoloStatus(int part) const;
    void SetMuteStatus(int part, bool on, bool send);
    void SetSoloStatus(int part, bool on, bool send);
    int ResetSoloMuteMode();
    int ResetSoloStatus(bool on);
    int ResetMuteStatus(bool on);
    int SendVolumeParam();
    bool IsInsertStatus(int part);
    void SetInsertStatus(int part, bool on);
    int ClearIrrelevantStatus();
    bool IsPartSwitchStatus(int part, int bit);
    void SetPartSwitchStatus(int part, int bit, bool on);

    // --- trigger check: parts' bank-select triggers and the parameter copies they start ---
    bool CheckTriggerAddres(short type, unsigned char* address, int length, int size,
                            unsigned char* data, bool remote);
    bool ParamCopy(int category, int number, PRM_ADDRESS* source, PRM_ADDRESS* target,
                   bool remote);
    // Sets every part whose bank selection names no category to the first listed bank.
    bool CopyParamSet();
    bool CheckTriggerAddres2(short type, unsigned char* address, int length, int size,
                             unsigned char* data, bool remote);

    // --- voice memory ---
    int GetLibCateNum() const { return m_VceMem.GetCategoryCount(); }
    VCEMEM_CATEGORYINFO GetLibCateInfo(int category) const;
    // A copy sharing the category's buffers: callers never free them.
    VCEMEM_INFO GetLibCateInfoAll(short category) const;
    // CVceMem::MoveVoiceMem.
    bool MoveLibItem(int category, int from, int to, int count);
    // Library header items of stored voice `number` of `category`, by item `item` of header
    // template `tpl`: its text, and its bytes into `out` (kLibItemDataSize bytes; a value item
    // gives the data form in the parameter's size, a number item the number big-endian in the
    // item's data length). Items wider than kLibItemDataSize - 1 bytes give nothing.
    static constexpr int kLibItemDataSize = 256;
    QString GetLibItemName(int tpl, int category, int item, int number);
    bool GetLibItemData(int tpl, int category, int item, int number, unsigned char* out);
    // Stored voices and the edit buffer.
    bool CopyToEditBuff(short category, short number, bool flag)
    {
        return m_VceMem.CopyToEditBuff(category, number, flag);
    }
    bool CopyFromEditBuff(short category, short number)
    {
        return m_VceMem.CopyFromEditBuff(category, number);
    }
    bool CopyVoiceMem(short category, unsigned char* data, short a, short number)
    {
        return m_VceMem.CopyVoiceMem(category, data, a, number);
    }
    unsigned char* GetVoiceMem(short category, short number, int* size) const
    {
        return m_VceMem.GetVoiceMem(category, number, size);
    }
    unsigned char* GetInitVoiceData(short category) const
    {
        return m_VceMem.GetInitVoiceData(category);
    }
    bool InitVoice(short category, short number)
    {
        m_VceMem.InitVoiceMem(category, number);
        return true;
    }
    void SetVoiceName(short category, short number, QString name)
    {
        m_VceMem.SetVoiceName(category, number, name);
    }
    // Voice memory, built, called nowhere in the system.
    int GetVoiceMemTemplateSize() const { return m_VceMem.GetVoiceMemTemplateSize(); }
    QString GetVoiceMemTemplateName(short n) const { return m_VceMem.GetVoiceMemTemplateName(n); }
    VCEMEM_CATEGORYINFO GetVoiceMemCategoryInfo(int category) const
    {
        return m_VceMem.GetVoiceMemCategoryInfo(category);
    }
    int GetVoiceMemCategorySize() const { return m_VceMem.GetCategoryCount(); }
    QString GetVoiceName(short category, short number) const
    {
        return m_VceMem.GetVoiceName(category, number);
    }
    bool SwapVoiceMem(short category, short a, short b)
    {
        return m_VceMem.SwapVoiceMem(category, a, b);
    }
    bool CopyVoiceMem(short sourceCategory, short sourceNumber, short category, short number)
    {
        return m_VceMem.CopyVoiceMem(sourceCategory, sourceNumber, category, number);
    }
    bool MoveVoiceMem(int category, int from, int to, int count)
    {
        return m_VceMem.MoveVoiceMem(category, from, to, count);
    }
    bool FindVoiceName(short category, QString name) const
    {
        return m_VceMem.FindVoiceName(category, name, -1);
    }
    // The edit buffer's origin: 0 a stored voice, 1 a received voice of a known kind (category:
    // the first of that kind, number 0), -1 nothing known (all three 0).
    int GetEditBufferInfo(short& kind, short& category, short& number) const;
    // Where the edit buffer came from; written by the bulk engine. -1: unknown.
    struct EditBufferOrigin {
        short kind = -1;
        short category = -1;
        short number = -1;
    };
    EditBufferOrigin m_editBufferOrigin;
    // Voices first..last of the category were written over (a paste, a drop, an import,
    // Initialize, a received bank): an edit buffer that came from one of them has no stored voice
    // any more, as a received voice has none, so that Store and Compare do not take the new voice
    // for its source. Its kind stays.
    void ForgetReplacedOrigin(int category, int first, int last);
    // Called by ForgetReplacedOrigin when it forgot the edit buffer's stored voice, on the thread
    // that wrote (under the memory-API lock): the edit buffer is now that voice's only copy.
    std::function<void()> m_originReplaced;
    // Called by ForgetReplacedOrigin for every write over voices first..last of the category,
    // on the thread that wrote (under the memory-API lock).
    std::function<void(int category, int first, int last)> m_placesWritten;
    // Called when a receive of the instrument's edit buffer is requested (on the requesting
    // thread, before the request goes out), and when its voice is whole in the edit buffer (its
    // last block, on the receiving thread), both under the memory-API lock. A receive cut short
    // between them leaves the edit buffer as it was.
    std::function<void()> m_editBufferReceiveBegun;
    std::function<void()> m_editBufferReceived;

    // --- preset-voice cache, in the definition folder ---
    bool LoadPresetVoice();
    bool LoadPresetVoice(QString path);
    // Sets the preset-voices-stored flag whatever the write gave.
    void StorePresetVoice();
    void StorePresetVoice(QString path);

    // --- members the list objects reach ---
    CVceMem* VceMem() { return &m_VceMem; }
    CMidiFormat* MidiFormat() { return &m_MidiFormat; }
    CEditorBlk* EditorBlk() { return m_pEditorBlk.get(); }
    CBlkAdrs* BlkAdrs() { return &m_BlkAdrs; }
    CBulk* Bulk() { return m_pBulk.get(); }
    int GetBulkReqTimeOut() const;
    // A copy of the bulk engine's edit-buffer item that sends a voice of kind `item`.
    BULKOUTITEM GetBulkOutEditBuffItemInfo(short item) const;
    CPlugInBoardBlk* PlugInBoardBlk() { return m_pPlugInBoardBlk.get(); }
    CDispStyle* DispStyle() { return m_pDispStyle.get(); }
    CAsgnStyle* AsgnStyle() { return m_pAsgnStyle.get(); }
    CHdr* Hdr() { return &m_Hdr; }
    CCopyBlkInfo* CopyBlkInfo() { return m_pCopyBlkInfo.get(); }
    CCopyPrmInfo* CopyPrmInfo() { return m_pCopyPrmInfo.get(); }
    CSpecialPrmInfo* SpecialPrmInfo() { return m_pSpecialPrmInfo.get(); }
    CRemoteCtrlMng* RemoteCtrlMng() { return &m_RemoteCtrlMng; }
    IMemAPI* MemAPI() const { return m_pMemAPI; }
    // The partner model of the multi-part library form; null (nothing sets it).
    CPrmCtrl* SecondPrmCtrl() const { return m_pSecondPrmCtrl; }
    const QString& MainDefinitionFile() const { return m_strDefFile; }
    const QString& DefinitionFolder() const { return m_strDefFolder; }

    // Written directly by the console component; read by the message builder and the bulk engine.
    uint8_t m_nDeviceNo = 0;   // preference 0
    uint8_t m_nMidiCh = 0;     // preference 519; the low 4 bits go into channel messages
    uint8_t m_nAssignVal1 = 0; // assign-rule positions of kind 1
    uint8_t m_nAssignVal2 = 0; // assign-rule positions of kind 2
    int32_t m_nAssignVal0 = 0; // assign-rule positions of kind 0
    bool m_bPlugInBoardCheck = false;
    bool m_bPresetVoiceStored = false;
    bool m_bTriggerCheck = false;
    bool m_bRemotePluginMode = false; // set by a console notification; read by the remote manager
    bool m_bRemoteModeOn = false;     // nothing sets it
    QByteArray m_aVoiceParam;         // filled and emptied by the console's synth memory

private:
    int32_t m_nMode = 0;
    bool m_bPlugInBoard = true;
    // Owned lists, created by the constructor. Lists of later stages (voice memory, bulk
    // engine, copy rules, special functions) take their places in the build order as they come.
    std::unique_ptr<CEditorBlk> m_pEditorBlk;
    CMidiFormat m_MidiFormat;
    QString m_strDefFile;
    CBlkAdrs m_BlkAdrs;
    CVceMem m_VceMem;
    std::unique_ptr<CBulk> m_pBulk; // a QObject: the controller is made on the GUI thread
    QString m_strDefName;
    QString m_strDefFolder;
    std::unique_ptr<CCopyBlkInfo> m_pCopyBlkInfo;
    std::unique_ptr<CCopyPrmInfo> m_pCopyPrmInfo;
    std::unique_ptr<CSpecialPrmInfo> m_pSpecialPrmInfo;
    std::unique_ptr<CPlugInBoardBlk> m_pPlugInBoardBlk;
    bool m_bSaveBoardDataToSecond = false; // nothing sets it
    // Changed addresses: key element << 20 | param << 8 | channel & 0xFF; true while waiting.
    QMap<unsigned int, bool> m_mapChangedAddress;
    uint32_t m_nPendingChanges = 0;
    QRecursiveMutex m_ChangedAddressLock; // innermost lock, held only while the set changes
    QMap<unsigned int, bool>::iterator m_itScan;
    IMemAPI* m_pMemAPI = nullptr;
    CPrmCtrl* m_pSecondPrmCtrl = nullptr; // nothing sets it
    CRemoteCtrlMng m_RemoteCtrlMng;
    std::unique_ptr<CDispStyle> m_pDispStyle;
    std::unique_ptr<CAsgnStyle> m_pAsgnStyle;
    CHdr m_Hdr;
    QString m_strModulePath;
    bool m_bBulkOutStop = false;
    TMIDIProxyInOut* m_pMIDI[2] = {nullptr, nullptr};
    bool m_bSuppressMIDI = false;
};
