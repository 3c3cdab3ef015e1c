#pragma once
// What the editors of the dialogs add-on share: the console's voice data and the answer to
// EX_module.

#include "genericeditorplugin.h"
#include "imemapi.h"
#include "iquarnvoicedata.h"
#include "resultcodes.h"

#include <QObject>

namespace DialogsEditors {

// The console's voice data, reached through its document object; null without either.
inline IQuarnVoiceData* voiceDataOf(const IMemAPI* console)
{
    QObject* document = console ? console->MAPI_qself() : nullptr;
    return document ? dynamic_cast<IQuarnVoiceData*>(document) : nullptr;
}

// EX_module of an editor: the add-on that made it.
inline HRESULT moduleOf(IGenericEditorPluginInterface* addOn, IGenericEditorPluginInterface** out)
{
    if (!out)
        return KtResult::Failure;
    *out = addOn;
    return addOn ? KtResult::Ok : KtResult::Failure;
}

} // namespace DialogsEditors
