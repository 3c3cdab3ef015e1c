/*
 * Opens the backend that carries the host's MIDI: the ALSA sequencer when the choice asks for it
 * and it opens, otherwise a simulated instrument from a library loaded at run time. The
 * simulator's factory returns a raw object whose code lives in that library, so a wrapper owns
 * both, passes calls straight through and fixes the order in which the two go.
 */
#include "alsabackend.h"
#include "portbackend.h"

#include <dlfcn.h>

namespace KtHost {

namespace {

// A backend from a library loaded at run time; the library is unloaded after the backend is
// gone.
class CModuleBackend final : public CPortBackend {
public:
    CModuleBackend(void* library, CPortBackend* backend) : m_library(library), m_backend(backend) {}
    ~CModuleBackend() override
    {
        // The backend's destructor is code of the library, so the library must still be mapped
        // while it runs.
        delete m_backend;
        dlclose(m_library);
    }
    std::string name() const override { return m_backend->name(); }
    std::vector<PortDescription> ports(PortDirection direction) const override
    {
        return m_backend->ports(direction);
    }
    bool openPort(PortDirection direction, int32_t index) override
    {
        return m_backend->openPort(direction, index);
    }
    void closePort(PortDirection direction, int32_t index) override
    {
        m_backend->closePort(direction, index);
    }
    bool send(int32_t port, const uint8_t* bytes, size_t length) override
    {
        return m_backend->send(port, bytes, length);
    }
    void setReceiver(Receiver receiver) override { m_backend->setReceiver(std::move(receiver)); }
    // The base class gives this method, setReport, flushOutput and endReport default bodies that
    // do nothing; without these overrides such calls would silently miss the backend.
    void setPortsChanged(PortsChanged handler) override
    {
        m_backend->setPortsChanged(std::move(handler));
    }
    void setReport(Report report) override { m_backend->setReport(std::move(report)); }
    void flushOutput() override { m_backend->flushOutput(); }
    std::string endReport() const override { return m_backend->endReport(); }

private:
    void* m_library;
    CPortBackend* m_backend;
};

std::unique_ptr<CPortBackend> openSimulator(const std::string& module, const std::string& folder,
                                            const std::string& editVoice,
                                            const std::function<void(const std::string&)>& say)
{
    // RTLD_NOW resolves functions at once, so a missing one fails here and not during a session;
    // RTLD_LOCAL keeps the module's symbols from serving libraries loaded later.
    void* library = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* reason = dlerror();
        say("MIDI: the simulated instrument cannot be loaded (" + std::string(reason ? reason : module)
            + ")");
        return nullptr;
    }
    auto factory = reinterpret_cast<SimulatorFactory>(dlsym(library, kSimulatorFactoryName));
    std::string error;
    // A missing factory leaves backend null too, so both failures share the exit below, which
    // tells them apart by testing factory.
    CPortBackend* backend = factory ? factory(folder.c_str(), editVoice.c_str(), &error) : nullptr;
    if (!backend) {
        say("MIDI: the simulated instrument cannot start ("
            + (factory ? error : module + " has no " + kSimulatorFactoryName) + ")");
        dlclose(library);
        return nullptr;
    }
    say("MIDI: simulated instrument (definition set " + folder + ")"
        + (editVoice.empty() ? std::string() : ", edit buffer " + editVoice));
    return std::make_unique<CModuleBackend>(library, backend);
}

} // namespace

std::unique_ptr<CPortBackend> openPortBackend(const std::string& choice,
                                              const std::string& simulatorModule,
                                              const std::string& definitionFolder,
                                              const std::function<void(const std::string&)>& say)
{
    if (choice.rfind("alsa", 0) == 0) {
        std::optional<SeqAddress> peer;
        // For "alsa:128:0" the search from position 5 finds the second colon at 8, giving client
        // 128 and port 0. Plain "alsa" or "alsa:128" leaves peer empty.
        const size_t colon = choice.find(':', 5);
        if (choice.size() > 5 && colon != std::string::npos)
            peer = SeqAddress{std::stoi(choice.substr(5, colon - 5)), std::stoi(choice.substr(colon + 1))};
        std::string message;
        std::unique_ptr<CAlsaBackend> alsa = CAlsaBackend::open(peer, &message);
        say("MIDI: " + message);
        if (alsa)
            return alsa;
        say("MIDI: the simulated instrument is used instead");
    }
    const std::string simPrefix = "sim:";
    // "sim:drum" gives "drum". Other texts, including an ALSA choice that fell through, give an
    // empty voice, which means the instrument's own edit buffer.
    const std::string editVoice = choice.rfind(simPrefix, 0) == 0 ? choice.substr(simPrefix.size()) : "";
    return openSimulator(simulatorModule, definitionFolder, editVoice, say);
}

} // namespace KtHost
