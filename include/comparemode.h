#pragma once
// Compare mode as the user switches it (the tool bar's Compare button, the voice library's
// Compare command). Compare mode compares the edit buffer with the stored voice it came from. A
// voice that was never stored (a fresh edit buffer, or one received from the instrument) has
// none: compare mode then stays off, and a notice that waits for no answer says why (an audition
// ends all the same).
// While comparing, Store is unavailable: the edit buffer holds the compared voice, and storing it
// would write that old voice over the stored one while the edits wait in the compare cache.

#include "dialogs.h"
#include "iquarnvoicedata.h"

#include <QCoreApplication>
#include <QPointer>

class QWidget;

// The notice that a voice never stored has nothing to compare with; it goes once the voice is
// stored.
inline QString nothingToCompareText()
{
    return QCoreApplication::translate(
        "@default", "Nothing to compare with: this voice is not stored in the library.");
}

// Switches compare mode to the opposite of its state; the notice goes over `parent`, and not at
// all once `parent` has gone during the audition's send.
inline void switchCompareMode(IQuarnVoiceData& data, QWidget* parent)
{
    if (!data.compareMode()) {
        short bank = 0;
        short voice = 0;
        bool notStored = true;
        data.getEditBufferVoice(bank, voice, notStored);
        if (notStored) {
            const QPointer<QWidget> over(parent);
            // The person turned to the edit: an audition ends as COMPARE's sends would end it.
            data.endAudition(AuditionEnd::Any);
            if (parent && !over)
                return;
            NS_Utilities::CDialogs::current().notice(
                QMessageBox::Information, over,
                QCoreApplication::translate("@default", "KT5/KT7 Editor"), nothingToCompareText());
            return;
        }
    }
    data.setCompareMode(!data.compareMode());
}

// Whether the edit buffer may be stored now; while comparing it may not, and a notice that waits
// for no answer says why (over `parent`). Every way to the store dialog passes here.
inline bool storeAvailable(IQuarnVoiceData& data, QWidget* parent)
{
    if (!data.compareMode())
        return true;
    NS_Utilities::CDialogs::current().notice(
        QMessageBox::Information, parent,
        QCoreApplication::translate("@default", "KT5/KT7 Editor"),
        QCoreApplication::translate(
            "@default", "Store is not available while comparing: switch Compare off first."));
    return false;
}
