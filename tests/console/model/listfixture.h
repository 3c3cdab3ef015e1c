#pragma once
// A list of the copy rules or special functions read from one definition fixture together with
// the message formats of the same file, and a text form of address lists for comparing.

#include "copyprminfo.h"
#include "midiformat.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

template <typename List>
struct ReadList {
    explicit ReadList(const QString& path)
    {
        if (!formats.MakeList(path))
            qFatal("fixture formats unreadable");
        list.InitSet(&formats, nullptr);
        made = list.MakeList(path);
    }
    CMidiFormat formats;
    List list;
    bool made = false;
};

// "type:hex" per address.
inline QList<QByteArray> addressesOf(const QList<PRM_ADDRESS>& addresses)
{
    QList<QByteArray> out;
    for (const PRM_ADDRESS& a : addresses)
        out.append(QByteArray::number(a.midiType) + ":" + a.adrs.toHex());
    return out;
}
