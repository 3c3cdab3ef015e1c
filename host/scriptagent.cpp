// The script agent (scriptagent.h): the host's hands and eyes inside the plug-in's Qt. It knows
// the editor's widgets only by class name and object name, as a person knows them by sight.

#include "scriptagent.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QVariant>
#include <QWheelEvent>
#include <QWidget>

#include <cstdlib>
#include <functional>

namespace {

using KtHost::ScriptAgent;

QWidget* visibleWidget(const std::function<bool(QWidget*)>& fits)
{
    if (!qApp)
        return nullptr;
    for (QWidget* widget : QApplication::allWidgets()) {
        if (widget->isVisible() && fits(widget))
            return widget;
    }
    return nullptr;
}

QWidget* visibleOfClass(const char* className)
{
    return visibleWidget([className](QWidget* widget) { return widget->inherits(className); });
}

std::string valueText(const QWidget* widget)
{
    const QVariant value = widget->property("value");
    return value.isValid() ? value.toString().toStdString() : std::string("?");
}

bool visibleWidgetOfClass(const char* className)
{
    return visibleOfClass(className) != nullptr;
}

QWidget* visibleNamed(const char* objectName)
{
    return visibleWidget([objectName](QWidget* widget) {
        return widget->objectName() == QLatin1String(objectName);
    });
}

bool visibleWidgetNamed(const char* objectName)
{
    return visibleNamed(objectName) != nullptr;
}

bool turn(const char* objectName, int notches, std::string* out)
{
    QWidget* control = visibleNamed(objectName);
    if (!control) {
        *out = std::string("no visible control named ") + objectName;
        return false;
    }
    const std::string before = valueText(control);
    const QPointF centre = QRectF(control->rect()).center();
    const QPointF global = control->mapToGlobal(centre);
    const int step = notches < 0 ? -120 : 120;
    for (int i = 0; i < std::abs(notches); ++i) {
        QWheelEvent wheel(centre, global, QPoint(), QPoint(0, step), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(control, &wheel);
    }
    *out = std::string(control->metaObject()->className()) + " " + objectName + ": value "
        + before + " -> " + valueText(control);
    return true;
}

bool press(const char* className, bool down, std::string* out)
{
    QWidget* target = visibleOfClass(className);
    if (!target) {
        out->clear();
        return false;
    }
    // The lower part of the keys in the middle of the widget: a white key's wide part.
    const QPointF point(target->width() / 2.0 + 0.5, target->height() * 0.85);
    const QPointF global = target->mapToGlobal(point);
    QMouseEvent event(down ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, point, point,
                      global, Qt::LeftButton, down ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
    *out = std::string(down ? "pressed" : "released") + " at (" + std::to_string(int(point.x()))
        + ", " + std::to_string(int(point.y())) + ") of " + target->metaObject()->className()
        + " " + target->objectName().toStdString();
    return true;
}

bool grab(unsigned long window, const char* path, std::string* out)
{
    QPixmap picture;
    QWidget* frame = visibleWidget([](QWidget* widget) {
        return widget->isWindow() && widget->findChild<QMdiArea*>();
    });
    if (window != 0 && QGuiApplication::platformName() == QLatin1String("xcb")) {
        // The screen where the editor fills the host's window, as a person sees it: the X
        // server gives a window's own picture without the parts its children of another depth
        // draw, so the window is not asked for its picture.
        QScreen* screen = QGuiApplication::primaryScreen();
        if (screen && frame) {
            const QPoint corner = frame->mapToGlobal(QPoint(0, 0));
            picture = screen->grabWindow(0, corner.x(), corner.y(), frame->width(), frame->height());
        } else if (screen) {
            picture = screen->grabWindow(WId(window));
        }
    } else if (frame) {
        picture = frame->grab();
    }
    if (picture.isNull()) {
        *out = "nothing to grab: no window holds the editor";
        return false;
    }
    const QString file = QString::fromLocal8Bit(path);
    QDir().mkpath(QFileInfo(file).absolutePath());
    if (!picture.save(file, "PNG")) {
        *out = std::string("cannot write ") + path;
        return false;
    }
    *out = std::string(path) + ", " + std::to_string(picture.width()) + " x "
        + std::to_string(picture.height());
    return true;
}

const ScriptAgent s_agent{&visibleWidgetOfClass, &visibleWidgetNamed, &turn, &press, &grab};

// The editor offers to fetch the instrument's preset voices in a modal dialog of its own shortly
// after its windows open, as long as it does not know them. Its modal loop would hold the host's
// main loop, and with it the script, until someone answers: the script answers it as a person
// who does not want it now, with Close, once the dialog's loop runs.
class FirstUseOfferAnswer;
FirstUseOfferAnswer* s_answer = nullptr;   // a plain pointer: it has nothing to destroy at unload

class FirstUseOfferAnswer : public QObject {
public:
    ~FirstUseOfferAnswer() override { s_answer = nullptr; }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show
            && watched->objectName() == QLatin1String("PresetReceiveDialog")) {
            if (auto* dialog = qobject_cast<QDialog*>(watched))
                QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
        }
        return false;
    }
};

void answerFirstUseOffer()
{
    if (s_answer || !qApp)
        return;
    s_answer = new FirstUseOfferAnswer;
    s_answer->setParent(qApp);
    qApp->installEventFilter(s_answer);
}

// The host unloads the agent while the plug-in's Qt goes on: the filter, whose code is in this
// library, goes first.
__attribute__((destructor)) void stopAnsweringFirstUseOffer()
{
    delete s_answer;
}

} // namespace

extern "C" __attribute__((visibility("default"))) const ScriptAgent* ktHostScriptAgent()
{
    answerFirstUseOffer();
    return &s_agent;
}
