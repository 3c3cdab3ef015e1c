#pragma once
// Port enumeration of both MIDI directions. Every accessor fills one TSystemMIDIMap per
// direction: port GUID -> port text, the port's number in its direction, ";" and its name
// (for example "3;USB MIDI Out").

#include <QMap>
#include <QString>
#include <QUuid>

using TSystemMIDIMap = QMap<QUuid, QString>;

class IMIDIPortAccessor {
public:
    virtual void Release() = 0;
    // The port whose name part equals `name`; the null QUuid when none.
    virtual QUuid portIdentity(const QString& name, bool output) const = 0;
    virtual QString portName(const QUuid& id) const = 0;   // the port text
    virtual int numberOfPlugs(bool output) const = 0;      // entries of plugs(output)
    virtual const TSystemMIDIMap& plugs(bool output) const = 0;  // false: inputs, true: outputs

protected:
    // Accessors end through Release(), never through delete on the interface.
    ~IMIDIPortAccessor() = default;
};
