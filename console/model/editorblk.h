#pragma once
// The block store: the instrument's memory map read from the main definition file. Resolves an
// address (MIDI type + address bytes) to its block, parameter and repeat instance, keeps three
// data images per block (default, edit, second), writes values with their parameter-change
// messages and applies initialisation links. Takes no lock: callers hold the memory-API lock.

#include "blkrecords.h"
#include "initlink.h"

#include <QList>
#include <QString>

#include <vector>

class CIniFileJob;
class CMidiFormat;
class CPlugInBoardBlk;
class CPrmCtrl;
class CStrArray;

class CEditorBlk {
public:
    CEditorBlk() = default;
    virtual ~CEditorBlk();
    CEditorBlk(const CEditorBlk&) = delete;
    CEditorBlk& operator=(const CEditorBlk&) = delete;

    // Building.
    void InitSet(CPrmCtrl* controller, CMidiFormat* formats);
    // Reads the block list and the voice-wide rules, then the initialisation links. False at the
    // first missing required section or key or malformed entry; what was read before stays.
    bool MakeList(QString path);
    void DeleteList();
    // Not owned; while a board is selected its blocks stand in for main blocks of the same name.
    void SetPlugInBoardBlk(CPlugInBoardBlk* boards) { m_boards = boards; }
    CPlugInBoardBlk* GetPlugInBoardBlk() const { return m_boards; }
    // The MIDI types the blocks were read with; board files are read with the same.
    const CMidiFormat* GetMidiFormat() const { return m_formats; }

    // Reads [block_list] of `job`'s file into `blocks` (appended), with the address lengths of
    // `formats`. `nameLists` (may be null) receives one parameter-name list per block.
    // `cutParams`: a block whose lines end early keeps only the parameters read (board files).
    static bool ReadBlockList(CIniFileJob& job, const CMidiFormat* formats, QList<BLK>& blocks,
                              QList<CStrArray*>* nameLists, bool cutParams);
    // Frees the buffers and lists of one block record.
    static void DeleteBlk(BLK& block);

    // Blocks.
    int GetBlkCount() const { return static_cast<int>(m_blocks.size()); }
    // Block n of the list (no substitution); null past the end.
    BLK* GetBlkAt(int n);
    bool GetBlk(short type, const unsigned char* address, BLK& block) const;
    bool GetBlk(short type, const unsigned char* address, BLK& block, int& index) const;
    bool GetBlk(short type, const unsigned char* address, unsigned char* base, BLK& block) const;
    bool GetBlk(const BLK& key, BLK& block) const;
    int GetBlkNumber(short type, const unsigned char* address) const;
    bool GetBassAdrs(const unsigned char* address, const BLK& block, unsigned char* base) const;

    // Parameters.
    bool GetBlkPrm(short type, const unsigned char* address, BLK& block, BLKPRM& parameter) const;
    bool GetBlkPrm(short type, const unsigned char* address, BLKPRM& parameter) const;
    bool GetBlkPrmAndOffset(short type, const unsigned char* address, BLK& block,
                            BLKPRM& parameter, int& position) const;
    bool IsParam(short type, const unsigned char* address) const;
    int GetParamSize(short type, const unsigned char* address) const;
    // `out` is allocated with array new; the caller frees it.
    bool GetAddress(short type, const unsigned char* address, int n, unsigned char*& out) const;
    bool GetParamAddress(unsigned int block, int n, unsigned char* out) const;

    // Repeat index of `address` in a range of n address bytes.
    static int GetRepeatCount(const unsigned char* address, short n, const BLKADRINFO& info);
    static int GetRepeatCount(const unsigned char* address, short n, const unsigned char* low,
                              const unsigned char* end, const unsigned char* start);
    // Number of instances of a range: the product of end - start + 1 over n bytes.
    static int GetRepeatCount(const unsigned char* start, const unsigned char* end, short n);
    static void SetGmemRepeat(const char* hex, unsigned char* out, int n, int step, int count);

    // Voice-wide rules.
    const BLKCOMINFO& GetComInfo() const { return m_comInfo; }
    ASSIGN_RULE_DATA* GetAssignRuleData(int index) const;
    bool IsDisableCmd(unsigned int command) const { return m_disableCmds.contains(command); }
    bool IsVoiceMode() const { return m_comInfo.voiceMode; }
    unsigned char GetVoiceNameTerminator() const { return m_voiceName.terminator; }
    bool IsInvalidChar(const char* c, bool head) const;
    const QList<PARTASSIGN_DATA>* GetPartAssignList() const { return m_partAssign; }

    // Values (the edit data unless said otherwise).
    int GetData(short type, const unsigned char* address, unsigned char* out) const;
    bool GetData(short type, const unsigned char* address, unsigned char*& data,
                 unsigned char& size) const;
    bool GetData(short type, const unsigned char* address, unsigned char* out, int shift) const;
    int GetData(short type, int instance, const unsigned char* address, unsigned char* out) const;
    bool GetData(short type, const unsigned char* address, int instance, unsigned char*& data,
                 unsigned char& size) const;
    bool GetDef(short type, const unsigned char* address, unsigned char*& data,
                unsigned char& size) const;
    int GetDataRef(short type, const unsigned char* address, unsigned char* out) const;
    bool GetRange(short type, const unsigned char* address, unsigned char*& minimum,
                  unsigned char*& maximum, unsigned char& size) const;
    bool GetPrmInfo(short type, const unsigned char* address, PRMINFO& info) const;
    // Size and assign style of the instance at `address`: what a value conversion needs.
    bool GetPrmAssign(short type, const unsigned char* address, uint8_t& size,
                      int16_t& asgnStyle) const;

    // Writes.
    bool SetData(short type, const unsigned char* address, const unsigned char* data,
                 bool& drivesLinks, LINKFLAG linkFlag, MIDIFLAG midiFlag, bool remote,
                 unsigned char value);
    bool SetBlkData(short type, const unsigned char* address, const unsigned char* data);
    bool SetBlkPrm(short type, const unsigned char* address, const BLKPRM& parameter);
    bool SetParamDirtyFlag(short type, const unsigned char* address, unsigned char flag = 0);

    // Messages.
    void FormPrmChngBuffer(short type, const unsigned char* address, const unsigned char* data,
                           short len, unsigned char* out) const;
    short GetPrmChngSize(short type, const unsigned char* address) const;
    void SendPartAssignPrmChng();
    char* GetVoiceModeData(bool on, int& count);

    // Solo, mute and part volumes.
    int GetVolumeNum() const;
    char* GetVolumeAddress(int i, int& type) const;
    int CheckVolumeAddress(int type, const unsigned char* address, int len) const;
    bool IsSoloStatus(int i) const;
    bool IsMuteStatus(int i) const;
    bool IsSoloMode() const;
    bool IsMuteMode() const;
    bool SetSoloStatus(int i, bool on);
    bool SetMuteStatus(int i, bool on);
    bool CheckSoloMuteStatus(int type, const unsigned char* address, int len) const;
    void SendVolumeParam(int i, bool zero);

    // Initialisation links.
    bool Setlink(short type, const unsigned char* address, const unsigned char* data,
                 unsigned char size, short link, unsigned char value);
    bool SetInitData(short type, const unsigned char* address, const INITDATAITEM& item, bool send);
    bool ResetLink(short type, const unsigned char* address, const unsigned char* data,
                   unsigned char size, short link);
    void ResetLink();

private:
    // A resolved address: block (after substitution), parameter, its position and the repeat
    // index r, bounded to the parameter's instances.
    struct Hit {
        BLK block;
        BLKPRM param;
        int position = 0;
        int instance = 0;
        int instances = 0;
        // Byte `at` of the instance in one of the block's data images.
        uint8_t* In(uint8_t* image, int at = 0) const
        {
            return image + param.offset + block.adrsInfo->at(param.adrsInfo).step * instance + at;
        }
    };
    bool Resolve(short type, const unsigned char* address, Hit& hit) const;
    bool FindBlock(short type, const unsigned char* address, unsigned char* base, BLK& block,
                   int& index, bool substitute) const;
    // The first block of `type` (list order) with a range holding `address`, and that range;
    // -1 when none.
    int MatchBlock(short type, int length, const unsigned char* address, int& range) const;

    // Index of the address ranges of the main blocks, one per MIDI type: each range is filed
    // under every key (the first two address bytes) it covers, in block and range order; a range
    // covering too many keys is kept apart and tried on every lookup. Rebuilt whenever the
    // block list or the format table changes; a type whose address length differs from the one
    // indexed is looked up by scanning.
    struct RangeRef {
        uint32_t key = 0;
        int block = 0;
        int range = 0;
    };
    struct TypeIndex {
        int16_t type = 0;
        int length = 0;
        std::vector<RangeRef> refs; // sorted by key, list order within a key
        std::vector<RangeRef> wide; // list order
    };
    // The parameters of one main block by address (addresses of up to 8 bytes, packed), in
    // list order within an address; length 0: not indexed, the list is scanned.
    struct ParamRef {
        uint64_t key = 0;
        int position = 0;
    };
    struct BlockParams {
        int length = 0;
        std::vector<ParamRef> refs;
    };
    void BuildIndex();
    void IndexParams(int block);
    const TypeIndex* IndexOf(short type) const;
    // Position of the first parameter of `block` (main block `index`, or a board block standing
    // in for it) whose address is `base`; -1 when none.
    int FindParam(const BLK& block, int index, const unsigned char* base, int length) const;
    int AdrLen(int type) const;

    bool ReadCommonInfo(CIniFileJob& job);
    bool ReadVoiceNameInfo(CIniFileJob& job);
    bool ReadPartMode(CIniFileJob& job);
    bool ReadDisableCmd(CIniFileJob& job);
    bool ReadAssignRules(CIniFileJob& job);
    bool ReadSaveInfo(CIniFileJob& job);
    bool ReadSoloMuteInfo(CIniFileJob& job);
    template <typename Apply>
    bool ForEachLinkItem(short type, const unsigned char* address, const unsigned char* data,
                         unsigned char size, short link, Apply apply);
    void ApplyLinkItem(short type, const unsigned char* address, const INITDATAITEM& item,
                       bool values, bool send);

    QString m_path;
    CinitLink m_initLink;
    CPrmCtrl* m_controller = nullptr;
    BLKCOMINFO m_comInfo;
    QList<BLK> m_blocks;
    QList<CStrArray*>* m_nameLists = nullptr; // edit mode only
    CMidiFormat* m_formats = nullptr;
    CPlugInBoardBlk* m_boards = nullptr;
    VOICEMODE_INFO m_voiceMode;
    QList<unsigned int> m_disableCmds;
    QList<ASSIGN_RULE_DATA*> m_assignRules;
    uint8_t m_partMax = 0;
    uint8_t m_boardMax = 0;
    bool m_automaticMidiCh = false;
    int32_t m_partDataPos = 0;
    int32_t m_partDataStatus = 0;
    int32_t m_waitTime = 0;
    QList<PARTASSIGN_DATA>* m_partAssign = nullptr;
    VOICE_NAME_INFO m_voiceName;
    SOLO_MUTE_INFO m_soloMute;
    std::vector<TypeIndex> m_index;
    std::vector<BlockParams> m_paramIndex; // one per block
    bool m_indexed = false;
    // Changes whenever the index does: a block and parameter found for an address stay valid
    // while it is the same (see Resolve).
    uint64_t m_indexGeneration = 0;
    void IndexChanged();
};
