#pragma once
// The transmissions of compare mode: entering it sends the stored voice the edit buffer came
// from, leaving it sends the edit buffer back. Without a stored source voice there is nothing to
// enter with, and the first answers so: its progress window is then not shown. The second always
// sends.

#include "dialogsextensions.h"

// Sends the stored voice that the edit buffer was loaded from.
class MonitorVoiceAction final : public ITransmitAction {
public:
    bool Transmit(IMemAPI* console) override;
};

// Sends the edit buffer, also one without a stored voice.
class MonitorEditVoiceAction final : public ITransmitAction {
public:
    bool Transmit(IMemAPI* console) override;
};
