#pragma once
// The transmissions of compare mode: entering it sends the stored voice the edit buffer came
// from, leaving it sends the edit buffer back. Without a stored source voice neither sends, and
// each answers so: its progress window is then not shown.

#include "dialogsextensions.h"

// Sends the stored voice that the edit buffer was loaded from.
class MonitorVoiceAction final : public ITransmitAction {
public:
    bool Transmit(IMemAPI* console) override;
};

// Sends the edit buffer.
class MonitorEditVoiceAction final : public ITransmitAction {
public:
    bool Transmit(IMemAPI* console) override;
};
