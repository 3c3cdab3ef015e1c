#pragma once
// Points this process's user settings into a temporary folder, so that no test reads or writes
// the user's own settings.

#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

class TemporaryUserSettings {
public:
    bool redirect()
    {
        QStandardPaths::setTestModeEnabled(true);
        if (!m_folder.isValid())
            return false;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_folder.path());
        return true;
    }

private:
    QTemporaryDir m_folder;
};
