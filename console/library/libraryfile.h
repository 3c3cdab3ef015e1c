#pragma once
// A library file: one contiguous image of every stored voice (file header, voice header,
// directory of names, voice areas), laid out by five sections of the main definition file.
// One object serves one action of the console (save, open for import, stream save or load) on
// the thread that made it and takes no lock. When the definition names the chunked container
// form, every image, file and stream operation goes to the container instead.
//
// Every offset and size of the layout, and every length read from a file or a stream, is
// checked against the image: a region that does not fit is left out, never written past.

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "blkadrs.h"
#include "libfilerecords.h"

class CLibFileQZBK;
class CMidiFormat;
class CPrmCtrl;
class CQuarnFileConverter;
class QDataStream;
class QFile;
class QFileDevice;
class QIODevice;
class QWidget;

class CLibraryFile {
public:
    // The mute/solo trailer of the multi-part form: the key, then "M"/"." and "S"/"." for
    // parts 0 to 15.
    static constexpr int kMuteSoloParts = 16;
    static constexpr int kMuteSoloKeyLength = 46;
    static constexpr int kMuteSoloSize = kMuteSoloKeyLength + 2 * kMuteSoloParts; // 78
    static const char kMuteSoloKey[];
    // Bytes of the buffer a directory name is read through, terminator included.
    static constexpr int kNameBufferSize = 1025;
    // A file larger than this is no library of this editor or an earlier model's: it is not
    // read.
    static constexpr qint64 kMaxForeignFileSize = 64 * 1024 * 1024;
    // Mac OS type and creator of a saved library file.
    static constexpr uint32_t kFileType = 0x5658415F;    // "VXA_"
    static constexpr uint32_t kFileCreator = 0x214B5137; // "!KQ7"

    CLibraryFile(CPrmCtrl* controller, QString path);
    virtual ~CLibraryFile();
    CLibraryFile(const CLibraryFile&) = delete;
    CLibraryFile& operator=(const CLibraryFile&) = delete;

    // --- stream form: the 32-bit length fileSize, then the image ---
    virtual bool LibrarySave(QDataStream* stream);
    // Any length but fileSize is refused, and marks the stream damaged (ReadCorruptData); so is
    // a stream that ends early. `destination` (may be null) receives fileSize bytes of the image.
    virtual bool LibraryLoad(QDataStream* stream, unsigned char* destination);
    // fileSize bytes at `source`: header test, then every area into the voice memory.
    virtual bool LibraryLoad(unsigned char* source);
    bool LibraryLoad(unsigned char* source, unsigned long offset);

    // Reads the layout; false at the first missing section, key or line (what was read stays).
    bool MakeData();
    // Replaces the controller and answers the previous one; the layout stays.
    CPrmCtrl* AttachPrmCtrl(CPrmCtrl* controller);

    // "vxd" 0, "vxe" 1, "vxc"/"vxk"/"vxq" 2, "vxa"/"vxm"/"vxn" 3, "vxb"/"vxp" 4, "vxt"/"vxr" 5,
    // else -1; the last three characters of the name decide, in any case.
    static int GetFormatCode(const QString& fileName);
    // The format code of an earlier editor's whole file by its content, as the converters
    // recognise it (size and first bytes): 0 the first editor's, 2 the rack module editor's, 4
    // the later rack module editor's, 3 the earlier model line's image, alone or in a multi-part
    // file; -1 for any other bytes. A file may be named as one format and hold another.
    static int GetContentFormatCode(const unsigned char* data, qint64 length);

    // --- the image ---
    uint32_t GetFileSize() const;
    bool NewTempBuff();
    void DelTempBuff();
    void CloseLibraryFile();
    void DeleteData();
    bool IsQZBKFormat() const { return m_pQZBK != nullptr; }
    bool IsVoiceData() const;

    // --- building the image from the voice memory ---
    void SetFileHeader();
    void SetVoiceHeader();
    void SetVoiceDirectory();
    // Copies directorySize bytes from `source` to name `slot` of directory entry `entry` (an
    // index into the entry list); nothing for an entry or slot outside the directory.
    void SetVoiceDirectory(short entry, short slot, const unsigned char* source);
    bool SetVoiceData();

    // --- block walks between image slots and stored voices ---
    void CopyLibraryToVoiceData(short category, short voice, short area, short slot);
    void CopyVoiceDataToLibrary(short area, short slot, short category, short voice,
                                bool checkName);
    void CopyBankToLibrary(short area);
    void CopyAllBankToLibrary();
    void CheckVoiceName(short category, short voice);
    // The slot's blocks without the gaps between them, one after another.
    void CopyVoiceDataToBuff(short area, short slot, unsigned char* destination);
    // Start of a slot in the image, or null when the slot lies outside the image; blockList :=
    // the area's bank-block address list.
    unsigned char* GetVoiceAddress(short area, short slot, int& blockList);
    LIBVCEDATA_ADRS GetVceDataFileBlk(int blockList, int index) const;

    // --- header tests: the file header text or an extra header text at the header offset ---
    // `data` holds fileSize bytes.
    bool CheckFileHeader(const unsigned char* data, bool report) const;
    bool CheckFileHeader(bool report) const;

    // --- directory of an image ---
    bool GetDirBankData(short category, _DIRCTORY_INFO& entry, unsigned char*& names) const;
    int GetDirectorySize(short category) const;
    QString GetDirectryName(short category, short voice) const;
    int GetConvertDirectorySize(short category) const;

    bool IsConvertModule() const;
    CQuarnFileConverter* GetConvertModule() const;
    // After a conversion, the format code of the file converted, by its content (which banks
    // it had); -1 when the image was not converted.
    int GetConvertedFormatCode() const;
    bool IsLibraryLoad() const;
    QString GetFileName() const;
    QString GetLibFilePathName() const;
    QString GetFileTitle() const;
    void SetLibFilePathName(QString path);

    // --- files ---
    bool LibrarySaveAs();
    bool LibrarySave(QString path);
    bool LibrarySave(unsigned char* buffer, unsigned long offset);
    // Writes through a temporary file in the same folder that replaces `path` only when every
    // byte was written; the old file stays as it was otherwise. The new file keeps the old one's
    // mode and, where the process may, its owner.
    bool WriteFile(const unsigned char* data, QString path, unsigned long length);
    // Why the last save of this object failed, as the system says it ("No space left on
    // device", ...); empty when it gave no cause (nothing to save, a failed conversion, ...).
    QString SaveErrorText() const;
    // Why the last read of this object's file failed, as the system says it ("Permission
    // denied", ...) or naming what the path is in place of a file (a FIFO, a device, a folder);
    // empty when the file was read (its content may still be no library).
    QString ReadErrorText() const;
    // Builds the image and writes it at the file's position (a temporary file of a save, too).
    bool WriteFile(QFileDevice* file);
    // Reads up to `length` bytes; the rest of `buffer` is zero-filled.
    bool ReadFile(unsigned char* buffer, unsigned long length);
    bool ReadFile(QFile* file);
    bool ConvertData();
    bool ConvertData(unsigned char* data, unsigned long length);
    bool OpenLibraryFile2();
    bool OpenLibraryFile();
    bool OpenLibraryFile(QString path);
    bool LibraryLoad();
    bool OpenPluginLibFile(QString path);
    void FileError(QString text, int code);

    // --- mute/solo trailer of the multi-part form ---
    void ClearMuteSoloStatus();
    std::string GetMuteSoloStatus() const;
    static std::string ExtractMuteSoloStatus(const char* data, unsigned long length);
    void SetMuteSoloStatus(const std::string& trailer);

    // --- the console's file actions: the object, the message to the user, the file's type ---
    // Tells the user of a failed file action ("Error saving file", "Error opening file") in an
    // information box captioned "KT5/KT7 Editor"; the texts are translated in "@default". A
    // cause, when there is one, is the message's second line, after the file's path.
    static void TellFileError(QWidget* parent, const char* text, const QString& path = {},
                              const QString& cause = {});
    // "Error opening file" for `path`, with the read's cause (ReadErrorText()); a file that was
    // read but holds no library is said to be empty or damaged, with what to do.
    static void TellOpenError(QWidget* parent, const QString& path, const QString& readCause);
    // Saves the voice memory to `path`; on failure the user is told "Error saving file" and why.
    static bool SaveLibraryFileAs(CPrmCtrl* controller, const QString& path, QWidget* parent);
    // Opens `path` for import; null, after "Error opening file", when it cannot be opened.
    // The caller owns the handle.
    static CLibraryFile* OpenImportFile(CPrmCtrl* controller, const QString& path,
                                        QWidget* parent);

private:
    // A region of the image, or null when [offset, offset + size) is not inside it.
    unsigned char* ImageAt(qint64 offset, qint64 size) const;
    // Start of slot `slot` of area `area` in the image (unchecked), or -1 for an unknown area.
    qint64 SlotOffset(short area, short slot) const;
    // The block walk of one slot: for each block, `step(block address, midi type, image
    // position, block size)`; stops at an unknown block, at a block outside the image, or when
    // step answers false. True when the walk reached the end of the list.
    bool WalkSlot(short area, short slot,
                  const std::function<bool(uint8_t*, short, unsigned char*, int)>& step) const;
    bool HeaderAt(const unsigned char* data, const QString& text) const;
    void WriteText(const HEADER_INFO& header);
    void BuildImage();
    bool ReadLayout(class CIniFileJob& job);
    CPrmCtrl* Partner() const;
    // After a read into the image: this editor's complete file is copied into the voice
    // memory, anything else is converted first; the image is freed.
    bool CopyOrConvert();

    std::unique_ptr<unsigned char[]> m_pImage;
    QString m_strPath;
    QString m_strDefPath;
    QString m_strFileName;
    QString m_strSaveError;
    QString m_strReadError;
    CPrmCtrl* m_pPrmCtrl = nullptr;
    std::unique_ptr<CLibFileQZBK> m_pQZBK;
    DIRCTORY_INFO m_Directory;
    COMMON_INFO m_Common;
    EX_COMMON_INFO m_ExCommon;
    VOICEDATA_INFO m_VoiceData;
    HEADER_INFO m_FileHeader;
    EX_HEADER_INFO m_ExHeader;
    HEADER_INFO m_VoiceHeader;
    QString m_strFileTitle;
    CMidiFormat* m_pMidiFormat = nullptr;
    CBlkAdrs* m_pBlkAdrs = nullptr;
    bool m_bConverted = false;
    CQuarnFileConverter* m_pConverter = nullptr;
    int m_nConvertedFormat = -1; // meaningful while m_bConverted
    bool m_bTrailerMissing = false;
    bool m_bMuteSoloRestored = false;
    qint64 m_nLastRead = 0; // bytes the last ReadFile(buffer, length) took from the file
};
