#include "hostwindow.h"

#include <QMutex>
#include <QString>
#include <QtGlobal>

#include <utility>

namespace KtPlatform {

namespace {

QMutex s_lock;
std::function<void()> s_lastWords;
QtMessageHandler s_previous = nullptr;
bool s_installed = false;

// Qt's xcb platform says this just before it calls exit(1) on a broken connection.
bool tellsOfABrokenConnection(QtMsgType type, const QString& message)
{
    return type == QtWarningMsg && message.startsWith(QLatin1String("The X11 connection broke"));
}

void passOn(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    QtMessageHandler previous = nullptr;
    std::function<void()> lastWords;
    {
        QMutexLocker locker(&s_lock);
        previous = s_previous;
        if (tellsOfABrokenConnection(type, message))
            lastWords = std::exchange(s_lastWords, {});
    }
    // The line stays in the log: it says why the session ended.
    if (previous)
        previous(type, context, message);
    if (lastWords)
        lastWords();
}

} // namespace

void whenDisplayIsLost(std::function<void()> lastWords)
{
    QMutexLocker locker(&s_lock);
    s_lastWords = std::move(lastWords);
    // Installed once for the process: the handler after it (Qt's own) stays what it was.
    if (!s_installed) {
        s_installed = true;
        s_previous = qInstallMessageHandler(&passOn);
    }
}

} // namespace KtPlatform
