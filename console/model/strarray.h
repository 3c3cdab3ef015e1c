#pragma once
// A growable array of strings.

#include <QList>
#include <QString>

class CStrArray {
public:
    CStrArray() = default;
    virtual ~CStrArray() = default;
    // An index outside the array gives a null string.
    virtual QString at(int index) const;
    // An index below the count replaces; any other index appends (no gaps are made).
    virtual void SetAt(int index, const QString& s);
    int count() const { return static_cast<int>(m_items.size()); }

private:
    QList<QString> m_items;
};
