#include "fakeprefs.h"

#include "resultcodes.h"

#include <QDataStream>

QUuid CFakePrefs::getGUID(bool output) const
{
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
    return KtResult::Ok;
}

long CFakePrefs::writeUIPrefsToStream(QDataStream&) { return KtResult::Failure; }
long CFakePrefs::readUIPrefsFromStream(QDataStream&) { return KtResult::Failure; }
