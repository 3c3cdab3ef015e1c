/*
 * Supplies endpoint names and counts from CoreMIDI to the shared accessor class, and the factory
 * that creates and fills an accessor.
 */
#include "macimidiportaccessor.h"

#include "coremidi.h"
#include "porttext.h"

QString MacIMIDIPortAccessor::identifierForIndex(int index, bool output) const
{
    // ItemCount is unsigned, so a negative index would turn into a huge one.
    if (index < 0)
        return QString();
    const MIDIEndpointRef endpoint = output ? MIDIGetDestination(ItemCount(index)) : MIDIGetSource(ItemCount(index));
    if (!endpoint)
        return QString();
    QString name;
    const char* platformName = nullptr;
    if (MIDIObjectGetStringProperty(endpoint, kMIDIPropertyName, &platformName) != noErr)
        name = QStringLiteral("Port #%1").arg(index + 1);
    else if (platformName)
        name = QString::fromLatin1(platformName);   // only 7-bit names have a direct form
    // An empty name stays without a tag, so callers can still recognise it as empty.
    if (!name.isEmpty())
        name += output ? PortText::kOutputTag : PortText::kInputTag;
    return name;
}

int MacIMIDIPortAccessor::getNumberOfPlugs(bool output) const
{
    return int(output ? MIDIGetNumberOfDestinations() : MIDIGetNumberOfSources());
}

IMIDIPortAccessor* MIDIPortAccessor(const QString& domain, const QString& product)
{
    auto* accessor = new MacIMIDIPortAccessor(domain, product);
    // Called after construction, because virtual calls from a base constructor would not reach
    // this class's overrides.
    accessor->init();
    return accessor;
}
