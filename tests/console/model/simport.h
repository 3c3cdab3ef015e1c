#pragma once
// The console's port pair wired to the simulated instrument: every message is kept, in order,
// and goes to the instrument, whose replies collect in its output.

#include "recordingport.h"
#include "siminstrument.h"

class SimPort : public RecordingPort {
public:
    explicit SimPort(SimInstrument& sim) : m_sim(sim) {}
    int write(int length, const void* bytes) override
    {
        RecordingPort::write(length, bytes);
        m_sim.Write(messages.last());
        return 0;
    }

private:
    SimInstrument& m_sim;
};
