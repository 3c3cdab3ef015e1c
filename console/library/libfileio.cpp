/*
 * Routes file writes through one replaceable function and saves files by way of a replacement
 * object that is committed or cancelled as a whole. SaveFile() hands the caller's writer an open
 * device; a writer that calls WriteAll() there goes through the function set by
 * SetWriteFunction(), or through writeWhole() when none is set. The remaining helpers stand alone
 * and share no state with these.
 */
#include "libfileio.h"

#include "inifilejob.h"
#include "libfilerecords.h"

#include "carbonservices.h"
#include "replacedfile.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QIODevice>

namespace LibFileIO {

namespace {

WriteFunction& writeFunction()
{
    // Built at the first call, so a function can be set even before main() runs.
    static WriteFunction function;
    return function;
}

} // namespace

void SetFinderTypeAndCreator(const QString& path, uint32_t type, uint32_t creator)
{
    FSSpec file;
    FInfo info;
    // Reading the existing information first keeps its other fields when the changed record is
    // written back.
    if (qt_mac_create_fsspec(path, &file) == noErr && FSpGetFInfo(&file, &info) == noErr) {
        info.fdType = type;
        info.fdCreator = creator;
        FSpSetFInfo(&file, &info);
    }
}

void SetWriteFunction(WriteFunction write)
{
    writeFunction() = std::move(write);
}

bool WriteAll(QIODevice& device, const char* data, qint64 length)
{
    const WriteFunction& write = writeFunction();
    // A set function must report exactly `length`; a smaller count is a failure and is not retried
    // here.
    return write ? write(device, data, length) == length
                 : KtPlatform::writeWhole(device, data, length);
}

bool SaveFile(const QString& path, const std::function<bool(QFileDevice&)>& write, QString* cause)
{
    KtPlatform::TReplacedFile file(path);
    bool saved = file.open();
    // A writer's refusal cancels the replacement, and the && below then skips commit().
    if (saved && !write(file.device())) {
        file.cancel();
        saved = false;
    }
    saved = saved && file.commit();
    if (cause)
        *cause = saved ? QString() : file.cause();
    return saved;
}

WaitCursor::WaitCursor()
    : m_shown(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
{
    // Override cursors form a stack, so m_shown makes the destructor pop just what was pushed
    // here.
    if (m_shown)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

WaitCursor::~WaitCursor()
{
    if (m_shown)
        QGuiApplication::restoreOverrideCursor();
}

bool ReadCommonTexts(CIniFileJob& job, COMMON_INFO& common)
{
    struct Text {
        const char* key;
        QString COMMON_INFO::*member;
    };
    static constexpr Text kTexts[] = {{"file_extension", &COMMON_INFO::file_extension},
                                      {"file_filter_w", &COMMON_INFO::file_filter_w},
                                      {"file_filter_r", &COMMON_INFO::file_filter_r}};
    char value[CIniFileJob::kValueSize];
    if (!job.GetSection("libraryfile_Com"))
        return false;
    // A missing key ends the loop, but texts read before it stay in `common`.
    for (const Text& text : kTexts) {
        if (!job.GetItem(text.key, value))
            return false;
        common.*text.member = QString::fromLatin1(value);
    }
    return true;
}

} // namespace LibFileIO
