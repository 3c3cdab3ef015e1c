/*
 * Both methods test the index first, so neither reaches outside the list.
 */
#include "strarray.h"

QString CStrArray::at(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : QString();
}

void CStrArray::SetAt(int index, const QString& s)
{
    if (index >= 0 && index < m_items.size())
        m_items[index] = s;
    else
        m_items.append(s);
}
