/*
 * Stores preferences in a map and carries them and the window layout through data streams. The
 * layout's writer and reader must agree on groups of four values and on the null group that ends
 * them.
 */
#include "fakeprefs.h"

#include "resultcodes.h"

#include <QDataStream>

QUuid CFakePrefs::getGUID(bool output) const
{
    // An id that is not set gives an empty string and so a null QUuid.
    return QUuid::fromString(getProperty(output ? 9 : 8).toString());
}

long CFakePrefs::setProperty(int id, const QVariant& value)
{
    values.insert(id, value);
    return KtResult::Ok;
}

long CFakePrefs::getClientInfo(IHXClientInfo**) { return KtResult::Failure; }

long CFakePrefs::writeToStream(QDataStream& stream)
{
    stream << values;
    return KtResult::Ok;
}

long CFakePrefs::readFromStream(QDataStream& stream)
{
    values.clear();
    stream >> values;
    return refuseReads ? KtResult::Failure : KtResult::Ok;
}

long CFakePrefs::writeUIPrefsToStream(QDataStream& stream)
{
    for (const QVariant& value : std::as_const(layout))
        stream << value;
    for (int i = 0; i < 4; ++i)
        stream << QVariant();
    return KtResult::Ok;
}

long CFakePrefs::readUIPrefsFromStream(QDataStream& stream)
{
    layout.clear();
    for (;;) {
        QVariant group[4];
        for (QVariant& value : group)
            stream >> value;
        // Only an invalid first value ends the list; nulls later in a group are ordinary data. A
        // stream that ends early also answers Ok, keeping the whole groups read so far.
        if (stream.status() != QDataStream::Ok || !group[0].isValid())
            return KtResult::Ok;
        for (const QVariant& value : group)
            layout.append(value);
    }
}
