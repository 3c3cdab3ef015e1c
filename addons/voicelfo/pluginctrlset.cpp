/*
 * Hands the shared controller-set frame the board form's constants and row functions; the
 * constructor adds nothing else, so the layout is changed in those rows.
 */
#include "pluginctrlset.h"

#include "pluginctrlsetrows.h"

namespace {
const TCtrlSetFormDescription kDescription{
    NS_PluginCtrlSetForm::kContext,        NS_PluginCtrlSetForm::kWindowSize,
    NS_PluginCtrlSetForm::kBackground,     "Control Set",
    &NS_PluginCtrlSetForm::rows,           &NS_PluginCtrlSetForm::classDefaults,
    &NS_PluginCtrlSetForm::focusChain};
} // namespace

Plugin_CtrlSet::Plugin_CtrlSet(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : CCtrlSetForm(parent, name, flags, kDescription)
{
}
