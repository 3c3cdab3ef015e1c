/*
 * Splits a port text at its semicolons; a missing piece reads as 0 or an empty name.
 */
#include "porttext.h"

#include <QStringList>

namespace PortText {

int number(const QString& portText)
{
    return portText.split(QLatin1Char(';'), Qt::SkipEmptyParts).value(0).toInt();
}

QString name(const QString& portText)
{
    return portText.split(QLatin1Char(';'), Qt::SkipEmptyParts).value(1);
}

} // namespace PortText
