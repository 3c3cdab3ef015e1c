// The console's chunk in the host's project as MAPI_loadIStream reads it from the host's
// stream, on one console built once on the installed definition set. Each input is read two
// ways: as the host's stream itself (either chunk form); and, from two bytes on, as a current
// chunk whose body is the input's first part, a valid library part and the input's rest (the
// first two bytes, big-endian, taken modulo the rest's size plus one, say where the library
// part goes), so that small inputs reach the preferences, the edit-buffer part and the window
// layout around a library image that loads.

#include "fuzzsupport.h"
#include "hoststream.h"
#include "iprefsquery.h"
#include "quarnimemapi.h"
#include "resultcodes.h"

#include <QDataStream>
#include <QMap>
#include <QVariant>
#include <QtEndian>

#include <vector>

namespace {

// Preferences as the shell keeps them: a map of ids to values; the window layout is read as the
// shell reads it and dropped.
class MapPrefs : public IPrefsQuery {
public:
    QVariant getProperty(int id) const override { return m_values.value(id); }
    QUuid getGUID(bool output) const override
    {
        return QUuid::fromString(m_values.value(output ? 9 : 8).toString());
    }
    long setProperty(int id, const QVariant& value) override
    {
        m_values.insert(id, value);
        return KtResult::Ok;
    }
    long getClientInfo(IHXClientInfo**) override { return KtResult::Failure; }
    long writeToStream(QDataStream& stream) override
    {
        stream << m_values;
        return KtResult::Ok;
    }
    long readFromStream(QDataStream& stream) override
    {
        m_values.clear();
        stream >> m_values;
        return KtResult::Ok;
    }
    // An empty layout: the terminating group alone.
    long writeUIPrefsToStream(QDataStream& stream) override
    {
        for (int i = 0; i < 4; ++i)
            stream << QVariant();
        return KtResult::Ok;
    }
    // Reads the groups as the shell does, up to a group whose first value is null.
    long readUIPrefsFromStream(QDataStream& stream) override
    {
        QVariant group[4];
        do {
            stream >> group[0] >> group[1] >> group[2] >> group[3];
        } while (stream.status() == QDataStream::Ok && group[0].isValid());
        return KtResult::Ok;
    }

private:
    QMap<int, QVariant> m_values{{0, 1}, {519, 2}};
};

IMemAPI& console()
{
    static IMemAPI* memory = [] {
        KtFuzz::useBuildBundle();
        IUnknown* factory = MemAPI_Factory();
        void* object = nullptr;
        if (factory->QueryInterface(kIID_IMemAPI, &object) != KtResult::Ok || !object) {
            std::fprintf(stderr, "the console factory made no console\n");
            std::abort();
        }
        auto* made = static_cast<IMemAPI*>(object);
        static KtFuzz::NullPort port;
        static MapPrefs prefs;
        made->MAPI_associate(&port, &prefs, 0, nullptr);
        return made;
    }();
    return *memory;
}

// The library part of the console's own saved body: a u32 length and the image.
const QByteArray& libraryPart()
{
    static const QByteArray part = [] {
        auto* stream = new KtHost::CHostStream;
        if (console().MAPI_saveIStream(stream) != KtResult::Ok)
            std::abort();
        const std::vector<uint8_t>& bytes = stream->bytes();
        const QByteArray chunk(reinterpret_cast<const char*>(bytes.data()),
                               static_cast<qsizetype>(bytes.size()));
        stream->Release();
        // Head (12 bytes), then the preferences: a count and that many ids with int values.
        const quint32 preferences = qFromBigEndian<quint32>(chunk.constData() + 12);
        const qsizetype at = 12 + 4 + 12 * qsizetype(preferences);
        const quint32 length = qFromBigEndian<quint32>(chunk.constData() + at);
        return chunk.mid(at, 4 + qsizetype(length));
    }();
    return part;
}

void load(std::vector<uint8_t> chunk)
{
    auto* stream = new KtHost::CHostStream(std::move(chunk));
    console().MAPI_loadIStream(stream);
    stream->Release();
}

void append(std::vector<uint8_t>& bytes, const char* data, size_t size)
{
    bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(data),
                 reinterpret_cast<const uint8_t*>(data) + size);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    libraryPart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    load(std::vector<uint8_t>(data, data + size));
    if (size < 2)
        return 0;
    const char* rest = reinterpret_cast<const char*>(data) + 2;
    const size_t restSize = size - 2;
    const size_t split = (size_t(data[0]) << 8 | data[1]) % (restSize + 1);
    const QByteArray& library = libraryPart();
    char head[12] = {'H', 'X', 'Z', 'T', '2', '0', '0', '0'};
    qToBigEndian(quint32(restSize + size_t(library.size())), head + 8);
    std::vector<uint8_t> chunk;
    chunk.reserve(sizeof head + restSize + size_t(library.size()));
    append(chunk, head, sizeof head);
    append(chunk, rest, split);
    append(chunk, library.constData(), size_t(library.size()));
    append(chunk, rest + split, restSize - split);
    load(std::move(chunk));
    return 0;
}
