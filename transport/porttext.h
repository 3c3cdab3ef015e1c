#pragma once
// Reading a port text: the port's number, ";", its name (for example "3;USB MIDI Out").
// Empty pieces between ";" are dropped, so ";;2;;Name" reads as number 2 and name Name.

#include <QString>

namespace PortText {
// Appended to platform port names so that an input and an output of the same name differ.
inline const QString kInputTag = QStringLiteral("<[Inp]>");
inline const QString kOutputTag = QStringLiteral("<[Out]>");

// The number before the first ";"; 0 when it is not a decimal number.
int number(const QString& portText);
// The piece after the first ";"; a name holding ";" keeps only the text before it.
QString name(const QString& portText);
} // namespace PortText
