/*
 * Turns an address and data bytes into a complete MIDI message after a format template, and writes
 * it to a port or keeps it for the caller. A MIDI type and a message kind select a format index;
 * the size is worked out and checked first, a buffer of that size is allocated, and the message is
 * filled in. Every send, short channel messages included, ends in SendExclMsg, where an armed
 * capture diverts the message and where the bytes are checked before they reach the port. Device
 * number, channel and assign values are copied at construction, so a later change in the
 * controller does not reach an existing builder.
 */
#include "midictrl.h"

#include "blkrecords.h"
#include "editorblk.h"
#include "prmctrl.h"
#include "tmidiproxyinout.h"

#include <QtGlobal>

#include <cstring>
#include <new>

// Without a controller there are no formats and no port: types count as out of range, sizes are 0
// and no send reaches a proxy.
CMidiCtrl::CMidiCtrl(CPrmCtrl* controller, int port)
    : m_controller(controller), m_port(port)
{
    if (!controller)
        return;
    m_formats = controller->MidiFormat();
    m_deviceNum = controller->m_nDeviceNo;
    m_channel = controller->m_nMidiCh;
    m_assign1 = controller->m_nAssignVal1;
    m_assign2 = controller->m_nAssignVal2;
    // Only the low byte of this value ends up in a message, both in the data-position patch and in
    // the assign rules.
    m_assign0 = static_cast<unsigned short>(controller->m_nAssignVal0);
}

// An untaken capture is nobody's yet, so it goes with the builder.
CMidiCtrl::~CMidiCtrl() = default;

// ---------------------------------------------------------------------------------------------
// Capture

void CMidiCtrl::PreProcessNextMessage()
{
    // Stays armed until a message has been copied. A build that fails sends nothing, so the
    // capture then waits for the next message that succeeds.
    m_captureArmed = true;
}

// Hands over the buffer and forgets it: a second call without a new capture gives null and length
// 0.
unsigned char* CMidiCtrl::GetPreProcessedMessage(int& length)
{
    length = m_captured ? m_capturedLen : 0;
    m_capturedLen = 0;
    return m_captured.release();
}

// Goes around SendExclMsg: an armed capture is not used up, and the 7-bit check is not applied to
// the returned bytes.
unsigned char* CMidiCtrl::PreProcess(short type, Kind kind, const unsigned char* address,
                                     const unsigned char* data, short len, int& length) const
{
    length = 0;
    if (!TypeInRange(type))
        return nullptr;
    int size = 0;
    auto message = Build(type, kind, address, data, len, size);
    length = message ? size : 0;
    return message.release();
}

// ---------------------------------------------------------------------------------------------
// Formats

bool CMidiCtrl::TypeInRange(short type) const
{
    return m_formats && type >= 0 && type < m_formats->GetMidiTypeSize();
}

// Shifts the packed indexes right by 8 bits per kind, so the order of Kind must match the packing
// in GetMidiTypeInfo. With 0x03020100 and BulkRequest (2), the shift by 16 leaves 0x0302, whose
// low byte is format 2. The signed cast turns 0xFF into -1, an index no format has.
int CMidiCtrl::FormatIndex(short type, Kind kind) const
{
    if (!m_formats)
        return -1;
    const int info = m_formats->GetMidiTypeInfo(type);
    // One signed byte per message kind.
    return static_cast<int8_t>(static_cast<uint32_t>(info) >> (8 * static_cast<int>(kind)));
}

// Adds up header, address, data, end byte and optional checksum: address at 4, three address
// bytes, one data byte and a checksum give 4 + 3 + 1 + 1 + 1 = 10. A result of 0 also serves Build
// and MidiForm as the sign that the format cannot be used.
short CMidiCtrl::GetMidiBuffSize(short format, short len) const
{
    if (!m_formats || len < 0)
        return 0;
    const MIDI_FRMT f = m_formats->GetMidiFrmtInfo(format);
    // An index outside the table gives an empty record, recognised by its null template.
    if (!f.format)
        return 0;
    const int checksum = f.checksumStart != -1 ? 1 : 0;
    const int size = f.adrs_pos + f.adrsLen + len + 1 + checksum;
    // Every position the format names must lie inside the message.
    const int end = f.adrs_pos + f.adrsLen + len; // position after the data
    // These tests are what lets MidiForm write without checks of its own. The count takes two
    // bytes, hence the + 1; a checksum start beyond the data would give a negative length to sum;
    // and the size must fit a short.
    if (size > 0x7FFF || f.formatLen > size || f.device_num_pos >= size
        || (f.byte_count_pos != -1 && f.byte_count_pos + 1 >= size) || f.data_pos >= size
        || f.checksumStart > end)
        return 0;
    return static_cast<short>(size);
}

// The order of the steps matters: address and data overwrite whatever the template holds at their
// place, the patch may lie among them, and the checksum comes after all of these because it has to
// cover the final bytes.
void CMidiCtrl::MidiForm(unsigned char* out, short format, const unsigned char* address,
                         const unsigned char* data, short len) const
{
    // Repeated here because FormPrmChngBuffer arrives without going through Build. It also rules
    // out a null template.
    if (GetMidiBuffSize(format, len) == 0)
        return;
    const MIDI_FRMT f = m_formats->GetMidiFrmtInfo(format);
    std::memcpy(out, f.format, f.formatLen);
    // OR keeps the bits the template already has there: 0x10 with device number 2 becomes 0x12.
    out[f.device_num_pos] |= m_deviceNum;
    if (f.byte_count_pos != -1) {
        // Counts the data bytes only, not the address: 300 is 0x012C and is written as 01 2C.
        out[f.byte_count_pos] = static_cast<unsigned char>((len >> 8) & 0xFF);
        out[f.byte_count_pos + 1] = static_cast<unsigned char>(len & 0xFF);
    }
    // A bulk request carries no data (null, length 0): memcpy must not see the null pointer.
    if (f.adrsLen > 0)
        std::memcpy(out + f.adrs_pos, address, f.adrsLen);
    if (len > 0)
        std::memcpy(out + f.adrs_pos + f.adrsLen, data, len);
    int p = f.adrs_pos + f.adrsLen + len;
    // Position 0 is the status byte, which is not patched, so 0 can stand for "no patch".
    if (f.data_pos != 0) {
        const unsigned char b = out[f.data_pos];
        // The sum wraps at 8 bits, which makes negative offsets work: value 5 with offset -1 is
        // 0x05 + 0xFF = 0x104, stored as 4.
        const auto v = static_cast<unsigned char>(
            static_cast<unsigned char>(f.data_status == 0 ? m_assign1 : m_assign0)
            + static_cast<unsigned char>(f.data_offset));
        switch (f.data_len_status) {
        case 0: out[f.data_pos] = v; break;
        // The other nibble of the byte is kept: 0x25 patched with 3 becomes 0x35 here, and 0x23 in
        // the low-nibble case below.
        case 1: out[f.data_pos] = static_cast<unsigned char>((b & 0x0F) | (v << 4)); break;
        case 2: out[f.data_pos] = static_cast<unsigned char>((b & 0xF0) | (v & 0x0F)); break;
        default: break;
        }
    }
    if (f.checksumStart != -1) {
        // At this point p is the index just after the data, so the sum runs from checksumStart
        // through the last data byte.
        out[p] = GetCheckSum(out + f.checksumStart, static_cast<short>(p - f.checksumStart));
        ++p;
    }
    // With or without a checksum, p is now the last index of the size GetMidiBuffSize gave.
    out[p] = 0xF7;
}

// Gives the 7-bit value that brings the low seven bits of the total to zero. Bytes 43 10 05 add up
// to 0x58; the negated sum masked to seven bits is 0x28, and 0x58 + 0x28 = 0x80. Wrapping the sum
// at 8 bits does no harm, since only its low seven bits count.
unsigned char CMidiCtrl::GetCheckSum(const unsigned char* data, short len)
{
    unsigned char sum = 0;
    for (int i = 0; i < len; ++i)
        sum = static_cast<unsigned char>(sum + data[i]);
    return static_cast<unsigned char>((0 - sum) & 0x7F);
}

std::unique_ptr<unsigned char[]> CMidiCtrl::Build(short type, Kind kind,
                                                  const unsigned char* address,
                                                  const unsigned char* data, short len,
                                                  int& length) const
{
    const int format = FormatIndex(type, kind);
    length = GetMidiBuffSize(static_cast<short>(format), len);
    if (length == 0)
        return nullptr;
    std::unique_ptr<unsigned char[]> message(new (std::nothrow) unsigned char[length]);
    if (!message) {
        length = 0;
        return nullptr;
    }
    MidiForm(message.get(), static_cast<short>(format), address, data, len);
    return message;
}

// A format without a size or a failed allocation ends here without a send and without a report to
// the caller.
void CMidiCtrl::SendBuilt(short type, Kind kind, const unsigned char* address,
                          const unsigned char* data, short len)
{
    int length = 0;
    const auto message = Build(type, kind, address, data, len, length);
    if (message)
        SendExclMsg(message.get(), length);
}

// ---------------------------------------------------------------------------------------------
// Parameter messages

void CMidiCtrl::ParamChange(short type, const unsigned char* address, const unsigned char* data,
                            short len, short rule)
{
    // The midi_type of the parameter-change format chooses the route: 0 and 4 become SysEx, 1 to 3
    // short channel messages. Only type 4 uses the rule. An empty record has midi_type 0 and so
    // goes to PrmChng, where its size of 0 stops it.
    if (!TypeInRange(type))
        return;
    const MIDI_FRMT f = m_formats->GetMidiFrmtInfo(FormatIndex(type, Kind::ParamChange));
    switch (f.midi_type) {
    case 0: PrmChng(type, address, data, len); break;
    case 1:
    case 2: CtrlChng(f, address, data, len); break;
    case 3: ProgChng(f, address, data, len); break;
    case 4: PrmChng(type, address, data, len, rule); break;
    default: break;
    }
}

void CMidiCtrl::PrmChng(short type, const unsigned char* address, const unsigned char* data,
                        short len)
{
    SendBuilt(type, Kind::ParamChange, address, data, len);
}

// Builds first, then lets the rule overwrite bytes in the finished message. Rule offsets count
// from the end of the template, which is why formatLen is passed as the base. A negative rule
// means there is none.
void CMidiCtrl::PrmChng(short type, const unsigned char* address, const unsigned char* data,
                        short len, short rule)
{
    if (rule < 0) {
        PrmChng(type, address, data, len);
        return;
    }
    int length = 0;
    const auto message = Build(type, Kind::ParamChange, address, data, len, length);
    if (!message)
        return;
    const MIDI_FRMT f = m_formats->GetMidiFrmtInfo(FormatIndex(type, Kind::ParamChange));
    ChangeDataAssignRule(message.get(), static_cast<short>(length), f.formatLen, rule);
    SendExclMsg(message.get(), length);
}

// The lengths decide where the status byte comes from. Two data bytes: the address is the status.
// One data byte and one address byte: the template's first byte is the status, so template B0,
// address 07 and data 64 give B0 07 64 on channel 0. One data byte and two address bytes: the
// address holds status and first data byte. Other combinations send nothing.
void CMidiCtrl::CtrlChng(const MIDI_FRMT& format, const unsigned char* address,
                         const unsigned char* data, short len)
{
    if (len == 2)
        SendChMsg(address[0], data[0], data[1]);
    else if (len == 1 && format.adrsLen == 1 && format.format)
        SendChMsg(format.format[0], address[0], data[0]);
    else if (len == 1 && format.adrsLen == 2)
        SendChMsg(address[0], address[1], data[0]);
}

void CMidiCtrl::ProgChng(const MIDI_FRMT& format, const unsigned char* address,
                         const unsigned char* data, short len)
{
    if (!format.format || len < 1)
        return;
    // A value of 0x80 or more cannot travel as a data byte, so the address byte takes its place if
    // the format has one: data 0x85 with address 0x05 sends 05.
    const unsigned char value = format.adrsLen != 0 && data[0] >= 0x80 ? address[0] : data[0];
    SendChMsg(format.format[0], value, 0);
}

// Needs no range check of its own: a type outside the table gives format index -1, whose size is
// 0.
void CMidiCtrl::ParamRequest(short type, const unsigned char* address, const unsigned char* data,
                             short len)
{
    SendBuilt(type, Kind::ParamRequest, address, data, len);
}

void CMidiCtrl::FormPrmChngBuffer(short type, const unsigned char* address,
                                  const unsigned char* data, unsigned char* out, short len)
{
    MidiForm(out, static_cast<short>(FormatIndex(type, Kind::ParamChange)), address, data, len);
}

// Uses the same lookup as FormPrmChngBuffer, so the size fits the message written there as long as
// type and length are the same.
short CMidiCtrl::GetPrmChngSize(short type, short len) const
{
    return GetMidiBuffSize(static_cast<short>(FormatIndex(type, Kind::ParamChange)), len);
}

// Items are applied after the checksum: an item inside the summed range leaves the checksum as
// it was.
void CMidiCtrl::ChangeDataAssignRule(unsigned char* message, short size, short base,
                                     short rule) const
{
    if (!m_controller || !m_controller->EditorBlk())
        return;
    const ASSIGN_RULE_DATA* data = m_controller->EditorBlk()->GetAssignRuleData(rule);
    if (!data)
        return;
    for (const ASSIGN_RULE_INFO& item : data->items) {
        // Widened before the addition so that base plus offset cannot overflow. Items that fall
        // outside the message are skipped: base 7 with offset 2 means byte 9, which a 9-byte
        // message does not have.
        const long long q = static_cast<long long>(base) + item.offset;
        if (q < 0 || q >= size)
            continue;
        switch (item.kind) {
        case 0: message[q] = static_cast<unsigned char>(m_assign0); break;
        case 1: message[q] = static_cast<unsigned char>(m_assign1); break;
        case 2: message[q] = static_cast<unsigned char>(m_assign2); break;
        case 3: message[q] = m_channel; break;
        default: break;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Bulk messages

void CMidiCtrl::BulkRequest(short type, const unsigned char* address, const unsigned char* data,
                            short len)
{
    if (TypeInRange(type))
        SendBuilt(type, Kind::BulkRequest, address, data, len);
}

unsigned char* CMidiCtrl::PreProcessBulkRequest(short type, const unsigned char* address,
                                                const unsigned char* data, short len,
                                                int& length)
{
    return PreProcess(type, Kind::BulkRequest, address, data, len, length);
}

void CMidiCtrl::BulkOut(short type, const unsigned char* address, const unsigned char* data,
                        short len)
{
    if (TypeInRange(type))
        SendBuilt(type, Kind::BulkDump, address, data, len);
}

unsigned char* CMidiCtrl::PreProcessBulkOut(short type, const unsigned char* address,
                                            const unsigned char* data, short len, int& length)
{
    return PreProcess(type, Kind::BulkDump, address, data, len, length);
}

void CMidiCtrl::IdentityRequest(unsigned char device)
{
    // The identity request of the MIDI standard, the same for all instruments, so it needs no
    // entry in the format table. Device 0x7F addresses every device.
    const unsigned char message[6] = {0xF0, 0x7E, device, 0x06, 0x01, 0xF7};
    SendExclMsg(message, 6);
}

// ---------------------------------------------------------------------------------------------
// Sending

int CMidiCtrl::SendExclMsg(const unsigned char* bytes, int length)
{
    // Comes before the port lookup and the 7-bit check, so a capture works without a port and
    // keeps the bytes as built. If the copy cannot be allocated, the message is dropped and the
    // capture stays armed.
    if (m_captureArmed) {
        std::unique_ptr<unsigned char[]> copy(new (std::nothrow) unsigned char[length]);
        if (copy) {
            std::memcpy(copy.get(), bytes, length);
            // Frees an earlier capture that nobody has taken.
            m_captured = std::move(copy);
            m_capturedLen = length;
            m_captureArmed = false;
        }
        return 0;
    }
    TMIDIProxyInOut* proxy = m_controller ? m_controller->MIDI(m_port) : nullptr;
    if (proxy && carriesOnly7BitData(bytes, length))
        proxy->write(length, bytes);
    // The result is 0 on every path and does not tell a sent message from a captured or refused
    // one.
    return 0;
}

// Values of 0x80 and above can reach a message: parameter writes apply no limits, and files of
// earlier models can bring such bytes into stored voices. Inside a message the instrument would
// take one for a status byte and lose the rest of the stream, so such a message is not sent.
bool CMidiCtrl::carriesOnly7BitData(const unsigned char* bytes, int length)
{
    if (!bytes || length <= 0)
        return false;
    const bool sysEx = bytes[0] == 0xF0;
    // Only a SysEx message may end in F7, so that byte is left out of the check there; in other
    // messages each byte after the status is tested. For F0 43 10 F7 the loop looks at bytes 1 and
    // 2.
    const int end = sysEx && bytes[length - 1] == 0xF7 ? length - 1 : length;
    for (int i = 1; i < end; ++i) {
        if (bytes[i] & 0x80) {
            qWarning("MIDI message of %d bytes not sent: data byte %d is 0x%02X, above 0x7F",
                     length, i, bytes[i]);
            return false;
        }
    }
    return true;
}

void CMidiCtrl::SendChMsg(unsigned char status, unsigned char d1, unsigned char d2)
{
    // The channel fills the low nibble: status B0 on channel 2 goes out as B2. It is OR-ed in, so
    // bits the status already has there remain.
    const unsigned char message[3] = {static_cast<unsigned char>(status | (m_channel & 0x0F)), d1,
                                      d2};
    SendExclMsg(message, 3);
}

void CMidiCtrl::SendChMsg(unsigned char status, unsigned char d1)
{
    const unsigned char message[2] = {static_cast<unsigned char>(status | (m_channel & 0x0F)), d1};
    SendExclMsg(message, 2);
}
