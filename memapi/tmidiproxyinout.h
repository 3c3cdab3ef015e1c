#pragma once
// A MIDI port pair as the console sees it. The shell's port pair implements it on top of the
// host's MIDI; the console writes every message through write() and receives through read().

#include <QUuid>

#include <functional>
#include <utility>

class TMIDIProxyInOut {
public:
    // Bytes from the instrument. sysEx: a complete SysEx; channelMessage: a channel message.
    virtual int read(int length, const void* data, bool sysEx, bool channelMessage) = 0;
    virtual ~TMIDIProxyInOut() = default;
    // One complete message: a SysEx starting with F0 and ending with F7, or a channel message
    // of at most 5 bytes starting with a status byte 0x80..0xEF.
    virtual int write(int length, const void* bytes) = 0;
    // The selected port of a direction (0 input, 1 output); null for other directions.
    virtual QUuid portIdentity(int direction) const = 0;
    // ids[0] input, ids[1] output.
    virtual long selectPorts(const QUuid* ids, int pairIndex) = 0;
    // How many times another output port (or none) was selected: a count that changes with
    // every such selection, so that a reader can tell that the instrument at the port may be
    // another one (or the same one after it was away).
    virtual quint64 outputSelections() const { return 0; }
    virtual void setReceiveChannelMessages(bool on) = 0;
    virtual bool receiveChannelMessages() const = 0;
    // Told after each selection of another output port (or none), on the selecting thread, once
    // the selection is in place: the console listens, whatever path selected (Setup, a
    // project, ports that came back). Set when the pair is associated; the console ignores a
    // pair it let go and writes nothing into one at its end. Empty: nobody.
    void setOutputSelected(std::function<void()> told) { m_outputSelected = std::move(told); }

protected:
    void tellOutputSelected() const
    {
        if (m_outputSelected)
            m_outputSelected();
    }

private:
    std::function<void()> m_outputSelected;
};
