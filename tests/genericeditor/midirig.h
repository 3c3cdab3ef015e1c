#pragma once
// The shell's main component connected to a host with MIDI ports: inputs 3 "In A" and 5 "In B",
// outputs 7 "Out C" and 9 "Out D", and an output that records the events sent.

#include "hostmidifakes.h"
#include "imemapi.h"
#include "memapilocker.h"
#include "shellrig.h"
#include "tinputoutput.h"

inline const QUuid kInA{QStringLiteral("{a1a1a1a1-0000-4000-8000-000000000003}")};
inline const QUuid kInB{QStringLiteral("{b2b2b2b2-0000-4000-8000-000000000005}")};
inline const QUuid kOutC{QStringLiteral("{c3c3c3c3-0000-4000-8000-000000000007}")};
inline const QUuid kOutD{QStringLiteral("{d4d4d4d4-0000-4000-8000-000000000009}")};
inline const QUuid kMissing{QStringLiteral("{eeeeeeee-0000-4000-8000-00000000000e}")};

struct MidiRig {
    ShellRig shell;
    FakeMidiHost* host = new FakeMidiHost;
    RecordingOutput* output = new RecordingOutput;

    MidiRig()
    {
        host->inputs = {{3, kInA, QStringLiteral("In A")}, {5, kInB, QStringLiteral("In B")}};
        host->outputs = {{7, kOutC, QStringLiteral("Out C")}, {9, kOutD, QStringLiteral("Out D")}};
    }
    ~MidiRig()
    {
        if (shell.component && shell.component->host())
            shell.component->HXDisconnect();
        host->Release();
        output->Release();
    }
    MidiRig(const MidiRig&) = delete;
    MidiRig& operator=(const MidiRig&) = delete;

    HRESULT connect()
    {
        ULONG flags = 0;
        return shell.component->HXConnect(host->unknown(), output, kHXInitialiseDocument, 0,
                                          &flags);
    }
    IMemAPI* console() const { return shell.component->console(); }
    TInputOutput* pair() const { return shell.component->inputOutput(0); }
    // Selects the ports as the console does, inside the memory-API lock.
    void select(TInputOutput* target, const QUuid& input, const QUuid& output)
    {
        const QUuid ids[2] = {input, output};
        TMemAPILocker lock(console());
        target->selectPorts(ids, 0);
    }
};
