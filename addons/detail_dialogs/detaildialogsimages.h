#pragma once
// The detail dialogs add-on's embedded pictures (the faders' track and thumb), served by name
// from the default image registry for as long as the add-on library is loaded.

// Installs the add-on's registry into the default registry; nothing when it is installed.
void qInitImages_kt5_7_pte21_editor_detail_dialogs_addon();
// Removes and deletes the installed registry; nothing when none is installed.
void qCleanupImages_kt5_7_pte21_editor_detail_dialogs_addon();
