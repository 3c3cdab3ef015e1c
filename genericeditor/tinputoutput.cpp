#include "tinputoutput.h"

#include "imemapi.h"
#include "resultcodes.h"

TInputOutput::TInputOutput(CompIHXInitialise* owner, IHXAsyncOutput* output, int pairIndex)
    : m_output(output), m_owner(owner), m_pairIndex(pairIndex)
{
    updatePortInformation();
}

TInputOutput::~TInputOutput() = default;

int TInputOutput::read(int length, const void* data, bool sysEx, bool channelMessage)
{
    if (!m_console)
        return 0;
    return m_console->MAPI_readMIDIFromPort(m_pairIndex, data, length, sysEx, channelMessage) == 0
        ? length
        : 0;
}

int TInputOutput::write(int, const void*)
{
    // No output port is selected yet.
    return false;
}

QUuid TInputOutput::portIdentity(int) const
{
    return QUuid();
}

long TInputOutput::selectPorts(const QUuid*, int)
{
    return KtResult::Ok;
}

void TInputOutput::Release()
{
    delete this;
}

void TInputOutput::updatePortInformation() {}
