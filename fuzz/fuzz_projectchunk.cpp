// The console's chunk in the host's project as MAPI_loadIStream reads it from the host's
// stream, on one console built once on the installed definition set. Each input is read two
// ways: as the host's stream itself (either chunk form); and, from two bytes on, as a current
// chunk whose body is the input's first part, a valid library part and the input's rest (split
// at a 2-byte big-endian offset taken modulo the input's size), so that small inputs reach the
// preferences, the edit-buffer part and the window layout around a library image that loads.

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

void load(const QByteArray& chunk)
{
    auto* stream = new KtHost::CHostStream(std::vector<uint8_t>(chunk.begin(), chunk.end()));
    console().MAPI_loadIStream(stream);
    stream->Release();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    libraryPart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    load(input);
    if (input.size() < 2)
        return 0;
    KtFuzz::Input in(data, size);
    const qsizetype choice = static_cast<qsizetype>(in.bigEndian(2));
    const QByteArray rest = in.rest();
    const qsizetype split = choice % (rest.size() + 1);
    const QByteArray body = rest.left(split) + libraryPart() + rest.mid(split);
    QByteArray length(4, '\0');
    qToBigEndian(quint32(body.size()), length.data());
    load(QByteArray("HXZT2000") + length + body);
    return 0;
}
