#pragma once
// Records of the block store: blocks, their address ranges and parameters, the voice-wide rules
// of the main definition file, and the information of one parameter instance.
// Records are copied by value; copies share the buffers and lists, which the store (or the
// expansion-board store for board blocks) owns and frees.

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

class CStrArray;

// Flags of a parameter write: non-zero runs the link step / sends the parameter change.
using LINKFLAG = int;
using MIDIFLAG = int;

// One address range of a block. Each address has the address length of the block's MIDI type.
struct BLKADRINFO {
    uint8_t* low = nullptr;   // lowest address; also the base of the repeat index
    uint8_t* high = nullptr;  // highest address
    uint8_t* start = nullptr; // first value of each repeating byte
    uint8_t* end = nullptr;   // last value; a byte whose start equals its end does not repeat
    uint8_t step = 0;         // data bytes between two consecutive instances
};

// One parameter. Limits hold `size` bytes per instance, instance after instance; the style and
// name lists hold one entry per instance.
struct BLKPRM {
    uint8_t* adrs = nullptr;     // address of the first instance
    uint8_t adrsInfo = 0;        // index of the address range the parameter repeats over
    int16_t offset = 0;          // first byte in the block's data
    uint8_t size = 0;            // data bytes
    int16_t link = -1;           // initialisation link index; -1 none
    uint8_t* min = nullptr;
    uint8_t* max = nullptr;
    CStrArray* names = nullptr;
    QList<short>* asgnStyles = nullptr;
    QList<short>* dispStyles = nullptr;
};

struct BLK {
    int32_t dataSize = 0;        // "MemSize"
    int16_t midiType = 0;        // address space of the block
    int16_t sendMidiType = 0;    // MIDI type whose parameter-change format writes are sent with
    int16_t lineCount = 0;       // parameter lines of the block section
    QList<BLKADRINFO>* adrsInfo = nullptr;
    uint8_t adrsInfoSize = 0;
    char* name = nullptr;
    uint8_t* defData = nullptr;  // dataSize bytes each
    uint8_t* editData = nullptr;
    uint8_t* secondData = nullptr;
    QList<BLKPRM>* params = nullptr;
    // Dirty-flag storage: the reader gives none and nothing sets a flag.
    uint8_t* byteDirty = nullptr;
    int32_t paramCount = 0;
    uint8_t* blkDirty = nullptr;
};

// The information of one parameter instance. The limit pointers point into the store.
struct PRMINFO {
    uint8_t size = 0;
    int16_t link = -1;
    int16_t asgnStyle = 0;
    int16_t dispStyle = 0;
    QString name;
    uint8_t* min = nullptr;
    uint8_t* max = nullptr;
};

// Voice-wide settings of [common_info] and [save_info].
struct BLKCOMINFO {
    bool editMode = false;
    bool voiceMode = false;
    bool unusedMode = false;    // no key sets it
    bool partMode = false;
    bool libMode = false;
    int32_t libModeNumber = 0;
    int32_t initialEditCategory = -1;
    int32_t initialEditVoice = -1;
    bool storeMode = false;
    QString initFile;
    bool customMode = false;
    int32_t saveMode = 0;
};

// [voice_mode]
struct VOICEMODE_INFO {
    int32_t dataPos = 0;
    uint8_t modeOn = 0;
    uint8_t modeOff = 0;
    QByteArray message;
};

// [voice_name_info]
struct VOICE_NAME_INFO {
    uint8_t terminator = 0x20;
    QByteArray invalidChars;
    QByteArray invalidHeadChars;
};

// One line of [part_mode].
struct PARTASSIGN_DATA {
    int16_t rule = -1;           // assign rule; -1 none
    int16_t midiType = 0;
    uint8_t* adrs = nullptr;     // address length of midiType
    uint8_t dataLen = 0;
    uint8_t* data = nullptr;
};

// One item of an assign rule: the message byte at template length + offset gets the value of
// `kind` (0, 1, 2: assign values 0, 1, 2; 3: the MIDI channel).
struct ASSIGN_RULE_INFO {
    int32_t offset = 0;
    int32_t kind = 0;
};

struct ASSIGN_RULE_DATA {
    QString name;
    QList<ASSIGN_RULE_INFO> items;
};

// [solo_mute_info]: one flag and one volume address per part.
struct SOLO_MUTE_INFO {
    bool soloMode = false;
    bool muteMode = false;
    int16_t volumeMidiType = 0;
    QByteArray soloFlags;
    QByteArray muteFlags;
    QList<uint8_t*>* volumeAdrs = nullptr; // owned by the store
};
