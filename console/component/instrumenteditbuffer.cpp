/*
 * Tracks which voice the instrument holds and whether that record still matches the console's
 * memory. Writes to library places are stamped from a growing counter; m_held keeps the generation
 * its voice had, and a later mismatch makes it stale. aim names the voice first, then
 * sendArrivedWhole or sendStopped ends a send; a receive runs from editBufferReceiveBegun to
 * editBufferReceived.
 */
#include "instrumenteditbuffer.h"

#include <algorithm>

void InstrumentEditBuffer::placesWritten(int bank, int first, int last)
{
    const quint64 generation = ++m_counter;
    // The ends may come in either order: 5 and 3 stamp places 3, 4 and 5, all with one generation.
    for (int number = std::min(first, last); number <= std::max(first, last); ++number)
        m_places.insert(placeKey(bank, number), generation);
}

quint64 InstrumentEditBuffer::placeGeneration(int bank, int number) const
{
    // The newer stamp wins: with m_library at 7, a place stamped 5 answers 7, and one stamped 9
    // answers 9. A place without a stamp counts as 0.
    return std::max(m_library, m_places.value(placeKey(bank, number)));
}

void InstrumentEditBuffer::outputPortSelections(quint64 selections)
{
    // The first call only records the count, since there is no earlier one to compare with.
    if (m_portSeen && selections != m_portSelections)
        forget();
    m_portSeen = true;
    m_portSelections = selections;
}

void InstrumentEditBuffer::aim(Voice voice, int bank, int number, const void* file)
{
    Held aimed;
    aimed.voice = voice;
    if (voice == Voice::LibraryPlace || voice == Voice::ImportVoice
        || voice == Voice::ComparedVoice) {
        aimed.bank = short(bank);
        aimed.number = short(number);
    }
    if (voice == Voice::ImportVoice)
        aimed.file = file;
    aimed.generation = voice == Voice::EditBuffer     ? m_editBuffer
                       : voice == Voice::ImportVoice ? 0
                                                     : placeGeneration(bank, number);
    const bool same = m_held.voice == aimed.voice && m_held.bank == aimed.bank
        && m_held.number == aimed.number && m_held.file == aimed.file
        && m_held.generation == aimed.generation;
    m_receiving = false;
    m_audition = voice == Voice::LibraryPlace || voice == Voice::ImportVoice ? aimed : Held{};
    // A repeated aim at an unchanged voice keeps the record only while nothing is being sent or
    // held whole; otherwise the record starts afresh.
    if (same && !m_held.sending && !m_held.whole)
        return;
    m_held = aimed;
}

void InstrumentEditBuffer::editBufferReceiveBegun()
{
    // A receive that begins during a send is not taken up, so m_held stays with the voice being
    // sent.
    m_receiving = !m_held.sending;
    if (m_receiving) {
        // The instrument's own voice comes into the edit buffer: the audition's voice, if one
        // was open, is the window's from now on.
        m_held = Held{};
        m_audition = Held{};
    }
}

void InstrumentEditBuffer::editBufferReceived()
{
    // Runs for a refused receive too, and before m_editBuffer is read below.
    editBufferWritten();
    if (!m_receiving)
        return;
    m_receiving = false;
    m_held = Held{};
    m_held.voice = Voice::EditBuffer;
    m_held.generation = m_editBuffer;
    m_held.whole = true;
    m_anotherVoiceSent = false;
}

bool InstrumentEditBuffer::sendArrivedWhole()
{
    if (!m_held.sending)
        return false;
    m_held.sending = false;
    m_held.whole = true;
    if (m_held.voice == Voice::EditBuffer)
        m_anotherVoiceSent = false;
    return true;
}

InstrumentEditBuffer::Held InstrumentEditBuffer::sendStopped()
{
    if (!m_held.sending)
        return Held{};
    // Copied before the reset, so the caller learns which voice was cut off.
    const Held cut = m_held;
    m_held = Held{};
    m_anotherVoiceSent = true;
    return cut;
}

void InstrumentEditBuffer::comparedVoiceInEditBuffer()
{
    // From here holdsEditBuffer answers true for the compared voice, until m_editBuffer changes.
    if (m_held.voice == Voice::ComparedVoice && m_held.whole)
        m_held.generation = m_editBuffer;
}

bool InstrumentEditBuffer::isCurrent(const Held& held) const
{
    switch (held.voice) {
    case Voice::EditBuffer:
        return held.generation == m_editBuffer;
    case Voice::LibraryPlace:
        return held.generation == placeGeneration(held.bank, held.number);
    case Voice::ImportVoice:
        return true;
    case Voice::ComparedVoice:
    case Voice::Unknown:
        return false;
    }
    return false;
}

bool InstrumentEditBuffer::holdsEditBuffer() const
{
    if (!m_held.whole)
        return false;
    if (m_held.voice == Voice::ComparedVoice)
        return m_held.generation == m_editBuffer;
    return m_held.voice == Voice::EditBuffer && isCurrent(m_held);
}

bool InstrumentEditBuffer::auditionVoiceGone() const
{
    if (m_audition.voice == Voice::Unknown)
        return false;
    const bool held = m_held.voice == m_audition.voice && m_held.bank == m_audition.bank
        && m_held.number == m_audition.number && m_held.file == m_audition.file;
    // isCurrent accepts every import voice, so a null file has to be tested here.
    return !held || (m_audition.voice == Voice::ImportVoice && !m_audition.file)
        || !isCurrent(m_held);
}

bool InstrumentEditBuffer::holdsPlace(int bank, int number, const void* file) const
{
    const Voice voice = file ? Voice::ImportVoice : Voice::LibraryPlace;
    // The whole flag is not consulted, so a voice aimed at but not fully sent also matches.
    return m_held.voice == voice && m_held.bank == bank && m_held.number == number
        && m_held.file == file && isCurrent(m_held);
}
