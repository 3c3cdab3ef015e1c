// Every value a person reads in the bundle's windows, with a normal, a drum and a board voice in
// the edit buffer: a parameter that names things shows names, a pop-up's list fits on the screen,
// and one parameter reads the same in every window that shows it. The definition set's own test
// checks that no parameter shows another kind's list; this one reads what the windows show.

#include "bundlewindows.h"
#include "iquarnvoicedata.h"
#include "popup.h"
#include "popupitem.h"
#include "pulldownmenu.h"
#include "textslider.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <iterator>
#include <map>
#include <tuple>

namespace {

using namespace BundleWindows;

// The voices of the installed set's banks that the windows are read with.
struct TVoiceKind {
    const char* name;
    short bank;
};

const TVoiceKind kVoiceKinds[] = {{"normal", 0}, {"drum", 2}, {"board", 3}};

// The board selector's position of boards B1 to B7 in the installed set; a board's own window
// is read with that board fitted.
constexpr int kBoardPositions[] = {7, 1, 3, 6, 4, 2, 5};
constexpr int kFirstBoardWindow = 29;

// Parameters whose values are names or carry their unit (a destination, a source, a type, a
// mode, a wave, a segment, a phase, a note length, an EQ frequency ...), by their name-table
// name: each shows that, never a bare number.
const QRegularExpression kNamesThings(QStringLiteral(
    "(Dest\\d|Src\\d|Type|Mode|Wave|Segment|Phase|PhaseOffset|Sw|Sync|Reset|OnAssign|MonoPoly"
    "|Switch|Category|ChangeTiming|Scale|Root|RcvNoteOff|Hold|TempoSpeed|DelayTempo|QauntVal"
    "|UnitMulti|EQ\\w*Freq)$"));

const QRegularExpression kBareNumber(QStringLiteral("^[-+]?\\d+$"));

// One control's reading: what it shows now, and for a selector its whole list.
struct TReading {
    QString where;
    QString ident;
    std::tuple<int, int, int, int> address; // element, channel, param; the fitted board
    QString text;
    QStringList list;
    CPopup* popup = nullptr;
};

QString identOf(const TMemProxy& proxy)
{
    return proxy.namedAddress().section(QLatin1Char('/'), 1);
}

// A control by its name, or by its class and place when the form gave it none.
QString controlName(const QWidget* w)
{
    if (!w->objectName().isEmpty())
        return w->objectName();
    return QStringLiteral("%1 at %2,%3")
        .arg(QLatin1String(w->metaObject()->className()))
        .arg(w->x())
        .arg(w->y());
}

// The bound, shown selectors and value fields of a window.
QList<TReading> readingsOf(QWidget* window, const QString& name, int board)
{
    QList<TReading> out;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        auto* proxy = dynamic_cast<TMemProxy*>(w);
        if (!proxy || !proxy->memAPIReady() || w->isHidden())
            continue;
        TReading r;
        r.where = name + QLatin1String(": ") + controlName(w);
        r.ident = identOf(*proxy);
        r.address = {proxy->element, proxy->channel, proxy->param, board};
        if (auto* popup = qobject_cast<CPopup*>(w)) {
            if (popup->property("nSubImages").toInt() > 0)
                continue; // a picture button, not a selector
            r.text = popup->buttonText();
            r.list = popup->labels().split(QLatin1Char(';'), Qt::SkipEmptyParts);
            r.popup = popup;
        } else if (auto* menu = qobject_cast<CPullDownMenu*>(w)) {
            r.text = menu->shownText();
            r.list = menu->menuItemList().split(QLatin1Char(';'), Qt::SkipEmptyParts);
        } else if (auto* field = qobject_cast<CTextSlider*>(w)) {
            r.text = field->valueText();
        } else {
            continue;
        }
        out << r;
    }
    return out;
}

// The windows that show bound values with every voice kind in the edit buffer: each must read
// some, or nothing was checked (a console that binds no control passes every other check).
const char* const kReadWithEveryKind[] = {
    "voice edit", "drum key", "normal element", "element detail", "board element detail",
    "drum key detail", "portamento detail", "insertion effect A", "insertion effect B", "reverb",
    "chorus", "controller set (board)", "controller set and common LFO"};

bool readWithEveryKind(const char* window)
{
    return std::any_of(std::begin(kReadWithEveryKind), std::end(kReadWithEveryKind),
                       [window](const char* name) { return qstrcmp(name, window) == 0; });
}

// The controller-set detail windows that no window opens (their selectors have one column,
// so the sixty-nine controller destinations stand taller than any screen).
bool unreachable(const QString& where)
{
    return where.startsWith(QLatin1String("controller set (board):"))
           || where.startsWith(QLatin1String("controller set and common LFO:"));
}

// Every reading on the test's output, for a person sweeping the windows.
void list(const TReading& r)
{
    const QString of = r.list.isEmpty() ? QString() : QLatin1String("of ") + r.list.join(QLatin1Char(';'));
    qInfo().noquote() << r.where << r.ident << "shows" << r.text << of.left(200);
}

// What a person would object to, one line each.
struct TFindings {
    QStringList bareNumbers, offScreen, twoDisplays, readNothing;
    std::map<std::tuple<int, int, int, int>, TReading> firstReading;

    void read(const TReading& r)
    {
        if (kNamesThings.match(r.ident).hasMatch()) {
            const QStringList texts = r.list.isEmpty() ? QStringList{r.text} : r.list;
            for (const QString& t : texts)
                if (kBareNumber.match(t).hasMatch()) {
                    bareNumbers << QStringLiteral("%1 (%2) shows \"%3\"").arg(r.where, r.ident, t);
                    break;
                }
        }
        if (r.popup && r.popup->isEnabled() && !unreachable(r.where)) {
            r.popup->dynamicPopup();
            if (const CPopupItem* grid = r.popup->PopupItem()) {
                const int room = QGuiApplication::primaryScreen()->availableGeometry().height();
                if (grid->frameGeometry().height() > room)
                    offScreen << QStringLiteral("%1 (%2): %3 entries, %4 pixels high")
                                     .arg(r.where, r.ident)
                                     .arg(r.list.size())
                                     .arg(grid->frameGeometry().height());
            }
            r.popup->cancel();
        }
        if (r.text.isEmpty()) // a control of another voice kind's page shows nothing
            return;
        const auto [at, first] = firstReading.emplace(r.address, r);
        if (!first && at->second.text != r.text)
            twoDisplays << QStringLiteral("%1 shows \"%2\", %3 shows \"%4\" (%5)")
                               .arg(at->second.where, at->second.text, r.where, r.text, r.ident);
    }
};

} // namespace

class TestValueTexts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        CAppServer::Instance();
        m_bundle = std::make_unique<TBundle>();
    }
    void cleanupTestCase() { m_bundle.reset(); }

    void everyValueReadsAsItsParameterMeans_data()
    {
        QTest::addColumn<int>("kind");
        for (int k = 0; k < int(std::size(kVoiceKinds)); ++k)
            QTest::newRow(kVoiceKinds[k].name) << k;
    }

    void everyValueReadsAsItsParameterMeans()
    {
        QFETCH(int, kind);
        IMemAPI* api = m_bundle->rig.api();
        IQuarnVoiceData* data = voiceDataOf(api);
        QVERIFY(data);
        QVERIFY(data->loadToEditBuffer(kVoiceKinds[kind].bank, 0, false));
        const bool listAll = qEnvironmentVariableIsSet("KT_LIST_VALUE_TEXTS");
        TFindings findings;
        int board = 0;
        for (const TWindow& entry : kWindows) {
            const int boardWindow = entry.id - kFirstBoardWindow;
            if (entry.module == Module::DetailDialogs && boardWindow >= 0
                && boardWindow < int(std::size(kBoardPositions))) {
                board = kBoardPositions[boardWindow];
                api->MAPI_setIndParam(0x4C, 0x40, 0x20, board, 0, IMemAPI::ePostNothing);
            }
            const std::unique_ptr<QWidget> window = m_bundle->open(entry.module, entry.id);
            QVERIFY2(window, entry.name);
            const QString name = QString::fromLatin1(entry.name);
            const QList<TReading> readings = readingsOf(window.get(), name, board);
            if (readings.isEmpty() && readWithEveryKind(entry.name))
                findings.readNothing << name;
            for (const TReading& r : readings) {
                if (listAll)
                    list(r);
                findings.read(r);
            }
        }
        api->MAPI_setIndParam(0x4C, 0x40, 0x20, 0, 0, IMemAPI::ePostNothing);
        const QList<QPair<const char*, QStringList>> kinds = {
            {"a name shown as a number", findings.bareNumbers},
            {"a list taller than the screen", findings.offScreen},
            {"one parameter, two displays", findings.twoDisplays},
            {"a window that reads no bound value", findings.readNothing}};
        int found = 0;
        for (const auto& [what, lines] : kinds)
            for (const QString& line : lines) {
                qWarning().noquote() << what << "-" << line;
                ++found;
            }
        QVERIFY2(found == 0, "the warnings above name them");
    }

private:
    std::unique_ptr<TBundle> m_bundle;
};

QTEST_MAIN(TestValueTexts)
#include "tst_valuetexts.moc"
