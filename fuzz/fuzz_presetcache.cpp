// The preset-voice cache reader of the voice memory on the installed definition set. Each input
// is read twice: as the cache file itself, and as damage done to a valid cache of the model
// (about 860 KB, too large to reach from the seeds alone); see KtFuzz::damaged.

#include "prmctrl.h"

#include "fuzzsupport.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

QString writeCache(const QByteArray& bytes)
{
    const QString path = folder().filePath(QStringLiteral("presetcache"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
    return path;
}

// The cache the model writes of its own preset voices.
const QByteArray& validCache()
{
    static const QByteArray bytes = [] {
        const QString path = folder().filePath(QStringLiteral("valid"));
        KtFuzz::model().StorePresetVoice(path);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            std::abort();
        return file.readAll();
    }();
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    validCache();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CPrmCtrl& model = KtFuzz::model();
    KtFuzz::Input in(data, size);
    model.LoadPresetVoice(writeCache(in.rest()));
    KtFuzz::Input edits(data, size);
    model.LoadPresetVoice(writeCache(KtFuzz::damaged(validCache(), edits)));
    return 0;
}
