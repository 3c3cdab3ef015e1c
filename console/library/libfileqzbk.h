#pragma once
// The chunked container form of a library file. A template file of the installation gives the
// file's whole shape (magic, header, chunk table, chunk heads, data offsets); the container
// fills a copy of it with the names and block data of the stored voices and reads them back.
// Offsets are bytes from the start of the file; numbers in the file are big-endian. One object
// serves one action of the console on the thread that made it; it takes no lock.

#include <QList>
#include <QString>

#include <cstdint>
#include <memory>

#include "blkadrs.h"
#include "libfilerecords.h"
#include "vcemem.h"

class CBlkAdrs;
class CIniFileJob;
class CMidiFormat;
class CPrmCtrl;
class CQuarnFileConverter;
class QDataStream;
class QFileDevice;

// [QZBK_Format]
struct QZBK_COMMON_INFO {
    QString DataFile;              // template, relative to the installation folder
    QString DuplicateFile;         // duplicate template, same folder
    int32_t FileHeaderSize = 0;
    int32_t ChunkInformationSize = 0;
};

// A pair of chunk ids (4 characters each): for a list entry the entry chunk and the data chunk.
struct QZBK_CHUNK {
    QString first;
    QString second;
};

// [QZBK_CHUNK_INFO]
struct QZBK_CHUNK_INFO {
    QZBK_CHUNK root;               // only the second id is used: the root chunk
    int32_t rootDataByte = 0;      // byte of a root voice record that takes the voice's data byte
    QList<QZBK_CHUNK> pairs;
};

// One entry of [QZBK_DATA_INFO]; its position in the list is its voice-memory category.
struct QZBK_DATA {
    uint32_t pair = 0;             // chunk pair and bank-block address list of the voices
    uint32_t first = 0;            // first 32-byte record of the category in the pair's chunks
};

class CLibFileQZBK {
public:
    // Bytes of a chunk head and of a chunk record; bytes of a name field.
    static constexpr int kChunkHeadSize = 32;
    static constexpr int kRecordSize = 32;
    static constexpr int kNameFieldSize = 16;
    // Chunk offset that marks an absent chunk.
    static constexpr uint32_t kAbsentChunk = 0xFFFFFFFFu;
    // Mac OS type and creator of the files the container writes.
    static constexpr uint32_t kFileType = 0x5658465F;    // "VXF_"
    static constexpr uint32_t kFileCreator = 0x214B5137; // "!KQ7"
    // Header template items: the voice's name, and the item whose first byte a root record
    // carries.
    static constexpr int kNameItem = 0;
    static constexpr int kDataItem = 2;
    // Byte of a data chunk record that holds the voice's u32 data offset from the chunk's start.
    static constexpr int kDataOffsetByte = 8;

    CLibFileQZBK(CPrmCtrl* controller, QString path);
    virtual ~CLibFileQZBK();
    CLibFileQZBK(const CLibFileQZBK&) = delete;
    CLibFileQZBK& operator=(const CLibFileQZBK&) = delete;

    // The stream form: the 32-bit length fileSize, then the image.
    virtual bool LibrarySave(QDataStream* stream);
    // Reads the stream form, tests the head and copies the image to `destination` when given.
    // A length other than fileSize is refused without reading the image and marks the stream
    // damaged (ReadCorruptData).
    virtual bool LibraryLoad(QDataStream* stream, unsigned char* destination);
    // Tests the head of fileSize bytes at `source` and copies every voice into the voice memory.
    virtual bool LibraryLoad(unsigned char* source);
    bool LibraryLoad(unsigned char* source, unsigned long offset);

    // Reads the sections and the template head; false when something required is missing.
    bool MakeData();

    // --- the image ---
    uint32_t GetFileSize() const { return static_cast<uint32_t>(m_Common.fileSize); }
    bool NewTempBuff();
    void DelTempBuff();
    void CloseLibraryFile();
    void DeleteData();
    bool IsVoiceData() const { return m_pImage != nullptr; }
    // Reads the template over the image.
    void SetDataFile();
    // Offset of the first record (chunk offset + 32) of the chunk `id`, or -1.
    int GetChunkAddress(const QString& id) const;
    void SetRootChunk();
    void SetEntryChunk();
    void SetDataChunk();
    void SetEntryChunkData(const QZBK_DATA& data, const VCEMEM_CATEGORYINFO& info, int category);
    void SetDataChunkData(const QZBK_DATA& data, const VCEMEM_CATEGORYINFO& info, int category);
    void CopyChunkData(const QZBK_DATA& data, const VCEMEM_CATEGORYINFO& info, int category);

    // --- between the image and the voice memory ---
    void CopyAllBankToLibrary();
    void CopyVoiceDataToLibrary(short category, short slot, short targetCategory,
                                short targetVoice);
    // The container fills the image from the voice memory as a whole: nothing to do.
    void CopyLibraryToVoiceData(short category, short voice, short area, short slot);
    void CopyVoiceDataToBuff(short category, short slot, unsigned char* destination);
    // The voice's data in the image, or null; blockList := the entry's chunk pair.
    unsigned char* GetVoiceAddress(short category, short slot, int& blockList);
    LIBVCEDATA_ADRS GetVceDataFileBlk(int blockList, int index) const;

    // --- directory of an opened image ---
    int GetDirectorySize(short category) const;
    QString GetDirectryName(short category, short voice) const;
    int GetConvertDirectorySize(short category) const;

    // --- head test and helpers ---
    bool CheckFileHeader(const unsigned char* data, bool report) const;
    bool CheckFileHeader(bool report) const;
    int CnvByteData(const unsigned char* data) const;
    void FileError(QString text, int code);

    // --- files ---
    bool LibrarySaveAs();
    bool LibrarySave(QString path);
    bool LibrarySave(unsigned char* buffer, unsigned long offset);
    // The old file is replaced only when every byte has been written; the new one keeps its
    // mode and, where the process may, its owner.
    bool WriteFile(unsigned char* data, QString path, unsigned long length);
    // Why the last save of the container failed, as the system says it; empty without a cause.
    QString SaveErrorText() const { return m_strSaveError; }
    // Why the last read of the container failed, as the system says it; empty when it was read.
    QString ReadErrorText() const { return m_strReadError; }
    bool WriteQZBKFile(QFileDevice* file);
    // Reads fileSize bytes at the file's position; only a whole container that matches the
    // template is copied into the voice memory.
    bool ReadQZBKFile(QFileDevice* file);
    bool ReadFile(unsigned char* buffer, unsigned long length);
    bool ConvertData();
    bool ConvertData(unsigned char* data, unsigned long length);
    bool OpenLibraryFile2();
    bool OpenLibraryFile();
    bool OpenLibraryFile(QString path);
    bool LibraryLoad();
    bool OpenPluginLibFile(QString path);
    void SaveDuplicateFile();

    // --- members the library file answers with ---
    bool IsConvertModule() const { return m_bConverted; }
    CQuarnFileConverter* GetConvertModule() const { return m_pConverter; }
    int GetConvertedFormatCode() const { return m_bConverted ? m_nConvertedFormat : -1; }
    bool IsLibraryLoad() const { return m_bPartMissing; }
    QString GetFileName() const { return m_strFileName; }
    QString GetLibFilePathName() const { return m_strPath; }
    QString GetFileTitle() const { return m_strFileTitle; }
    void SetLibFilePathName(QString path) { m_strPath = path; }

private:
    // WriteFile, with the cause of a failure to `cause` (none kept when null).
    bool WriteFile(unsigned char* data, const QString& path, unsigned long length, QString* cause);
    bool ReadLayout(CIniFileJob& job);
    bool ReadTemplateHead();
    // A file of the installation folder; empty for a name with a folder part.
    QString InstallationFile(const QString& name) const;
    // A region of the image, or null when [offset, offset + size) is not inside it.
    unsigned char* ImageAt(qint64 offset, qint64 size) const;
    const QZBK_CHUNK* Pair(const QZBK_DATA& data) const;
    // The `size` bytes of voice data of record `slot` of the entry's data chunk, or null when
    // the chunk is absent or the bytes do not lie inside the image.
    unsigned char* VoiceData(const QZBK_DATA& data, int slot, qint64 size) const;
    // One block of a voice's data: its address and its bytes (the block's MemSize).
    struct Block {
        LIBVCEDATA_ADRS address;
        int size = 0;
    };
    // The blocks of bank-block list `list` up to the first address without block definition;
    // `complete` is false when the list went on past that address.
    QList<Block> Blocks(int list, bool& complete) const;
    static qint64 VoiceDataSize(const QList<Block>& blocks);
    // Copies the blocks of image record `slot` of the entry's data chunk from or to stored
    // voice (category, voice); false when the data or the voice cannot be reached.
    bool CopyVoice(const QZBK_DATA& data, const QList<Block>& blocks, int category, int voice,
                   int slot, bool toImage) const;
    void BuildImage();
    // Every voice's data of the image lie inside the image.
    bool VoicesInside() const;
    // The head matches and every voice lies inside: the image may reach the voice memory.
    bool ImageLoadable() const;
    bool ReadWholeImage();
    // Copies the scratch into the image, fills the template from the voice memory and converts
    // the file over it; on failure the image is zeroed and freed.
    bool ConvertIntoImage(const unsigned char* scratch);

    std::unique_ptr<unsigned char[]> m_pImage;
    QString m_strPath;
    QString m_strDefPath;
    QString m_strFileName;
    QString m_strSaveError;
    QString m_strReadError;
    CPrmCtrl* m_pPrmCtrl = nullptr;
    QZBK_COMMON_INFO m_Format;
    QZBK_CHUNK_INFO m_ChunkInfo;
    QList<QZBK_DATA> m_DataInfo;
    std::unique_ptr<unsigned char[]> m_pTemplateHead;
    COMMON_INFO m_Common;
    QString m_strFileTitle;
    CMidiFormat* m_pMidiFormat = nullptr;
    CBlkAdrs* m_pBlkAdrs = nullptr;
    bool m_bConverted = false;
    CQuarnFileConverter* m_pConverter = nullptr;
    int m_nConvertedFormat = -1; // meaningful while m_bConverted
    bool m_bPartMissing = false;
    qint64 m_nLastRead = 0; // bytes the last ReadFile took from the file
};
