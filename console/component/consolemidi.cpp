// The console's MIDI exchange: messages the add-ons build, incoming MIDI routed to the bulk
// receiver or the remote-control parser, and the selection of the ports from the preferences.

#include "quarnimemapi.h"

#include "consolepreferences.h"
#include "guidconversion.h"
#include "hxportdata.h"
#include "imidiportaccessor.h"
#include "iprefsquery.h"
#include "memapilocker.h"
#include "miditransport.h"
#include "prmctrl.h"
#include "quarnimemapiqobject.h"
#include "resultcodes.h"
#include "settingsstore.h"
#include "synthmemory.h"
#include "tmidiproxyinout.h"

#include <QCoreApplication>
#include <QSettings>
#include <QUuid>
#include <QVariant>

#include <cstdlib>

namespace {

constexpr unsigned char kNoteOff = 0x80;
constexpr unsigned char kNoteOn = 0x90;
constexpr unsigned char kReleaseVelocity = 64;

} // namespace

// A note on (of an on-screen keyboard) assumes the edit buffer in the instrument, as a parameter
// change does: the edit buffer goes whole before it unless the instrument holds it already.
long QuarnIMemAPI::MAPI_writeMIDI(const void* bytes, int length) const
{
    TMemAPILocker lock(this);
    if (!m_ioProxy || !bytes || length <= 0)
        return KtResult::Ok;
    const auto* message = static_cast<const unsigned char*>(bytes);
    const int kind = message[0] & 0xF0;
    const bool noteOn = length == 3 && kind == kNoteOn && message[2] != 0;
    if (QuarnIMemAPIQObject* document = noteOn ? qself() : nullptr)
        document->sendEditBufferBeforeChange();
    m_ioProxy->write(length, bytes);
    // A note's message on its own (the on-screen keyboards' form) is counted until its end.
    if (length == 3 && (kind == kNoteOn || kind == kNoteOff) && message[1] < 128)
        m_soundingNotes[size_t(message[0] & 0x0F)].set(message[1],
                                                       kind == kNoteOn && message[2] > 0);
    return KtResult::Ok;
}

void QuarnIMemAPI::endSoundingNotes()
{
    TMemAPILocker lock(this);
    for (size_t channel = 0; channel < m_soundingNotes.size(); ++channel) {
        std::bitset<128>& sounding = m_soundingNotes[channel];
        for (size_t note = 0; sounding.any() && note < sounding.size(); ++note) {
            if (!sounding.test(note))
                continue;
            sounding.reset(note);
            if (!m_ioProxy)
                continue;
            const unsigned char off[3] = {static_cast<unsigned char>(kNoteOff | channel),
                                          static_cast<unsigned char>(note), kReleaseVelocity};
            m_ioProxy->write(int(sizeof off), off);
        }
    }
}

long QuarnIMemAPI::MAPI_readMIDI(const void* bytes, int length, bool sysEx, bool channelMessage)
{
    TMemAPILocker lock(this);
    if (!m_synthMemory)
        return KtResult::Ok;
    if (!channelMessage)
        m_synthMemory->parseBulkResponse(bytes, length, sysEx);
    else
        readRemoteControl(bytes, length, sysEx);
    return KtResult::Ok;
}

long QuarnIMemAPI::MAPI_readMIDIFromPort(int port, const void* bytes, int length, bool sysEx,
                                         bool channelMessage)
{
    TMemAPILocker lock(this);
    if (!m_synthMemory)
        return KtResult::Failure;
    if (port == 0 && !channelMessage)
        m_synthMemory->parseBulkResponse(bytes, length, sysEx);
    else if (port != 0 && channelMessage)
        readRemoteControl(bytes, length, sysEx);
    return KtResult::Ok;
}

// Under the memory-API lock. A surface message that changed a parameter: the parameter is sent
// like an edit, its controls follow, and the editor is told where the surface is working.
void QuarnIMemAPI::readRemoteControl(const void* bytes, int length, bool sysEx)
{
    unsigned char* changed = nullptr; // the manager's bytes: element, channel, param
    m_synthMemory->parseRemoteControl(bytes, length, sysEx, &changed);
    if (!changed)
        return;
    const int element = changed[0];
    const int channel = changed[1];
    const int param = changed[2];
    m_synthMemory->SetIndParamDirty(element, channel, param, MAPI_smFlags(nullptr));
    trigerMemAPITask(element, param, channel);
    if (QuarnIMemAPIQObject* document = qself())
        document->internalRemoteControlFocus(element, channel, param);
}

namespace {

// Preferences of one port pair: the identities and names of its input and output.
struct PortPairPrefs {
    int inputPort;
    int outputPort;
    int inputName;
    int outputName;
};

constexpr PortPairPrefs kMainPairPrefs{ConsolePref::kInputPort, ConsolePref::kOutputPort,
                                       ConsolePref::kInputPortName,
                                       ConsolePref::kOutputPortName};
constexpr PortPairPrefs kRemotePairPrefs{ConsolePref::kRemoteInputPort,
                                         ConsolePref::kRemoteOutputPort,
                                         ConsolePref::kRemoteInputPortName,
                                         ConsolePref::kRemoteOutputPortName};

QUuid portPreference(const IPrefsQuery& prefs, int id)
{
    return QUuid(prefs.getProperty(id).toString());
}

// A port identity that the preferences lack comes from the settings store's key, as text (the
// null identity's text when the key is missing too).
void fillPortFromStore(IPrefsQuery& prefs, int id, const QSettings& store, const QString& key)
{
    if (portPreference(prefs, id).isNull())
        prefs.setProperty(id, QUuid(store.value(key, QString()).toString()).toString());
}

// A number that the preferences hold as 0 comes from the settings store's key (0 when missing).
void fillNumberFromStore(IPrefsQuery& prefs, int id, const QSettings& store, const QString& key)
{
    if (prefs.getProperty(id).toInt() == 0)
        prefs.setProperty(id, store.value(key, 0).toInt());
}

} // namespace

long QuarnIMemAPI::MAPI_setPortsFromPreferences()
{
    TMemAPILocker lock(this);
    if (!m_prefs)
        return KtResult::Ok;
    IPrefsQuery& prefs = *m_prefs;

    {
        const std::unique_ptr<const QSettings> opened = SettingsStore::open();
        const QSettings& store = *opened;
        fillPortFromStore(prefs, ConsolePref::kInputPort, store, SettingsStore::kInGuid);
        fillPortFromStore(prefs, ConsolePref::kOutputPort, store, SettingsStore::kOutGuid);
        fillPortFromStore(prefs, ConsolePref::kRemoteInputPort, store, SettingsStore::kInRGuid);
        fillPortFromStore(prefs, ConsolePref::kRemoteOutputPort, store, SettingsStore::kOutRGuid);
        fillNumberFromStore(prefs, ConsolePref::kDeviceNumber, store, SettingsStore::kConsoleID);
        fillNumberFromStore(prefs, ConsolePref::kBulkTransmitInterval, store,
                            SettingsStore::kDumpTransmitInterval);
        fillNumberFromStore(prefs, ConsolePref::kMidiChannel, store, SettingsStore::kMidiCh);
    }

    const auto selectPair = [this, &prefs](TMIDIProxyInOut* proxy, int pairIndex,
                                           const PortPairPrefs& ids) {
        if (!proxy)
            return;
        const QUuid ports[2] = {portPreference(prefs, ids.inputPort),
                                portPreference(prefs, ids.outputPort)};
        const QString inputName = FindPortDescriptor(ports[0], false, proxy).toString();
        const QString outputName = FindPortDescriptor(ports[1], true, proxy).toString();
        // A port that is not there keeps the name it had; the proxy decides about its identity.
        if (!inputName.isEmpty())
            prefs.setProperty(ids.inputName, inputName);
        if (!outputName.isEmpty())
            prefs.setProperty(ids.outputName, outputName);
        proxy->selectPorts(ports, pairIndex);
    };
    selectPair(m_ioProxy, 0, kMainPairPrefs);
    selectPair(m_remoteProxy, 1, kRemotePairPrefs);

    if (m_synthMemory) {
        m_synthMemory->setDeviceID(prefs.getProperty(ConsolePref::kDeviceNumber).toInt());
        m_synthMemory->SetMidiCh(prefs.getProperty(ConsolePref::kMidiChannel).toInt());
    }
    return KtResult::Ok;
}

QVariant QuarnIMemAPI::FindPortDescriptor(QUuid id, bool output, TMIDIProxyInOut* proxy)
{
    // The shell's port proxy enumerates the ports; any other proxy has no names to give.
    auto* accessor = dynamic_cast<IMIDIPortAccessor*>(proxy);
    if (!accessor)
        return QVariant(QString());

    tagHXPORTDATA table;
    TMIDITransport::MIDIPorts(accessor, output, &table);
    QString name;
    for (uint32_t i = 0; table.entries && i < table.count; ++i) {
        const PortTableEntry& entry = table.entries[i];
        if (Guid2QUuid(entry.id) == id) {
            if (entry.name)
                name = QString::fromUtf16(entry.name);
            break;
        }
    }
    ReleaseHXPORTMemory(table);
    return QVariant(name);
}

void QuarnIMemAPI::ReleaseHXPORTMemory(tagHXPORTDATA& table)
{
    if (table.entries) {
        for (uint32_t i = 0; i < table.count; ++i)
            std::free(table.entries[i].name);
        std::free(table.entries);
    }
    table.entries = nullptr;
}

bool QuarnIMemAPI::connected_port(int index, int direction) const
{
    TMemAPILocker lock(this);
    const TMIDIProxyInOut* proxy = MAPI_ioProxy(index);
    return proxy && !proxy->portIdentity(direction).isNull();
}

bool QuarnIMemAPI::outputPortReady()
{
    if (!connected_port(0, 1))
        MAPI_setPortsFromPreferences();
    return connected_port(0, 1);
}

QString QuarnIMemAPI::portsNotSetUpText()
{
    return QCoreApplication::translate("@default", "KT5/KT7 Editor")
        + QCoreApplication::translate("QuarnIMemAPI", " ports are not setup!");
}

unsigned char QuarnIMemAPI::put_synth_in_multi_mode()
{
    TMemAPILocker lock(this);
    if (!m_ioProxy || !m_prefs || !connected_port(0, 1))
        return 0;
    const int device = m_prefs->getProperty(ConsolePref::kDeviceNumber).toInt();
    const unsigned char message[] = {0xF0, 0x43, static_cast<unsigned char>(0x10 | (device & 0x0F)),
                                     0x7F, 0x00, 0x0A, 0x00, 0x01, 0x03, 0xF7};
    return static_cast<unsigned char>(m_ioProxy->write(int(sizeof message), message));
}

void QuarnIMemAPI::autoSetRemotePorts()
{
    // Selects nothing: the remote ports come from the preferences alone.
    TMemAPILocker lock(this);
}

void QuarnIMemAPI::remoteSurfaceNotification_bridge(QObject* target)
{
    // The console's document object stands for the console.
    auto* document = qobject_cast<QuarnIMemAPIQObject*>(target);
    QuarnIMemAPI* console = document ? document->owner() : nullptr;
    if (!console)
        return;
    TMemAPILocker lock(console);
    if (CSynthMemory* memory = console->synthMemory(); memory && memory->controller())
        memory->controller()->m_bRemotePluginMode = true;
    console->autoSetRemotePorts();
}
