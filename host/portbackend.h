#pragma once
// Where the host's MIDI goes: a port backend offers the ports of both directions, carries whole
// MIDI messages to an output port and hands whole messages from the input ports it has opened
// to the receiver. Two backends exist: the simulated instrument in-process and the ALSA
// sequencer.

#include "hostinterfaces.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace KtHost {

// One port as the host lists it in its port tables. `index` is the host's index (never 0: the
// plug-in reads 0 as "no port"); `id` stays the same for the same port across runs.
struct PortDescription {
    int32_t index = 0;
    Z_GUID id;
    std::string name;
};

enum class PortDirection { Input = 0, Output = 1 };

class CPortBackend {
public:
    // A whole message (SysEx from F0 to F7, or one channel message) from an input port.
    using Receiver = std::function<void(int32_t port, const uint8_t* bytes, size_t length)>;
    // The backend's ports changed (a port appeared or vanished).
    using PortsChanged = std::function<void()>;

    virtual ~CPortBackend() = default;

    virtual std::string name() const = 0;
    virtual std::vector<PortDescription> ports(PortDirection direction) const = 0;
    // Opens (starts listening to, or sending to) a port of the direction; false when the port
    // is not there or cannot be opened.
    virtual bool openPort(PortDirection direction, int32_t index) = 0;
    virtual void closePort(PortDirection direction, int32_t index) = 0;
    // Sends one whole message to an output port. False when the port is not there or the
    // message cannot be taken; never waits for the wire.
    virtual bool send(int32_t port, const uint8_t* bytes, size_t length) = 0;
    // Waits, with a bound of its own, until every message send() took has gone out (a session's
    // end: what was sent last, the edit back, must reach the instrument before the host goes).
    // A backend that carries a message inside send() has nothing to wait for.
    virtual void flushOutput() {}
    // What the backend tells at the session's end, after the last message (the simulated
    // instrument: which voice its edit buffer holds, and whether whole); empty for nothing.
    virtual std::string endReport() const { return {}; }
    // Set before ports are opened; called on a thread of the backend (or, for a backend that
    // answers at once, inside send()).
    virtual void setReceiver(Receiver receiver) = 0;
    virtual void setPortsChanged(PortsChanged) {}
    // What the backend has to tell about the messages it carries (the simulated instrument: what
    // it did with each), one line each, on the thread that carries the message.
    using Report = std::function<void(const std::string& line)>;
    virtual void setReport(Report) {}
};

// The backend `choice` names ("sim", "sim:VOICE", "alsa" or "alsa:CLIENT:PORT"). The simulator
// comes from `simulatorModule` (a library loaded at run time, so that the host links none of the
// plug-in's libraries) and reads the definition set in `definitionFolder`; VOICE chooses the
// voice in its edit buffer ("normal", "drum" or "board=NAME"). When ALSA has no sequencer the
// reason goes to `say` and the simulator is used. Null, with the reason said, when nothing could
// be opened.
std::unique_ptr<CPortBackend> openPortBackend(const std::string& choice,
                                              const std::string& simulatorModule,
                                              const std::string& definitionFolder,
                                              const std::function<void(const std::string&)>& say);

// The name of the simulator module's factory function:
//   CPortBackend* ktHostCreateSimulatorBackend(const char* definitionFolder,
//                                              const char* editVoice, std::string* error)
// with `editVoice` empty for the instrument's own edit buffer.
inline constexpr const char* kSimulatorFactoryName = "ktHostCreateSimulatorBackend";
using SimulatorFactory = CPortBackend* (*)(const char* definitionFolder, const char* editVoice,
                                           std::string* error);

} // namespace KtHost
