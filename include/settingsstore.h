#pragma once
// The editor's older configuration store, which the readers of the preferences fall back to.
// Every library that reads or writes it opens it through open() below, with these keys.

#include "settingsfiles.h"

#include <QSettings>
#include <QString>

#include <memory>

namespace SettingsStore {

inline constexpr QSettings::Format kFormat = QSettings::NativeFormat;
// The user's store, as the port accessors keep it (a system-wide store is not writable for a
// user here); reading it also finds a machine-wide store's keys.
inline constexpr QSettings::Scope kScope = QSettings::UserScope;
inline const QString kOrganisationDomain = QStringLiteral("kpeditor.quarn.com");
inline const QString kProduct = QStringLiteral("KT5_7_PTE") + QStringLiteral(" Quarn Editor");

// Keys, built when a library that includes this header loads.
inline const QString kConsoleID = QStringLiteral("ConsoleID");
inline const QString kDumpTransmitInterval = QStringLiteral("DumpTransmitInterval");
inline const QString kVerticalDials = QStringLiteral("VerticalDials");
inline const QString kInPort = QStringLiteral("InPort");
inline const QString kInGuid = QStringLiteral("InGuid");
inline const QString kOutPort = QStringLiteral("OutPort");
inline const QString kOutGuid = QStringLiteral("OutGuid");
inline const QString kInRPort = QStringLiteral("InRPort");
inline const QString kInRGuid = QStringLiteral("InRGuid");
inline const QString kOutRPort = QStringLiteral("OutRPort");
inline const QString kOutRGuid = QStringLiteral("OutRGuid");
inline const QString kMidiCh = QStringLiteral("MidiCh");
inline const QString kVoiceSeachMode = QStringLiteral("VoiceSeachMode");

// The store, as every settings file is read (platform/settingsfiles.h): one that is not a
// regular file is left alone, and the session keeps settings of its own.
inline std::unique_ptr<QSettings> open()
{
    return KtPlatform::openSettings(kFormat, kScope, kOrganisationDomain, kProduct);
}

} // namespace SettingsStore
