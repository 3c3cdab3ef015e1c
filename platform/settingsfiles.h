#pragma once
// Every settings file the system reads goes through here: the editor's own store, and Qt's own
// settings, which Qt's file dialog reads as it opens and writes as it closes. QSettings opens its
// files with an ordinary open and reads them whole, so a FIFO in the place of one would block the
// start or a dialog until some program writes to it, and a device would be read without end.
// Each file is looked at first, as every file of ours is (regularfile.h). One that is not a
// regular file (or whose read would wait, or that is past the bound) is left alone: it is
// neither read nor written, a line on the standard error says so once, and the settings are kept
// for the session only, in a folder of the process's own.

#include <QSettings>
#include <QString>
#include <QStringList>

#include <memory>

namespace KtPlatform {

// The files QSettings(format, scope, organisation, application) reads, most particular first.
QStringList settingsFiles(QSettings::Format format, QSettings::Scope scope,
                          const QString& organisation, const QString& application);

// Why the settings file `path` is not read, as the system says it; empty when it may be read.
// A file that does not exist, or that this user may not read, is read: QSettings reads no byte
// of it and waits for nothing. The lock file QSettings makes beside it as it writes it
// ("<path>.lock") is looked at too: QSettings reads one it finds there, and waits for it to go,
// without end, so one that is not a regular file (a FIFO, a folder) refuses the settings file.
QString settingsFileRefusal(const QString& path);

// The settings QSettings(format, scope, organisation, application) gives; where one of their
// files is refused, settings of the session's own in their place, which start empty.
std::unique_ptr<QSettings> openSettings(QSettings::Format format, QSettings::Scope scope,
                                        const QString& organisation, const QString& application);

// While it lives, Qt's own settings (those of "QtProject") are the session's own where one of
// their files is refused: QSettings's folders point to the session's folder meanwhile. Only for
// the short steps that read or write them (a file dialog made or destroyed), on the thread that
// shows dialogs.
class TQtOwnSettings {
public:
    TQtOwnSettings();
    ~TQtOwnSettings();
    TQtOwnSettings(const TQtOwnSettings&) = delete;
    TQtOwnSettings& operator=(const TQtOwnSettings&) = delete;

    // Whether they are the session's own while this lives.
    bool replaced() const { return m_replaced; }

private:
    bool m_replaced = false;
    QString m_userFolder;
    QString m_systemFolder;
};

} // namespace KtPlatform
