#pragma once
// Integer-keyed preferences of one host document, provided by the shell. Id 0 is the
// instrument's device number; the others are listed with the shell's implementation.

#include <QUuid>
#include <QVariant>

class IHXClientInfo;
class QDataStream;

class IPrefsQuery {
public:
    virtual QVariant getProperty(int id) const = 0;
    virtual QUuid getGUID(bool output) const = 0;
    virtual long setProperty(int id, const QVariant& value) = 0;
    virtual long getClientInfo(IHXClientInfo** info) = 0;
    virtual long writeToStream(QDataStream& stream) = 0;
    virtual long readFromStream(QDataStream& stream) = 0;
    virtual long writeUIPrefsToStream(QDataStream& stream) = 0;
    virtual long readUIPrefsFromStream(QDataStream& stream) = 0;
    virtual ~IPrefsQuery() = default;
};
