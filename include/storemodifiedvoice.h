#pragma once
// Before something replaces the edit buffer (opening a voice from the library, opening a library
// file, a new document), an edit that was not stored is offered for storing, so that no edit is
// lost unasked.

#include "dialogs.h"
#include "iclientservices.h"
#include "iquarnvoicedata.h"
#include "moduleguids.h"

#include <QCoreApplication>
#include <QPointer>

class QWidget;

// True when the edit buffer may be replaced: it holds no unstored edit, the answer was No (the
// edit is dropped), or Yes and the store dialog stored it. False on Cancel or Escape, when the
// store dialog stored nothing, and when the console's document went away meanwhile. The
// question goes over `parent`.
//
// While comparing, the edit buffer holds the stored voice, not the edit: compare mode is left
// first as COMPARE off leaves it, the edit back in the edit buffer and sent to the instrument
// (a send that is stopped or refused is said as COMPARE off says it). So the question is about
// the edit, Yes can store it, and whatever the answer the instrument plays what the window shows.
inline bool editBufferMayBeReplaced(IMemAPI& console, IClientServices* services, QWidget* parent)
{
    IQuarnVoiceData* data = voiceDataOf(&console);
    if (!data)
        return false;
    const QPointer<QObject> document(console.MAPI_qself());
    if (data->compareMode()) {
        data->setCompareMode(false);
        if (!document)
            return false;
    }
    if (!data->isEditBufferDirty())
        return true;
    const QMessageBox::StandardButton answer = NS_Utilities::CDialogs::current().message(
        QMessageBox::Warning, parent, QCoreApplication::translate("@default", "Store Voice"),
        QCoreApplication::translate("@default", "Store the modified voice?"),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (answer == QMessageBox::No)
        return true;
    if (answer != QMessageBox::Yes || !services)
        return false;
    QWidget* window = nullptr;
    services->CS_openEditor(DialogsModule::guid, DialogsModule::kStoreDialogEditor, &window,
                            nullptr, true);
    return document && !data->isEditBufferDirty();
}
