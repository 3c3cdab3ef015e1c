#pragma once
// Ids of the preferences (IPrefsQuery) that the console reads and writes.

namespace ConsolePref {

constexpr int kDeviceNumber = 0;
constexpr int kInputPort = 8;     // port identities as QUuid text
constexpr int kOutputPort = 9;
constexpr int kInputPortName = 11;
constexpr int kOutputPortName = 12;
constexpr int kRemoteInputPort = 512;
constexpr int kRemoteOutputPort = 513;
constexpr int kRemoteInputPortName = 514;
constexpr int kRemoteOutputPortName = 515;
constexpr int kBulkTransmitInterval = 516;   // milliseconds
constexpr int kPresetVoicesStored = 518;
constexpr int kMidiChannel = 519;

} // namespace ConsolePref
