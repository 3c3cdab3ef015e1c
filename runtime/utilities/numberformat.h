#pragma once
// printf formats that controls take from forms and properties (a value's format and unit, the
// format of the number entry). Such a text is checked before it reaches printf: a conversion
// that does not take the one double given (%s, %d, %n, %*f, %Lf), a second conversion or a lone
// "%" would read arguments that are not there.

#include <QString>

namespace NS_Utilities {

// True when the format holds at most one conversion and that one takes a double: flags, a
// width and a precision of at most two digits each, an optional "l", then e, E, f, F, g or G.
// "%%" is a literal percent sign anywhere.
bool isNumberFormat(const QString& format);

// The value formatted with the format when it is a number format, else with the fallback
// (which must be one).
QString formatNumber(const QString& format, double value, const char* fallback);

} // namespace NS_Utilities
