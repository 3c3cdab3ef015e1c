/*
 * Matches the platform's current ports against two parallel settings lists, port texts and GUID
 * texts, and keeps the result in one GUID-to-text map per direction. init has to run before the
 * queries, which read only these maps, and after construction, because it calls the derived
 * class's pure virtual methods. Release writes the identities back.
 */
#include "uniimidiportaccessor.h"

#include "cocreateguid.h"
#include "guidconversion.h"
#include "porttext.h"
#include "settingsfiles.h"

#include <QSettings>
#include <QStringList>

namespace {

struct StoredKeys {
    bool output;
    const char* names;   // port texts ever seen
    const char* ids;     // their GUID texts, at the same positions
};

const StoredKeys kStoredKeys[] = {
    {false, "/preferences/SystemPorts/Input/portNames", "/preferences/SystemPorts/Input/portIds"},
    {true, "/preferences/SystemPorts/Output/portNames", "/preferences/SystemPorts/Output/portIds"},
};

QUuid newGuid()
{
    Z_GUID guid;
    CoCreateGuid(&guid);
    return Guid2QUuid(guid);
}

} // namespace

UniIMIDIPortAccessor::UniIMIDIPortAccessor(const QString& domain, const QString& product)
    : m_domain(domain), m_product(product)
{
}

UniIMIDIPortAccessor::~UniIMIDIPortAccessor() = default;

std::unique_ptr<QSettings> UniIMIDIPortAccessor::openSettings() const
{
    // The user's settings: the identities belong to the user's MIDI set-up, and the
    // system-wide store is not writable for a user here.
    return KtPlatform::openSettings(QSettings::NativeFormat, QSettings::UserScope, m_domain,
                                    m_product);
}

void UniIMIDIPortAccessor::init()
{
    const std::unique_ptr<QSettings> settings = openSettings();
    for (const StoredKeys& keys : kStoredKeys) {
        const QStringList names = settings->value(QLatin1String(keys.names)).toStringList();
        const QStringList ids = settings->value(QLatin1String(keys.ids)).toStringList();
        TSystemMIDIMap& map = keys.output ? m_outputs : m_inputs;
        const int count = getNumberOfPlugs(keys.output);
        for (int i = 0; i < count; ++i) {
            // The name goes in last, so a "%1" inside it is not replaced. Index 0 with the name
            // "USB" gives "1;USB"; the number keeps two ports of the same name apart.
            const QString text = QStringLiteral("%1%2%3").arg(i + 1).arg(QLatin1Char(';')).arg(
                identifierForIndex(i, keys.output));
            // A stored name without a usable id at its position counts as not stored.
            const qsizetype at = names.indexOf(text);
            QUuid id = at >= 0 ? QUuid(ids.value(at)) : QUuid();
            if (id.isNull())
                id = newGuid();
            map.insert(id, text);
        }
    }
}

void UniIMIDIPortAccessor::store() const
{
    // The QSettings object writes its pending changes at the latest when it is destroyed at the
    // end of this method.
    const std::unique_ptr<QSettings> settings = openSettings();
    for (const StoredKeys& keys : kStoredKeys) {
        const QStringList names = settings->value(QLatin1String(keys.names)).toStringList();
        const QStringList ids = settings->value(QLatin1String(keys.ids)).toStringList();
        const TSystemMIDIMap& map = keys.output ? m_outputs : m_inputs;
        QStringList newNames;
        QStringList newIds;
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            const QString id = it.key().toString();
            // Reused GUIDs are already in the list, so only new ones are added. Text and GUID are
            // appended together because init pairs them by position.
            if (!ids.contains(id)) {
                newNames.append(it.value());
                newIds.append(id);
            }
        }
        settings->setValue(QLatin1String(keys.names), names + newNames);
        settings->setValue(QLatin1String(keys.ids), ids + newIds);
    }
}

void UniIMIDIPortAccessor::Release()
{
    // Saving comes first because it reads the maps. The destructor does not save, and there is no
    // count: one call ends the accessor and the references plugs has returned.
    store();
    delete this;
}

QUuid UniIMIDIPortAccessor::portIdentity(const QString& name, bool) const
{
    for (const TSystemMIDIMap* map : {&m_inputs, &m_outputs}) {
        for (auto it = map->constBegin(); it != map->constEnd(); ++it) {
            // Compares the name without the port number, so of several ports with the same name
            // the first in map order wins; no match gives a null GUID.
            if (PortText::name(it.value()) == name)
                return it.key();
        }
    }
    return QUuid();
}

QString UniIMIDIPortAccessor::portName(const QUuid& id) const
{
    if (m_inputs.contains(id))
        return m_inputs.value(id);
    if (m_outputs.contains(id))
        return m_outputs.value(id);
    return QStringLiteral("<unknown port name>");
}

int UniIMIDIPortAccessor::numberOfPlugs(bool output) const
{
    // Counts the ports init found, not what the platform has now.
    return int(plugs(output).size());
}

const TSystemMIDIMap& UniIMIDIPortAccessor::plugs(bool output) const
{
    return output ? m_outputs : m_inputs;
}
