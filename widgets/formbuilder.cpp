/*
 * Builds the widgets of a window from rows of data. For each row build creates the widget, then
 * merges the settings of its class with the row's own and applies them in order; a second pass
 * sets the texts. makeConnections and setFocusChain work on the names that build collected, so
 * they come after it. Trouble with a row does not stop the work: it is noted in the result or in
 * the returned list, and the next row follows.
 */
#include "formbuilder.h"

#include "imageregistry.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QColor>
#include <QCoreApplication>
#include <QFont>
#include <QMetaObject>
#include <QPalette>
#include <QPixmap>
#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>

namespace NS_Forms {

TSetting property(const char* name, const QVariant& value)
{
    return {TSettingKind::Property, name, value};
}
TSetting image(const QString& pictureName, const char* name)
{
    return {TSettingKind::Image, name, pictureName};
}
TSetting foreground(const QColor& colour) { return {TSettingKind::Foreground, {}, colour}; }
TSetting background(const QColor& colour) { return {TSettingKind::Background, {}, colour}; }
TSetting backgroundPicture(const QString& pictureName)
{
    return {TSettingKind::BackgroundPicture, {}, pictureName};
}
TSetting fontFamily(const QString& family) { return {TSettingKind::FontFamily, {}, family}; }
TSetting fontPointSize(int points) { return {TSettingKind::FontPointSize, {}, points}; }
TSetting fixedSize(const QSize& size) { return {TSettingKind::FixedSize, {}, size}; }
// Carries a key with an invalid value: merge then takes the class's default for that key out of
// the list, and the widget keeps what its constructor set.
TSetting keepOwnDefault(TSettingKind kind, const char* name) { return {kind, name, QVariant()}; }

namespace {

// The kind is part of the key, so a Property and an Image of the same name do not replace each
// other. Kinds without a name, such as the colours, occur once per list.
bool sameKey(const TSetting& a, const TSetting& b) { return a.kind == b.kind && a.name == b.name; }

qsizetype indexOf(const QList<TSetting>& settings, const TSetting& key)
{
    for (qsizetype i = 0; i < settings.size(); ++i) {
        if (sameKey(settings[i], key))
            return i;
    }
    return -1;
}

// Replaces the setting of the same key in place, or appends it; an invalid value removes it.
// A picture without a place of its own goes before the frame count, which counts its frames.
void merge(QList<TSetting>& settings, const TSetting& setting)
{
    // The order matters because build applies the list from front to back. In a list of tableId
    // and nSubImages a new picture goes in at index 1 and nSubImages moves to 2, while a new
    // colour goes to the end.
    const qsizetype i = indexOf(settings, setting);
    if (i >= 0 && setting.value.isValid())
        settings[i] = setting;
    else if (i >= 0)
        settings.removeAt(i);
    else if (!setting.value.isValid())
        return;
    else if (const qsizetype frames = indexOf(settings, property("nSubImages", {}));
             setting.kind == TSettingKind::Image && frames >= 0)
        settings.insert(frames, setting);
    else
        settings.append(setting);
}

// The framed button group of a parent widget, if it is one.
QButtonGroup* buttonGroupOf(QWidget* parent)
{
    // Only direct children count, so a group that belongs to a nested widget is not taken for the
    // parent's own.
    return parent ? parent->findChild<QButtonGroup*>(QString(), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

} // namespace

CFormBuilder::CFormBuilder(std::span<const TFormClass> classes,
                           std::span<const TClassDefaults> defaults, const char* context)
    : m_classes(classes), m_defaults(defaults), m_context(context)
{
}

const TClassDefaults* CFormBuilder::defaultsOf(const QString& className) const
{
    for (const TClassDefaults& defaults : m_defaults) {
        if (defaults.className == className)
            return &defaults;
    }
    return nullptr;
}

// Later layers win: first the class defaults, then the row's picture and frame count, then its
// settings. With a default nSubImages of 1, a row count of 4 and a row setting of 6, the widget
// gets 6.
QList<TSetting> CFormBuilder::settingsOf(const TFormRow& row) const
{
    QList<TSetting> settings;
    if (const TClassDefaults* defaults = defaultsOf(row.className))
        settings = defaults->settings;
    if (!row.image.isEmpty())
        merge(settings, image(row.image));
    // Zero or less means the row names no count, and the class's stays.
    if (row.nSubImages > 0)
        merge(settings, property("nSubImages", row.nSubImages));
    for (const TSetting& setting : row.settings)
        merge(settings, setting);
    return settings;
}

TFormWidgets CFormBuilder::build(QWidget* root, std::span<const TFormRow> rows) const
{
    TFormWidgets out;
    for (const TFormRow& row : rows) {
        TCreateWidget create = nullptr;
        for (const TFormClass& formClass : m_classes) {
            // The search runs on after a match, so of two entries with the same class name the
            // later one is used.
            if (row.className == QLatin1String(formClass.className))
                create = formClass.create;
        }
        if (!create) {
            out.unregistered << row.name + QLatin1String(" (") + row.className + QLatin1Char(')');
            continue;
        }
        // The parent is looked up among the widgets built so far, so its row has to stand before
        // those of its children. When a parent is skipped, its children end up in the faults as
        // well.
        QWidget* parent = row.parent.isEmpty() ? root : out.widget(row.parent);
        if (!parent) {
            out.faults << row.name + QLatin1String(": no parent ") + row.parent;
            continue;
        }
        // The creator must answer a widget, as the result is used without a check. The name's
        // bytes live only until the end of this statement, so a creator has to copy them if it
        // keeps them.
        QWidget* widget = create(parent, row.name.toLatin1().constData());
        out.byName.insert(row.name, widget);
        // Some classes drop the name they are given, as CFader does; the property keeps the row's
        // name on the widget all the same.
        if (widget->objectName() != row.name)
            widget->setProperty(kFormRowProperty, row.name);
        // A negative stackId puts the page after those already there.
        if (auto* stack = qobject_cast<QStackedWidget*>(parent))
            stack->insertWidget(row.stackId >= 0 ? row.stackId : stack->count(), widget);
        // A tab page gets its tab label with the texts, below.
        if (auto* tabs = qobject_cast<QTabWidget*>(parent))
            tabs->insertTab(row.stackId >= 0 ? row.stackId : tabs->count(), widget, QString());
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            if (QButtonGroup* group = buttonGroupOf(parent))
                group->addButton(button);
        }
        // An empty rectangle leaves the geometry alone. The settings come later, so a FixedSize
        // wins over the size given here: a width of 100 becomes 80 when the fixed size says 80.
        if (row.geometry.isValid())
            widget->setGeometry(row.geometry);
        for (const TSetting& setting : settingsOf(row))
            apply(widget, setting, row.name, out);
    }
    // Texts wait until every widget stands and has its settings. Rows that were skipped above have
    // no widget and are passed over.
    for (const TFormRow& row : rows) {
        if (QWidget* widget = out.widget(row.name))
            languageChange(widget, row, out);
    }
    return out;
}

void CFormBuilder::apply(QWidget* widget, const TSetting& setting, const QString& rowName,
                         TFormWidgets& out) const
{
    const auto fault = [&](const QString& what) {
        out.faults << rowName + QLatin1String(": ") + what;
    };
    // An unknown picture is listed once, however many rows ask for it. The null pixmap is still
    // returned: the Image kind sets it, while BackgroundPicture leaves the widget as it was.
    const auto picture = [&](const QVariant& name) {
        const QPixmap pixmap = NS_Utilities::CImageRegistry::pixmap(name.toString());
        if (pixmap.isNull() && !out.missingImages.contains(name.toString()))
            out.missingImages << name.toString();
        return pixmap;
    };
    const auto setByName = [&](const QByteArray& name, const QVariant& value) {
        // The name is checked first because setProperty on an undeclared name would add a dynamic
        // property to the widget. A declared property that refuses the value is reported with the
        // same words.
        if (widget->metaObject()->indexOfProperty(name.constData()) < 0 ||
            !widget->setProperty(name.constData(), value))
            fault(QLatin1String("no property ") + QLatin1String(name));
    };

    switch (setting.kind) {
    case TSettingKind::Property:
        setByName(setting.name, setting.value);
        break;
    case TSettingKind::Image:
        setByName(setting.name, picture(setting.value));
        break;
    case TSettingKind::Foreground:
    case TSettingKind::Background: {
        // The role is the palette entry the widget itself draws with, so labels and buttons need
        // no separate cases. The colour is set for all colour groups, the disabled one included.
        QPalette palette = widget->palette();
        palette.setColor(setting.kind == TSettingKind::Foreground ? widget->foregroundRole()
                                                                  : widget->backgroundRole(),
                         setting.value.value<QColor>());
        widget->setPalette(palette);
        break;
    }
    case TSettingKind::BackgroundPicture: {
        // A picture nobody knows leaves the background as it is.
        const QPixmap pixmap = picture(setting.value);
        if (pixmap.isNull())
            break;
        QPalette palette = widget->palette();
        palette.setBrush(widget->backgroundRole(), QBrush(pixmap));
        widget->setPalette(palette);
        // A child widget does not fill its background by default, so the brush alone would not
        // show.
        widget->setAutoFillBackground(true);
        break;
    }
    case TSettingKind::FontFamily: {
        // Starting from the widget's current font lets a family and a point size, given as two
        // settings, add up in either order.
        QFont font = widget->font();
        font.setFamily(setting.value.toString());
        widget->setFont(font);
        break;
    }
    case TSettingKind::FontPointSize: {
        QFont font = widget->font();
        font.setPointSize(setting.value.toInt());
        widget->setFont(font);
        break;
    }
    case TSettingKind::FixedSize:
        widget->setFixedSize(setting.value.toSize());
        break;
    }
}

// Takes the source texts from the row each time, not from the widget, so a repeated call after a
// change of translator gives the new language.
void CFormBuilder::languageChange(QWidget* widget, const TFormRow& row, TFormWidgets& out) const
{
    const auto translated = [&](const QString& text) {
        return text.isEmpty() ? text
                              : QCoreApplication::translate(m_context, text.toUtf8().constData());
    };
    const TClassDefaults* defaults = defaultsOf(row.className);
    // A text in the row wins even when it is empty, which clears the widget's text; with none in
    // the row or the class, the widget keeps its own.
    const std::optional<QString> text = row.text   ? row.text
                                        : defaults ? defaults->text
                                                   : std::nullopt;
    // Found by the row's parent name, because QTabWidget moves its pages into an inner stack and
    // is then no longer their direct parent.
    auto* tabs = row.parent.isEmpty() ? nullptr : qobject_cast<QTabWidget*>(out.widget(row.parent));
    if (text && tabs) {
        // A tab page's text is its tab label.
        tabs->setTabText(tabs->indexOf(widget), translated(*text));
    } else if (text) {
        // The text property of labels and buttons, the title of group boxes, else a setText slot.
        const QMetaObject* meta = widget->metaObject();
        if (meta->indexOfProperty("text") >= 0)
            widget->setProperty("text", translated(*text));
        else if (meta->indexOfProperty("title") >= 0)
            widget->setProperty("title", translated(*text));
        else if (!QMetaObject::invokeMethod(widget, "setText", Qt::DirectConnection,
                                            Q_ARG(QString, translated(*text))))
            out.faults << row.name + QLatin1String(": no text");
    }
    if (!row.toolTip.isEmpty())
        widget->setToolTip(translated(row.toolTip));
    if (!row.namedAddress.isEmpty() &&
        !QMetaObject::invokeMethod(widget, "setNamedAddress", Qt::DirectConnection,
                                   Q_ARG(QString, translated(row.namedAddress))))
        out.faults << row.name + QLatin1String(": no setNamedAddress");
}

QStringList CFormBuilder::makeConnections(const TFormWidgets& widgets, QObject* window,
                                          std::span<const TFormConnection> connections)
{
    QStringList failed;
    for (const TFormConnection& c : connections) {
        QObject* sender = widgets.widget(c.sender);
        QObject* receiver = c.receiver.isEmpty() ? window : widgets.widget(c.receiver);
        // SIGNAL and SLOT put one digit before the signature, as in 2clicked(); the + 1 leaves it
        // out of the message. A failed connection is noted and the remaining ones are still made.
        if (!sender || !receiver || !QObject::connect(sender, c.signal, receiver, c.slot))
            failed << c.sender + QLatin1Char(' ') + QLatin1String(c.signal + 1) +
                          QLatin1String(" -> ") +
                          (c.receiver.isEmpty() ? QStringLiteral("window") : c.receiver) +
                          QLatin1Char(' ') + QLatin1String(c.slot + 1);
    }
    return failed;
}

QStringList CFormBuilder::setFocusChain(const TFormWidgets& widgets, const QStringList& chain)
{
    QStringList missing;
    QWidget* previous = nullptr;
    for (const QString& name : chain) {
        QWidget* widget = widgets.widget(name);
        // A missing name does not break the chain: for a, x, c without a widget x, the focus goes
        // from a to c.
        if (!widget) {
            missing << name;
            continue;
        }
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
    return missing;
}

} // namespace NS_Forms
