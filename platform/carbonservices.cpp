#include "carbonservices.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QThread>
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

// Where a handler that started and then failed is reported, while a TLateOpenFailure lives on
// this thread.
thread_local const KtPlatform::TLateOpenFailure::Report* t_lateOpenFailure = nullptr;

// xdg-open run for one document. It may wait until the viewer it started ends, so it is not
// waited for; when it is ended first (the plug-in's end), it is ended without a report.
class THandlerProcess : public QProcess {
public:
    using QProcess::QProcess;
    ~THandlerProcess() override
    {
        disconnect();
        if (state() != NotRunning) {
            kill();
            waitForFinished();
        }
    }
};

// The parent of the running handlers' watchers: the plug-in's, ended with it
// (KtPlatform::endDocumentHandlers), never the application's, which may outlive the plug-in.
QObject* s_handlerWatchers = nullptr;

// xdg-open's exit code when it found no program for the document's kind.
constexpr int kXdgOpenNoProgram = 3;

// Opens the document with xdg-open, whose exit says whether a program took it: a failure (no
// program for the document's kind, or one that failed, or xdg-open ending abnormally) is reported
// to the current TLateOpenFailure once xdg-open has ended. False when xdg-open cannot be
// started. Off the application's thread, where no event loop would see it end, it runs detached,
// unwatched.
bool openWithXdgOpen(const QString& document)
{
    const QString program = QStringLiteral("xdg-open");
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread())
        return QProcess::startDetached(program, {document});
    if (!s_handlerWatchers)
        s_handlerWatchers = new QObject;
    auto* process = new THandlerProcess(s_handlerWatchers);
    process->setProgram(program);
    process->setArguments({document});
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    const KtPlatform::TLateOpenFailure::Report failed =
        t_lateOpenFailure ? *t_lateOpenFailure : KtPlatform::TLateOpenFailure::Report();
    QObject::connect(process, &QProcess::finished, process,
                     [process, failed](int exitCode, QProcess::ExitStatus status) {
                         process->deleteLater();
                         if (!failed || (status == QProcess::NormalExit && exitCode == 0))
                             return;
                         if (status != QProcess::NormalExit)
                             failed(kLSUnknownErr, QStringLiteral("xdg-open ended abnormally"));
                         else if (exitCode == kXdgOpenNoProgram)
                             failed(kLSApplicationNotFoundErr, QString());
                         else
                             failed(kLSUnknownErr,
                                    QStringLiteral("xdg-open ended with exit code %1").arg(exitCode));
                     });
    process->start();
    if (process->waitForStarted())
        return true;
    delete process;
    return false;
}

} // namespace

namespace KtPlatform {

TLateOpenFailure::TLateOpenFailure(Report failed)
    : m_failed(std::move(failed)), m_outer(t_lateOpenFailure)
{
    t_lateOpenFailure = &m_failed;
}

TLateOpenFailure::~TLateOpenFailure()
{
    t_lateOpenFailure = m_outer;
}

void endDocumentHandlers()
{
    delete s_handlerWatchers;
    s_handlerWatchers = nullptr;
}

} // namespace KtPlatform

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
        // The desktop's handler: xdg-open, which tells whether a program took the document; where
        // there is none, Qt's services of the platform (offscreen: none).
        opened = openWithXdgOpen(document);
        if (!opened && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            opened = QDesktopServices::openUrl(QUrl::fromLocalFile(document));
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
