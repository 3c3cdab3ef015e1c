// The classes the generated forms may name, one line each. A control class joins when it
// exists; rows naming a class that is not listed here are reported by the builder and skipped.

#include "formbuilder.h"

#include "dial.h"
#include "fader.h"
#include "hotspotlabel.h"
#include "labeldisplay.h"
#include "nameeditor.h"
#include "onoffbutton.h"
#include "pixmapswitcher.h"
#include "popup.h"
#include "pulldownmenu.h"
#include "radiobutton.h"
#include "statedisplaywidget.h"
#include "tabwidget.h"
#include "textslider.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QStackedWidget>
#include <QTabWidget>

namespace NS_Forms {
namespace {

// Controls take the Qt 3 style (parent, name) constructor and decide about the name themselves.
template <class Control> QWidget* createControl(QWidget* parent, const char* name)
{
    return new Control(parent, name);
}

template <class QtWidget> QWidget* createQtWidget(QWidget* parent, const char* name)
{
    auto* widget = new QtWidget(parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The Qt 3 button group was a framed widget; here a group box holds the exclusive group.
QWidget* createButtonGroup(QWidget* parent, const char* name)
{
    QWidget* box = createQtWidget<QGroupBox>(parent, name);
    new QButtonGroup(box);
    return box;
}

// The Qt 3 button group without its frame (line width 0): a plain strip painted in its palette's
// background, holding the exclusive group. No title.
QWidget* createButtonStrip(QWidget* parent, const char* name)
{
    auto* strip = static_cast<QFrame*>(createQtWidget<QFrame>(parent, name));
    strip->setLineWidth(0);
    strip->setAutoFillBackground(true);
    new QButtonGroup(strip);
    return strip;
}

const TFormClass kFormClasses[] = {
    {"QWidget", &createQtWidget<QWidget>},
    {"QFrame", &createQtWidget<QFrame>},
    {"QStackedWidget", &createQtWidget<QStackedWidget>},
    {"QTabWidget", &createQtWidget<QTabWidget>},
    {"QButtonGroup", &createButtonGroup},
    {"QButtonStrip", &createButtonStrip},
    {"CDial", &createControl<CDial>},
    {"CFader", &createControl<CFader>},
    {"CHotspotLabel", &createControl<CHotspotLabel>},
    {"CLabelDisplay", &createControl<CLabelDisplay>},
    {"CNameEditor", &createControl<CNameEditor>},
    {"COnOffButton", &createControl<COnOffButton>},
    {"CPixmapSwitcher", &createControl<CPixmapSwitcher>},
    {"CPopup", &createControl<CPopup>},
    {"CPullDownMenu", &createControl<CPullDownMenu>},
    {"CRadioButton", &createControl<CRadioButton>},
    {"CTabWidget", &createControl<CTabWidget>},
    {"CTextSlider", &createControl<CTextSlider>},
    {"StateDisplayWidget", &createControl<StateDisplayWidget>},
    {"QLabel", &createQtWidget<QLabel>},
};

} // namespace

std::span<const TFormClass> formClasses() { return kFormClasses; }

} // namespace NS_Forms
