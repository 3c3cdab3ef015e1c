#pragma once
// What the bulk dialog tests on the real console share: the dialogs made as the add-on makes
// them, and the console's document object.

#include "bulktestsupport.h"
#include "consolerig.h"
#include "dialogsextensions.h"
#include "quarnimemapiqobject.h"

template <class Form>
Form* makeDialog(IMemAPI* console, const char* name)
{
    auto* dialog = new DialogsIEditorExtensions<Form>(nullptr, nullptr, nullptr, name);
    dialog->EX_postInitialize(console);
    return dialog;
}

inline QuarnIMemAPIQObject* documentOf(const ConsoleRig& rig) { return rig.console->qself(); }
