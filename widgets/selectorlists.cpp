/*
 * Gives the pull-down menus and pop-ups below a root widget their lists of names, each through its
 * own setter. Such a list holds one display text for every value in the parameter's range, each
 * followed by a semicolon.
 */
#include "selectorlists.h"

#include "imemapi.h"
#include "popup.h"
#include "pulldownmenu.h"

#include <QWidget>

namespace NS_SelectorLists {

bool rangeOf(TMemProxy* control, int& minimum, int& maximum)
{
    double value = 0, low = 0, high = 0;
    bool ok = false;
    // On failure the caller's minimum and maximum stay untouched.
    if (!control || !control->getInformation(value, low, high, ok))
        return false;
    // The conversion cuts towards zero: 7.9 becomes 7.
    minimum = int(low);
    maximum = int(high);
    return true;
}

QString valueListFromMemAPI(IMemAPI* memapi, TMemProxy& control)
{
    if (!memapi)
        return QString();
    int minimum = 0;
    int maximum = 0;
    const bool bound = rangeOf(&control, minimum, maximum);
    QString list;
    // A range of 0 to 2 gives three texts. If rangeOf failed, both limits are still 0 and the list
    // is "0;".
    for (int value = minimum; value <= maximum; ++value) {
        QString text;
        // An address that did not resolve is not passed to the console.
        if (bound)
            memapi->MAPI_getDisplayStringForValue(control.channel, 0, &text, nullptr, value, 0,
                                                  control.element, control.param);
        else
            text = QString::number(value);
        list += text + QLatin1Char(';');
    }
    return list;
}

void fillSelectorsFromMemAPI(QWidget* root, IMemAPI* memapi,
                             const QList<const QWidget*>& keepOwnLabels)
{
    if (!root || !memapi)
        return;
    // findChildren searches all levels below root but does not include root itself.
    for (CPullDownMenu* menu : root->findChildren<CPullDownMenu*>())
        fillLabelsFromMemAPI(memapi, menu, &CPullDownMenu::setMenuItemList);
    for (CPopup* selector : root->findChildren<CPopup*>()) {
        if (!keepOwnLabels.contains(selector))
            fillLabelsFromMemAPI(memapi, selector, &CPopup::setLabels);
    }
}

} // namespace NS_SelectorLists
