/*
 * Splits a list text into entries and maps display positions to parameter values and back. set()
 * builds two parallel lists, the shown texts and the entry index behind each position, and
 * removeAt() shortens both together. Value lookups go through that index and add or subtract the
 * minimum, so new limits need no rebuild.
 */
#include "valuelist.h"

#include "parameterlimits.h"

#include <algorithm>
#include <numeric>

QStringList TValueList::split(const QString& text)
{
    return text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

bool TValueList::isPlainDecimal(const QString& entry)
{
    bool ok = false;
    const int number = entry.toInt(&ok, 10);
    return ok && QString::number(number) == entry;
}

QString TValueList::menuText(const QString& entry)
{
    QString text = entry;
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}

bool TValueList::set(const QString& text, bool sorted)
{
    const QStringList entries = split(text);
    // After removeAt() there are fewer texts than entries, so setting the same text again rebuilds
    // the list and brings the dropped positions back.
    if (entries == m_entries && sorted == m_sorted && m_texts.size() == m_entries.size())
        return false;
    m_entries = entries;
    m_sorted = sorted;
    m_entryOfPosition.resize(entries.size());
    std::iota(m_entryOfPosition.begin(), m_entryOfPosition.end(), 0);
    if (!sorted) {
        m_texts = entries;
        return true;
    }
    // A non-number reads as 0, as the instrument's lists always did.
    QList<int> numbers;
    numbers.reserve(entries.size());
    for (const QString& entry : entries)
        numbers.append(entry.toInt(nullptr, 10));
    std::stable_sort(m_entryOfPosition.begin(), m_entryOfPosition.end(),
                     [&numbers](int a, int b) { return numbers[a] < numbers[b]; });
    m_texts.clear();
    // For "10;x;2" the numbers are 10, 0, 2 and the sorted entries 1, 2, 0. The positions show 0,
    // 2, 10 and end up with the entries -1, 2, 0.
    for (int& entry : m_entryOfPosition) {
        m_texts.append(QString::number(numbers[entry]));
        if (!isPlainDecimal(entries[entry]))
            entry = -1;
    }
    return true;
}

void TValueList::setLimits(int minimum, int maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
}

void TValueList::takeLimits(const TMemProxy& proxy)
{
    if (const std::optional<NS_Utilities::TParameterLimits> limits =
            NS_Utilities::parameterLimits(proxy))
        setLimits(limits->minimum, limits->maximum);
}

QString TValueList::text(int position) const
{
    return position >= 0 && position < count() ? m_texts[position] : QString();
}

int TValueList::entryAt(int position) const
{
    return position >= 0 && position < count() ? m_entryOfPosition[position] : -1;
}

int TValueList::positionOfEntry(int entry) const
{
    // Unchoosable positions hold -1, so searching for a negative entry would wrongly find one of
    // them.
    return entry < 0 ? -1 : int(m_entryOfPosition.indexOf(entry));
}

std::optional<int> TValueList::valueAt(int position) const
{
    const int entry = entryAt(position);
    if (entry < 0)
        return std::nullopt;
    // Added in 64 bits because a large minimum plus the entry could overflow an int.
    const qint64 value = qint64(m_minimum) + entry;
    if (value > m_maximum)
        return std::nullopt;
    return int(value);
}

int TValueList::positionOfValue(int value) const
{
    const qint64 entry = qint64(value) - m_minimum;
    return entry < 0 || entry > INT_MAX ? -1 : positionOfEntry(int(entry));
}

void TValueList::removeAt(int position)
{
    if (position < 0 || position >= count())
        return;
    m_texts.removeAt(position);
    m_entryOfPosition.removeAt(position);
}
