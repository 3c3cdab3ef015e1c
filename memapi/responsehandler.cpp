/*
 * Blocks a requesting thread until an answer code is reported or time runs out. Construction,
 * wait() and destruction belong on one thread, since a QMutex must be unlocked by the thread that
 * locked it.
 */
#include "responsehandler.h"

#include "imemapi.h"
#include "resultcodes.h"

TResponseHandler::TResponseHandler(IMemAPI& memory) : m_memory(&memory)
{
    m_mutex.lock();
    m_holdingMutex = true;
    m_memory->MAPI_setIncomingMidiMsgParamChangeHandle(this);
}

// A handler dropped without its wait() releases what the constructor took.
TResponseHandler::~TResponseHandler()
{
    if (m_holdingMutex) {
        m_memory->MAPI_setIncomingMidiMsgParamChangeHandle(nullptr);
        m_mutex.unlock();
    }
}

void TResponseHandler::msgReceived(long code)
{
    QMutexLocker locker(&m_mutex);
    m_result = code;
    m_answered.wakeAll();
}

long TResponseHandler::wait(const void* message, int length, int timeoutMs)
{
    if (!m_holdingMutex)
        return KtResult::Failure; // one request per handler
    long outcome = KtResult::Ok;
    if (length > 0)
        outcome = m_memory->MAPI_writeMIDI(message, length);
    // An answer that comes right after the send blocks in msgReceived() until this wait releases
    // the mutex, so its wake-up is not lost.
    if (length <= 0 || outcome == KtResult::Ok)
        outcome = m_answered.wait(&m_mutex, QDeadlineTimer(timeoutMs)) ? KtResult::Ok : kTimedOut;
    const long stored = m_result;
    m_holdingMutex = false;
    m_mutex.unlock();
    m_memory->MAPI_setIncomingMidiMsgParamChangeHandle(nullptr);
    // m_result starts as kTimedOut, so silence returns 1460; an answer of 7 returns 7.
    return stored != 0 ? stored : outcome;
}

bool TResponseHandler::match(const unsigned char*, int) { return false; }
bool TResponseHandler::match(short, short, short) { return false; }
