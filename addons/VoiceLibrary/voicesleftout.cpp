/*
 * Finds a bank's size by asking for voice names, and works out how many written voices fell past
 * its end.
 */
#include "voicesleftout.h"

#include "dialogs.h"
#include "iquarnvoicedata.h"

#include <QCoreApplication>

#include <algorithm>
#include <climits>

int bankVoiceCount(IQuarnVoiceData& data, short bank)
{
    QString category;
    short count = 0;
    while (count < SHRT_MAX && !data.voiceNameCategory(bank, count, category).isNull())
        ++count;
    return count;
}

void tellVoicesLeftOut(QWidget* parent, int voices, int dest, int bankVoices)
{
    // `voices` must not be negative. Ten voices from 120 on in a bank of 128: 128 - 120 = 8 fit, 2
    // are left out. The clamp makes a `dest` past the end leave out all, and a roomy bank none.
    const int leftOut = voices - std::clamp(bankVoices - dest, 0, voices);
    if (leftOut <= 0)
        return;
    const QString text = leftOut == 1
        ? QCoreApplication::translate("VoiceLibrary",
                                      "1 voice did not fit before the end of the bank and was "
                                      "left out.")
        : QCoreApplication::translate("VoiceLibrary",
                                      "%1 voices did not fit before the end of the bank and were "
                                      "left out.")
              .arg(leftOut);
    NS_Utilities::CDialogs::current().notice(
        QMessageBox::Information, parent,
        QCoreApplication::translate("@default", "KT5/KT7 Editor"), text);
}
