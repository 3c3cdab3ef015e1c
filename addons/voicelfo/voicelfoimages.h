#pragma once
// The LFO add-on's embedded pictures (knob, source buttons, element switches, the four windows'
// backgrounds, the user LFO buttons), served by name from the default image registry for as long
// as the add-on library is loaded.

// Installs the add-on's registry into the default registry; nothing when it is installed.
void qInitImages_kt5_7_pte21_editor_voicelfo_addon();
// Removes and deletes the installed registry; nothing when none is installed.
void qCleanupImages_kt5_7_pte21_editor_voicelfo_addon();
