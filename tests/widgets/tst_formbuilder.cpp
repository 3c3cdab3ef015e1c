// The form builder on small tables: the order of creation, geometry, settings and texts; class
// defaults with a row's exceptions; properties by name and pictures by name; classes that are
// not registered; connections and focus chains by name; knobs bound through the console.

#include "appserver.h"
#include "consolerig.h"
#include "dial.h"
#include "formbuilder.h"
#include "imageregistry.h"

#include <QButtonGroup>
#include <QCursor>
#include <QGroupBox>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTranslator>

using namespace NS_Forms;

namespace {

// Everything the builder does to one of these lands in one log, in order.
QStringList g_log;

// The setters write to g_log and keep nothing, and the getters return constants, so a test judges
// this widget by the log and not by reading a property back. Q_PROPERTY makes probe and text
// settable by name through the meta-object.
class TRecordingWidget : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int probe READ probe WRITE setProbe)
    Q_PROPERTY(QString text READ text WRITE setText)
public:
    TRecordingWidget(QWidget* parent, const char* name) : QWidget(parent)
    {
        // The name has to be set before the log line, which reads objectName(); the setters below
        // identify the widget in the same way.
        setObjectName(QString::fromLatin1(name));
        g_log << QStringLiteral("create %1").arg(objectName());
    }
    int probe() const { return 0; }
    void setProbe(int value)
    {
        // The geometry is read at the moment the property is set. An entry such as "probe first=7
        // at 1,2,30,40" therefore proves that the widget had its place before its settings
        // arrived; in the other order the entry would show the geometry of a fresh widget.
        const QRect r = geometry();
        g_log << QStringLiteral("probe %1=%2 at %3,%4,%5,%6")
                     .arg(objectName())
                     .arg(value)
                     .arg(r.x())
                     .arg(r.y())
                     .arg(r.width())
                     .arg(r.height());
    }
    QString text() const { return {}; }
    void setText(const QString& text)
    {
        g_log << QStringLiteral("text %1=%2").arg(objectName(), text);
    }

public Q_SLOTS:
    // A slot and not a property, so the meta-object lists it as a method that can be invoked by
    // name; QWidget has nothing of the kind itself.
    void setNamedAddress(const QString& address)
    {
        g_log << QStringLiteral("address %1=%2").arg(objectName(), address);
    }
};

// Marks every text of the context "Form" with brackets; other contexts stay untranslated.
class TBracketTranslator : public QTranslator {
public:
    // No file is loaded, so the base class would call itself empty, and installTranslator()
    // answers false for an empty translator.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        // "label" in the context "Form" becomes "[label]". The null string for other contexts
        // tells Qt that there is no translation here, and it falls back to the source text.
        return qstrcmp(context, "Form") == 0 ? QStringLiteral("[%1]").arg(QLatin1String(source))
                                             : QString();
    }
};

// Gives a class whose constructor takes just a parent the (parent, name) form that the class table
// needs; the name is set afterwards.
template <class W> QWidget* createNamed(QWidget* parent, const char* name)
{
    auto* widget = new W(parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The product's classes, and two of the test's own.
QList<TFormClass> testClasses()
{
    // A copy of the range, so the two entries added below do not reach the product's own table.
    QList<TFormClass> classes(formClasses().begin(), formClasses().end());
    // The return type is spelled out so that the lambda has the same signature as createNamed();
    // left to deduction it would return a TRecordingWidget pointer.
    classes.append({"TRecordingWidget", [](QWidget* parent, const char* name) -> QWidget* {
                        return new TRecordingWidget(parent, name);
                    }});
    classes.append({"QRadioButton", &createNamed<QRadioButton>});
    return classes;
}

// Shared by the defaults and by the check in classDefaultsWithRowExceptions(), so the two cannot
// drift apart.
const QColor kFocus(155, 255, 255);

// The defaults are keyed by class name. The knob's 29 sub-images must agree with the strip that
// initTestCase() registers as test_knob.png. The recording widget's probe of 1 shows in the log
// when a row sets no probe of its own.
QList<TClassDefaults> testDefaults()
{
    return {
        {"CDial",
         {fontFamily("Arial"),
          NS_Forms::property("cursor", QVariant::fromValue(QCursor(Qt::PointingHandCursor))),
          NS_Forms::property("minimum", 0), NS_Forms::property("maximum", 127),
          image("test_knob.png"), NS_Forms::property("nSubImages", 29),
          NS_Forms::property("focusColor", kFocus), NS_Forms::property("numberToolTip", true),
          NS_Forms::property("focusPolicy", QVariant::fromValue(Qt::StrongFocus))},
         std::nullopt},
        {"TRecordingWidget", {NS_Forms::property("probe", 1)}, QString()},
    };
}

// A strip of frames of the given size, each frame a grey level of its own.
QImage strip(int width, int frameHeight, int frames)
{
    // The frames stand one below the other: strip(26, 26, 29) gives a picture 26 wide and 26 * 29
    // = 754 high.
    QImage image(width, frameHeight * frames, QImage::Format_RGB32);
    for (int f = 0; f < frames; ++f) {
        // The levels run from black to white in integer steps: five frames get 0, 63, 127, 191 and
        // 255. A single frame takes 128, which also keeps the division by frames - 1 away from
        // zero.
        const int level = frames > 1 ? 255 * f / (frames - 1) : 128;
        for (int y = f * frameHeight; y < (f + 1) * frameHeight; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, qRgb(level, level, level));
    }
    return image;
}

// Keeps the built widgets alive for one test. Rows without a parent become children of root, and
// the rest hang below them, so pointers taken from widgets are good just as long as this object
// exists.
struct Built {
    QWidget root;
    TFormWidgets widgets;

    Built(std::span<const TFormRow> rows, std::span<const TFormClass> classes,
          std::span<const TClassDefaults> defaults)
    {
        // The builder is a temporary that is gone after this statement; the tests work with the
        // TFormWidgets it returns. "Form" is the translation context that TBracketTranslator
        // answers to.
        widgets = CFormBuilder(classes, defaults, "Form").build(&root, rows);
    }
};

} // namespace

// Each test hands a small table to Built, then checks the widgets by row name together with the
// lists in which the builder reports what it could not do. The class list, the defaults and the
// registered pictures are shared by the tests and must stay unchanged between them.
class TestFormBuilder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    // Qt Test calls this before each test function and each data row, so the log holds the entries
    // of the current build alone.
    void init() { g_log.clear(); }

    void geometryFirstThenSettingsThenTextsAndAddresses();
    void classDefaultsWithRowExceptions_data();
    void classDefaultsWithRowExceptions();
    void picturesComeByNameFromTheRegistry();
    void unregisteredClassIsReportedAndSkipped();
    void undeclaredPropertyIsReportedNotInvented();
    void pagesAndButtonGroups();
    void tabPagesTakeTheirLabels();
    void rowNameStaysFindableWhereTheClassDropsIt();
    void connectionsAndFocusChainByName();
    void boundKnobWritesNothingOnItsFirstRefresh();

private:
    QList<TFormClass> m_classes = testClasses();
    // testDefaults() makes a QCursor, which needs the application object. QTEST_MAIN creates that
    // object before the test object, so initialising the member here is early enough.
    QList<TClassDefaults> m_defaults = testDefaults();
    TBracketTranslator m_translator;
};

// The pictures must be registered before any table is built, because rows and defaults refer to
// them by name. Their frame counts match the tables: 29 for the knob default and 5 for the "eq"
// row.
void TestFormBuilder::initTestCase()
{
    CAppServer::Instance();
    auto* registry = NS_Utilities::CImageRegistry::defaultRegistry();
    registry->setImage(QStringLiteral("test_knob.png"), strip(26, 26, 29));
    registry->setImage(QStringLiteral("test_knob3.png"), strip(27, 29, 5));
    registry->setImage(QStringLiteral("test_panel.png"), strip(200, 100, 1));
}

void TestFormBuilder::cleanupTestCase()
{
    auto* registry = NS_Utilities::CImageRegistry::defaultRegistry();
    // The default registry is shared, so a null image is put under each name that initTestCase()
    // used. A picture added there needs its name here too.
    for (const char* name : {"test_knob.png", "test_knob3.png", "test_panel.png"})
        registry->setImage(QString::fromLatin1(name), QImage());
}

// The log is compared as a whole, so an extra call fails the test just as a missing or misplaced
// one does. "first" sets probe to 7 and logs it once, without the class default of 1 coming before
// it; "second" has no settings and gets that default.
void TestFormBuilder::geometryFirstThenSettingsThenTextsAndAddresses()
{
    // Installed for this one build. No check stands between here and the removal, because a
    // failing QCOMPARE returns at once and would leave the translator in place;
    // pagesAndButtonGroups() would then read "[buttonGroup2]" as its title.
    QCoreApplication::installTranslator(&m_translator);
    // The settings are written as NS_Forms::property because inside a QObject member the bare name
    // finds QObject::property() first.
    const TFormRow rows[] = {
        {.name = "first",
         .className = "TRecordingWidget",
         .geometry = QRect(1, 2, 30, 40),
         .settings = {NS_Forms::property("probe", 7)},
         .namedAddress = "00kNormalCommon/kNrmComVolume",
         .text = QString("label")},
        {.name = "second",
         .className = "TRecordingWidget",
         .parent = "first",
         .geometry = QRect(5, 6, 7, 8),
         .namedAddress = "01kNormalCommon/kNrmComReverbSend"},
    };
    Built built(rows, m_classes, m_defaults);
    QCoreApplication::removeTranslator(&m_translator);

    // Each widget: created, placed, then set up; texts and addresses once all exist, through
    // the form's translation context; an empty text is not translated.
    const QStringList expected = {
        "create first",       "probe first=7 at 1,2,30,40",
        "create second",      "probe second=1 at 5,6,7,8",
        "text first=[label]", "address first=[00kNormalCommon/kNrmComVolume]",
        "text second=",       "address second=[01kNormalCommon/kNrmComReverbSend]",
    };
    QCOMPARE(g_log, expected);
    // A row's parent is looked up by row name; a row that names none goes directly under the root.
    QCOMPARE(built.widgets.widget("second")->parentWidget(), built.widgets.widget("first"));
    QCOMPARE(built.widgets.widget("first")->parentWidget(), &built.root);
    QVERIFY(built.widgets.faults.isEmpty());
}

// Each row pairs a list of exceptions with the whole state the knob must end in, so it also shows
// that an exception leaves the other defaults alone.
void TestFormBuilder::classDefaultsWithRowExceptions_data()
{
    QTest::addColumn<QList<TSetting>>("exceptions");
    QTest::addColumn<int>("focusPolicy");
    QTest::addColumn<bool>("numberToolTip");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QColor>("foreground");
    // Taken from the application's palette at run time, since the colour depends on the platform
    // and its style.
    const QColor plain = QPalette().color(QPalette::WindowText);
    QTest::newRow("class defaults only") << QList<TSetting>{} << int(Qt::StrongFocus) << true
                                         << "Arial" << int(Qt::PointingHandCursor) << plain;
    // With the class default withheld, the knob keeps WheelFocus. That differs from the
    // StrongFocus of the defaults, so the row can tell withholding a setting from applying it.
    QTest::newRow("focus policy left at the knob's own")
        << QList<TSetting>{keepOwnDefault(TSettingKind::Property, "focusPolicy")}
        << int(Qt::WheelFocus) << true << "Arial" << int(Qt::PointingHandCursor) << plain;
    // Two kinds of exception: the property replaces a value that the defaults also set, while the
    // foreground adds a setting that they do not have.
    QTest::newRow("no number tip, black foreground")
        << QList<TSetting>{NS_Forms::property("numberToolTip", false), foreground(Qt::black)}
        << int(Qt::StrongFocus) << false << "Arial" << int(Qt::PointingHandCursor)
        << QColor(Qt::black);
    // The font family is a kind of setting of its own and needs no property name, unlike the
    // cursor. What remains is what a plain widget shows: the application's font and the arrow.
    QTest::newRow("font and cursor left alone")
        << QList<TSetting>{keepOwnDefault(TSettingKind::FontFamily),
                           keepOwnDefault(TSettingKind::Property, "cursor")}
        << int(Qt::StrongFocus) << true << QFont().family() << int(Qt::ArrowCursor) << plain;
}

void TestFormBuilder::classDefaultsWithRowExceptions()
{
    QFETCH(QList<TSetting>, exceptions);
    QFETCH(int, focusPolicy);
    QFETCH(bool, numberToolTip);
    QFETCH(QString, family);
    QFETCH(int, cursor);
    QFETCH(QColor, foreground);
    const TFormRow rows[] = {{.name = "knob",
                              .className = "CDial",
                              .geometry = QRect(10, 20, 26, 26),
                              .settings = exceptions}};
    Built built(rows, m_classes, m_defaults);
    // The cast gives null both for a missing widget and for one of another class, so the check
    // after it guards all the reads below.
    auto* knob = qobject_cast<CDial*>(built.widgets.widget("knob"));
    QVERIFY(knob);
    QCOMPARE(knob->objectName(), QStringLiteral("knob"));
    QCOMPARE(knob->geometry(), QRect(10, 20, 26, 26));
    QCOMPARE(knob->minimum(), 0);
    QCOMPARE(knob->maximum(), 127);
    QCOMPARE(knob->focusColor(), kFocus);
    QCOMPARE(int(knob->focusPolicy()), focusPolicy);
    QCOMPARE(knob->numberToolTip(), numberToolTip);
    QCOMPARE(knob->font().family(), family);
    QCOMPARE(int(knob->cursor().shape()), cursor);
    // The colour is looked up under the role that the knob itself reports. Without a foreground
    // exception it must equal the application's WindowText colour.
    QCOMPARE(knob->palette().color(knob->foregroundRole()), foreground);
    QVERIFY(built.widgets.faults.isEmpty());
}

// Covers where a picture can come from. "knob" names none and takes the class default; "eq"
// replaces both picture and frame count; "lost" names an unknown picture and ends with none,
// without falling back to the default.
void TestFormBuilder::picturesComeByNameFromTheRegistry()
{
    const TFormRow rows[] = {
        {.name = "panel",
         .className = "QFrame",
         .geometry = QRect(0, 0, 200, 100),
         .settings = {backgroundPicture("test_panel.png")}},
        {.name = "bare", .className = "QFrame", .settings = {backgroundPicture("nowhere.png")}},
        {.name = "knob", .className = "CDial", .parent = "panel", .geometry = QRect(0, 0, 26, 26)},
        {.name = "eq",
         .className = "CDial",
         .parent = "panel",
         .geometry = QRect(30, 0, 27, 29),
         .image = "test_knob3.png",
         .nSubImages = 5},
        {.name = "lost", .className = "CDial", .image = "missing_knob.png"},
    };
    Built built(rows, m_classes, m_defaults);
    QWidget* panel = built.widgets.widget("panel");
    QVERIFY(panel->autoFillBackground());
    // The background is a texture brush in the panel's palette, so its size shows that the
    // registered 200 by 100 picture arrived unscaled.
    QCOMPARE(panel->palette().brush(panel->backgroundRole()).texture().size(), QSize(200, 100));
    // A picture that is not found must leave the frame as it was, with no filled background.
    QVERIFY(!built.widgets.widget("bare")->autoFillBackground());

    auto* knob = qobject_cast<CDial*>(built.widgets.widget("knob"));
    QCOMPARE(knob->combinedImage().size(), QSize(26, 754));
    QCOMPARE(knob->property("nSubImages").toInt(), 29);
    auto* eq = qobject_cast<CDial*>(built.widgets.widget("eq"));
    // Five frames, each 29 high, make 145.
    QCOMPARE(eq->combinedImage().size(), QSize(27, 145));
    QCOMPARE(eq->property("nSubImages").toInt(), 5);
    QVERIFY(qobject_cast<CDial*>(built.widgets.widget("lost"))->combinedImage().isNull());

    // Missing pictures are listed in the order of the rows, and apart from the faults, which stay
    // empty.
    QCOMPARE(built.widgets.missingImages, (QStringList{"nowhere.png", "missing_knob.png"}));
    QVERIFY(built.widgets.faults.isEmpty());
}

// An unknown class costs its own row and the rows below it, not the whole form: "popup" is not
// created, "insidePopup" then finds no parent, and "knob", which sits beside it, is still built.
void TestFormBuilder::unregisteredClassIsReportedAndSkipped()
{
    const TFormRow rows[] = {
        {.name = "frame", .className = "QFrame", .geometry = QRect(0, 0, 100, 100)},
        {.name = "popup",
         .className = "CPopupNotYetThere",
         .parent = "frame",
         .namedAddress = "00kNormalCommon/kNrmComVolume"},
        {.name = "insidePopup", .className = "QFrame", .parent = "popup"},
        {.name = "knob", .className = "CDial", .parent = "frame", .geometry = QRect(1, 1, 26, 26)},
    };
    Built built(rows, m_classes, m_defaults);
    QCOMPARE(built.widgets.unregistered, QStringList{"popup (CPopupNotYetThere)"});
    // A single fault: the address on the "popup" row must not add another one for a widget that
    // does not exist.
    QCOMPARE(built.widgets.faults, QStringList{"insidePopup: no parent popup"});
    // "frame" and "knob" are left of the four rows.
    QCOMPARE(built.widgets.byName.size(), 2);
    QVERIFY(!built.widgets.widget("popup"));
    // Searches the whole tree under the root, so a widget that was created but left out of the
    // name table would be found too.
    QVERIFY(!built.root.findChild<QWidget*>("popup"));
    QVERIFY(!built.root.findChild<QWidget*>("insidePopup"));
    QVERIFY(qobject_cast<CDial*>(built.widgets.widget("knob")));
}

// QObject::setProperty() turns an undeclared name into a dynamic property without a warning, so a
// misspelt setting would go unnoticed. The table has one unknown name, labelSize, and one that
// CDial declares, tableId; just the first may be reported.
void TestFormBuilder::undeclaredPropertyIsReportedNotInvented()
{
    const TFormRow rows[] = {{.name = "knob",
                              .className = "CDial",
                              .settings = {NS_Forms::property("labelSize", QSize(77, 18)),
                                           NS_Forms::property("tableId", 0)}}};
    Built built(rows, m_classes, m_defaults);
    QCOMPARE(built.widgets.faults, QStringList{"knob: no property labelSize"});
    QVERIFY(built.widgets.widget("knob")->dynamicPropertyNames().isEmpty());
}

// Both widgets are found by row name through the name table. The knob keeps its object name and
// must not carry the extra property; an invalid QVariant is how Qt answers for a property that was
// not set.
void TestFormBuilder::rowNameStaysFindableWhereTheClassDropsIt()
{
    // Hot-spot labels carry no object name: their row's name goes into a property instead.
    const TFormRow rows[] = {
        {.name = "voiceNameLink", .className = "CHotspotLabel", .geometry = QRect(0, 0, 80, 12)},
        {.name = "volumeKnob", .className = "CDial", .geometry = QRect(0, 20, 30, 30)},
    };
    Built built(rows, m_classes, m_defaults);
    QWidget* label = built.widgets.widget("voiceNameLink");
    QVERIFY(label);
    QCOMPARE(label->objectName(), QString());
    QCOMPARE(label->property(kFormRowProperty), QVariant(QStringLiteral("voiceNameLink")));
    QWidget* knob = built.widgets.widget("volumeKnob");
    QCOMPARE(knob->objectName(), QStringLiteral("volumeKnob"));
    QVERIFY(!knob->property(kFormRowProperty).isValid());
}

// Two kinds of container. Pages go into the stack at their stackId. A "QButtonGroup" row cannot
// become a widget directly, so it yields a group box with the row's text as title and a
// QButtonGroup as a child object, which must hold the radio buttons whose parent is that row.
void TestFormBuilder::pagesAndButtonGroups()
{
    const TFormRow rows[] = {
        {.name = "stack", .className = "QStackedWidget", .geometry = QRect(0, 0, 100, 50)},
        {.name = "page0", .className = "QWidget", .parent = "stack", .stackId = 0},
        {.name = "page1", .className = "QWidget", .parent = "stack", .stackId = 1},
        {.name = "group",
         .className = "QButtonGroup",
         .parent = "page1",
         .geometry = QRect(5, 5, 70, 13),
         .text = QString("buttonGroup2")},
        {.name = "a",
         .className = "QRadioButton",
         .parent = "group",
         .geometry = QRect(0, 0, 35, 13)},
        {.name = "b",
         .className = "QRadioButton",
         .parent = "group",
         .geometry = QRect(35, 0, 35, 13)},
    };
    Built built(rows, m_classes, m_defaults);
    auto* stack = qobject_cast<QStackedWidget*>(built.widgets.widget("stack"));
    QCOMPARE(stack->count(), 2);
    QCOMPARE(stack->widget(0), built.widgets.widget("page0"));
    QCOMPARE(stack->widget(1), built.widgets.widget("page1"));

    auto* box = qobject_cast<QGroupBox*>(built.widgets.widget("group"));
    QVERIFY(box);
    QCOMPARE(box->title(), QStringLiteral("buttonGroup2"));
    auto* group = box->findChild<QButtonGroup*>();
    QVERIFY(group);
    QCOMPARE(group->buttons().size(), 2);
    QVERIFY(group->exclusive());
    auto* a = qobject_cast<QRadioButton*>(built.widgets.widget("a"));
    auto* b = qobject_cast<QRadioButton*>(built.widgets.widget("b"));
    a->setChecked(true);
    // Checking "b" must release "a", as the two belong to one exclusive group.
    b->setChecked(true);
    QVERIFY(!a->isChecked());
    QCOMPARE(b->geometry(), QRect(35, 0, 35, 13));
}

// The rows stand in the opposite order of the tabs on purpose: "second" has no index and becomes
// tab 0, then "first" is inserted at 0 and pushes it to 1.
void TestFormBuilder::tabPagesTakeTheirLabels()
{
    // A page's text is its tab label; an index places it, else it goes last.
    const TFormRow rows[] = {
        {.name = "tabs", .className = "QTabWidget", .geometry = QRect(0, 0, 300, 200)},
        {.name = "second", .className = "QWidget", .parent = "tabs", .text = QString("SECOND")},
        {.name = "first", .className = "QWidget", .parent = "tabs", .stackId = 0,
         .text = QString("FIRST")},
        {.name = "label", .className = "QLabel", .parent = "first", .geometry = QRect(5, 5, 50, 16),
         .text = QString("On page")},
    };
    Built built(rows, m_classes, m_defaults);
    QVERIFY(built.widgets.faults.isEmpty());
    auto* tabs = qobject_cast<QTabWidget*>(built.widgets.widget("tabs"));
    QVERIFY(tabs);
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->widget(0), built.widgets.widget("first"));
    QCOMPARE(tabs->tabText(0), QStringLiteral("FIRST"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("SECOND"));
    // The page is an ordinary parent for later rows, although the tab widget manages it.
    QCOMPARE(built.widgets.widget("label")->parentWidget(), built.widgets.widget("first"));
}

void TestFormBuilder::connectionsAndFocusChainByName()
{
    const TFormRow rows[] = {
        {.name = "frame", .className = "QFrame"},
        {.name = "button", .className = "QRadioButton", .parent = "frame"},
        {.name = "lamp", .className = "QRadioButton", .parent = "frame"},
        {.name = "knob", .className = "CDial", .parent = "frame"},
    };
    Built built(rows, m_classes, m_defaults);
    QWidget window;
    // The leading digits are the codes that Qt's SIGNAL() and SLOT() macros put before a
    // signature: 2 for a signal, 1 for a slot. An empty receiver stands for the window. The first
    // entry can be connected, the second lacks its receiver and the third its slot.
    const TFormConnection connections[] = {
        {"button", "2toggled(bool)", "lamp", "1setChecked(bool)"},
        {"lamp", "2clicked()", "missing", "1toggle()"},
        {"knob", "2dialMoved(int)", {}, "1noSuchSlot(int)"},
    };
    // Qt prints both warnings for the slot that does not exist. A message announced here must also
    // arrive, or the test fails.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("No such slot"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("sender name"));
    // A failed connection does not stop the others. Each is returned as readable text, with the
    // digit codes removed.
    const QStringList failed = CFormBuilder::makeConnections(built.widgets, &window, connections);
    QCOMPARE(failed, (QStringList{"lamp clicked() -> missing toggle()",
                                  "knob dialMoved(int) -> window noSuchSlot(int)"}));
    auto* button = qobject_cast<QRadioButton*>(built.widgets.widget("button"));
    auto* lamp = qobject_cast<QRadioButton*>(built.widgets.widget("lamp"));
    // Radio buttons under one parent exclude each other by default. Without this, checking the
    // lamp would uncheck the button again, and its toggled(false) would be sent on to the lamp.
    lamp->setAutoExclusive(false);
    button->setChecked(true);
    QVERIFY(lamp->isChecked());

    // A name without a widget is skipped and returned, and its neighbours are joined: the lamp
    // follows the knob directly.
    const QStringList missing =
        CFormBuilder::setFocusChain(built.widgets, {"knob", "gone", "lamp", "button"});
    QCOMPARE(missing, QStringList{"gone"});
    // The knob's value tip takes no focus and does not count.
    const auto nextFocusable = [](QWidget* w) {
        // Steps at least once, so the search starts after w. The focus chain is a ring, so it ends
        // at w itself at the latest, provided that w takes focus.
        do
            w = w->nextInFocusChain();
        while (w->focusPolicy() == Qt::NoFocus);
        return w;
    };
    QCOMPARE(nextFocusable(built.widgets.widget("knob")), lamp);
    QCOMPARE(nextFocusable(lamp), button);
}

// Binding a knob reads the console's value into it; were that refresh taken for a user's change,
// opening a form would send messages. The port must therefore stay silent until the key press.
void TestFormBuilder::boundKnobWritesNothingOnItsFirstRefresh()
{
    ConsoleRig rig;
    const TFormRow rows[] = {{.name = "volume",
                              .className = "CDial",
                              .geometry = QRect(0, 0, 26, 26),
                              .namedAddress = "00kNormalCommon/kNrmComVolume"}};
    Built built(rows, m_classes, m_defaults);
    auto* knob = qobject_cast<CDial*>(built.widgets.widget("volume"));
    QCOMPARE(knob->namedAddress(), QStringLiteral("00kNormalCommon/kNrmComVolume"));
    // Called after the build, when the knob already has its address, and on the root, from where
    // it reaches the knob below.
    rig.api()->MAPI_assignServer(&built.root, 0);
    QVERIFY(knob->memAPIReady());
    QCOMPARE(knob->maximum(), 127);
    QCOMPARE(knob->value(), 100);
    QVERIFY(rig.port.messages.isEmpty());

    // The user's change: the voice's common volume (40 00 01) becomes 101, sent once.
    QTest::keyClick(knob, Qt::Key_Up);
    QCOMPARE(knob->value(), 101);
    // 65 is hexadecimal for 101 (6 * 16 + 5), and f0 and f7 open and close a MIDI system exclusive
    // message. Comparing the whole list also rules out a second message.
    QCOMPARE(rig.port.messages, QList<QByteArray>{QByteArray::fromHex("f043107f0040000165f7")});
}

// Creates the QApplication before the test object. The moc file is included below because classes
// with Q_OBJECT are defined in this source and not in a header.
QTEST_MAIN(TestFormBuilder)
#include "tst_formbuilder.moc"
