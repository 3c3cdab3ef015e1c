#pragma once
// Base of the stand-alone MIDI transport: channel messages go to the registered readers at once,
// system-exclusive data is assembled into complete events that the push thread delivers.
// Also the port-table builder that the console and the setup dialog use on any port accessor.

#include "imidiportaccessor.h"
#include "midireaderrefconinterface.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QRecursiveMutex>
#include <QUuid>

#include <atomic>
#include <cstdint>

class TMIDIEventPushThread;

// One complete MIDI message; created empty with new and deleted by whoever consumes it.
using TMIDIEvent = QByteArray;

struct TMIDITransportPrivateData {
    QMutex readersLock;                          // guards `readers` between the MIDI threads
    QList<TMIDIReaderRefConInterface*> readers;  // not owned
    TMIDIEvent* pending = nullptr;               // event being assembled, under the transport lock
};

class TMIDITransport : public QObject, public TMIDIReaderRefConInterface {
public:
    explicit TMIDITransport(IMIDIPortAccessor* accessor);
    ~TMIDITransport() override;

    // Fills an empty port table (a tagHXPORTDATA) with the ports of one direction, sorted by
    // their port texts as text ("10;..." before "2;..."). A table that already has entries and
    // a null accessor are left alone.
    static void MIDIPorts(IMIDIPortAccessor* accessor, bool output, void* table);

    // Not atomic: a transport is referenced from one thread at a time. The last Release deletes.
    int AddRef();
    int Release();

    // Port numbers count from 1, as in the port texts.
    virtual int numberOfInputs() const = 0;
    virtual int numberOfOutputs() const = 0;
    virtual QUuid getInpPortDescriptor(int port) const = 0;
    virtual QUuid getOutPortDescriptor(int port) const = 0;
    virtual uint32_t openInput(int port) = 0;   // the source endpoint, 0 when none
    virtual int32_t closeInput() = 0;
    virtual uint32_t openOutput(int port) = 0;  // the output port, 0 when none
    virtual int32_t closeOutput() = 0;
    virtual bool outputData(int length, const void* data) = 0;

    // Bytes from the platform, on its MIDI thread. With `sysEx` set (as the platform passes it)
    // data that does not start a SysEx while none is pending is dropped. Returns `length` when
    // every byte was taken or dropped, else the bytes left where it stopped: at a channel
    // message, which goes to the readers with everything after it, or because of closing.
    int read(int length, const void* data, bool sysEx, bool channelMessage) override;

    void registerMIDIobserver(TMIDIReaderRefConInterface* reader);
    // Hands one complete event to every reader; on the push thread.
    void doEvent(TMIDIEvent* event);
    void startPusherThread();
    void stopPusherThread();

    int midi_msg_length(uint8_t status) const;
    // The port's name without its direction tag; the GUID's text when it has none.
    QString friendlyName(const QUuid& id) const;
    // The number of the port with that GUID; 0 when it is not a port of that direction.
    int getInpDescriptorPort(const QUuid& id) const;
    int getOutDescriptorPort(const QUuid& id) const;

protected:
    IMIDIPortAccessor* m_accessor;   // not owned

private:
    QList<TMIDIReaderRefConInterface*> readers() const;
    int descriptorPort(const QUuid& id, bool output) const;

    int m_refCount = 1;
    std::atomic<bool> m_closing{false};
    TMIDITransportPrivateData* m_data;
    TMIDIEventPushThread* m_pushThread = nullptr;   // changed under m_lock
    QRecursiveMutex m_lock;                          // held by read
};
