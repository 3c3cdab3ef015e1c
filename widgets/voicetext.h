#pragma once
// The text that names a voice chosen by bank and program, as the drum key windows show a key's
// voice: "<bank> <number> <category>" on the first line, the voice's name on the second.

#include <QString>

class IQuarnVoiceData;

namespace NS_VoiceText {

// voiceNumber: bank MSB in bits 16 to 23, bank LSB in bits 8 to 15, program (from 0) in bits 0
// to 7; the number shows the program from 1 in three digits ("001"). A bank the console does not
// know gives an empty bank, category and name.
QString voiceText(IQuarnVoiceData& data, int voiceNumber);

} // namespace NS_VoiceText
