#include "monitoractions.h"

#include "imemapi.h"
#include "iquarnvoicedata.h"

#include <optional>

namespace {

struct TSourceVoice {
    IQuarnVoiceData* data;
    short bank;
    short voice;
};

// The stored voice the edit buffer was loaded from. None without the console's voice data, and
// none when the edit buffer holds no stored voice: the console then reports bank and voice 0 (or
// a category index), and sending that would put an unrelated voice into the instrument.
std::optional<TSourceVoice> sourceVoiceOf(IMemAPI* console)
{
    IQuarnVoiceData* data = voiceDataOf(console);
    if (!data)
        return std::nullopt;
    TSourceVoice source{data, 0, 0};
    bool noSource = true;
    data->getEditBufferVoice(source.bank, source.voice, noSource);
    if (noSource)
        return std::nullopt;
    return source;
}

} // namespace

bool MonitorVoiceAction::Transmit(IMemAPI* console)
{
    const auto source = sourceVoiceOf(console);
    if (source)
        source->data->monitorVoice(source->bank, source->voice);
    return source.has_value();
}

// Compare mode ends: the edit buffer goes back whatever it holds. Its stored voice may have been
// written over while comparing (a paste, a drop), which leaves the edit buffer without one; the
// instrument still holds the compared voice and must get the edits all the same.
bool MonitorEditVoiceAction::Transmit(IMemAPI* console)
{
    IQuarnVoiceData* data = voiceDataOf(console);
    if (!data)
        return false;
    short bank = 0;
    short voice = 0;
    bool noSource = true;
    data->getEditBufferVoice(bank, voice, noSource);
    data->monitorEditBuffVoice(bank, voice);
    return true;
}
