/*
 * Gives a test both ends of a transport: fixed port maps to look ports up in, and a reader at the
 * receiving end. A test fills the maps with add(), lets the code under test deliver to
 * RecordingReader::read(), blocks in waitForCalls(), then inspects copies of the record. The
 * reader's list is guarded by a mutex and its arrivals are counted by a semaphore, so delivery may
 * come from another thread.
 */
#pragma once
// Test doubles for the transport tests: a port accessor with fixed maps (as the shell's port
// proxy fills them), a reader that records what it receives and on which thread, and the
// smallest concrete transport.

#include "imidiportaccessor.h"
#include "midireaderrefconinterface.h"
#include "miditransport.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QSemaphore>
#include <QThread>

class FakePortAccessor : public IMIDIPortAccessor {
public:
    void add(bool output, const QUuid& id, const QString& portText)
    {
        (output ? outputs : inputs).insert(id, portText);
    }
    void Release() override {}
    QUuid portIdentity(const QString&, bool) const override { return QUuid(); }
    // An id in both maps gives the input's text; an id in neither gives an empty string.
    QString portName(const QUuid& id) const override { return inputs.value(id, outputs.value(id)); }
    int numberOfPlugs(bool output) const override { return int(plugs(output).size()); }
    const TSystemMIDIMap& plugs(bool output) const override { return output ? outputs : inputs; }

    TSystemMIDIMap inputs;
    TSystemMIDIMap outputs;
};

class RecordingReader : public TMIDIReaderRefConInterface {
public:
    struct Call {
        QByteArray bytes;
        Qt::HANDLE thread;
    };

    int read(int length, const void* data, bool, bool) override
    {
        {
            QMutexLocker lock(&m_lock);
            // The bytes are copied, so the sender may reuse its buffer once read() returns.
            m_calls.append({QByteArray(static_cast<const char*>(data), length), QThread::currentThreadId()});
        }
        // Released only after the call is stored, so a woken waiter finds it in the list. Each
        // successful wait uses up its permits: after three calls, waitForCalls(2) leaves one.
        m_arrived.release();
        return 0;
    }

    // Waits for `count` further calls. The bound only keeps a broken build from hanging the run.
    bool waitForCalls(int count) { return m_arrived.tryAcquire(count, 60000); }

    QList<Call> calls() const
    {
        QMutexLocker lock(&m_lock);
        return m_calls;
    }

    int count() const
    {
        QMutexLocker lock(&m_lock);
        return int(m_calls.size());
    }

    QList<QByteArray> bytes() const
    {
        // The lock is not held here, because calls() takes it and the mutex is not recursive.
        QList<QByteArray> result;
        for (const Call& c : calls())
            result.append(c.bytes);
        return result;
    }

private:
    mutable QMutex m_lock;
    QList<Call> m_calls;
    QSemaphore m_arrived;
};

class TestTransport : public TMIDITransport {
public:
    explicit TestTransport(IMIDIPortAccessor* accessor = nullptr) : TMIDITransport(accessor) {}
    int numberOfInputs() const override { return 0; }
    int numberOfOutputs() const override { return 0; }
    QUuid getInpPortDescriptor(int) const override { return QUuid(); }
    QUuid getOutPortDescriptor(int) const override { return QUuid(); }
    uint32_t openInput(int) override { return 0; }
    int32_t closeInput() override { return 0; }
    uint32_t openOutput(int) override { return 0; }
    int32_t closeOutput() override { return 0; }
    bool outputData(int, const void*) override { return false; }
};

// Keeps the low eight bits of each value: {0xF0, 0x7F} gives the two bytes F0 7F.
inline QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray result;
    for (int v : values)
        result.append(char(v));
    return result;
}
