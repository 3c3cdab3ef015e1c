#pragma once
// What the instrument's edit buffer holds, as far as the editor knows: the one place that knows
// it. The editor's edit buffer and every library place carry a generation, raised by every write
// to them (a parameter change that goes to the instrument itself is no such write: the
// instrument takes the same change). The instrument holds one of: the edit buffer at the
// generation sent whole, a library place at its generation (an audition), a voice of an import
// file, the compared voice (the edit buffer while comparing), or something unknown (the session's
// start, another output port, a send stopped, cut short or refused, a receive of the
// instrument's edit buffer running, cut short, or with a message sent meanwhile).
//
// A voice's send is aimed first (the voice it is to put there, at the generation of that moment),
// then begun, then arrives whole or is cut. Once aimed at, a place counts as held for an
// audition's click (no second send of it); the edit buffer counts only once it arrived whole.
//
// The audition is the person's state beside it: open from the aim at a library place or an
// import voice until the aim at the edit buffer or the compared voice (or a receive of the
// instrument's own voice). It outlives what is known of the instrument (another port, a stopped
// or refused send), so that its way out still sends the edit buffer back.
//
// Not thread-safe by itself: every call is made under the memory-API lock (the GUI thread, and
// the MIDI input thread while a receive or a recall stores what it got).

#include <QHash>
#include <QtGlobal>

class InstrumentEditBuffer {
public:
    enum class Voice { Unknown, EditBuffer, LibraryPlace, ImportVoice, ComparedVoice };
    struct Held {
        Voice voice = Voice::Unknown;
        short bank = -1;
        short number = -1;
        const void* file = nullptr; // the import file of an import voice
        quint64 generation = 0;     // of the edit buffer or of the library place
        bool sending = false;       // its send begun and not ended
        bool whole = false;         // its send arrived whole
    };

    // --- writes ---
    void editBufferWritten() { m_editBuffer = ++m_counter; }
    // A receive of the instrument's own edit buffer: from its request on, nothing is known (it
    // may be cut short, and the edit buffer takes the voice only once it is whole); once the
    // voice is whole in the edit buffer (a write), the instrument holds the edit buffer as it is,
    // unless anything went out to the instrument meanwhile (a change, a note, a send) or the
    // port changed: that leaves it unknown. A send running into it at its start is left to its
    // end.
    void editBufferReceiveBegun();
    void editBufferReceived();
    // A message that assumes the edit buffer (a parameter change, a note) goes to the
    // instrument.
    void messageSent() { m_receiving = false; }
    // Voices first..last of a bank written over (a paste, a drop, Initialize, an import, a
    // received voice, a move, a rename).
    void placesWritten(int bank, int first, int last);
    // Every place at once (New, Open, a project's library).
    void libraryWritten() { m_library = ++m_counter; }
    quint64 editBufferGeneration() const { return m_editBuffer; }
    quint64 placeGeneration(int bank, int number) const;

    // --- the output port ---
    // The count of output-port selections the port proxy reports; another count than the last
    // one seen (a port removed, chosen again, or another one) makes what is held unknown.
    void outputPortSelections(quint64 selections);

    // --- sends ---
    // The voice the next send is to put into the instrument's edit buffer, at its generation
    // now; nothing is sent yet. Aiming again at the voice already aimed at (not yet begun)
    // keeps it as it is.
    void aim(Voice voice, int bank = -1, int number = -1, const void* file = nullptr);
    // The send of the voice aimed at has begun.
    void sendBegun()
    {
        m_held.sending = true;
        m_receiving = false;
        ++m_sendsBegun;
        if (m_held.voice != Voice::EditBuffer)
            m_anotherVoiceSent = true;
    }
    // A send refused before it began (no output port): counted as begun and failed; nothing is
    // known any more.
    void sendRefused()
    {
        m_held = Held{};
        m_receiving = false;
        ++m_sendsBegun;
    }
    // Sends begun (or refused) so far: a caller tells by it whether a send began meanwhile.
    quint64 sendsBegun() const { return m_sendsBegun; }
    // This session left the instrument on a voice other than the edit buffer as it is now, or
    // on part of one: an audition, the compared voice, a send stopped or cut short, and the
    // edit buffer has not arrived whole since (nor been received whole from the instrument).
    // Nothing this session sent, or a first session's untouched instrument, answers false.
    bool leftOnAnotherVoice() const { return m_anotherVoiceSent && !holdsEditBuffer(); }
    // The send running has arrived whole; false when none was running.
    bool sendArrivedWhole();
    // The send running was stopped, cut short or refused: the instrument may hold part of it.
    // Answers the voice that was on its way (Unknown when none was).
    Held sendStopped();
    // Nothing is known any more (a change that went nowhere).
    void forget()
    {
        m_held = Held{};
        m_receiving = false;
    }
    // An import file is closed: a voice of it held, or auditioned, stays so, but no later click
    // can match it (another file may come at its address).
    void importFileClosed(const void* file)
    {
        if (m_held.voice == Voice::ImportVoice && m_held.file == file)
            m_held.file = nullptr;
        if (m_audition.voice == Voice::ImportVoice && m_audition.file == file)
            m_audition.file = nullptr;
    }

    // --- the audition ---
    // The audition open: the library place or import voice last aimed at (bank, number, file);
    // Voice::Unknown when none is open.
    const Held& audition() const { return m_audition; }
    // An audition is open and the instrument is no longer known to hold its voice as it is now:
    // its place was written over, its file closed, another port chosen, its send stopped or
    // refused.
    bool auditionVoiceGone() const;

    // --- compare mode ---
    // A switch of compare mode runs (its sends are the compared voice's, or the edit buffer's
    // back): begun and ended by the switch.
    void setSwitchingCompare(bool on) { m_switchingCompare = on; }
    bool switchingCompare() const { return m_switchingCompare; }
    // The compared voice, sent whole, is now in the edit buffer too (at its new generation).
    void comparedVoiceInEditBuffer();

    // --- what is held ---
    const Held& held() const { return m_held; }
    // The edit buffer at its current generation, sent whole (also as the compared voice).
    bool holdsEditBuffer() const;
    // That library place at its current generation, or that import voice: aimed at (its send
    // about to begin), on its way or whole. A stopped, cut or refused send leaves nothing held.
    bool holdsPlace(int bank, int number, const void* file) const;

private:
    static int placeKey(int bank, int number) { return (bank << 16) | (number & 0xFFFF); }
    bool isCurrent(const Held& held) const;

    // Generations count from one counter, so that no two writes share one; the edit buffer's
    // first is not a place's first.
    quint64 m_counter = 1;
    quint64 m_editBuffer = 1;
    quint64 m_library = 0;
    QHash<int, quint64> m_places;
    bool m_portSeen = false;
    quint64 m_portSelections = 0;
    bool m_switchingCompare = false;
    quint64 m_sendsBegun = 0;
    bool m_anotherVoiceSent = false; // see leftOnAnotherVoice()
    // A receive of the instrument's edit buffer runs, and nothing went out since its start.
    bool m_receiving = false;
    Held m_held;
    Held m_audition;
};
