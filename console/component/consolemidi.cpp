// The console's MIDI exchange: messages the add-ons build, incoming MIDI routed to the bulk
// receiver or the remote-control parser, and the selection of the ports from the preferences.

#include "quarnimemapi.h"

#include "hxportdata.h"
#include "memapilocker.h"
#include "resultcodes.h"
#include "synthmemory.h"
#include "tmidiproxyinout.h"

#include <QUuid>
#include <QVariant>

long QuarnIMemAPI::MAPI_writeMIDI(const void* bytes, int length) const
{
    TMemAPILocker lock(this);
    if (m_ioProxy && bytes && length > 0)
        m_ioProxy->write(length, bytes);
    return KtResult::Ok;
}

long QuarnIMemAPI::MAPI_readMIDI(const void* bytes, int length, bool sysEx, bool channelMessage)
{
    TMemAPILocker lock(this);
    if (!m_synthMemory)
        return KtResult::Ok;
    if (!channelMessage)
        m_synthMemory->parseBulkResponse(bytes, length, sysEx);
    else
        m_synthMemory->parseRemoteControl(bytes, length, sysEx, nullptr);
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
        m_synthMemory->parseRemoteControl(bytes, length, sysEx, nullptr);
    return KtResult::Ok;
}

long QuarnIMemAPI::MAPI_setPortsFromPreferences() { return KtResult::Ok; }

QVariant QuarnIMemAPI::FindPortDescriptor(QUuid, bool, TMIDIProxyInOut*) { return QVariant(); }

void QuarnIMemAPI::ReleaseHXPORTMemory(tagHXPORTDATA&) {}

bool QuarnIMemAPI::connected_port(int, int) const { return false; }

unsigned char QuarnIMemAPI::put_synth_in_multi_mode() { return 0; }

void QuarnIMemAPI::autoSetRemotePorts() {}

void QuarnIMemAPI::remoteSurfaceNotification_bridge(QObject*) {}
