#pragma once
// Before something replaces the edit buffer (opening a voice from the library, opening a library
// file, a new document), an edit that was not stored is offered for storing, so that no edit is
// lost unasked.

#include "dialogs.h"
#include "iclientservices.h"
#include "iquarnvoicedata.h"
#include "moduleguids.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>

#include <functional>

class QWidget;

// Commands that may replace the edit buffer run one at a time. A command's question, the store
// dialog and the replacement with its send run event loops, in which a second command (the
// second of two quick double clicks, a shortcut's timer) would ask about an edit that the first
// is about to replace, and the first would go on after it. While a command runs, an object of
// this name is a child of the console's document; a command that comes meanwhile waits for that
// object to go and then runs, asking about the edit buffer as it is then. A command whose owner
// goes while it waits is dropped.
inline void replaceEditBufferInTurn(IMemAPI& console, QObject* owner,
                                    const std::function<void()>& command)
{
    static const QString running = QStringLiteral("commandReplacingTheEditBuffer");
    const QPointer<QObject> document(console.MAPI_qself());
    if (!document || !owner)
        return;
    if (QObject* earlier = document->findChild<QObject*>(running, Qt::FindDirectChildrenOnly)) {
        IMemAPI* api = &console;
        QObject::connect(
            earlier, &QObject::destroyed, owner,
            [api, owner, document, command] {
                // The document going takes the earlier command's object with it: nothing runs.
                if (document)
                    replaceEditBufferInTurn(*api, owner, command);
            },
            Qt::QueuedConnection);
        return;
    }
    const QPointer<QObject> turn(new QObject(document));
    turn->setObjectName(running);
    command();
    delete turn;
}

// A field being typed in (a voice name) commits its edit as leaving it does, before a command
// that a key started asks about the edit or replaces it: the question is then about the edit as
// the person sees it, and the typed text does not land on the voice that replaces the edit.
inline void commitFieldBeingTyped()
{
    if (auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget()))
        field->clearFocus();
}

// True when the edit buffer may be replaced: it holds no unstored edit, the answer was No (the
// edit is dropped), or Yes and the store dialog stored it. False on Cancel or Escape, when the
// store dialog stored nothing, and when the console's document or the window `parent` (the
// question goes over it) went away meanwhile. A name being typed is committed first.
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
    const QPointer<QWidget> over(parent);
    commitFieldBeingTyped();
    if (!document)
        return false;
    if (data->compareMode()) {
        data->setCompareMode(false);
        if (!document || (parent && !over))
            return false;
    }
    if (!data->isEditBufferDirty())
        return true;
    const QMessageBox::StandardButton answer = NS_Utilities::CDialogs::current().message(
        QMessageBox::Warning, over, QCoreApplication::translate("@default", "Store Voice"),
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
