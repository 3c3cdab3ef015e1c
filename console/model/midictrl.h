#pragma once
// Builds the instrument's MIDI messages from an address and data bytes after the message
// formats, and writes each to the controller's port proxy (or captures the next one).
// A short-lived value: construct one on the stack for one send or a burst of sends, on the
// thread that uses it. It copies the controller's MIDI settings at construction.

#include "midiformat.h"

#include <memory>

class CPrmCtrl;

class CMidiCtrl {
public:
    CMidiCtrl(CPrmCtrl* controller, int port);
    virtual ~CMidiCtrl();
    CMidiCtrl(const CMidiCtrl&) = delete;
    CMidiCtrl& operator=(const CMidiCtrl&) = delete;

    // Assign value 0 of this builder only (the bulk engine puts a voice number there for a
    // format whose data-position patch carries it).
    void SetAssignValue0(unsigned short value) { m_assign0 = value; }

    // Capture: the next message that would be sent is kept instead; the caller takes it and
    // frees it with array delete.
    void PreProcessNextMessage();
    unsigned char* GetPreProcessedMessage(int& length);

    // Parameter messages; `type` is a MIDI type index.
    void ParamChange(short type, const unsigned char* address, const unsigned char* data,
                     short len, short rule);
    void PrmChng(short type, const unsigned char* address, const unsigned char* data, short len);
    void PrmChng(short type, const unsigned char* address, const unsigned char* data, short len,
                 short rule);
    void CtrlChng(const MIDI_FRMT& format, const unsigned char* address,
                  const unsigned char* data, short len);
    void ProgChng(const MIDI_FRMT& format, const unsigned char* address,
                  const unsigned char* data, short len);
    void ParamRequest(short type, const unsigned char* address, const unsigned char* data,
                      short len);
    // `out` holds GetPrmChngSize(type, len) bytes; nothing is written when that is 0.
    void FormPrmChngBuffer(short type, const unsigned char* address, const unsigned char* data,
                           unsigned char* out, short len);
    short GetPrmChngSize(short type, short len) const;

    // Bulk messages.
    void BulkRequest(short type, const unsigned char* address, const unsigned char* data,
                     short len);
    unsigned char* PreProcessBulkRequest(short type, const unsigned char* address,
                                         const unsigned char* data, short len, int& length);
    void BulkOut(short type, const unsigned char* address, const unsigned char* data, short len);
    unsigned char* PreProcessBulkOut(short type, const unsigned char* address,
                                     const unsigned char* data, short len, int& length);
    void IdentityRequest(unsigned char device);

    // Building blocks. `format` is a format index, not a MIDI type. The size is 0 for an unknown
    // format or one whose positions do not fit the message.
    short GetMidiBuffSize(short format, short len) const;
    void MidiForm(unsigned char* out, short format, const unsigned char* address,
                  const unsigned char* data, short len) const;
    void ChangeDataAssignRule(unsigned char* message, short size, short base, short rule) const;
    static unsigned char GetCheckSum(const unsigned char* data, short len);
    int SendExclMsg(const unsigned char* bytes, int length);
    // Every byte after the status byte (F0 .. F7: between them) is below 0x80; anything else is
    // refused with a logged warning.
    static bool carriesOnly7BitData(const unsigned char* bytes, int length);
    void SendChMsg(unsigned char status, unsigned char d1, unsigned char d2);
    void SendChMsg(unsigned char status, unsigned char d1);

private:
    enum class Kind { ParamChange, ParamRequest, BulkRequest, BulkDump };
    int FormatIndex(short type, Kind kind) const;
    bool TypeInRange(short type) const;
    // Builds the SysEx form of `kind` of `type` into a new buffer; null when it has no size.
    std::unique_ptr<unsigned char[]> Build(short type, Kind kind, const unsigned char* address,
                                           const unsigned char* data, short len,
                                           int& length) const;
    void SendBuilt(short type, Kind kind, const unsigned char* address,
                   const unsigned char* data, short len);
    // The message in a new buffer the caller owns; null for an out-of-range type or no size.
    unsigned char* PreProcess(short type, Kind kind, const unsigned char* address,
                              const unsigned char* data, short len, int& length) const;

    CPrmCtrl* m_controller = nullptr;
    CMidiFormat* m_formats = nullptr;
    unsigned char m_deviceNum = 0;
    unsigned char m_channel = 0;
    unsigned short m_assign1 = 0;
    unsigned short m_assign2 = 0;
    unsigned short m_assign0 = 0;
    bool m_captureArmed = false;
    std::unique_ptr<unsigned char[]> m_captured;
    int m_capturedLen = 0;
    int m_port = 0;
};
