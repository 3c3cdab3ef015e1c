#pragma once
// What the list selector dialogs (arpeggio types and phrases, waves) share: the one parameter a
// selector edits, and the rows of its list. Every row keeps the parameter value it stands for,
// because rows without a display text are left out and a row's position then no longer tells
// its value.

#include <QString>

#include <optional>

class IMemAPI;
class QListWidget;

// The parameter of a named address: element and parameter of the parsed address's first entry,
// on the channel that entry gives or on the one the selector serves.
class ListSelectParameter {
public:
    // Absent without a console, for an address that does not resolve, and when the console
    // holds no such parameter: the selector then lists, reads and writes nothing.
    static std::optional<ListSelectParameter> find(IMemAPI* console, const QString& namedAddress,
                                                   std::optional<int> channel = std::nullopt);

    int value() const;
    int minimum() const;
    int maximum() const;
    void read(int& value, int& minimum, int& maximum) const;
    // Writes the value and marks it to be sent to the instrument.
    void write(int value) const;
    // The parameter's display text of a value (empty when the console has none).
    QString displayText(int value) const;
    // Appends a row for every value from `from` to `to` that has a display text.
    void appendDisplayTexts(QListWidget* list, int from, int to) const;

private:
    ListSelectParameter(IMemAPI* console, short element, short param, short channel)
        : m_console(console), m_element(element), m_param(param), m_channel(channel)
    {
    }

    IMemAPI* m_console;
    short m_element;
    short m_param;
    short m_channel;
};

namespace ListSelectRows {

// Appends a row showing `text` for `value`.
void append(QListWidget* list, const QString& text, int value);
// The row of `value`, or -1 when the list has none.
int rowOf(const QListWidget* list, int value);
// The value of the current row; none without one.
std::optional<int> currentValue(const QListWidget* list);
// Makes `row` current without announcing it, or leaves no row current for -1; the list then
// also keeps from picking a row by itself when it takes the focus.
void setCurrentQuietly(QListWidget* list, int row);

} // namespace ListSelectRows
