/*
 * Packs a voice drag into bytes, reads it back and maps its tokens to live objects. create() takes
 * the tokens from the one registry; on the drop side fromDropEvent() only decodes, and resolve()
 * decides whether the source is still known. The registry judges life by the console's document
 * object, whose QPointer turns null when it is deleted. An import file must be registered before
 * it is dragged, while a console gets its token on first use.
 */
#include "voicedrag.h"

#include "imemapi.h"

#include <QMimeData>
#include <QRandomGenerator>

#include <cstring>

namespace {

// Also bounds the random tag: bounded() leaves out its upper limit, so the tag lies between 1 and
// 0xFFFFFF.
constexpr uint32_t kTagMask = 0x00FFFFFF;

// memcpy keeps this valid for a buffer without 32-bit alignment.
void put32(char* at, uint32_t value) { std::memcpy(at, &value, sizeof value); }

uint32_t get32(const char* at)
{
    uint32_t value = 0;
    std::memcpy(&value, at, sizeof value);
    return value;
}

} // namespace

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the drag format is little-endian native order");

// ---------------------------------------------------------------------------------------------
// The payload

QByteArray TVoiceDragPayload::encode() const
{
    QByteArray bytes(kSize, '\0');
    char* at = bytes.data();
    // The tag moves up one byte to make room for the valid flag: tag 0x123456 with valid 1 gives
    // 0x12345601, stored as 01 56 34 12.
    put32(at, (processTag & kTagMask) << 8 | valid);
    put32(at + 4, importToken);
    put32(at + 8, static_cast<uint32_t>(bank));
    put32(at + 12, static_cast<uint32_t>(first));
    put32(at + 16, static_cast<uint32_t>(last));
    put32(at + 20, consoleToken);
    return bytes;
}

TVoiceDragPayload TVoiceDragPayload::decode(const QByteArray& bytes)
{
    TVoiceDragPayload payload;
    // The exact length is what makes the fixed offsets below readable; an absent format arrives as
    // an empty array and ends here too.
    if (bytes.size() != kSize)
        return payload;
    const char* at = bytes.constData();
    const uint32_t head = get32(at);
    payload.valid = static_cast<uint8_t>(head & 0xFF);
    payload.processTag = head >> 8;
    payload.importToken = get32(at + 4);
    payload.bank = static_cast<int32_t>(get32(at + 8));
    payload.first = static_cast<int32_t>(get32(at + 12));
    payload.last = static_cast<int32_t>(get32(at + 16));
    payload.consoleToken = get32(at + 20);
    return payload;
}

// ---------------------------------------------------------------------------------------------
// The registry

TVoiceDragRegistry::TVoiceDragRegistry()
    : m_processTag(QRandomGenerator::system()->bounded(1u, kTagMask + 1))
{
}

TVoiceDragRegistry& TVoiceDragRegistry::instance()
{
    static TVoiceDragRegistry registry;
    return registry;
}

// Removes the entries of both tables whose document object is gone. erase() answers the next
// entry, so the iterator advances only when nothing was removed.
void TVoiceDragRegistry::dropDeadConsoles()
{
    for (auto it = m_consoles.begin(); it != m_consoles.end();) {
        if (it->document)
            ++it;
        else
            it = m_consoles.erase(it);
    }
    for (auto it = m_files.begin(); it != m_files.end();) {
        if (it->document)
            ++it;
        else
            it = m_files.erase(it);
    }
}

uint32_t TVoiceDragRegistry::consoleToken(IMemAPI* console)
{
    if (!console || !console->MAPI_qself())
        return 0;
    // Must come before the search: a new console may sit at the address of a deleted one and would
    // otherwise be given the old token.
    dropDeadConsoles();
    for (auto it = m_consoles.cbegin(); it != m_consoles.cend(); ++it) {
        if (it->console == console)
            return it.key();
    }
    // Both tables draw on one counter that starts at 1, which leaves 0 free to mean "none".
    const uint32_t token = nextToken();
    m_consoles.insert(token, {console, console->MAPI_qself()});
    return token;
}

uint32_t TVoiceDragRegistry::registerImportFile(void* file, IMemAPI* console)
{
    if (!file || !console || !console->MAPI_qself())
        return 0;
    // Registering a file again keeps its token and the console it was first registered with.
    if (const uint32_t known = importFileToken(file))
        return known;
    const uint32_t token = nextToken();
    m_files.insert(token, {file, console->MAPI_qself()});
    return token;
}

void TVoiceDragRegistry::unregisterImportFile(void* file)
{
    // The whole table is walked, since a dead entry and a live one may hold the same pointer when
    // an address is used again.
    for (auto it = m_files.begin(); it != m_files.end();) {
        if (it->file == file)
            it = m_files.erase(it);
        else
            ++it;
    }
}

uint32_t TVoiceDragRegistry::importFileToken(void* file) const
{
    for (auto it = m_files.cbegin(); it != m_files.cend(); ++it) {
        // The document test skips a file whose console has gone, even if its entry has not been
        // removed yet.
        if (it->file == file && it->document)
            return it.key();
    }
    return 0;
}

TVoiceDragSource TVoiceDragRegistry::resolve(const TVoiceDragPayload& payload)
{
    TVoiceDragSource source;
    if (payload.valid != 1 || payload.processTag != m_processTag)
        return source;
    if (payload.importToken == 0 && payload.consoleToken == 0)
        return source;
    // After this every entry found has a live document, so the lookups below need no test of their
    // own.
    dropDeadConsoles();
    if (payload.importToken != 0) {
        const auto file = m_files.constFind(payload.importToken);
        if (file == m_files.cend())
            return source;
        source.importFile = file->file;
    }
    if (payload.consoleToken != 0) {
        const auto console = m_consoles.constFind(payload.consoleToken);
        // The import file may already be filled in here, so callers must look at known before they
        // use the other fields.
        if (console == m_consoles.cend())
            return source;
        source.console = console->console;
    }
    source.known = true;
    return source;
}

// ---------------------------------------------------------------------------------------------
// The drag object

QMimeData* QVoiceDrag::create(void* importFile, int bank, int first, int last, IMemAPI* console)
{
    TVoiceDragRegistry& registry = TVoiceDragRegistry::instance();
    TVoiceDragPayload payload;
    payload.valid = 1;
    payload.processTag = registry.processTag();
    // This only looks the file up. A null file is never registered, so a library view gets 0.
    payload.importToken = registry.importFileToken(importFile);
    payload.bank = bank;
    payload.first = first;
    payload.last = last;
    payload.consoleToken = registry.consoleToken(console);
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kVoiceDragMimeType), payload.encode());
    return data;
}

TVoiceDragPayload QVoiceDrag::fromDropEvent(const QMimeData* source)
{
    if (!source)
        return {};
    return TVoiceDragPayload::decode(source->data(QString::fromLatin1(kVoiceDragMimeType)));
}

bool QVoiceDrag::isQuarnEvent(const QMimeData* source)
{
    if (!source)
        return false;
    const QStringList formats = source->formats();
    return !formats.isEmpty() && formats.first() == QLatin1String(kVoiceDragMimeType);
}
