#pragma once
// The instrument's arpeggio type values, shared by every window that shows one: preset types
// 0 to 1786, user types 8192 to 8447 (user 1 to 256), any other value no type.

#include <QString>

namespace ArpeggioTypes {

inline constexpr int kLastPreset = 1786;
inline constexpr int kFirstUser = 8192;
inline constexpr int kLastUser = 8447;

// The two lines a type display shows: "Preset\n" and the preset's name (presetName(value)), or
// "User\nUser n"; `outside` for a value in neither range (each window has its own).
template <class PresetName>
QString displayText(int value, PresetName presetName, const QString& outside)
{
    const auto unsignedValue = static_cast<unsigned>(value);
    if (unsignedValue <= unsigned(kLastPreset))
        return QStringLiteral("Preset\n") + presetName(value);
    if (unsignedValue >= unsigned(kFirstUser) && unsignedValue <= unsigned(kLastUser))
        return QStringLiteral("User\nUser ") + QString::number(value - (kFirstUser - 1));
    return outside;
}

} // namespace ArpeggioTypes
