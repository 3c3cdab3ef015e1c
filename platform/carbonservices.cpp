#include "carbonservices.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QUrl>

#include <array>
#include <cerrno>
#include <sys/xattr.h>

namespace {

const char kFinderInfoAttribute[] = "user.com.apple.FinderInfo";
constexpr int kFinderInfoSize = 32;

struct Seams {
    QMutex mutex;
    std::function<UInt32()> modifiers;
    SInt32 systemVersion = -1;
    std::function<bool(const QString&)> opener;
};

Seams& seams()
{
    static Seams s;
    return s;
}

void putBigEndian(uint8_t* to, uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i, value >>= 8)
        to[i] = static_cast<uint8_t>(value);
}

uint32_t getBigEndian(const uint8_t* from, int bytes)
{
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = value << 8 | from[i];
    return value;
}

UInt32 modifiersFromQt(Qt::KeyboardModifiers held)
{
    UInt32 bits = 0;
    if (held & Qt::ShiftModifier)
        bits |= shiftKey;
    if (held & Qt::ControlModifier)
        bits |= controlKey;
    if (held & Qt::AltModifier)
        bits |= optionKey;
    if (held & Qt::MetaModifier)
        bits |= cmdKey;
    return bits;
}

} // namespace

UInt32 GetCurrentEventKeyModifiers()
{
    {
        Seams& s = seams();
        QMutexLocker lock(&s.mutex);
        if (s.modifiers)
            return s.modifiers();
    }
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return 0;
    return modifiersFromQt(QGuiApplication::queryKeyboardModifiers());
}

OSErr Gestalt(OSType selector, SInt32* response)
{
    if (!response)
        return paramErr;
    if (selector != gestaltSystemVersion)
        return gestaltUndefSelectorErr;
    Seams& s = seams();
    QMutexLocker lock(&s.mutex);
    *response = s.systemVersion >= 0 ? s.systemVersion : kKtReportedSystemVersion;
    return noErr;
}

OSStatus LSOpenCFURLRef(CFURLRef url, CFURLRef* launchedURL)
{
    if (launchedURL)
        *launchedURL = nullptr;
    if (!url)
        return paramErr;
    // Only documents of the file system are opened here.
    FSRef file;
    if (!CFURLGetFSRef(url, &file))
        return fnfErr;
    const QString document = file.path;
    std::function<bool(const QString&)> opener;
    {
        Seams& s = seams();
        QMutexLocker lock(&s.mutex);
        opener = s.opener;
    }
    bool opened = false;
    if (opener) {
        opened = opener(document);
    } else {
        // The desktop's handler: through Qt where its platform opens documents (under X it runs
        // xdg-open itself), else through xdg-open, which offscreen Qt leaves alone.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            opened = QDesktopServices::openUrl(QUrl::fromLocalFile(document));
        if (!opened)
            opened = QProcess::startDetached(QStringLiteral("xdg-open"), {document});
    }
    return opened ? noErr : kLSApplicationNotFoundErr;
}

OSErr qt_mac_create_fsspec(const QString& path, FSSpec* spec)
{
    if (!spec || path.isEmpty())
        return paramErr;
    spec->path = QFileInfo(path).absoluteFilePath();
    return noErr;
}

OSErr FSpGetFInfo(const FSSpec* spec, FInfo* info)
{
    if (!spec || !info)
        return paramErr;
    if (!QFileInfo(spec->path).isFile())
        return fnfErr;
    std::array<uint8_t, kFinderInfoSize> raw{};
    const QByteArray name = QFile::encodeName(spec->path);
    const ssize_t got = getxattr(name.constData(), kFinderInfoAttribute, raw.data(), raw.size());
    if (got < 0 && errno != ENODATA)
        return ioErr;
    *info = FInfo{};
    if (got >= 10) {
        info->fdType = getBigEndian(raw.data(), 4);
        info->fdCreator = getBigEndian(raw.data() + 4, 4);
        info->fdFlags = static_cast<UInt16>(getBigEndian(raw.data() + 8, 2));
    }
    return noErr;
}

OSErr FSpSetFInfo(const FSSpec* spec, const FInfo* info)
{
    if (!spec || !info)
        return paramErr;
    if (!QFileInfo(spec->path).isFile())
        return fnfErr;
    const QByteArray name = QFile::encodeName(spec->path);
    // Keep the bytes beyond type, creator and flags as they are.
    std::array<uint8_t, kFinderInfoSize> raw{};
    if (getxattr(name.constData(), kFinderInfoAttribute, raw.data(), raw.size()) < 0 && errno != ENODATA)
        return ioErr;
    putBigEndian(raw.data(), info->fdType, 4);
    putBigEndian(raw.data() + 4, info->fdCreator, 4);
    putBigEndian(raw.data() + 8, info->fdFlags, 2);
    return setxattr(name.constData(), kFinderInfoAttribute, raw.data(), raw.size(), 0) == 0 ? noErr : ioErr;
}

namespace KtPlatform {

void setKeyModifiersSource(std::function<UInt32()> source)
{
    Seams& s = seams();
    QMutexLocker lock(&s.mutex);
    s.modifiers = std::move(source);
}

void setSystemVersionForTesting(SInt32 version)
{
    Seams& s = seams();
    QMutexLocker lock(&s.mutex);
    s.systemVersion = version;
}

void setDocumentOpener(std::function<bool(const QString&)> opener)
{
    Seams& s = seams();
    QMutexLocker lock(&s.mutex);
    s.opener = std::move(opener);
}

} // namespace KtPlatform
