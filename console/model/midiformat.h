#pragma once
// The MIDI types (address spaces) of the instrument and the message formats they name, read from
// the main definition file.

#include <QList>
#include <QString>

#include <cstdint>

class CIniFileJob;

// Format indexes of one address space. The parameter-change format's address length is the
// address length of the whole space.
struct MIDI_TYPE {
    int8_t prmChng = 0;
    int8_t prmReq = 0;
    int8_t bulkReq = 0;
    int8_t bulkDump = 0;
};

// One message template. Positions count bytes from the status byte (position 0).
struct MIDI_FRMT {
    uint8_t midi_type = 0;          // 0 SysEx, 1 and 2 control change, 3 single value, 4 SysEx + rule
    uint8_t* format = nullptr;      // template bytes from the status byte; owned by CMidiFormat
    int16_t formatLen = 0;
    int16_t device_num_pos = 0;     // byte the device number is OR-ed into
    int16_t byte_count_pos = -1;    // two-byte count, high byte first; -1: none
    int16_t adrs_pos = 0;           // first address byte; the data follow the address
    int16_t checksumStart = -1;     // first byte summed into the checksum; -1: none
    uint8_t checksumSecond = 0;
    bool header = false;
    int16_t adrsLen = 0;
    bool modify_flag = false;
    int16_t data_pos = 0;           // byte patched after the data are in place; 0: none
    int16_t data_len_status = 0;    // 0 whole byte, 1 high nibble, 2 low nibble
    int16_t data_status = 0;        // 0 assign value 1, otherwise assign value 0
    int16_t data_offset = 0;
};

class CMidiFormat {
public:
    CMidiFormat() = default;
    ~CMidiFormat();
    CMidiFormat(const CMidiFormat&) = delete;
    CMidiFormat& operator=(const CMidiFormat&) = delete;

    // Reads [midi_format] and [midi_format_list]; a rebuild replaces what an earlier call read.
    bool MakeList(QString path);
    void DeleteList();

    int GetMidiTypeSize() const;
    // Type `index` packed as bytes: parameter change in bits 0-7, parameter request 8-15, bulk
    // request 16-23, bulk dump 24-31. An index outside the table gives -1 in every byte.
    int GetMidiTypeInfo(int index) const;
    // A copy sharing the template bytes. An index outside the table gives an empty record
    // (no template, address length 0).
    MIDI_FRMT GetMidiFrmtInfo(int index) const;
    // Address length of type `index`; 0 (an unusable type) for an index outside the table.
    int GetAdrLen(int index) const;
    // The parameter-change template of type `index`, each byte as two digits and a blank.
    QString GetMidiTypeName(int index) const;

private:
    bool ReadTypes(CIniFileJob& job);
    bool ReadFormats(CIniFileJob& job);
    bool ReadFormat(CIniFileJob& job, MIDI_FRMT& format);
    const MIDI_FRMT* ParamChangeFormat(int type) const;

    QList<MIDI_TYPE> m_types;
    QList<MIDI_FRMT> m_formats;
    QString m_path;
};
