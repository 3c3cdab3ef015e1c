/*
 * Ties a list selector to one console parameter and fills and searches the rows of its list.
 * find() resolves an address to element, parameter and channel once; the object it returns repeats
 * these three in every later read, write and text query. The ListSelectRows functions store a
 * value with each row and look rows up by that value, never by position.
 */
#include "listselectparameter.h"

#include "imemapi.h"
#include "resultcodes.h"

#include <QListWidget>
#include <QSignalBlocker>

#include <memory>

namespace {

// The display table of a parameter's own value texts.
constexpr int kValueTextTable = 0;
constexpr int kValueRole = Qt::UserRole;

} // namespace

std::optional<ListSelectParameter> ListSelectParameter::find(IMemAPI* console,
                                                             const QString& namedAddress,
                                                             std::optional<int> channel)
{
    if (!console || namedAddress.isEmpty())
        return std::nullopt;
    IMemAPI::TCompleteAddress parsed{0, nullptr};
    console->MAPI_parse(parsed, &namedAddress);
    // The parsed entries are an array this function has to free; the smart pointer does so on
    // every return below.
    const std::unique_ptr<IMemAPI::TSingleAddress[]> entries(parsed.entries);
    if (parsed.count <= 0 || !entries)
        return std::nullopt;
    const IMemAPI::TSingleAddress& first = entries[0];
    const int onChannel = channel.value_or(first.channel);
    // A given channel wins over the one in the address. The upper bound keeps the cast to short
    // lossless: 32767 passes, while 32768 would turn negative.
    if (first.element < 0 || first.param < 0 || onChannel < 0 || onChannel > 0x7FFF)
        return std::nullopt;
    const auto shortChannel = static_cast<short>(onChannel);
    bool visible = true, enabled = true;
    // Only the result code counts here: the query serves as the test that the parameter exists,
    // and the two flags are not used.
    if (console->MAPI_getIndParamEditState(first.element, first.param, shortChannel, visible,
                                           enabled)
        != KtResult::Ok)
        return std::nullopt;
    return ListSelectParameter(console, first.element, first.param, shortChannel);
}

int ListSelectParameter::value() const
{
    return m_console->MAPI_getIndParam(m_element, m_param, m_channel, false, nullptr);
}

int ListSelectParameter::minimum() const
{
    return m_console->MAPI_getIndParamMin(m_element, m_param, m_channel, nullptr);
}

int ListSelectParameter::maximum() const
{
    return m_console->MAPI_getIndParamMax(m_element, m_param, m_channel, nullptr);
}

void ListSelectParameter::read(int& value, int& minimum, int& maximum) const
{
    value = this->value();
    minimum = this->minimum();
    maximum = this->maximum();
}

void ListSelectParameter::write(int value) const
{
    m_console->MAPI_setIndParam(m_element, m_param, m_channel, value, 0,
                                IMemAPI::ePostMarkSendDirty);
}

QString ListSelectParameter::displayText(int value) const
{
    QString text;
    m_console->MAPI_getDisplayStringForValue(m_channel, kValueTextTable, &text, nullptr, value, 0,
                                             m_element, m_param);
    return text;
}

void ListSelectParameter::appendDisplayTexts(QListWidget* list, int from, int to) const
{
    // Both ends are included, and from > to appends nothing. If values 0 to 3 have texts except 1,
    // rows 0, 1 and 2 hold the values 0, 2 and 3.
    for (int value = from; value <= to; ++value) {
        const QString text = displayText(value);
        if (!text.isEmpty())
            ListSelectRows::append(list, text, value);
    }
}

namespace ListSelectRows {

void append(QListWidget* list, const QString& text, int value)
{
    // Giving the list to the constructor appends the item and makes the list its owner.
    auto* row = new QListWidgetItem(text, list);
    row->setData(kValueRole, value);
}

int rowOf(const QListWidget* list, int value)
{
    // Searches from the top, so the first row wins if a value occurs twice.
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->data(kValueRole).toInt() == value)
            return row;
    }
    return -1;
}

std::optional<int> currentValue(const QListWidget* list)
{
    const QListWidgetItem* current = list->currentItem();
    if (!current)
        return std::nullopt;
    return current->data(kValueRole).toInt();
}

void setCurrentQuietly(QListWidget* list, int row)
{
    // Blocks the signals of the list only, until the function returns; its selection model is a
    // separate object and still tells the view about the change.
    const QSignalBlocker quiet(list);
    // Through the view, so that it counts as chosen and a later focus keeps it.
    const QModelIndex index = row >= 0 ? list->model()->index(row, 0) : QModelIndex();
    list->QAbstractItemView::setCurrentIndex(index);
    if (row >= 0)
        list->scrollToItem(list->item(row), QAbstractItemView::PositionAtCenter);
}

} // namespace ListSelectRows
