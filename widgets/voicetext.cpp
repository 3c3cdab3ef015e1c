/*
 * Unpacks a voice number and joins the looked-up names into a two-line text; 0x010203 gives MSB 1,
 * LSB 2 and program 3, shown as "004".
 */
#include "voicetext.h"

#include "iquarnvoicedata.h"

namespace NS_VoiceText {

QString voiceText(IQuarnVoiceData& data, int voiceNumber)
{
    const int msb = (voiceNumber >> 16) & 0xFF;
    const int lsb = (voiceNumber >> 8) & 0xFF;
    const int program = voiceNumber & 0xFF;
    QString category;
    // This call also fills category, so it must precede the joining.
    const QString name =
        data.voiceNameAndCategory(short(msb), short(lsb), short(program), category);
    return data.shortBankName(msb, lsb) + QLatin1Char(' ') +
           QString::asprintf("%03d", program + 1) + QLatin1Char(' ') + category +
           QLatin1Char('\n') + name;
}

} // namespace NS_VoiceText
