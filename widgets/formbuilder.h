#pragma once
// The builder of the generated forms. A form is a table of rows, one per widget; the builder
// creates the widgets in table order through the registry of form classes (formclasses.cpp),
// sets each one's geometry, then its class defaults merged with the row's own settings, and
// afterwards, once every widget exists, the texts, tool tips and named addresses (what a form's
// languageChange() does). Settings go through Qt properties by name and plain widget calls, so
// the builder needs no control class at compile time. A row whose class is not registered is
// reported and creates nothing.

#include <QHash>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <span>

class QObject;
class QWidget;

namespace NS_Forms {

// The Qt 3 style constructor of a form class: parent and object name (the class decides
// whether it keeps the name).
using TCreateWidget = QWidget* (*)(QWidget* parent, const char* name);

struct TFormClass {
    const char* className;
    TCreateWidget create;
};

// Every class the forms may name (formclasses.cpp). "QButtonGroup" is the framed group of
// exclusive buttons: a QGroupBox holding a QButtonGroup, which takes the buttons created in it;
// "QButtonStrip" is the same group without frame or title, a strip of its background colour.
std::span<const TFormClass> formClasses();

enum class TSettingKind {
    Property,          // setProperty(name, value); the class must declare the property
    Image,             // property name set to the registry's picture named by value
    Foreground,        // colour of the widget's foreground role
    Background,        // colour of the widget's background role
    BackgroundPicture, // the registry's picture named by value fills the background
    FontFamily,        // the widget's own font with this family
    FontPointSize,     // the widget's own font with this point size
    FixedSize,         // setFixedSize(value)
};

// One setting. An invalid value in a row's setting removes the class default of the same kind
// and name: the widget keeps its own default.
struct TSetting {
    TSettingKind kind;
    QByteArray name; // the property of Property and Image; empty for the other kinds
    QVariant value;
};

TSetting property(const char* name, const QVariant& value);
TSetting image(const QString& pictureName, const char* name = "combinedImage");
TSetting foreground(const QColor& colour);
TSetting background(const QColor& colour);
TSetting backgroundPicture(const QString& pictureName);
TSetting fontFamily(const QString& family);
TSetting fontPointSize(int points);
TSetting fixedSize(const QSize& size);
// Leaves the class default of this kind (and property name) out.
TSetting keepOwnDefault(TSettingKind kind, const char* name = "");

// What every widget of a class receives: settings in order, and the text languageChange() sets.
struct TClassDefaults {
    QString className{};
    QList<TSetting> settings{};
    std::optional<QString> text{};
};

struct TFormRow {
    QString name{};                // member and object name
    QString className{};           // a registered form class
    QString parent{};              // the row that holds it; empty: the form's root
    QRect geometry{};              // invalid: the parent's layout places it
    int stackId = -1;              // a page of a QStackedWidget or QTabWidget parent: its index
    QString image{};               // combined strip picture by name; empty: the class default
    int nSubImages = 0;            // frames of that picture; 0: the class default
    QList<TSetting> settings{};    // particulars and exceptions, after the class defaults
    QString namedAddress{};        // empty: none
    QString toolTip{};             // empty: none
    std::optional<QString> text{}; // none: the class default text, if any; a tab page's label
};

struct TFormConnection {
    QString sender{};
    const char* signal = nullptr; // "2toggled(bool)"
    QString receiver{};           // empty: the window
    const char* slot = nullptr;   // "1setChecked(bool)"
};

// The outcome of a build: the widgets by row name, and what could not be done.
struct TFormWidgets {
    QHash<QString, QWidget*> byName;
    QStringList unregistered;  // rows skipped: their class is not registered
    QStringList missingImages; // pictures the registry does not know
    QStringList faults;        // settings, texts or addresses that could not be applied

    QWidget* widget(const QString& name) const { return byName.value(name); }
};

// A widget that does not keep its row's name as its object name (a hot-spot label) carries the
// row's name in this property, so that it can still be found by name from outside.
inline constexpr const char* kFormRowProperty = "formRow";

class CFormBuilder {
public:
    // context: the translation context of the texts and named addresses (the form's class).
    CFormBuilder(std::span<const TFormClass> classes, std::span<const TClassDefaults> defaults,
                 const char* context);

    // Creates the rows' widgets under root (geometry first, then the settings), then sets the
    // texts, tool tips and named addresses in table order.
    TFormWidgets build(QWidget* root, std::span<const TFormRow> rows) const;

    // The settings a row's widget receives, in order: the class defaults with the row's
    // exceptions in their place, then the row's image and frame count, then its other settings.
    QList<TSetting> settingsOf(const TFormRow& row) const;

    // Connects by signature strings ("2signal(...)", "1slot(...)"); answers the connections
    // that failed, as text.
    static QStringList makeConnections(const TFormWidgets& widgets, QObject* window,
                                       std::span<const TFormConnection> connections);
    // Sets the keyboard focus order along the chain; answers the names that are not widgets.
    static QStringList setFocusChain(const TFormWidgets& widgets, const QStringList& chain);

private:
    void apply(QWidget* widget, const TSetting& setting, const QString& rowName,
               TFormWidgets& out) const;
    void languageChange(QWidget* widget, const TFormRow& row, TFormWidgets& out) const;
    const TClassDefaults* defaultsOf(const QString& className) const;

    std::span<const TFormClass> m_classes;
    std::span<const TClassDefaults> m_defaults;
    const char* m_context;
};

} // namespace NS_Forms
