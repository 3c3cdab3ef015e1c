// The console's chunk in the host's project: written on save, read back on load.
//
// Current form: "HXZT", "2000", the body's length (u32 big-endian) and the body, a Qt 3 data
// stream of the preferences (a map of ids to values), the document data (library image and edit
// buffer, CSynthMemory), the layout of the editor windows (groups of four values ended by four
// null values) and the document's state: the marker "DOC_STATE", then in one length-prefixed
// block whether the library was modified, its current file name, whether the edit buffer was
// modified and the edit buffer's board blocks, then (later fields) the library place of the edit
// buffer's voice (bank and voice, 16 bits each, -1 for none), the size and modification time
// of the current file as this editor opened or wrote it (64 bits each, size -1 for a name only
// offered), its inode and change time (64 bits each; a block without them leaves the file
// not known, so Save asks about it), and the edit buffer's board blocks by name: a count, then
// for each block its board's name and identity (u32, 0xFFFFFFFF for blocks that name no board),
// its own name and its bytes. The named blocks land on their own boards whatever the order of
// the board list (which follows the board files' sizes); those no board of this installation
// can take are kept and written again on the next save. The joined blocks before them stay for
// earlier editors; a block without names (an earlier editor's) is placed joined when its size is
// the boards', and kept whole otherwise. Bodies written before the state section end after the
// layout (or the document data), and load as before, except that the current file name is then
// only offered: such a project does not say whose voices it holds, and Save asks before it
// writes them over that file (as after a chunk of the older form with an image). A reader that
// predates the section leaves it unread, and one that predates a later field reads the block's
// fields it knows and leaves the rest. Older form, read only: four bytes of settings (MIDI
// channel, device number), 232 unused bytes, the output and input port identities among two
// unused values, an image flag and, with flag 1, the library image.
//
// A load reads the whole chunk first and checks all of it on a scratch parse; only a chunk that
// passes is applied, so a damaged or cut chunk leaves preferences, ports, library, edit buffer
// and layout as they were. Compare mode is left only once nothing of the load can fail any more,
// so a load that fails leaves it, and the edits waiting in it, alone too. The same check runs
// without a console (on a model of its own), for the shell, which must answer a load that comes
// before the console exists.

#include "quarnimemapi.h"

#include "consolepreferences.h"
#include "guidconversion.h"
#include "hoststreamio.h"
#include "hostinterfaces.h"
#include "iprefsquery.h"
#include "memapilocker.h"
#include "quarnimemapiqobject.h"
#include "resultcodes.h"
#include "synthmemory.h"
#include "utilities.h"

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QMap>
#include <QVariant>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

constexpr char kChunkMagic[4] = {'H', 'X', 'Z', 'T'};
constexpr char kChunkVersion[4] = {'2', '0', '0', '0'};
constexpr char kDocumentStateMarker[] = "DOC_STATE";
// The largest body a chunk may have: what the shell reports to the host as the largest save.
constexpr qsizetype kMaxBodyLength = 16 * 1024 * 1024;
// Bodies are read in pieces, so that a length beyond the stream's end costs no more memory than
// the stream holds.
constexpr ULONG kReadPiece = 64 * 1024;

// The older chunk: byte offsets of its fields.
constexpr int kOlderChannelAt = 0;
constexpr int kOlderDeviceAt = 1;
constexpr int kOlderOutputPortAt = 4 + 232 + 4;
constexpr int kOlderInputPortAt = kOlderOutputPortAt + 16 + 4;
constexpr int kOlderImageFlagAt = kOlderInputPortAt + 16;
constexpr int kOlderFieldsSize = kOlderImageFlagAt + 4;
constexpr quint32 kOlderWithoutImage = 0;
constexpr quint32 kOlderWithImage = 1;
// Channel and device numbers as the setup dialog offers them (1 to 16, stored from 0).
constexpr int kOlderHighestChannel = 15;
constexpr int kOlderHighestDevice = 15;

// ---------------------------------------------------------------------------------------------
// The host's stream

// Reads exactly `count` bytes. A host error is answered as it is; a read that answers success
// with fewer bytes has met the stream's end: the chunk is cut short.
long readExactly(IStream* stream, void* buffer, ULONG count)
{
    ULONG done = 0;
    const HRESULT result = stream->Read(buffer, count, &done);
    if (result != KtResult::Ok)
        return result;
    return done == count ? KtResult::Ok : KtResult::Failure;
}

long writeExactly(IStream* stream, const void* buffer, ULONG count)
{
    ULONG done = 0;
    const HRESULT result = stream->Write(buffer, count, &done);
    if (result != KtResult::Ok)
        return result;
    return done == count ? KtResult::Ok : KtResult::Failure;
}

long readPieces(IStream* stream, qsizetype length, QByteArray& bytes)
{
    bytes.clear();
    while (bytes.size() < length) {
        const qsizetype at = bytes.size();
        const ULONG piece = static_cast<ULONG>(std::min<qsizetype>(kReadPiece, length - at));
        // Room grows with what arrived, never past the length.
        if (bytes.capacity() < at + piece)
            bytes.reserve(std::min(length, 2 * (at + piece)));
        bytes.resize(at + piece);
        if (const long result = readExactly(stream, bytes.data() + at, piece);
            result != KtResult::Ok) {
            bytes.clear();
            return result;
        }
    }
    return KtResult::Ok;
}

// ---------------------------------------------------------------------------------------------
// Stored values

// Every stream of the body is a Qt 3 data stream; the caller's byte order is kept.
class TQt3Version {
public:
    explicit TQt3Version(QDataStream& stream) : m_stream(stream), m_version(stream.version())
    {
        stream.setVersion(QDataStream::Qt_3_3);
    }
    ~TQt3Version() { m_stream.setVersion(m_version); }
    TQt3Version(const TQt3Version&) = delete;
    TQt3Version& operator=(const TQt3Version&) = delete;

private:
    QDataStream& m_stream;
    int m_version;
};

// Walks values in the form a Qt 3 data stream gives them, without building any. Qt builds a
// list by reserving the count it reads, and nests values as deep as the data say, so a damaged
// count or nesting could exhaust memory or the stack before the stream reports an error. The
// walk accepts the kinds of value a project holds, and a count only when the bytes left can
// hold that many items; Qt then reads what the walk accepted.
class TStoredValues {
public:
    TStoredValues(const QByteArray& bytes, qint64 at, QDataStream::ByteOrder order)
        : m_bytes(bytes), m_at(at), m_order(order)
    {
    }

    // The preferences: a count, then that many pairs of an i32 id and a value.
    bool preferences()
    {
        quint32 entries = 0;
        if (!count(entries, 4 + kSmallestValue))
            return false;
        for (quint32 i = 0; i < entries; ++i) {
            if (!skip(4) || !value(0))
                return false;
        }
        return true;
    }

    // The window layout: groups of four values, the last group four null values.
    bool layout()
    {
        for (;;) {
            bool null[4] = {};
            for (bool& isNull : null) {
                if (!value(0, &isNull))
                    return false;
            }
            if (null[0])
                return null[1] && null[2] && null[3];
        }
    }

    // A byte array: a length and that many bytes (or the null length).
    bool bytes() { return block(); }

    qint64 position() const { return m_at; }

private:
    // Qt 3 type numbers of the values accepted.
    enum : quint32 {
        kInvalid = 0,
        kMap = 1,
        kList = 2,
        kString = 3,
        kStringList = 4,
        kRect = 8,
        kSize = 9,
        kPoint = 14,
        kInt = 16,
        kUInt = 17,
        kBool = 18,
        kDouble = 19,
        kDate = 26,
        kTime = 27,
        kDateTime = 28,
        kByteArray = 29,
        kBitArray = 30,
        kLongLong = 33,
        kULongLong = 34,
    };
    static constexpr int kSmallestValue = 4 + 1; // a type and a bool
    static constexpr int kSmallestText = 4;      // an empty or null string
    static constexpr int kMaxDepth = 32;
    static constexpr quint32 kNullLength = 0xFFFFFFFFu;

    bool value(int depth, bool* isNull = nullptr)
    {
        quint32 type = 0;
        if (!number(type))
            return false;
        if (isNull)
            *isNull = type == kInvalid;
        quint32 items = 0;
        switch (type) {
        case kInvalid: // a null value carries an empty string
        case kString:
            return text();
        case kMap:
            if (depth >= kMaxDepth || !count(items, kSmallestText + kSmallestValue))
                return false;
            for (quint32 i = 0; i < items; ++i) {
                if (!text() || !value(depth + 1))
                    return false;
            }
            return true;
        case kList:
            if (depth >= kMaxDepth || !count(items, kSmallestValue))
                return false;
            for (quint32 i = 0; i < items; ++i) {
                if (!value(depth + 1))
                    return false;
            }
            return true;
        case kStringList:
            if (!count(items, kSmallestText))
                return false;
            for (quint32 i = 0; i < items; ++i) {
                if (!text())
                    return false;
            }
            return true;
        case kRect:
            return skip(16);
        case kSize:
        case kPoint:
        case kDouble:
        case kDateTime:
        case kLongLong:
        case kULongLong:
            return skip(8);
        case kInt:
        case kUInt:
        case kDate:
        case kTime:
            return skip(4);
        case kBool:
            return skip(1);
        case kByteArray:
            return block();
        case kBitArray:
            return number(items) && skip((qint64(items) + 7) / 8);
        default: // pictures, fonts, cursors and others no project holds
            return false;
        }
    }

    bool text()
    {
        quint32 length = 0;
        if (!number(length))
            return false;
        return length == kNullLength || ((length & 1) == 0 && skip(length));
    }

    bool block()
    {
        quint32 length = 0;
        return number(length) && (length == kNullLength || skip(length));
    }

    bool count(quint32& items, int smallestItem)
    {
        return number(items) && qint64(items) * smallestItem <= m_bytes.size() - m_at;
    }

    bool number(quint32& value)
    {
        if (m_bytes.size() - m_at < 4)
            return false;
        const char* at = m_bytes.constData() + m_at;
        value = m_order == QDataStream::BigEndian ? qFromBigEndian<quint32>(at)
                                                  : qFromLittleEndian<quint32>(at);
        m_at += 4;
        return true;
    }

    bool skip(qint64 length)
    {
        if (m_bytes.size() - m_at < length)
            return false;
        m_at += length;
        return true;
    }

    const QByteArray& m_bytes;
    qint64 m_at;
    QDataStream::ByteOrder m_order;
};

// A stream that reads a body: Qt 3 form, the byte order the body was written in.
class TBodyReader : public QDataStream {
public:
    TBodyReader(const QByteArray& body, ByteOrder order, qint64 at = 0) : QDataStream(body)
    {
        setVersion(Qt_3_3);
        setByteOrder(order);
        device()->seek(at);
    }
};

// ---------------------------------------------------------------------------------------------
// The body

// Where the sections of a body begin, and its document data as read.
struct TParsedBody {
    qint64 layoutAt = 0;
    qint64 end = 0;
    CSynthMemory::TDocumentBody document;
    // The state section, when the body has one.
    bool withState = false;
    QuarnIMemAPIQObject::TProjectState state;
};

// The document's state as the section holds it, the edit buffer's board blocks and source in
// `document`.
void writeDocumentState(QDataStream& stream, const QuarnIMemAPIQObject::TProjectState& state,
                        const CSynthMemory::TDocumentBody& document)
{
    const QuarnIMemAPIQObject::TFileIdentity identity =
        state.fileIdentity.value_or(QuarnIMemAPIQObject::TFileIdentity{});
    QByteArray block;
    {
        QDataStream out(&block, QIODevice::WriteOnly);
        out.setVersion(stream.version());
        out.setByteOrder(stream.byteOrder());
        out << quint8(state.libraryModified) << state.fileName << quint8(state.editBufferModified)
            << document.editBufferBoards;
        out << document.editBufferSourceCategory << document.editBufferSourceVoice;
        out << identity.size << identity.modifiedMsecs;
        out << identity.inode << identity.changedNsecs;
        out << quint32(document.namedBoardBlocks.size());
        for (const BOARD_BLOCK_RECORD& record : document.namedBoardBlocks)
            out << record.board << quint32(record.identity) << record.block << record.data;
    }
    stream << kDocumentStateMarker << block;
}

enum class TStateSection { Absent, Read, Damaged };

// The state section at `at`. Absent where the body ends or other data follow (left unread, as
// before the section existed); Damaged where the marker is followed by a block that is cut short
// or holds values the section cannot have. Later fields may follow the known ones in the block.
TStateSection readDocumentState(const QByteArray& body, QDataStream::ByteOrder order, qint64 at,
                                TParsedBody& parsed)
{
    constexpr qint64 kMarkerSize = sizeof kDocumentStateMarker;
    if (body.size() - at < 4 + kMarkerSize)
        return TStateSection::Absent;
    const char* marker = body.constData() + at;
    const quint32 markerLength = order == QDataStream::BigEndian ? qFromBigEndian<quint32>(marker)
                                                                : qFromLittleEndian<quint32>(marker);
    if (markerLength != kMarkerSize
        || std::memcmp(marker + 4, kDocumentStateMarker, kMarkerSize) != 0)
        return TStateSection::Absent;
    TStoredValues shape(body, at + 4 + kMarkerSize, order);
    if (!shape.bytes())
        return TStateSection::Damaged;
    TBodyReader in(body, order, at + 4 + kMarkerSize);
    QByteArray block;
    in >> block;
    if (in.status() != QDataStream::Ok)
        return TStateSection::Damaged;
    TBodyReader fields(block, order);
    quint8 libraryModified = 0, editBufferModified = 0;
    QuarnIMemAPIQObject::TProjectState& state = parsed.state;
    fields >> libraryModified >> state.fileName >> editBufferModified
        >> parsed.document.editBufferBoards;
    // Later fields, each absent from a block written before it existed.
    if (!fields.atEnd())
        fields >> parsed.document.editBufferSourceCategory >> parsed.document.editBufferSourceVoice;
    QuarnIMemAPIQObject::TFileIdentity identity;
    if (!fields.atEnd())
        fields >> identity.size >> identity.modifiedMsecs;
    // A block without the inode and the change time cannot tell the file from another of its
    // size and time: the file is then not known as the document's, and Save asks about it.
    const bool wholeIdentity = !fields.atEnd();
    if (wholeIdentity)
        fields >> identity.inode >> identity.changedNsecs;
    // The boards' blocks by name: a count, then each board's name and identity, the block's name
    // and its bytes. A count the block's bytes cannot hold is damage.
    if (fields.status() == QDataStream::Ok && !fields.atEnd()) {
        constexpr qint64 kSmallestRecord = 4 + 4 + 4 + 4;
        quint32 records = 0;
        fields >> records;
        if (qint64(records) * kSmallestRecord > block.size() - fields.device()->pos())
            return TStateSection::Damaged;
        parsed.document.boardBlocksNamed = true;
        for (quint32 i = 0; i < records && fields.status() == QDataStream::Ok; ++i) {
            BOARD_BLOCK_RECORD record;
            quint32 identity = 0;
            fields >> record.board >> identity >> record.block >> record.data;
            record.identity = identity;
            parsed.document.namedBoardBlocks.append(record);
        }
    }
    if (fields.status() != QDataStream::Ok || libraryModified > 1 || editBufferModified > 1
        || identity.size < -1 || (identity.size >= 0 && state.fileName.isEmpty()))
        return TStateSection::Damaged;
    if (identity.size >= 0 && wholeIdentity)
        state.fileIdentity = identity;
    state.libraryModified = libraryModified == 1;
    state.editBufferModified = editBufferModified == 1;
    parsed.withState = true;
    parsed.end = in.device()->pos();
    return TStateSection::Read;
}

// Reads the whole body on scratch streams; nothing of the console changes. True when every
// section parses: a preferences map, document data with a library image that loads and no
// damaged edit-buffer part, and a window layout (which a body saved without a user interface
// lacks).
bool parseBody(CSynthMemory& memory, const QByteArray& body, QDataStream::ByteOrder order,
               TParsedBody& parsed)
{
    TStoredValues preferencesShape(body, 0, order);
    if (!preferencesShape.preferences())
        return false;
    TBodyReader in(body, order);
    QMap<qint32, QVariant> preferences;
    in >> preferences;
    if (in.status() != QDataStream::Ok || in.device()->pos() != preferencesShape.position())
        return false;

    memory.parseViaStream(in, parsed.document);
    if (!parsed.document.libraryRead
        || parsed.document.editBufferPart == CSynthMemory::TDocumentBody::EditBufferPart::Damaged
        || in.status() != QDataStream::Ok)
        return false;
    parsed.layoutAt = in.device()->pos();
    if (in.atEnd()) {
        parsed.end = parsed.layoutAt;
        return true;
    }

    TStoredValues layoutShape(body, parsed.layoutAt, order);
    if (!layoutShape.layout())
        return false;
    for (;;) {
        QVariant group[4];
        for (QVariant& item : group)
            in >> item;
        if (in.status() != QDataStream::Ok)
            return false;
        if (!group[0].isValid())
            break;
    }
    parsed.end = in.device()->pos();
    if (parsed.end != layoutShape.position())
        return false;
    // The boards' blocks are placed when the edit buffer is applied: blocks no board of the
    // model can take are kept aside, never put on another board.
    const TStateSection state = readDocumentState(body, order, parsed.end, parsed);
    return state != TStateSection::Damaged && memory.isEditBufferSourceOf(parsed.document);
}

// The preferences in their stream form, to put back when a load cannot be completed.
QByteArray keptPreferences(IPrefsQuery& prefs)
{
    QByteArray kept;
    QDataStream out(&kept, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_3_3);
    prefs.writeToStream(out);
    return kept;
}

void restorePreferences(QuarnIMemAPI& console, IPrefsQuery& prefs, const QByteArray& kept)
{
    QDataStream in(kept);
    in.setVersion(QDataStream::Qt_3_3);
    prefs.readFromStream(in);
    console.MAPI_setPortsFromPreferences();
}

// A load replaces the edited voice: compare mode is left first, with the edits back in the edit
// buffer (what a project without an edit buffer keeps), so that no later COMPARE off puts them
// over the loaded voice. Under the memory-API lock.
void leaveCompareModeBeforeLoad(QuarnIMemAPI& console)
{
    if (QuarnIMemAPIQObject* document = console.qself())
        document->leaveCompareModeUnsent();
}

// Validates, then applies: preferences (and the ports they select), document data, layout.
// `consumed` receives the bytes the body's sections took.
long loadBody(QuarnIMemAPI& console, const QByteArray& body, QDataStream::ByteOrder order,
              qint64& consumed)
{
    IPrefsQuery* prefs = console.MAPI_prefs();
    CSynthMemory* memory = console.synthMemory();
    if (!prefs || !memory)
        return KtResult::Unexpected;
    TParsedBody parsed;
    {
        // Checked and applied under one hold of the lock: nothing changes the model between.
        TMemAPILocker lock(&console);
        if (!parseBody(*memory, body, order, parsed))
            return KtResult::Failure;
        const QByteArray kept = keptPreferences(*prefs);
        TBodyReader in(body, order);
        long result = prefs->readFromStream(in);
        console.MAPI_setPortsFromPreferences();
        if (result == KtResult::Ok && !memory->applyLibraryPart(parsed.document))
            result = KtResult::Failure;
        if (result != KtResult::Ok) {
            restorePreferences(console, *prefs, kept);
            return result;
        }
        // Nothing can fail from here on: compare mode is left only for a load that happens.
        leaveCompareModeBeforeLoad(console);
        memory->applyEditBufferPart(parsed.document);
        // The marks and the file name go with the voices: a capture holds both or neither. The
        // loaded edit buffer is not in the instrument, stored in the library or not: the start's
        // transmission or the next change sends it.
        if (QuarnIMemAPIQObject* document = console.qself()) {
            document->editBufferNotSent();
            document->libraryReplaced();
            if (parsed.withState)
                document->restoreProjectState(parsed.state);
            else
                document->offerFileAfterLoad();
        }
    }
    TBodyReader layout(body, order, parsed.layoutAt);
    prefs->readUIPrefsFromStream(layout);
    if (QuarnIMemAPIQObject* document = console.qself()) {
        document->NotifyAll();
        if (NS_Utilities::mainThreadRunning())
            document->showRestoredProjectState();
        // An audition of a replaced voice, or through ports the project selected anew, ends:
        // the loaded edit goes out at once.
        document->endAudition(AuditionEnd::VoiceChanged);
    }
    consumed = parsed.end;
    return KtResult::Ok;
}

// Writes the body. With `wasDirty` the document's dirty flag is taken down together with the
// document data, under the lock that keeps edits out: an edit made after that point makes the
// document dirty again. `wasDirty` receives the flag as it was, for the caller to put back when
// the chunk does not reach the host.
long writeBody(QuarnIMemAPI& console, QDataStream& stream, bool* wasDirty)
{
    IPrefsQuery* prefs = console.MAPI_prefs();
    CSynthMemory* memory = console.synthMemory();
    if (!prefs || !memory)
        return KtResult::Unexpected;
    const TQt3Version version(stream);
    QuarnIMemAPIQObject* document = console.qself();
    QuarnIMemAPIQObject::TProjectState state;
    CSynthMemory::TDocumentBody editBuffer; // its boards' blocks and source
    {
        // Voices, marks and state of one moment: what changes them together changes them under
        // this lock.
        TMemAPILocker lock(&console);
        if (const long result = prefs->writeToStream(stream); result != KtResult::Ok)
            return result;
        // A project keeps the edits: saved while comparing (the session ends, or the host
        // saves in the middle of it), it holds the edited voice, read from the compare cache,
        // and loads with compare mode off; the session goes on comparing, nothing it shows
        // changes. Without the edits to read, the save fails.
        if (!memory->saveViaStream(stream, &editBuffer.editBufferBoards))
            return KtResult::Failure;
        // Where the edited voice came from, taken with it.
        memory->editBufferSource(editBuffer.editBufferSourceCategory,
                                 editBuffer.editBufferSourceVoice);
        editBuffer.namedBoardBlocks = memory->namedBoardBlocks(editBuffer.editBufferBoards);
        if (document)
            state = document->projectState();
        if (wasDirty) {
            *wasDirty = document && document->m_dirty;
            if (document)
                document->m_dirty = false;
        }
    }
    // Without a user interface the preferences write no layout: an empty one goes before the
    // state section, where a reader looks for the layout.
    QIODevice* device = stream.device();
    const qint64 layoutAt = device ? device->pos() : -1;
    prefs->writeUIPrefsToStream(stream);
    if (device && device->pos() == layoutAt) {
        for (int i = 0; i < 4; ++i)
            stream << QVariant();
    }
    if (document)
        writeDocumentState(stream, state, editBuffer);
    return stream.status() == QDataStream::Ok ? KtResult::Ok : KtResult::Failure;
}

QUuid portAt(const QByteArray& fields, int offset)
{
    Z_GUID guid;
    std::memcpy(&guid, fields.constData() + offset, sizeof guid);
    return Guid2QUuid(guid);
}

// The older chunk's fields hold only what that form can: a channel and a device number that the
// setup dialog offers, and an image flag of 0 or 1. Anything else is damage, or a chunk of the
// current form whose tag was damaged.
bool olderFieldsHold(const QByteArray& fields)
{
    const quint32 flag = qFromLittleEndian<quint32>(fields.constData() + kOlderImageFlagAt);
    return quint8(fields.at(kOlderChannelAt)) <= kOlderHighestChannel
        && quint8(fields.at(kOlderDeviceAt)) <= kOlderHighestDevice
        && (flag == kOlderWithoutImage || flag == kOlderWithImage);
}

// One chunk of either form, every byte of it in stream order, as the host's stream gave it.
struct TChunk {
    static constexpr int kHeadSize = 12; // magic, version, length

    bool older = false;
    QByteArray bytes;

    QByteArray body() const { return bytes.mid(kHeadSize); }
    bool withImage() const
    {
        return qFromLittleEndian<quint32>(bytes.constData() + kOlderImageFlagAt) == kOlderWithImage;
    }
    QByteArray image() const { return bytes.mid(kOlderFieldsSize); }
};

// Reads one chunk whole, its framing and the older form's fields checked; the body and the
// image are checked by their loads. `imageSize`: the older form's image, as the model has it.
long readChunk(IStream* stream, qsizetype imageSize, TChunk& chunk)
{
    chunk = TChunk();
    QByteArray& bytes = chunk.bytes;
    bytes.resize(4);
    if (const long result = readExactly(stream, bytes.data(), 4); result != KtResult::Ok)
        return result;
    if (std::memcmp(bytes.constData(), kChunkMagic, 4) != 0) {
        chunk.older = true;
        bytes.resize(kOlderFieldsSize);
        if (const long result = readExactly(stream, bytes.data() + 4, ULONG(kOlderFieldsSize - 4));
            result != KtResult::Ok)
            return result;
        if (!olderFieldsHold(bytes))
            return KtResult::Failure;
        if (!chunk.withImage())
            return KtResult::Ok;
        QByteArray image;
        if (const long result = readPieces(stream, imageSize, image); result != KtResult::Ok)
            return result;
        bytes += image;
        return KtResult::Ok;
    }

    bytes.resize(8);
    if (const long result = readExactly(stream, bytes.data() + 4, 4); result != KtResult::Ok)
        return result;
    if (std::memcmp(bytes.constData() + 4, kChunkVersion, 4) != 0)
        return KtResult::Failure;
    QByteArray body;
    if (const long result = readChunkBody(stream, ULONG(kMaxBodyLength), body);
        result != KtResult::Ok)
        return result;
    bytes.resize(TChunk::kHeadSize);
    qToBigEndian<quint32>(quint32(body.size()), bytes.data() + 8);
    bytes += body;
    return KtResult::Ok;
}

// Whether a load of the chunk would succeed: every section parsed on `memory`, which nothing
// changes.
bool chunkLoads(CSynthMemory& memory, const TChunk& chunk)
{
    if (chunk.older)
        return !chunk.withImage() || memory.imageLoads(chunk.image());
    TParsedBody parsed;
    return parseBody(memory, chunk.body(), QDataStream::BigEndian, parsed);
}

// The older chunk: its image tested before anything is applied.
long loadOlderChunk(QuarnIMemAPI& console, const TChunk& chunk)
{
    const QByteArray& fields = chunk.bytes;
    CSynthMemory& memory = *console.synthMemory();
    const bool withImage = chunk.withImage();
    const QByteArray image = withImage ? chunk.image() : QByteArray();
    if (withImage && !memory.imageLoads(image))
        return KtResult::Failure;

    IPrefsQuery& prefs = *console.MAPI_prefs();
    {
        TMemAPILocker lock(&console);
        const QByteArray kept = keptPreferences(prefs);
        prefs.setProperty(ConsolePref::kInputPort, portAt(fields, kOlderInputPortAt).toString());
        prefs.setProperty(ConsolePref::kOutputPort, portAt(fields, kOlderOutputPortAt).toString());
        prefs.setProperty(ConsolePref::kMidiChannel, int(quint8(fields.at(kOlderChannelAt))));
        prefs.setProperty(ConsolePref::kDeviceNumber, int(quint8(fields.at(kOlderDeviceAt))));
        console.MAPI_setPortsFromPreferences();
        if (withImage && !memory.applyImage(image)) {
            restorePreferences(console, prefs, kept);
            return KtResult::Failure;
        }
        if (withImage) {
            leaveCompareModeBeforeLoad(console);
            memory.editFirstVoice();
            // The older form keeps nothing of the document's file.
            if (QuarnIMemAPIQObject* document = console.qself())
                document->offerFileAfterLoad();
        }
    }
    // The open windows show the loaded library and edit buffer; an audition of a replaced voice,
    // or through ports the project selected anew, ends.
    if (QuarnIMemAPIQObject* document = console.qself()) {
        if (withImage)
            document->NotifyAll();
        document->endAudition(AuditionEnd::VoiceChanged);
    }
    return KtResult::Ok;
}

} // namespace

long write_int4(IStream* stream, ULONG value)
{
    if (!stream)
        return KtResult::Failure;
    uchar bytes[4];
    qToBigEndian<quint32>(value, bytes);
    return writeExactly(stream, bytes, sizeof bytes);
}

long read_int4(IStream* stream, ULONG& value)
{
    if (!stream)
        return KtResult::Failure;
    uchar bytes[4];
    if (const long result = readExactly(stream, bytes, sizeof bytes); result != KtResult::Ok)
        return result;
    value = qFromBigEndian<quint32>(bytes);
    return KtResult::Ok;
}

long readChunkBody(IStream* stream, ULONG limit, QByteArray& body)
{
    body.clear();
    ULONG length = 0;
    if (const long result = read_int4(stream, length); result != KtResult::Ok)
        return result;
    if (length > limit)
        return KtResult::Failure;
    return readPieces(stream, qsizetype(length), body);
}

long QuarnIMemAPI::MAPI_saveViaStream(QDataStream& stream)
{
    return writeBody(*this, stream, nullptr);
}

long QuarnIMemAPI::MAPI_loadViaStream(QDataStream& stream)
{
    if (!MAPI_prefs() || !synthMemory())
        return KtResult::Unexpected;
    QIODevice* device = stream.device();
    if (!device || stream.status() != QDataStream::Ok)
        return KtResult::Failure;
    // The body is the rest of the device, read in pieces up to the largest body.
    const qint64 start = device->pos();
    QByteArray body;
    while (body.size() <= kMaxBodyLength) {
        const QByteArray piece = device->read(kReadPiece);
        if (piece.isEmpty())
            break;
        body += piece;
    }
    qint64 consumed = 0;
    const long result = body.size() > kMaxBodyLength
        ? KtResult::Failure
        : loadBody(*this, body, stream.byteOrder(), consumed);
    // What follows the body's sections stays for the caller to read.
    if (!device->isSequential())
        device->seek(start + consumed);
    return result;
}

long QuarnIMemAPI::MAPI_saveIStream(IStream* stream)
{
    if (!stream)
        return KtResult::Failure;
    QByteArray body;
    bool wasDirty = false;
    {
        QDataStream out(&body, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_3_3);
        if (const long result = writeBody(*this, out, &wasDirty); result != KtResult::Ok)
            return result;
    }
    // A body the load would refuse is not written.
    long result = body.size() > kMaxBodyLength ? KtResult::Failure
                                               : writeExactly(stream, kChunkMagic, 4);
    if (result == KtResult::Ok)
        result = writeExactly(stream, kChunkVersion, 4);
    if (result == KtResult::Ok)
        result = write_int4(stream, ULONG(body.size()));
    if (result == KtResult::Ok)
        result = writeExactly(stream, body.constData(), ULONG(body.size()));
    if (result != KtResult::Ok && wasDirty) {
        TMemAPILocker lock(this);
        if (QuarnIMemAPIQObject* document = qself())
            document->m_dirty = true;
    }
    return result;
}

long QuarnIMemAPI::MAPI_loadIStream(IStream* stream)
{
    if (!stream)
        return KtResult::Failure;
    if (!MAPI_prefs() || !synthMemory())
        return KtResult::Unexpected;
    TChunk chunk;
    if (const long result = readChunk(stream, synthMemory()->libraryImageSize(), chunk);
        result != KtResult::Ok)
        return result;
    if (chunk.older)
        return loadOlderChunk(*this, chunk);
    qint64 consumed = 0;
    return loadBody(*this, chunk.body(), QDataStream::BigEndian, consumed);
}

long QuarnIMemAPI::readCheckedChunk(IStream* stream, QByteArray& chunk)
{
    chunk.clear();
    if (!stream)
        return KtResult::Failure;
    // A model of its own, built from the same definition set as a console's.
    CSynthMemory model(nullptr, CSynthMemory::TBuildFailure::Silent);
    TChunk read;
    if (const long result = readChunk(stream, model.libraryImageSize(), read);
        result != KtResult::Ok)
        return result;
    if (!chunkLoads(model, read))
        return KtResult::Failure;
    chunk = read.bytes;
    return KtResult::Ok;
}
