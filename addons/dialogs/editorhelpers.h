#pragma once
// What the editors of the dialogs add-on share: the answer to EX_module.

#include "genericeditorplugin.h"
#include "imemapi.h"
#include "iquarnvoicedata.h"
#include "resultcodes.h"

#include <QObject>

namespace DialogsEditors {

// EX_module of an editor: the add-on that made it.
inline HRESULT moduleOf(IGenericEditorPluginInterface* addOn, IGenericEditorPluginInterface** out)
{
    if (!out)
        return KtResult::Failure;
    *out = addOn;
    return addOn ? KtResult::Ok : KtResult::Failure;
}

} // namespace DialogsEditors
