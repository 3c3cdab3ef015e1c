#pragma once
// The value lists of a form's selectors and pull-down menus, made from the console: the display
// text of every value of the control's parameter, from its minimum to its maximum.

#include "memproxy.h"

#include <QList>
#include <QString>

class IMemAPI;
class QWidget;

namespace NS_SelectorLists {

// The range of a bound control's parameter; false, leaving the bounds alone, when the control
// is unbound.
bool rangeOf(TMemProxy* control, int& minimum, int& maximum);

// Each value's display text followed by ";". Empty without a console; a control whose address
// did not resolve gets the text of the one value 0.
QString valueListFromMemAPI(IMemAPI* memapi, TMemProxy& control);

// Gives the control its value list through its list setter, then shows the current value.
template <class Control>
void fillLabelsFromMemAPI(IMemAPI* memapi, Control* control,
                          void (Control::*setter)(const QString&))
{
    if (!control)
        return;
    (control->*setter)(valueListFromMemAPI(memapi, *control));
    control->process(nullptr, 0, 0);
    control->update();
}

// Fills every pull-down menu and then every selector below root (hidden ones too), except the
// selectors that keep labels of their own. Nothing without a console.
void fillSelectorsFromMemAPI(QWidget* root, IMemAPI* memapi,
                             const QList<const QWidget*>& keepOwnLabels = {});

} // namespace NS_SelectorLists
