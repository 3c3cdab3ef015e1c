/*
 * Splits the incoming byte stream in two: channel messages go to the readers on the calling
 * thread, while SysEx bytes collect in the pending event until an F7 completes it. The push thread
 * then takes that event and comes back through doEvent. m_lock covers a whole read and changes of
 * the push thread pointer; the reader list has its own lock and is copied out before use. SysEx is
 * delivered only while a push thread exists, since read deletes a completed event otherwise. The
 * port lookups take the accessor's texts apart with PortText.
 */
#include "miditransport.h"

#include "guidconversion.h"
#include "hxportdata.h"
#include "midieventpushthread.h"
#include "porttext.h"

#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {
const QString kSortSeparator = QStringLiteral("<;>");

// Data bytes below 0x80 and system statuses from 0xF0 both fail, so read treats them as SysEx
// data: 0x90 passes, 0xF8 does not.
bool isChannelStatus(uint8_t b)
{
    return b >= 0x80 && b <= 0xEF;
}
} // namespace

TMIDITransport::TMIDITransport(IMIDIPortAccessor* accessor)
    : m_accessor(accessor), m_data(new TMIDITransportPrivateData)
{
}

TMIDITransport::~TMIDITransport()
{
    // The push thread calls doEvent, which uses m_data, so it has to end before the data is freed.
    stopPusherThread();
    delete m_data->pending;
    delete m_data;
}

void TMIDITransport::MIDIPorts(IMIDIPortAccessor* accessor, bool output, void* table)
{
    auto* ports = static_cast<tagHXPORTDATA*>(table);
    if (!ports || ports->entries || !accessor)
        return;

    const int count = accessor->numberOfPlugs(output);
    if (count <= 0)
        return;

    // Sort texts: port text, "<;>", GUID text; compared as UTF-16 text, no numeric reading.
    const TSystemMIDIMap& map = accessor->plugs(output);
    QStringList sorted;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        sorted.append(it.value() + kSortSeparator + it.key().toString());
    std::sort(sorted.begin(), sorted.end());

    // The accessor keeps its count equal to its map; never fill past the array if it does not.
    const int filled = std::min<int>(count, int(sorted.size()));
    if (filled == 0)
        return;
    // malloc leaves the entries raw, so the table's count must cover only those the loop has
    // assigned.
    auto* entries = static_cast<PortTableEntry*>(std::malloc(sizeof(PortTableEntry) * std::size_t(count)));
    if (!entries)
        return;
    for (int i = 0; i < filled; ++i) {
        const QString& text = sorted.at(i);
        // The GUID text never holds the separator, so the last one splits off the GUID even when
        // the port text is empty or holds "<;>" itself.
        const qsizetype cut = text.lastIndexOf(kSortSeparator);
        // For "3;USB<;>{GUID}" the cut is 5: the port text is "3;USB" and the GUID starts at 5 + 3
        // = 8.
        const QString portText = text.left(cut);
        PortTableEntry& entry = entries[i];
        entry.index = PortText::number(portText);
        entry.id = QUuid2Guid(QUuid(text.mid(cut + kSortSeparator.size())));
        entry.name = CreateOLEString(PortText::name(portText));
    }
    ports->entries = entries;
    ports->count = static_cast<uint32_t>(filled);
}

int TMIDITransport::AddRef()
{
    return ++m_refCount;
}

int TMIDITransport::Release()
{
    // Kept in a local because m_refCount is gone once the object has deleted itself.
    const int count = --m_refCount;
    if (count == 0) {
        m_closing = true;
        delete this;
    }
    return count;
}

int TMIDITransport::read(int length, const void* data, bool sysEx, bool)
{
    // The lock is recursive, so a reader called below may use methods that take it again on this
    // thread.
    QMutexLocker lock(&m_lock);
    if (!data || length <= 0)
        return length;
    const auto* position = static_cast<const uint8_t*>(data);
    int remaining = length;
    while (!m_closing && remaining > 0) {
        const uint8_t b = *position;
        if (isChannelStatus(b)) {
            for (TMIDIReaderRefConInterface* reader : readers()) {
                if (m_closing)
                    break;
                reader->read(remaining, position, true, false);
            }
            // With F0 01 F7 90 3C 40 the SysEx takes three bytes, the readers get 90 3C 40 and the
            // result is 3.
            return remaining;
        }

        // A chunk runs up to and including the next F7, or to the end of the data.
        const auto* f7 = static_cast<const uint8_t*>(std::memchr(position, 0xF7, std::size_t(remaining)));
        // For F0 7E F7 F0 the F7 is at offset 2, so the chunk is 3 bytes and the last F0 starts
        // the next event.
        const int chunk = f7 ? int(f7 - position) + 1 : remaining;

        // While an event is pending this test is skipped, which lets a SysEx continue over several
        // calls with plain data bytes first.
        if (!m_data->pending) {
            if (sysEx && b != 0xF0)
                return length;   // not the start of a SysEx: dropped with everything after it
            m_data->pending = new TMIDIEvent;
        }
        m_data->pending->append(reinterpret_cast<const char*>(position), chunk);
        if (f7) {
            // Ownership leaves here: the push thread may delete the event at once, so pending must
            // no longer point to it.
            TMIDIEvent* complete = std::exchange(m_data->pending, nullptr);
            if (m_pushThread)
                m_pushThread->pushEvent(complete);
            else
                delete complete;
        }
        position += chunk;
        remaining -= chunk;
    }
    // Bytes remain here only when closing ended the loop.
    return remaining > 0 ? remaining : length;
}

void TMIDITransport::registerMIDIobserver(TMIDIReaderRefConInterface* reader)
{
    QMutexLocker lock(&m_data->readersLock);
    if (reader && !m_data->readers.contains(reader))
        m_data->readers.append(reader);
}

QList<TMIDIReaderRefConInterface*> TMIDITransport::readers() const
{
    // Returning a copy lets the callers run the readers without this lock, so a reader may
    // register another one from its read.
    QMutexLocker lock(&m_data->readersLock);
    return m_data->readers;
}

void TMIDITransport::doEvent(TMIDIEvent* event)
{
    if (!event)
        return;
    // The event stays the caller's, and the push thread deletes it afterwards; a reader must copy
    // what it wants to keep.
    for (TMIDIReaderRefConInterface* reader : readers())
        reader->read(int(event->size()), event->constData(), true, false);
}

void TMIDITransport::startPusherThread()
{
    QMutexLocker lock(&m_lock);
    if (m_pushThread)
        return;
    m_pushThread = new TMIDIEventPushThread(this);
    m_pushThread->start(QThread::TimeCriticalPriority);
}

void TMIDITransport::stopPusherThread()
{
    // Taken out under the lock so that a read in progress never pushes into a stopped thread;
    // the wait happens outside it.
    TMIDIEventPushThread* thread = nullptr;
    {
        QMutexLocker lock(&m_lock);
        thread = std::exchange(m_pushThread, nullptr);
    }
    if (!thread)
        return;
    // The request wakes a sleeping thread, and the wait lets a delivery in progress finish; only
    // then may the QThread be deleted, which also frees events still queued.
    thread->requestStop();
    thread->wait();
    delete thread;
}

int TMIDITransport::midi_msg_length(uint8_t status) const
{
    if (status >= 0xF0) {
        switch (status & 0x0F) {
        case 0x2:
            return 3;
        case 0x3:
            return 2;
        default:
            return 1;
        }
    }
    // The low half is the channel and does not matter: 0x9C gives 9 and length 3, 0xC5 gives 12
    // and length 2. Data bytes fall to the default.
    switch (status >> 4) {
    case 0x8:
    case 0x9:
    case 0xA:
    case 0xB:
    case 0xE:
        return 3;
    case 0xC:
    case 0xD:
        return 2;
    default:
        return 1;
    }
}

QString TMIDITransport::friendlyName(const QUuid& id) const
{
    QString name;
    if (m_accessor) {
        const TSystemMIDIMap& outputs = m_accessor->plugs(true);
        const TSystemMIDIMap& inputs = m_accessor->plugs(false);
        // A GUID found in neither map gives an empty text, which leads to the GUID fallback below.
        const QString portText = outputs.contains(id) ? outputs.value(id) : inputs.value(id);
        name = PortText::name(portText);
        name.remove(PortText::kInputTag);
        name.remove(PortText::kOutputTag);
    }
    return name.isEmpty() ? id.toString() : name;
}

int TMIDITransport::descriptorPort(const QUuid& id, bool output) const
{
    if (!m_accessor)
        return 0;
    const TSystemMIDIMap& map = m_accessor->plugs(output);
    auto it = map.constFind(id);
    return it == map.constEnd() ? 0 : PortText::number(it.value());
}

int TMIDITransport::getInpDescriptorPort(const QUuid& id) const
{
    return descriptorPort(id, false);
}

int TMIDITransport::getOutDescriptorPort(const QUuid& id) const
{
    return descriptorPort(id, true);
}
