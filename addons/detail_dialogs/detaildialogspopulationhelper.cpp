/*
 * Rewrites a detail form's parameter addresses for the voice kind, pairs labels with the controls
 * below them and refreshes both from the console. The console pointer has to be set before
 * setEditorType(), and that call has to precede the binding of the window. slotInitialise() then
 * builds, page by page, the map of labels and from it the map of widgets; both are keyed by page
 * first, so a page's entries lie together. Notifiers, compare mode and a loaded edit buffer all
 * lead to slotUpdateTabs(), which ignores calls before initialisation and calls made during a
 * refresh.
 */
#include "detaildialogspopulationhelper.h"

#include "controlutilities.h"
#include "detailformrows.h"
#include "fader.h"
#include "hotspotlabel.h"
#include "imageregistry.h"
#include "imemapi.h"
#include "iquarnvoicedata.h"
#include "memproxy.h"
#include "popup.h"
#include "pulldownmenu.h"
#include "selectorlists.h"
#include "simplenotifier.h"
#include "tabwidget.h"
#include "textslider.h"
#include "dial.h"

#include <QDialog>
#include <QLabel>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>

#include <cstdlib>

namespace {

const QColor kPageGrey(192, 192, 192);
const QColor kCompareText(128, 128, 128);
const QColor kValueText(0, 255, 255);

// How far above and to the side of a control its label may lie.
constexpr int kPairAbove = 24;
constexpr int kPairLeft = 10;
constexpr int kPairRight = 200;

// Only the first level is searched: a control inside a nested frame is neither filled, paired nor
// greyed.
QList<QWidget*> directChildWidgets(QWidget* parent)
{
    return parent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
}

void setForegroundColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(widget->foregroundRole(), colour);
    widget->setPalette(palette);
}

} // namespace

DetailDialogsPopulationHelper::ParamEntry::ParamEntry(const QString& address, bool isNameLabel)
    : address(address), isNameLabel(isNameLabel)
{
}

// The fader picture is looked up once, here, so the add-on's pictures must be installed before a
// helper is made.
DetailDialogsPopulationHelper::DetailDialogsPopulationHelper(QDialog* form)
    : m_form(form),
      m_faderPixmap(NS_Utilities::CImageRegistry::pixmap(
          QString::fromLatin1(NS_DetailForms::kFaderTrack)))
{
}

DetailDialogsPopulationHelper::~DetailDialogsPopulationHelper()
{
    // The map owns its entries through raw pointers, so whoever replaces one has to delete the old
    // one first.
    for (auto& [key, entry] : m_paramsMap)
        delete entry;
}

bool DetailDialogsPopulationHelper::isAddressText(const QString& text)
{
    // Two hex digits and a "k" at the start, and a "/k" somewhere after. "FEkDrumKey/kLevel"
    // matches; "StaticText" does not, since "S" is no hex digit.
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-fA-F][0-9a-fA-F]k.*/k"));
    return pattern.match(text).hasMatch();
}

void DetailDialogsPopulationHelper::setAddressLookupTable(std::map<QString, QString>* table)
{
    // Borrowed: the table is a member of the form, so the helper must be gone before the form is.
    m_addressLookupTable = table;
}

QList<QWidget*> DetailDialogsPopulationHelper::pages() const
{
    QList<QWidget*> list;
    if (!m_form)
        return list;
    for (QTabWidget* tabs :
         m_form->findChildren<QTabWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        for (int i = 0; i < tabs->count(); ++i)
            list << tabs->widget(i);
    }
    return list;
}

int DetailDialogsPopulationHelper::channelFor(const QString& address, int fallback) const
{
    if (address.contains(QLatin1String("FEkDrumKey"), Qt::CaseInsensitive)) {
        // A drum key's channel follows the key currently selected in the console, whatever the
        // caller passed. The fallback serves other addresses, and drum keys when the console
        // offers no voice data.
        if (IQuarnVoiceData* data = voiceDataOf(memapi))
            return data->getCurrDrumKeyChannel();
    }
    return fallback;
}

// ---- address rewriting

void DetailDialogsPopulationHelper::transformAddress(QString& address) const
{
    // Forms carry addresses of the normal voice, which only the plugin and drum kinds rewrite:
    // "Normal" turns into "Drum" and "Nrm" into "Drm". The results contain neither pattern, so
    // applying this twice does no harm.
    if (m_editorType == PluginVoice) {
        address.replace(QLatin1String("Normal"), QLatin1String("Plugin"));
        address.replace(QLatin1String("Nrm"), QLatin1String("Plg"));
    } else if (m_editorType == DrumVoice) {
        address.replace(QLatin1String("Normal"), QLatin1String("Drum"));
        address.replace(QLatin1String("Nrm"), QLatin1String("Drm"));
    }
}

void DetailDialogsPopulationHelper::setEditorType(EditorType type)
{
    if (type == NoEditorType || !m_form || !memapi)
        return;
    // Stored before the frames are visited, because the rewriting reads the member. The form
    // itself is visited too, for controls that lie outside the tab pages.
    m_editorType = type;
    setEditorTypeInFrame(m_form);
    for (QWidget* page : pages())
        setEditorTypeInFrame(page);
}

void DetailDialogsPopulationHelper::setEditorTypeInFrame(QWidget* frame)
{
    if (m_editorType == NoEditorType || !frame || !memapi)
        return;
    for (QObject* child : frame->children()) {
        auto* proxy = dynamic_cast<TMemProxy*>(child);
        if (!proxy)
            continue;
        QString address = proxy->namedAddress();
        if (address.isEmpty())
            continue;
        transformAddress(address);
        // This has to happen before the console binds the window, as EX_postInitialize() does by
        // calling setEditorType() ahead of MAPI_assignServer().
        proxy->setNamedAddress(address);
    }
}

bool DetailDialogsPopulationHelper::lookupAddressFromName(const QString& name,
                                                          QString& address) const
{
    // Cleared first, so a failed lookup does not leave the caller with an older address.
    address.clear();
    if (!m_addressLookupTable)
        return false;
    const auto found = m_addressLookupTable->find(name);
    if (found == m_addressLookupTable->end())
        return false;
    address = found->second;
    return true;
}

// ---- the maps

void DetailDialogsPopulationHelper::generateParamsMap(QWidget* page)
{
    if (!page || !memapi)
        return;
    for (QWidget* child : directChildWidgets(page)) {
        auto* label = qobject_cast<QLabel*>(child);
        if (!label)
            continue;
        const QString text = label->text();
        const bool candidate = isAddressText(text) || text == QLatin1String("StaticText");
        const auto key = std::make_pair(page, label);
        if (!candidate) {
            // Plain captions get an entry with an empty address, so they can be paired with
            // controls as well. After a refresh an address label shows a name and fails the
            // candidate test; the count check keeps its real entry from being replaced by an empty
            // one.
            if (!m_paramsMap.count(key))
                m_paramsMap[key] = new ParamEntry(QString(), false);
            continue;
        }
        QString address;
        if (!lookupAddressFromName(label->objectName(), address))
            continue;
        IMemAPI::TCompleteAddress parsed{0, nullptr};
        // Parsed only to learn whether the console knows the address; the entries array is freed
        // at once. Labels with unknown addresses get no entry and keep their text.
        memapi->MAPI_parse(parsed, &address);
        const bool parses = parsed.count > 0;
        delete[] parsed.entries;
        if (!parses)
            continue;
        // The index operator creates a null entry for a new key, and deleting null is harmless, so
        // first and repeated runs take the same path.
        delete m_paramsMap[key];
        m_paramsMap[key] = new ParamEntry(address, true);
    }
}

void DetailDialogsPopulationHelper::generateWidgetMap(QWidget* page)
{
    if (!page)
        return;
    for (QWidget* widget : directChildWidgets(page)) {
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            // A label stands for itself, which brings labels that are bound to an address into
            // updateWidgets().
            m_widgetMap[{page, widget}] = label;
            continue;
        }
        if (!qobject_cast<CDial*>(widget) && !qobject_cast<CTextSlider*>(widget) &&
            !qobject_cast<CFader*>(widget))
            continue;
        const QPoint c = widget->pos();
        QLabel* winner = nullptr;
        int best = 0;
        // A null widget sorts ahead of the page's real ones, so the scan starts at the page's
        // first entry and ends where the page changes. generateParamsMap() must have run for this
        // page, or there is nothing to pair.
        for (auto it = m_paramsMap.lower_bound({page, nullptr});
             it != m_paramsMap.end() && it->first.first == page; ++it) {
            QLabel* label = it->first.second;
            // Pull-down menus and hotspot labels are QLabels too, but must not be taken for a
            // control's name.
            if (!it->second || qobject_cast<CPullDownMenu*>(label) ||
                qobject_cast<CHotspotLabel*>(label))
                continue;
            const QPoint l = label->pos();
            // A label at (100, 50) reaches controls whose x lies from 90 to 300 and whose y lies
            // from 50 to 74, limits included.
            if (c.y() - l.y() < 0 || c.y() - l.y() > kPairAbove || c.x() < l.x() - kPairLeft ||
                c.x() > l.x() + kPairRight)
                continue;
            // Distance is the sum of both offsets. For a control at (120, 60), a label at (100,
            // 50) scores 20 + 10 = 30 and one at (115, 45) scores 5 + 15 = 20, so the second wins.
            const int distance = std::abs(c.x() - l.x()) + std::abs(c.y() - l.y());
            // On a tie the first label in the map's order stays.
            if (!winner || distance < best) {
                winner = label;
                best = distance;
            }
        }
        if (winner)
            m_widgetMap[{page, widget}] = winner;
    }
}

void DetailDialogsPopulationHelper::updateParamsMap(QWidget* page)
{
    if (!page || !memapi)
        return;
    for (auto it = m_paramsMap.lower_bound({page, nullptr});
         it != m_paramsMap.end() && it->first.first == page; ++it) {
        if (!it->second || !it->second->isNameLabel)
            continue;
        // Works on a copy, so the entry keeps the address as the form gave it.
        QString address = it->second->address;
        transformAddress(address);
        IMemAPI::TCompleteAddress parsed{0, nullptr};
        memapi->MAPI_parse(parsed, &address);
        if (parsed.count <= 0) {
            delete[] parsed.entries;
            continue;
        }
        // Copied out before the array is freed. Only the first address counts, even if the text
        // parses to several.
        const IMemAPI::TSingleAddress entry = parsed.entries[0];
        delete[] parsed.entries;
        // A negative channel in the parsed address stands for the current edit channel; drum key
        // addresses ask the console instead.
        int channel = entry.channel;
        if (address.contains(QLatin1String("FEkDrumKey"), Qt::CaseInsensitive))
            channel = channelFor(address, channel);
        else if (channel < 0)
            channel = m_editChannel;
        QString name;
        memapi->MAPI_getDisplayStringForValue(short(channel), 1, &name, nullptr, 0, 0,
                                              entry.element, entry.param);
        QLabel* label = it->first.second;
        label->setText(name);
        label->setToolTip(name);
    }
}

void DetailDialogsPopulationHelper::populateCombos(QWidget* page)
{
    if (!page || !memapi)
        return;
    for (QWidget* child : directChildWidgets(page)) {
        if (auto* menu = qobject_cast<CPullDownMenu*>(child))
            NS_SelectorLists::fillLabelsFromMemAPI(memapi, menu, &CPullDownMenu::setMenuItemList);
        else if (auto* popup = qobject_cast<CPopup*>(child))
            NS_SelectorLists::fillLabelsFromMemAPI(memapi, popup, &CPopup::setLabels);
    }
}

void DetailDialogsPopulationHelper::updateWidgets(QWidget* page)
{
    if (!page)
        return;
    for (auto it = m_widgetMap.lower_bound({page, nullptr});
         it != m_widgetMap.end() && it->first.first == page; ++it) {
        QWidget* widget = it->first.second;
        if (!widget)
            continue;
        if (auto* proxy = dynamic_cast<TMemProxy*>(widget)) {
            proxy->process(nullptr, 0, 0);
            // isHidden() is also false for a control on a tab that is not in front, where
            // isVisible() would be false and its label would be hidden wrongly. The test against
            // the widget itself skips labels that stand for themselves.
            if (QLabel* label = it->second; label && label != widget)
                label->setVisible(!widget->isHidden());
        }
        if (auto* field = qobject_cast<CTextSlider*>(widget)) {
            field->forceUpdate();
        } else if (auto* fader = qobject_cast<CFader*>(widget)) {
            QPalette palette = fader->palette();
            palette.setBrush(fader->backgroundRole(), QBrush(m_faderPixmap));
            fader->setPalette(palette);
            fader->setHorDir(true);
        }
    }
}

QLabel* DetailDialogsPopulationHelper::labelOf(QWidget* page, QWidget* control) const
{
    const auto found = m_widgetMap.find({page, control});
    return found == m_widgetMap.end() ? nullptr : found->second;
}

const DetailDialogsPopulationHelper::ParamEntry*
DetailDialogsPopulationHelper::entryOf(QWidget* page, QLabel* label) const
{
    const auto found = m_paramsMap.find({page, label});
    return found == m_paramsMap.end() ? nullptr : found->second;
}

// ---- slots

void DetailDialogsPopulationHelper::slotUpdateTabs()
{
    if (!m_initialised)
        return;
    // A request made by the running refresh itself (a notifier, a form signal) is dropped.
    if (++m_updateDepth != 1)
        return;
    if (m_form && memapi) {
        for (QWidget* page : pages()) {
            updateParamsMap(page);
            // Lists come before values: pull-down menus are labels, so updateWidgets() processes
            // them next and needs their items in place.
            populateCombos(page);
            updateWidgets(page);
        }
    }
    // Reset rather than decremented, because dropped calls raise the counter without lowering it.
    // Two of them leave it at 3, and a single decrement would block every later refresh.
    m_updateDepth = 0;
}

void DetailDialogsPopulationHelper::slotInitialise()
{
    // Without a console this returns before the flag is set, so a later request can still succeed;
    // after that it runs only once.
    if (!m_form || !memapi || m_initialised)
        return;
    for (QTabWidget* tabs :
         m_form->findChildren<QTabWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        NS_Utilities::setPanelColour(tabs, kPageGrey);
        for (int i = 0; i < tabs->count(); ++i) {
            QWidget* page = tabs->widget(i);
            NS_Utilities::setPanelColour(page, kPageGrey);
            populateCombos(page);
            generateParamsMap(page);
            generateWidgetMap(page);
        }
        if (auto* own = qobject_cast<CTabWidget*>(tabs); own && own->getTabBar())
            NS_Utilities::setPanelColour(own->getTabBar(), kPageGrey);
    }
    memapi->MAPI_signalSlot("2enterCompareMode(bool)", this, "1slotEnterCompareMode(bool)", true);
    IQuarnVoiceData* data = voiceDataOf(memapi);
    // Set before the refreshes below, which would otherwise return at once.
    m_initialised = true;
    slotUpdateTabs();
    slotUpdateTabs();
    // The console answers every open window with enterCompareMode of the unchanged mode.
    if (data)
        data->setCompareMode(data->compareMode());
}

void DetailDialogsPopulationHelper::slotRegisterNotifier(QString sAddr, bool bCanFlush)
{
    transformAddress(sAddr);
    if (!memapi)
        return;
    // The channel is settled at registration; a later slotSetEditChannel() does not move notifiers
    // that already exist.
    const int channel = channelFor(sAddr, m_editChannel);
    auto* notifier = new CSimpleNotifier(m_form, nullptr);
    CSimpleNotifier::Create(*memapi, this, sAddr, channel, "1slotUpdateTabs()", notifier);
    if (bCanFlush)
        m_flushableNotifiers.push_back(notifier);
}

void DetailDialogsPopulationHelper::slotEnterCompareMode(bool bCompare)
{
    if (memapi) {
        const QColor colour = bCompare ? kCompareText : kValueText;
        for (QWidget* page : pages()) {
            for (QWidget* widget : directChildWidgets(page)) {
                if (qobject_cast<CTextSlider*>(widget))
                    setForegroundColour(widget, colour);
                // Applies to all direct children of the page, labels included, while the colour
                // above is changed for text sliders only.
                widget->setEnabled(!bCompare);
            }
        }
    }
    slotUpdateTabs();
}

void DetailDialogsPopulationHelper::slotSetEditChannel(int channel)
{
    // Stores the channel without refreshing; names follow at the next slotUpdateTabs().
    m_editChannel = channel;
}

void DetailDialogsPopulationHelper::slotOnEditBufferLoaded(short, short)
{
    // Both arguments are ignored, so any loaded buffer refreshes all pages.
    slotUpdateTabs();
}
