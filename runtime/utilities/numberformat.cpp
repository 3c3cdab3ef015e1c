/*
 * Lets a printf format received as text reach asprintf() only after a character-by-character
 * check, and prints with the caller's fallback otherwise.
 */
#include "numberformat.h"

namespace NS_Utilities {

namespace {

// Skips at most two decimal digits from i.
qsizetype skipDigits(const QString& text, qsizetype i)
{
    for (int n = 0; n < 2 && i < text.size() && text.at(i).isDigit(); ++n)
        ++i;
    return i;
}

} // namespace

bool isNumberFormat(const QString& format)
{
    int conversions = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format.at(i) != u'%')
            continue;
        ++i;
        if (i < format.size() && format.at(i) == u'%')
            continue;
        while (i < format.size() && QStringView(u"-+ #0").contains(format.at(i)))
            ++i;
        // Two digits are the limit: in "%123f" the 3 is left over, is no conversion letter and
        // fails the format.
        i = skipDigits(format, i);
        if (i < format.size() && format.at(i) == u'.')
            i = skipDigits(format, i + 1);
        if (i < format.size() && format.at(i) == u'l')
            ++i;
        // i rests on the conversion letter, which the loop's own ++i then steps past; a "%" at the
        // very end fails here.
        if (i >= format.size() || !QStringView(u"eEfFgG").contains(format.at(i)))
            return false;
        if (++conversions > 1)
            return false;
    }
    return true;
}

QString formatNumber(const QString& format, double value, const char* fallback)
{
    if (isNumberFormat(format))
        return QString::asprintf(format.toUtf8().constData(), value);
    return QString::asprintf(fallback, value);
}

} // namespace NS_Utilities
