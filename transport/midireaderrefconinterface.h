#pragma once
// Receiver of MIDI bytes: the transport feeds its registered readers through it, and the
// platform's read callback feeds the transport through it.

class TMIDIReaderRefConInterface {
public:
    // The result is the receiver's own; the transport's is explained at TMIDITransport::read.
    virtual int read(int length, const void* data, bool sysEx, bool channelMessage) = 0;

protected:
    ~TMIDIReaderRefConInterface() = default;
};
