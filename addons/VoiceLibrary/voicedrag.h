#pragma once
// Voice drags between bank views: the drag's data format and the registry that names a drag's
// source inside this process.
//
// The data is one format, kVoiceDragMimeType, of 24 bytes in native (little-endian) order:
//
//   0   u8    valid: 1 in every drag this system starts
//   1   u24   the tag of the process that started the drag
//   4   u32   import-file token; 0 when the drag comes from a library view
//   8   i32   source bank (the console's own bank number; readers use its low 16 bits)
//   12  i32   first voice of the dragged range
//   16  i32   last voice of the dragged range
//   20  u32   console token of the source view's owner; 0 when the view has no owner window
//
// The source is never named by an address: an import file and a console are named by 32-bit
// tokens that TVoiceDragRegistry hands out and answers for only while the object lives. A drop
// whose process tag is not this process's, or whose tokens the registry does not know (a source
// that has gone, bytes made up elsewhere), is refused.
//
// GUI thread only.

#include <QByteArray>
#include <QHash>
#include <QPointer>

#include <cstdint>

class IMemAPI;
class QMimeData;
class QDragEnterEvent;

inline constexpr char kVoiceDragMimeType[] = "application/x-korvex-KT5_7_PTE";

// The 24 bytes decoded; nothing resolved yet.
struct TVoiceDragPayload {
    static constexpr int kSize = 24;

    uint8_t valid = 0;
    uint32_t processTag = 0;   // 24 bits
    uint32_t importToken = 0;  // 0: a library view
    int32_t bank = 0;
    int32_t first = 0;
    int32_t last = 0;
    uint32_t consoleToken = 0; // 0: no owner window

    short sourceBank() const { return static_cast<short>(bank); }

    QByteArray encode() const;
    // Valid 0 unless the bytes are exactly kSize long; then every field is the bytes'.
    static TVoiceDragPayload decode(const QByteArray& bytes);
};

// The source of a drop as this process knows it.
struct TVoiceDragSource {
    bool known = false;         // the payload is ours and every token it carries is alive
    void* importFile = nullptr; // null: the library of `console`
    IMemAPI* console = nullptr; // null: a source without owner window
};

class TVoiceDragRegistry {
public:
    static TVoiceDragRegistry& instance();

    // This process's tag: 24 bits, never 0, fixed for the process's life.
    uint32_t processTag() const { return m_processTag; }

    // The token of a console; the same while its document object lives. 0 for null.
    uint32_t consoleToken(IMemAPI* console);
    // Registers an import file opened by `console`; answers its token (0 for a null file).
    uint32_t registerImportFile(void* file, IMemAPI* console);
    // Forgets the file: from now on its token is refused. Call before the file is closed.
    void unregisterImportFile(void* file);
    uint32_t importFileToken(void* file) const;

    // Resolves a decoded payload: known only when it is valid, carries this process's tag, and
    // every non-zero token names a live entry; a payload that names neither an import file nor
    // a console is not known either.
    TVoiceDragSource resolve(const TVoiceDragPayload& payload);

private:
    TVoiceDragRegistry();

    struct ConsoleEntry {
        IMemAPI* console;
        QPointer<QObject> document; // the console's document object: gone with the console
    };
    struct FileEntry {
        void* file;
        QPointer<QObject> document; // of the console that opened it
    };

    uint32_t nextToken() { return ++m_lastToken; }
    void dropDeadConsoles();

    uint32_t m_processTag;
    uint32_t m_lastToken = 0;
    QHash<uint32_t, ConsoleEntry> m_consoles;
    QHash<uint32_t, FileEntry> m_files;
};

// The drag object: builds the data of a drag from a source view.
class QVoiceDrag {
public:
    // The mime data of a drag of voices first..last of `bank`; a Qt object the drag owns.
    static QMimeData* create(void* importFile, int bank, int first, int last, IMemAPI* console);
    // The payload the source offers under the type; valid 0 for any other length or none.
    static TVoiceDragPayload fromDropEvent(const QMimeData* source);
    // Whether the first format offered is exactly the voice type.
    static bool isQuarnEvent(const QMimeData* source);
};
