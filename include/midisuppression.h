#pragma once
// Suppresses the console's MIDI output for the life of the object (the console counts
// suppressions, so one already in force stays), also when the scope ends by an exception.

#include "iquarnvoicedata.h"

class TMidiSuppression {
public:
    explicit TMidiSuppression(IQuarnVoiceData& data) : m_data(data) { m_data.suppressMIDI(true); }
    ~TMidiSuppression() { m_data.suppressMIDI(false); }
    TMidiSuppression(const TMidiSuppression&) = delete;
    TMidiSuppression& operator=(const TMidiSuppression&) = delete;

private:
    IQuarnVoiceData& m_data;
};
