/*
 * Hands the shared form frame the drum window's rows, defaults and focus chain; the frame keeps a
 * reference, so the description has static storage.
 */
#include "drumctrlset.h"

#include "drumctrlsetrows.h"

namespace {
const TCtrlSetFormDescription kDescription{
    NS_DrumCtrlSetForm::kContext,        NS_DrumCtrlSetForm::kWindowSize,
    NS_DrumCtrlSetForm::kBackground,     "Control Set",
    &NS_DrumCtrlSetForm::rows,           &NS_DrumCtrlSetForm::classDefaults,
    &NS_DrumCtrlSetForm::focusChain};
} // namespace

Drum_CtrlSet::Drum_CtrlSet(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : CCtrlSetForm(parent, name, flags, kDescription)
{
}
