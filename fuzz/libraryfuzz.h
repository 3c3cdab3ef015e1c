#pragma once
// The harness both library file forms share (CLibraryFile and its container CLibFileQZBK) on
// the installed definition set. The model and a valid file that it saves of its own voices are
// made once. An input is a route byte, then the bytes the route takes: the file itself (raw),
// or edits (KtFuzz::damageInto) to the valid file (damaged; in the container anchored at the
// fields its reader tests, see containerFields). The routes:
//
//   open      the file opened as the console opens it (the plain form: for import; the
//             container: its own file), then its directory walked and its first voice and
//             its last one copied to a buffer and into the voice memory
//   stream    the stream form (raw: the input is the stream, its length field and all;
//             damaged: the valid file's length, then the file); the head test alone
//   memory    the stream form, then the image that passed into the voice memory
//   import    open for import of another editor's file (the container converts every file
//             it opens so; for the plain form this is its open)
//
// Loading a whole image into the voice memory, or filling the container's template from it
// (its import, and its open of a file that is not its own), costs tens of milliseconds under
// ASan and does the same whatever the file holds. So one input takes one route, and the
// costly ones have route bytes of their own that a mutation seldom makes: 0xFF memory, 0xFE
// import, 0xFD the container's open of a raw file; any other byte, modulo 4: damaged open,
// damaged stream, raw stream, and raw open (plain form; the container: raw stream); there the
// container opens only a damaged file that is whole and keeps its head. Buffers,
// the stream's bytes and the one file a path needs are reused from input to input: under ASan
// every fresh image-sized block costs milliseconds of page faults.

#include "fuzzsupport.h"

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QTemporaryDir>

#include <algorithm>
#include <type_traits>
#include <vector>

class CLibraryFile;

namespace KtFuzz {

template <class File>
class LibraryFuzz {
public:
    // Saves the valid file once; the model is built by then.
    LibraryFuzz()
    {
        File file(&model(), QStringLiteral("stream"));
        m_valid = QByteArray(static_cast<qsizetype>(file.GetFileSize()), '\0');
        if (m_valid.isEmpty()
            || !file.LibrarySave(reinterpret_cast<unsigned char*>(m_valid.data()), 0))
            std::abort();
        m_destination.resize(m_valid.size());
        if constexpr (!kPlain)
            m_positions = Positions(containerFields(m_valid));
        m_path = m_dir.filePath(QStringLiteral("library"));
    }

    const QByteArray& valid() const { return m_valid; }

    void run(const uint8_t* data, size_t size)
    {
        Input in(data, size);
        const uint8_t route = in.byte();
        switch (route) {
        case 0xFF:
            loadStream(damagedBytes(in), false, true);
            return;
        case 0xFE:
            open(rawBytes(in), true);
            return;
        case 0xFD:
            open(rawBytes(in), false);
            return;
        }
        switch (route % 4) {
        case 0:
            openOwn(damagedBytes(in));
            break;
        case 1:
            loadStream(damagedBytes(in), false, false);
            break;
        case 2:
            loadStream(rawBytes(in), true, false);
            break;
        case 3:
            if (kPlain)
                open(rawBytes(in), false);
            else
                loadStream(rawBytes(in), true, false);
            break;
        }
    }

private:
    // The plain image form, not the container.
    static constexpr bool kPlain = std::is_same_v<File, CLibraryFile>;

    const QByteArray& rawBytes(Input& in)
    {
        in.copyRest(m_bytes);
        return m_bytes;
    }

    const QByteArray& damagedBytes(Input& in)
    {
        damageInto(m_valid, m_bytes, in, m_positions);
        return m_bytes;
    }

    // The fields of a container that its reader tests, as anchors for the damage: the chunk
    // table's entries (a count byte after the 32-byte file header, then an id and a u32 offset
    // each), each chunk's head, and each 32-byte record of a chunk with its data offset (byte
    // 8). A chunk's records end at the next chunk, or where its first record's data offset
    // says its voice data begin. In the order of the file.
    static std::vector<qsizetype> containerFields(const QByteArray& image)
    {
        constexpr qsizetype kTable = 32, kEntry = 8, kRecord = 32, kDataOffset = 8;
        const auto* bytes = reinterpret_cast<const unsigned char*>(image.constData());
        // The big-endian u32 at `at`, or -1 past the end.
        const auto u32 = [&](qsizetype at) -> qsizetype {
            if (at < 0 || at + 4 > image.size())
                return -1;
            return qsizetype(bytes[at]) << 24 | qsizetype(bytes[at + 1]) << 16
                | qsizetype(bytes[at + 2]) << 8 | qsizetype(bytes[at + 3]);
        };
        std::vector<qsizetype> fields{kTable};
        std::vector<qsizetype> chunks;
        const int count = image.size() > kTable ? bytes[kTable] : 0;
        for (int i = 0; i < count; ++i) {
            const qsizetype entry = kTable + 1 + i * kEntry;
            fields.insert(fields.end(), {entry, entry + 4});
            const qsizetype chunk = u32(entry + 4);
            if (chunk >= 0 && chunk + kRecord <= image.size())
                chunks.push_back(chunk);
        }
        std::sort(chunks.begin(), chunks.end());
        for (size_t i = 0; i < chunks.size(); ++i) {
            const qsizetype chunk = chunks[i];
            const qsizetype next = i + 1 < chunks.size() ? chunks[i + 1] : image.size();
            const qsizetype data = u32(chunk + kRecord + kDataOffset);
            const qsizetype end = data > kRecord && chunk + data < next ? chunk + data : next;
            for (qsizetype record = chunk; record + kRecord <= end; record += kRecord)
                fields.insert(fields.end(), {record, record + kDataOffset});
        }
        fields.push_back(image.size());
        return fields;
    }

    // A damaged file opened on the cheap route. The container converts a file that is not
    // whole or whose head differs (see import): such a file is read as a stream instead.
    void openOwn(const QByteArray& bytes)
    {
        if constexpr (!kPlain) {
            File file(&model(), QStringLiteral("head"));
            if (bytes.size() != m_valid.size()
                || !file.CheckFileHeader(reinterpret_cast<const unsigned char*>(bytes.constData()),
                                         false)) {
                loadStream(bytes, false, false);
                return;
            }
        }
        open(bytes, false);
    }

    // `foreign`: the bytes stand for another editor's file.
    void open(const QByteArray& bytes, bool foreign)
    {
        writeFile(m_path, bytes);
        File file(&model(), m_path);
        bool opened = false;
        if constexpr (kPlain)
            opened = file.OpenLibraryFile2();
        else
            opened = foreign ? file.OpenLibraryFile2() : file.OpenLibraryFile(m_path);
        if (opened)
            walk(file);
    }

    // The import's walk: every name of each area, then its first voice and its last one into
    // a buffer and into the voice memory.
    void walk(File& file)
    {
        const int categories = model().VceMem()->GetCategoryCount();
        for (short c = 0; c < categories; ++c) {
            file.GetConvertDirectorySize(c);
            const int names = file.GetDirectorySize(c);
            for (short v = 0; v < names; ++v)
                file.GetDirectryName(c, v);
            for (const int slot : {0, names - 1}) {
                if (slot < 0 || slot >= names)
                    continue;
                const auto s = static_cast<short>(slot);
                int list = -1;
                file.GetVoiceAddress(c, s, list);
                file.CopyVoiceDataToBuff(c, s, m_destination.data());
                if constexpr (kPlain)
                    file.CopyVoiceDataToLibrary(c, s, c, s, true);
                else
                    file.CopyVoiceDataToLibrary(c, s, c, s);
            }
        }
    }

    // The stream form: raw bytes are the stream itself, length and all; a damaged file gets
    // the valid file's length in front. `intoMemory`: an image that passes goes into the voice
    // memory, as a document's load does.
    void loadStream(const QByteArray& bytes, bool raw, bool intoMemory)
    {
        const qsizetype head = raw ? 0 : 4;
        m_stream.resize(head + bytes.size());
        const auto length = static_cast<uint32_t>(m_valid.size());
        for (qsizetype i = 0; i < head; ++i)
            m_stream[i] = static_cast<char>(length >> (24 - 8 * i));
        std::memcpy(m_stream.data() + head, bytes.constData(), static_cast<size_t>(bytes.size()));
        File file(&model(), QStringLiteral("stream"));
        bool loaded = false;
        {
            QDataStream stream(m_stream);
            loaded = file.LibraryLoad(&stream, m_destination.data());
        }
        if (loaded && intoMemory)
            file.LibraryLoad(m_destination.data());
    }

    QTemporaryDir m_dir;
    QString m_path;
    QByteArray m_valid;
    QByteArray m_bytes;
    QByteArray m_stream;
    std::vector<unsigned char> m_destination;
    // Where the damage lands: anywhere in the plain form, at the container's fields.
    Positions m_positions;
};

// The harness of one form, made on first use (LLVMFuzzerInitialize).
template <class File>
LibraryFuzz<File>& libraryHarness()
{
    static LibraryFuzz<File> fuzz;
    return fuzz;
}

} // namespace KtFuzz
