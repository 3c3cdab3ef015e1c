// The simulated instrument as a library the host program loads at run time. The simulator
// shares the console's definition-file reader; the host program links none of the plug-in's
// libraries, so it takes the simulator in only when the simulator is chosen.

#include "simbackend.h"

extern "C" __attribute__((visibility("default"))) KtHost::CPortBackend*
ktHostCreateSimulatorBackend(const char* definitionFolder, const char* editVoice, std::string* error)
{
    auto* backend = new KtHost::CSimBackend;
    if (!backend->load(definitionFolder ? definitionFolder : "", editVoice ? editVoice : "", error)) {
        delete backend;
        return nullptr;
    }
    return backend;
}
