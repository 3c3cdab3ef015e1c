#pragma once
// The voice memory: the voice categories of the main definition file, each holding its stored
// voices as flat byte images (the data of the category's blocks laid end to end, in the order
// the category lists them), the init voices, the duplicated blocks and the edit-buffer cache.
// Moves voices between the stored images and the block store's edit data. Takes no lock:
// callers serialise access to the model (the bulk receiver writes from the MIDI input thread).

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

#include <QStringList>

class CEditorBlk;
class CIniFileJob;
class CMidiFormat;
class CPrmCtrl;
class QIODevice;
struct LIBHDRDATA;
struct LIBVCEDATA_ADRS;

// One block of a voice layout.
struct VCEMEM_ADRS {
    uint8_t* adrs = nullptr;  // owned; address length of the category's MIDI type
    int32_t offset = 0;       // first byte of the block in a voice image
    int16_t midiType = 0;
    int32_t size = 0;         // bytes the layout reserves: the main block's data size
    int32_t blockIndex = -1;  // the main block in the block store; -1 none
};

struct VCEMEM_INFO {
    bool edit = false;
    bool current = false;     // stands for the edit buffer: a layout, no stored voices
    char* name = nullptr;     // owned
    uint8_t cateMidiType = 0;
    uint8_t* cateAdrs = nullptr; // owned
    uint8_t cateToken3 = 0;
    int16_t cateToken4 = 0;
    uint8_t nameMidiType = 0;
    uint8_t* nameAdrs = nullptr; // owned; first character of a voice's name
    uint8_t nameLength = 0;
    int16_t nameToken4 = 0;
    bool name_duplicate = true;
    int16_t voice_def_no = 0;
    int16_t voice_name_def_len = -1;
    bool preset_voice = false;
    int16_t bulk_out_list = -1;
    uint8_t voiceCount = 0;
    uint8_t tmpl = 0;         // the "template" key
    int32_t voiceSize = 0;
    QList<VCEMEM_ADRS>* blocks = nullptr; // owned
    QList<uint8_t*>* voices = nullptr;    // owned; null entries in a current category
};

// A block whose data mirror those of another block.
struct VCEMEM_DUPLICATE_ADRS {
    uint8_t* first = nullptr;  // owned
    uint8_t* second = nullptr; // owned
    int32_t offset = 0;        // running sum of the first blocks' data sizes; kept
    int16_t midiType = 0;
};

struct VCEMEM_MEM_INFO {
    int32_t maxSize = 0;
    uint8_t* adrs = nullptr; // owned; null when none
    int16_t midiType = 0;
};

struct VCEMEM_INIT_INFO {
    int32_t category = 0;
    QByteArray voice;
};

struct PARAM_BLKADRINFO {
    int16_t midiType = 0;
    uint8_t* adrs1 = nullptr; // all four owned
    uint8_t* adrs2 = nullptr;
    uint8_t* adrs3 = nullptr;
    uint8_t* adrs4 = nullptr;
    int32_t step = 0;
};

// One voice template: read and kept.
struct PARAM_INFO {
    QList<PARAM_BLKADRINFO> lines;
};

struct VCEMEM_CATEGORYINFO {
    char name[64] = {};
    uint8_t tmpl = 0;
    uint8_t voiceCount = 0;
    uint8_t edit = 0;
    uint8_t nameLength = 0;
};

class CVceMem {
public:
    // Candidates ChangeVoiceName tries: "name  1" up to "name999".
    static constexpr int kMaxNameCounter = 999;

    CVceMem() = default;
    virtual ~CVceMem();
    CVceMem(const CVceMem&) = delete;
    CVceMem& operator=(const CVceMem&) = delete;

    // Building.
    void InitSet(CEditorBlk* blocks, CMidiFormat* formats, CPrmCtrl* controller);
    // False when the file cannot be read or a required section or key is missing or malformed;
    // the categories read before stay.
    bool MakeList(QString path);
    void DeleteList();
    bool InitBlk();
    void SetInitVoiceData(bool refresh);

    // Categories.
    int GetCategoryCount() const { return static_cast<int>(m_categories.size()); }
    // The category must exist.
    VCEMEM_CATEGORYINFO GetVoiceMemCategoryInfo(int category) const;
    // A copy sharing the category's buffers; the category must exist.
    VCEMEM_INFO GetCategory(int category) const { return m_categories.at(category); }
    int GetVoiceMemTemplateSize() const { return static_cast<int>(m_templateNames.size()); }
    QString GetVoiceMemTemplateName(int n) const;
    PARAM_INFO* GetWriteParamInfo(int n) const;
    uint8_t* GetVoiceMem(short category, short voice, int* size) const;
    uint8_t* GetInitVoiceData(short category) const;
    uint8_t* GetVoiceCateAdrs(short category) const;
    bool IsPresetVoiceCategory(short category) const;
    int GetBulkOutListNo(short category) const;

    // Positions inside stored voices. `address` has the category's address length.
    bool GetAdrsPos(short category, short voice, uint8_t* address, uint8_t*& position,
                    short& instanceSize, uint8_t& size) const;
    bool GetAdrsPos(short category, short voice, uint8_t* address, int repeat,
                    uint8_t*& position, short& instanceSize, uint8_t& size) const;
    bool GetData(short category, short voice, uint8_t* address, uint8_t*& position,
                 uint8_t& size, short& instanceSize, bool useDuplicates, int length) const;
    bool GetData(short category, short voice, uint8_t* address, int repeat, uint8_t*& position,
                 uint8_t& size, short& instanceSize) const;
    // Stores one block instance of a received dump; `length` is the number of data bytes the
    // dump carries. False, nothing written, when the address is not found or `length` is short
    // of the instance.
    bool SetBulk(short category, short voice, uint8_t* address, const uint8_t* data, int length,
                 bool& changed);
    bool SetBulk(short category, short voice, uint8_t* address, const uint8_t* data, int length);
    bool SetData(short category, short voice, uint8_t* address, const uint8_t* data,
                 uint8_t& size, short& instanceSize);
    void CheckDuplicateAdrs(int midiType, uint8_t* address, int length, bool toFirst) const;

    // Edit buffer.
    bool CopyToEditBuff(short category, short voice, bool asReference);
    bool CopyFromEditBuff(short category, short voice);
    void CheckDuplicateBlk(bool fromSecond);
    // The member cache is used when `array` is null.
    void cacheEditBuffer(QByteArray* array, bool withBoards);
    void restoreEditBuffer(QByteArray* array, bool withBoards);
    // What the member cache holds, read without restoring it: the voice and the boards' blocks,
    // each in cacheEditBuffer's form. False, nothing read, when it holds no voice of the edit
    // buffer's category with the boards' blocks (the test restoreEditBuffer makes).
    bool cachedEditBuffer(QByteArray& voice, QByteArray& boards) const;
    bool CopyToTempBuff(short category, const QByteArray* array);
    bool CopyTempBuff(short category, QByteArray* array);

    // Stored voices.
    void InitVoiceMem(short category, short voice);
    bool CopyVoiceMem(short sourceCategory, const uint8_t* data, short category, short voice);
    bool CopyVoiceMem(short sourceCategory, short sourceVoice, short category, short voice);
    // Moves voices from..from + count - 1 before voice `to` (to = the voice count: to the end);
    // false, nothing moved, for a run outside the category or a target inside the run.
    bool MoveVoiceMem(int category, int from, int to, int count);
    bool SwapVoiceMem(short category, short a, short b);
    void MakeTempData(int category, int voice);
    void CopyTempData(int category, int voice);
    void DeleteTempData();

    // Voice names.
    QString GetVoiceName(short category, short voice) const;
    void SetVoiceName(short category, short voice, QString name);
    bool FindVoiceName(short category, QString name, int except) const;
    bool ChangeVoiceName(short category, QString& name, int maxLength) const;

    // Memory limits.
    bool IsMemoryCheck(short category) const;
    bool IsMemoryAddress(int category, const LIBHDRDATA* item) const;
    int GetMemorySize(short category, short voice, const LIBVCEDATA_ADRS& address) const;
    int GetMemoryCateMaxSize(short category) const;
    int GetMemoryCateSize(short category) const;
    bool IsMemoryFull(short category) const;

    // Preset-voice cache: one big-endian record per preset category.
    void StorePresetVoiceData(QString path) const;
    // A cache larger than this is none (every preset voice of every category is far less): it
    // is not read, nor is anything but a regular file.
    static constexpr qint64 kMaxPresetCacheSize = 16 * 1024 * 1024;
    bool LoadPresetVoiceData(QString path);
    // The same read from an open device (the file's bytes in memory, for a fuzzer or a test).
    bool LoadPresetVoiceData(QIODevice& device);

private:
    // A parameter found in a stored voice, with the bytes left in its block entry.
    struct Spot {
        uint8_t* position = nullptr;
        short instanceSize = 0;
        uint8_t size = 0;
        int room = 0;
    };
    bool Locate(short category, short voice, const uint8_t* address, int repeat, Spot& spot) const;
    bool HasCategory(int category) const
    {
        return category >= 0 && category < m_categories.size();
    }
    uint8_t* Voice(int category, int voice) const;
    int EditBufferCategory() const;
    // The size of cacheEditBuffer's form of a voice of `category`, with the boards' blocks or not.
    qsizetype CachedFormSize(int category, bool withBoards) const;
    // Copies between a voice image laid out by `category` and the edit data; `toEdit` picks
    // the direction, `asReference` also fills the default and second data.
    void CopyLayout(const VCEMEM_INFO& info, uint8_t* image, bool toEdit, bool asReference);
    void FixName(short category, short voice, bool cut);

    bool ReadCategory(CIniFileJob& job, int& adrLen);
    bool ReadBlockLines(CIniFileJob& job, VCEMEM_INFO& info, int adrLen);
    bool ReadMemoryLimit(CIniFileJob& job, int adrLen);
    bool ReadDuplicates(CIniFileJob& job, int adrLen);
    bool ReadTemplates(CIniFileJob& job, int adrLen);
    bool ReadAddress(CIniFileJob& job, const char* key, int& type, uint8_t** address, int& third,
                     int& fourth, int& length);
    static void FreeCategory(VCEMEM_INFO& info);

    QList<VCEMEM_INFO> m_categories;
    QList<VCEMEM_INIT_INFO*> m_initVoices;
    QList<VCEMEM_DUPLICATE_ADRS> m_duplicates;
    QStringList m_templateNames;
    QString m_path;
    CEditorBlk* m_blocks = nullptr;
    CMidiFormat* m_formats = nullptr;
    CPrmCtrl* m_controller = nullptr;
    QList<PARAM_INFO*> m_templates;
    QList<VCEMEM_MEM_INFO> m_memLimits;
    QByteArray m_tempVoice; // null when none
    QByteArray m_editCache;
};
