// The script agent (scriptagent.h): the host's hands and eyes inside the plug-in's Qt. It knows
// the editor's widgets only by class name and object name, as a person knows them by sight.

#include "scriptagent.h"

#include "formbuilder.h"
#include "iclientservices.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QPointer>
#include <QSpinBox>
#include <QTimer>
#include <QUuid>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QVariant>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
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

// A disabled widget (e.g. a control that compare mode greys) takes no input, and neither does a
// read-only field (compare mode greys a voice name so): said at once instead of waiting for what
// the input would have done.
bool refuseDisabled(const QWidget* widget, const char* name, std::string* out)
{
    const auto* line = qobject_cast<const QLineEdit*>(widget);
    const auto* box = qobject_cast<const QAbstractSpinBox*>(widget);
    const bool readOnly = (line && line->isReadOnly()) || (box && box->isReadOnly());
    if (widget->isEnabled() && !readOnly)
        return false;
    *out = std::string(widget->metaObject()->className()) + " " + name + " is disabled";
    return true;
}

bool visibleWidgetOfClass(const char* className)
{
    return visibleOfClass(className) != nullptr;
}

// A widget's name as a script uses it: its object name, or the name of the form row that made
// it when the widget's class does not keep that.
bool hasName(const QObject* object, const char* name)
{
    return object->objectName() == QLatin1String(name)
        || object->property(NS_Forms::kFormRowProperty).toString() == QLatin1String(name);
}

// The window a person sees a widget in: the frame of the workspace's window it lies in, else its
// top-level window.
QWidget* windowOf(QWidget* widget)
{
    for (QWidget* inner = widget; inner; inner = inner->parentWidget()) {
        if (qobject_cast<QMdiSubWindow*>(inner))
            return inner;
    }
    return widget->window();
}

// How near a widget is to the person's attention: inside the active modal dialog (whose input
// alone Qt lets through), then inside the workspace's active window, then inside the active
// top-level window.
int attentionOf(QWidget* widget)
{
    int rank = 0;
    if (QWidget* modal = QApplication::activeModalWidget();
        modal && (modal == widget || modal->isAncestorOf(widget)))
        rank += 4;
    if (auto* frame = qobject_cast<QMdiSubWindow*>(windowOf(widget));
        frame && frame->mdiArea() && frame->mdiArea()->activeSubWindow() == frame)
        rank += 2;
    if (widget->window() == QApplication::activeWindow())
        rank += 1;
    return rank;
}

std::string describe(QWidget* widget, const char* name)
{
    QWidget* window = windowOf(widget);
    if (auto* frame = qobject_cast<QMdiSubWindow*>(window); frame && frame->widget())
        window = frame->widget();
    const QString title = window->windowTitle();
    return std::string(widget->metaObject()->className()) + " " + name + " in "
        + window->metaObject()->className()
        + (title.isEmpty() ? std::string() : " \"" + title.toStdString() + "\"");
}

// The one visible widget with the name that `fits`: of several, the one nearest the person's
// attention. Null when there is none (`why` empty) or no one of several comes first (`why`
// names those that tie).
QWidget* visibleNamed(const char* name, const std::function<bool(QWidget*)>& fits,
                      std::string* why)
{
    why->clear();
    QList<QWidget*> found;
    if (qApp) {
        for (QWidget* widget : QApplication::allWidgets()) {
            if (widget->isVisible() && hasName(widget, name) && fits(widget))
                found.append(widget);
        }
    }
    if (found.size() <= 1)
        return found.isEmpty() ? nullptr : found.front();
    int best = -1;
    QList<QWidget*> first;
    for (QWidget* widget : std::as_const(found)) {
        const int rank = attentionOf(widget);
        if (rank > best)
            first.clear();
        if (rank >= best) {
            best = rank;
            first.append(widget);
        }
    }
    if (first.size() == 1)
        return first.front();
    // Named in a fixed order, whatever order Qt keeps its widgets in.
    std::vector<std::string> names;
    for (QWidget* widget : std::as_const(first))
        names.push_back(describe(widget, name));
    std::sort(names.begin(), names.end());
    *why = std::to_string(names.size()) + " visible widgets are named " + name
        + ", none in the active dialog or window: ";
    for (size_t i = 0; i < names.size(); ++i)
        *why += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return nullptr;
}

QWidget* visibleNamed(const char* name, std::string* why)
{
    return visibleNamed(name, [](QWidget*) { return true; }, why);
}

bool visibleWidgetNamed(const char* objectName, std::string* why)
{
    return visibleNamed(objectName, why) != nullptr;
}

bool turn(const char* objectName, int notches, std::string* out)
{
    QWidget* control = visibleNamed(objectName, out);
    if (!control) {
        if (out->empty())
            *out = std::string("no visible control named ") + objectName;
        return false;
    }
    if (refuseDisabled(control, objectName, out))
        return false;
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

// The window that holds the editor's workspace: the page.
QWidget* pageWindow()
{
    return visibleWidget([](QWidget* widget) {
        return widget->isWindow() && widget->findChild<QMdiArea*>();
    });
}

bool grab(unsigned long window, const char* path, std::string* out)
{
    QPixmap picture;
    QWidget* frame = pageWindow();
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


// ---- opening editors

// The shell's client services, which its user-interface server names on the visible workspace;
// with `layoutApplied`, only once the page's showing has opened the saved layout's windows.
IClientServices* clientServices(bool layoutApplied = false)
{
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* workspace = qobject_cast<QMdiArea*>(widget);
        if (!workspace || !workspace->isVisible()
            || (layoutApplied && !workspace->property(kSavedLayoutAppliedProperty).toBool()))
            continue;
        QObject* server = workspace->property(kClientServicesProperty).value<QObject*>();
        if (auto* services = dynamic_cast<IClientServices*>(server))
            return services;
    }
    return nullptr;
}

std::string placeText(QWidget* window)
{
    const QWidget* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    const QPoint corner = frame ? frame->pos() : window->pos();
    return std::string(window->metaObject()->className()) + " at (" + std::to_string(corner.x())
        + ", " + std::to_string(corner.y()) + "), " + std::to_string(window->width()) + " x "
        + std::to_string(window->height());
}

bool open(const char* module, int id, int width, int height, bool placed, int x, int y,
          std::string* out)
{
    IClientServices* services = clientServices();
    if (!services) {
        out->clear();
        return false;
    }
    QWidget* opened = nullptr;
    const HRESULT result =
        services->CS_openEditor(QUuid(QString::fromLatin1(module)), id, &opened, nullptr, true);
    QPointer<QWidget> window(opened);
    if (result != 0 || !window) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%08X", unsigned(result));
        *out = std::string("CS_openEditor(") + module + ", " + std::to_string(id)
            + ") opened no window (" + code + ")";
        return false;
    }
    auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    if (width > 0 && height > 0) {
        // The frame keeps its decoration around the window, as the shell sizes windows.
        const QSize decoration = frame ? frame->size() - window->size() : QSize();
        window->resize(width, height);
        if (frame)
            frame->resize(QSize(width, height) + decoration);
    }
    if (placed)
        (frame ? static_cast<QWidget*>(frame) : window.data())->move(x, y);
    *out = placeText(window);
    return true;
}

bool workspaceShown()
{
    // A window opened before the saved layout's windows are open would take a place of its own
    // and be moved after the step has reported it.
    return clientServices(true) != nullptr;
}

// ---- clicks and values

// A visible button, hot-spot label, combo box or pull-down menu (a click opens its list) with the
// name; else a menu bar's menu by its title (a click opens it), or an enabled menu item (QAction)
// of the editor's menus with the name or, for a one-word item, that text. Of several widgets
// with the name, the one visibleNamed chooses; `why` names them when it chooses none.
QWidget* clickableWidget(const char* name, std::string* why)
{
    return visibleNamed(
        name,
        [](QWidget* widget) {
            return qobject_cast<QAbstractButton*>(widget) || qobject_cast<QComboBox*>(widget)
                || widget->inherits("CHotspotLabel") || widget->inherits("CPullDownMenu");
        },
        why);
}

QAction* menuItem(const char* name)
{
    if (!qApp)
        return nullptr;
    QAction* disabled = nullptr;
    for (QWidget* widget : QApplication::allWidgets()) {
        if (!qobject_cast<QMenu*>(widget))
            continue;
        for (QAction* action : widget->actions()) {
            // The shell's menu items carry no object name: a person knows them by their text.
            const QString text = action->text().remove(QLatin1Char('&')).remove(QStringLiteral("..."));
            if (action->menu() || !(hasName(action, name) || text == QLatin1String(name)))
                continue;
            if (action->isEnabled())
                return action;
            disabled = disabled ? disabled : action;
        }
    }
    return disabled;
}

// A menu of a visible menu bar by its title, e.g. `Windows`; its place on the bar in `title`.
QMenuBar* menuBarWithMenu(const char* name, QRect* title)
{
    QMenuBar* found = nullptr;
    visibleWidget([&](QWidget* widget) {
        auto* bar = qobject_cast<QMenuBar*>(widget);
        if (!bar)
            return false;
        for (QAction* action : bar->actions()) {
            if (action->menu() && action->isEnabled()
                && action->text().remove(QLatin1Char('&')) == QLatin1String(name)) {
                *title = bar->actionGeometry(action);
                found = bar;
                return true;
            }
        }
        return false;
    });
    return found;
}

bool clickable(const char* name, std::string* why)
{
    QRect title;
    return clickableWidget(name, why)
        || (why->empty() && (menuBarWithMenu(name, &title) || menuItem(name)));
}

void sendClick(QWidget* target, const QPointF& point)
{
    const QPointF global = target->mapToGlobal(point);
    QMouseEvent press(QEvent::MouseButtonPress, point, point, global, Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QPointer<QWidget> alive(target);
    QApplication::sendEvent(target, &press);
    if (!alive)
        return;
    QMouseEvent release(QEvent::MouseButtonRelease, point, point, global, Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

bool click(const char* name, std::string* out)
{
    QWidget* target = clickableWidget(name, out);
    if (!out->empty())
        return false;
    if (target) {
        const std::string what = std::string(target->metaObject()->className()) + " " + name;
        QPointF point = QRectF(target->rect()).center();
        if (target->inherits("CHotspotLabel")) {
            const QRect spot = target->property("hotSpot").toRect();
            if (spot.isEmpty()) {
                *out = what + " has no hot spot to click";
                return false;
            }
            point = QRectF(spot).center();
        }
        if (refuseDisabled(target, name, out))
            return false;
        sendClick(target, point);
        *out = "clicked " + what;
        return true;
    }
    QRect title;
    if (QMenuBar* bar = menuBarWithMenu(name, &title)) {
        // Clicked on the bar, as a person opens it.
        sendClick(bar, QRectF(title).center());
        *out = std::string("opened menu ") + name;
        return true;
    }
    if (QAction* action = menuItem(name)) {
        const std::string what = "menu item " + action->text().remove(QLatin1Char('&')).toStdString();
        if (!action->isEnabled()) {
            *out = what + " is disabled";
            return false;
        }
        action->trigger();
        *out = "triggered " + what;
        return true;
    }
    *out = std::string("nothing visible to click named ") + name;
    return false;
}

std::string shownValue(QWidget* field)
{
    if (auto* box = qobject_cast<QAbstractSpinBox*>(field))
        return box->text().toStdString();
    if (auto* line = qobject_cast<QLineEdit*>(field))
        return line->text().toStdString();
    if (auto* combo = qobject_cast<QComboBox*>(field))
        return combo->currentText().toStdString();
    return valueText(field);
}

void pressReturn(QWidget* field)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(field, &release);
}

// Row `row` (from 0) of a list, opened with a double click as a person opens it.
bool openRow(QAbstractItemView* view, int row, std::string* text)
{
    const QModelIndex index = view->model() ? view->model()->index(row, 0) : QModelIndex();
    if (!index.isValid())
        return false;
    *text = index.data().toString().toStdString();
    view->scrollTo(index);
    QWidget* target = view->viewport();
    const QPointF point = QRectF(view->visualRect(index)).center();
    const QPointF global = target->mapToGlobal(point);
    QPointer<QWidget> alive(target);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                    QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        const bool down = type != QEvent::MouseButtonRelease;
        QMouseEvent event(type, point, point, global, Qt::LeftButton,
                          down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        if (!alive)
            break;
        QApplication::sendEvent(target, &event);
    }
    return true;
}

bool set(const char* name, const char* value, std::string* out)
{
    QWidget* field = visibleNamed(name, out);
    if (!field) {
        if (out->empty())
            *out = std::string("no visible value field named ") + name;
        return false;
    }
    if (refuseDisabled(field, name, out))
        return false;
    const QString text = QString::fromUtf8(value);
    const std::string what = std::string(field->metaObject()->className()) + " " + name;
    const std::string before = shownValue(field);
    bool taken = false;
    if (auto* box = qobject_cast<QAbstractSpinBox*>(field)) {
        // Typed over the whole text and confirmed, as a person enters a number.
        if (QLineEdit* line = box->findChild<QLineEdit*>()) {
            line->selectAll();
            line->insert(text);
            box->interpretText();
            pressReturn(box);
            taken = box->hasAcceptableInput();
        }
    } else if (auto* line = qobject_cast<QLineEdit*>(field)) {
        // As a person enters a name: a click into the field opens its edit (the focus comes to
        // it), the text typed replaces the field's, and Return ends the edit, which commits it
        // (a voice name is sent). The focus is given as the click gives it, straight to the
        // field: the host's window need not be the active one.
        const bool focused = line->hasFocus();
        if (!focused) {
            QFocusEvent focusIn(QEvent::FocusIn, Qt::MouseFocusReason);
            QApplication::sendEvent(line, &focusIn);
        }
        line->selectAll();
        line->insert(text);
        // What the field shows after Return is the editor's (a name padded to its length).
        taken = line->text() == text;
        pressReturn(line);
        // The focus given goes again, as when the person clicks elsewhere.
        if (!focused && !line->hasFocus()) {
            QFocusEvent focusOut(QEvent::FocusOut, Qt::OtherFocusReason);
            QApplication::sendEvent(line, &focusOut);
        }
    } else if (auto* combo = qobject_cast<QComboBox*>(field)) {
        const int index = combo->findText(text);
        if (index >= 0)
            combo->setCurrentIndex(index);
        taken = index >= 0;
    } else if (auto* view = qobject_cast<QAbstractItemView*>(field)) {
        bool number = false;
        const int row = text.toInt(&number);
        std::string shown;
        if (number && openRow(view, row - 1, &shown)) {
            *out = what + ": opened row " + value + " (" + shown + ")";
            return true;
        }
    } else if (field->metaObject()->indexOfSlot("setSelectionConfirm(int)") >= 0) {
        // A selector of named values (CPopup): the entry with that text, chosen as from its grid.
        const int index = field->property("labels").toString().split(QLatin1Char(';')).indexOf(text);
        if (index >= 0
            && QMetaObject::invokeMethod(field, "setSelectionConfirm", Q_ARG(int, index))) {
            *out = what + ": chose " + value;
            return true;
        }
    } else {
        // A control of the editor: its own setValue(int), the user's way of changing it.
        bool number = false;
        const int wanted = text.toInt(&number);
        if (number && field->metaObject()->indexOfMethod("setValue(int)") >= 0)
            taken = QMetaObject::invokeMethod(field, "setValue", Q_ARG(int, wanted));
        else if (number && field->property("value").isValid())
            taken = field->setProperty("value", wanted);
    }
    if (!taken) {
        *out = what + " does not take " + value;
        return false;
    }
    *out = what + ": value " + before + " -> " + shownValue(field);
    return true;
}

bool pageSize(int* width, int* height)
{
    QWidget* page = pageWindow();
    if (!page)
        return false;
    *width = page->width();
    *height = page->height();
    return true;
}

// The editor offers to fetch the instrument's preset voices in a modal dialog of its own shortly
// after its windows open, as long as it does not know them. Its modal loop would hold the host's
// main loop, and with it the script, until someone answers: while the script runs it answers it
// as a person who does not want it now, with Close, once the dialog's loop runs. When the script
// hands the window to the person, the offer it answered is made again.
class FirstUseOfferAnswer;
FirstUseOfferAnswer* s_answer = nullptr;   // a plain pointer: it has nothing to destroy at unload

class FirstUseOfferAnswer : public QObject {
public:
    ~FirstUseOfferAnswer() override { s_answer = nullptr; }
    bool answered() const { return m_answered; }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show
            && watched->objectName() == QLatin1String("PresetReceiveDialog")) {
            // By name: the queued call then holds no code of this library, which the host may
            // unload before Qt delivers the call.
            if (auto* dialog = qobject_cast<QDialog*>(watched)) {
                QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
                m_answered = true;
            }
        }
        return false;
    }

private:
    bool m_answered = false;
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

// The offer comes back the way the editor makes it, from a round of the main loop: its modal
// loop then runs where the host still answers its signals. The host keeps this library loaded
// for the rest of a session it hands over.
void handOver(const char* offerModule, int offerId)
{
    const bool answered = s_answer && s_answer->answered();
    delete s_answer;
    if (!answered || !qApp)
        return;
    const QUuid module(QString::fromLatin1(offerModule));
    QTimer::singleShot(0, qApp, [module, offerId] {
        if (IClientServices* services = clientServices()) {
            QWidget* opened = nullptr;
            services->CS_openEditor(module, offerId, &opened, nullptr, true);
        }
    });
}

void deliver(void (*call)(void*), void* data)
{
    // A timer of the plug-in's Qt fires once the round's posted events (layouts, the page's
    // showing) have been delivered, as the host's call between two rounds found them.
    if (qApp)
        QTimer::singleShot(0, qApp, [call, data] { call(data); });
}

int closeModalWindows()
{
    if (!qApp)
        return 0;
    // Guarded, all taken first: closing one may end another.
    QList<QPointer<QWidget>> modal;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->isModal())
            modal.append(window);
    }
    for (const QPointer<QWidget>& window : std::as_const(modal)) {
        if (window)
            window->close();
    }
    return int(modal.size());
}

const ScriptAgent s_agent{&visibleWidgetOfClass, &visibleWidgetNamed, &turn, &press, &grab,
                          &open, &workspaceShown, &clickable, &click, &set, &pageSize, &handOver, &deliver,
                          &closeModalWindows};

} // namespace

extern "C" __attribute__((visibility("default"))) const ScriptAgent* ktHostScriptAgent()
{
    // Sessions that try the host with the offer open (its signals, its scripts' limits) leave it.
    if (qgetenv("KT_HOST_SCRIPT_OFFER") != "leave")
        answerFirstUseOffer();
    return &s_agent;
}
