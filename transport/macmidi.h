#pragma once
// The stand-alone transport on CoreMIDI: one input port and one output port of its own client.

#include "coremidi.h"
#include "miditransport.h"

class TMacMIDI : public TMIDITransport {
public:
    explicit TMacMIDI(IMIDIPortAccessor* accessor);
    ~TMacMIDI() override;

    int numberOfInputs() const override;
    int numberOfOutputs() const override;
    QUuid getInpPortDescriptor(int port) const override;
    QUuid getOutPortDescriptor(int port) const override;
    uint32_t openInput(int port) override;
    int32_t closeInput() override;
    uint32_t openOutput(int port) override;
    int32_t closeOutput() override;
    bool outputData(int length, const void* data) override;

private:
    QUuid portDescriptor(int port, bool output) const;

    // CoreMIDI references, 0 while not in use.
    struct References {
        MIDIClientRef client = 0;
        MIDIPortRef outputPort = 0;
        MIDIEndpointRef destination = 0;
        MIDIPortRef inputPort = 0;
        MIDIEndpointRef source = 0;
    } m_refs;
};

// Exported factory: a new transport on the accessor, holding one reference.
TMIDITransport* MIDITransportInstance(IMIDIPortAccessor* accessor);
