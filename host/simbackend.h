#pragma once
// The simulated instrument as a port backend, in-process: one input and one output port. What
// the host sends to the output reaches the instrument at once; its replies come back from the
// input port while the input is open, on the thread that sent the request. With
// KT_SIM_MESSAGE_MS set (milliseconds, up to 10000) the instrument takes that long over each
// message, and the sending thread waits: a send then lasts as on a slow cable or a busy machine.

#include "portbackend.h"
#include "siminstrument.h"

#include <mutex>

namespace KtHost {

class CSimBackend final : public CPortBackend {
public:
    // The index of both ports.
    static constexpr int32_t kPortIndex = 1;

    CSimBackend();
    ~CSimBackend() override;

    // Reads the instrument's definition set and, unless `editVoice` is empty, puts that voice in
    // its edit buffer (SimInstrument::ChooseEditVoice); false with the reason.
    bool load(const std::string& definitionFolder, const std::string& editVoice, std::string* error);
    SimInstrument& instrument() { return m_instrument; }

    std::string name() const override;
    std::vector<PortDescription> ports(PortDirection direction) const override;
    bool openPort(PortDirection direction, int32_t index) override;
    void closePort(PortDirection direction, int32_t index) override;
    bool send(int32_t port, const uint8_t* bytes, size_t length) override;
    void setReceiver(Receiver receiver) override;
    // After each message: "instrument: parameter change stored in its memory" (or bulk request
    // answered, bulk dump stored, ... refused), from the instrument's record of its traffic; and
    // after the footer of a voice sent into the edit buffer, "instrument: a voice stored whole in
    // its edit buffer: "NAME"".
    void setReport(Report report) override;
    // "instrument: at the end its edit buffer holds "NAME", whole" (or ", part of a voice": a
    // dump into it was not closed), and how many voices went into it whole.
    std::string endReport() const override;

private:
    void reply(const QByteArray& message);
    static std::string reportLine(const SimInstrument::Traffic& entry);

    SimInstrument m_instrument;
    mutable std::mutex m_mutex;
    Receiver m_receiver;
    Report m_report;
    bool m_inputOpen = false;
    // KT_SIM_MESSAGE_MS, read once at the start.
    const int m_messageMs;
};

} // namespace KtHost
