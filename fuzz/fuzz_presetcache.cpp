// The preset-voice cache reader of the voice memory on the installed definition set. Each input
// is read twice, from memory: as the cache itself, and as damage done to a valid cache of the
// model (about 860 KB, too large to reach from the seeds alone). The damage is anchored at the
// cache's fields (KtFuzz::Positions): edit n lands near field n % fields, in the order
//   per preset category: its index, its voice size, its voice count, then each voice's length;
//   then the end of the cache.
// so that edits reach the tests of every category and every voice rather than the voice bytes.

#include "prmctrl.h"
#include "vcemem.h"

#include "fuzzsupport.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>

namespace {

struct ValidCache {
    QByteArray bytes;
    KtFuzz::Positions fields;
};

// The fields of a cache as the reader meets them, up to the first that does not fit.
std::vector<qsizetype> fieldsOf(const QByteArray& cache)
{
    std::vector<qsizetype> fields;
    QDataStream in(cache);
    in.setVersion(QDataStream::Qt_3_3);
    while (!in.atEnd()) {
        const qsizetype at = in.device()->pos();
        qint32 index = 0, size = 0;
        qint8 count = 0;
        in >> index >> size >> count;
        if (in.status() != QDataStream::Ok || size < 0)
            break;
        fields.insert(fields.end(), {at, at + 4, at + 8});
        for (int v = 0; v < static_cast<uint8_t>(count); ++v) {
            fields.push_back(in.device()->pos());
            quint32 length = 0;
            in >> length;
            if (in.skipRawData(size) != size)
                break;
        }
    }
    fields.push_back(cache.size());
    return fields;
}

// The cache the model writes of its own preset voices.
const ValidCache& validCache()
{
    static const ValidCache cache = [] {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("valid"));
        KtFuzz::model().StorePresetVoice(path);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            std::abort();
        ValidCache valid{file.readAll(), {}};
        valid.fields = KtFuzz::Positions(fieldsOf(valid.bytes));
        return valid;
    }();
    return cache;
}

void load(QByteArray& bytes)
{
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    KtFuzz::model().VceMem()->LoadPresetVoiceData(device);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    validCache();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QByteArray bytes;
    KtFuzz::Input whole(data, size);
    whole.copyRest(bytes);
    load(bytes);
    const ValidCache& valid = validCache();
    KtFuzz::Input edits(data, size);
    KtFuzz::damageInto(valid.bytes, bytes, edits, valid.fields);
    load(bytes);
    return 0;
}
