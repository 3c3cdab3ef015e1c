#pragma once
// The value list of the grid pop-up and the pull-down menu: one text of entries separated by
// ";" (empty entries dropped, no escape for ";"), entry i standing for the value minimum + i.
//
// The entries are shown at display positions. Normally position i shows entry i. In sorted
// mode every entry is read as a decimal integer and the positions show those numbers in
// ascending order, each position still standing for the entry it came from. An entry that is
// not a plain decimal integer (its number does not read back as its text, as "07" or "x") has
// no value a user could mean: its position shows the number but cannot be chosen. Entries of
// equal numbers keep their order, so each position stands for an entry of its own.

#include <QList>
#include <QString>
#include <QStringList>

#include <climits>
#include <optional>

class TMemProxy;

class TValueList {
public:
    // The entries of a value-list text.
    static QStringList split(const QString& text);
    // Whether the entry reads as a decimal integer whose decimal form is the entry itself.
    static bool isPlainDecimal(const QString& entry);
    // The entry as a menu text: every "&" doubled, so that it shows instead of marking a key.
    static QString menuText(const QString& entry);

    // Takes a new text; answers false (and changes nothing) when text and mode are those held.
    bool set(const QString& text, bool sorted);
    // The parameter's limits; a value outside them is never chosen. Unbound: no limits.
    void setLimits(int minimum, int maximum);
    // The limits of the proxy's parameter, when the proxy is bound; else unchanged.
    void takeLimits(const TMemProxy& proxy);
    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }

    bool sorted() const { return m_sorted; }
    int count() const { return int(m_texts.size()); }
    bool isEmpty() const { return m_texts.isEmpty(); }
    // The entries in the order given, joined with ";".
    const QStringList& entries() const { return m_entries; }
    // What the positions show, in display order.
    const QStringList& texts() const { return m_texts; }
    QString text(int position) const;
    // The entry a position stands for; -1 when it stands for none or is out of range.
    int entryAt(int position) const;
    // The position that shows an entry; -1 when none does.
    int positionOfEntry(int entry) const;
    // The value a position writes: minimum + its entry, when that is inside the limits.
    std::optional<int> valueAt(int position) const;
    bool choosable(int position) const { return valueAt(position).has_value(); }
    // The position that shows a value; -1 when none does.
    int positionOfValue(int value) const;
    // Drops one position; the others keep their entries.
    void removeAt(int position);

private:
    QStringList m_entries;
    QStringList m_texts;
    QList<int> m_entryOfPosition;
    bool m_sorted = false;
    int m_minimum = 0;
    int m_maximum = INT_MAX;
};
