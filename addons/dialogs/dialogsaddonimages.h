#pragma once
// The dialogs add-on's embedded pictures, served by name from the default image registry for
// as long as the add-on library is loaded. A picture is decoded on its first request.

// Installs the add-on's registry into the default registry; nothing when it is installed.
void qInitImages_kt5_7_pte21_editor_dialogs_addon();
// Removes and deletes the installed registry; nothing when none is installed.
void qCleanupImages_kt5_7_pte21_editor_dialogs_addon();
