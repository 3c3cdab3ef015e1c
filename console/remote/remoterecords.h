#pragma once
// The records of the control-surface manager: what its template describes (keys, faders,
// encoders, display cells, windows and their forms, the window tree, display styles, bit masks,
// fader addresses, jumps and knobs) and the parameter reference the manager passes around.
// Every record is a value type: byte arrays, texts and sub-trees are held by value, so a copy
// owns its own and nothing is freed by hand.

#include "strarray.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

// One key of the surface with its LED; the index in the key list is the key and LED number.
struct KEY_INFO {
    int32_t keyNo = 0;
    uint8_t keyId = 0;     // note number of the key and of its LED
    uint8_t keyStatus = 0; // velocity of the key's last message (127 held)
    uint8_t ledStatus = 0; // last value sent to the LED, 0 or 127
};

// One part of the surface's strips (eight per bank group).
struct PART_INFO {
    uint8_t soloLed = 0;   // 127 soloed
    uint8_t muteLed = 127; // 127 the part sounds
    uint32_t faderPos = 400;
    uint8_t faderMoved = 0;
};

// One fader; index 8 is the master.
struct FADER_INFO {
    int32_t faderNo = 0;
    uint8_t faderStatus = 0; // pitch-bend status byte: 0xE0 plus the fader's channel
    int32_t faderValue = 0;
};

struct ENCODER_INFO {
    int32_t encoderNo = 0;
    uint8_t encoderId = 0;  // number by which the surface reports the encoder
    int32_t turnValue = 0;  // steps turned since the last parameter update
};

// A window-tree route: one byte per level, each the index of an entry on the next level,
// ended by kRouteEnd; at most kRouteSize bytes with the end mark.
inline constexpr int kRouteSize = 16;
inline constexpr uint8_t kRouteEnd = 0xFF;

struct WIND_FORM_INFO {
    int32_t formType = 0; // 0 part mixer, 1 multi edit, other: a window without a form
    QByteArray route;     // kRouteSize bytes: the route a top window of this format last used
};

// A fixed text of the upper display line.
struct CONST_STR_INFO {
    int32_t bankGroup = 0; // -1: in every bank group
    int32_t lcdPos = 0;
    QByteArray text;       // no terminator; its size is the text's length
};

// A parameter of a part-mixer form, shown on the lower display line.
struct VARIA_STR_INFO {
    int32_t bankGroup = 0; // -1: in every bank group
    int32_t knobNo = 0;
    uint8_t toggle = 0;
    int32_t lcdPos = 0;
    int32_t cellWidth = 0; // the field holds cellWidth x 7 - 1 characters
    int16_t midiType = 0;
    QByteArray address;    // as decoded; never shorter than the MIDI type's address
    uint32_t specialCode = 0;
    int32_t bitMaskNo = -1;
    int32_t dispStyleNo = -1;
    uint8_t useOwnText = 0;
    QByteArray text;       // the line's own text; empty when it has none
};

// A parameter of a multi-edit form with its name and value.
struct PARAM_STR_INFO {
    int32_t knobNo = 0;
    uint8_t toggle = 0;
    int32_t lcdPos = 0;
    int32_t cellWidth = 0;
    int16_t midiType = 0;
    QByteArray address;
    uint32_t specialCode = 0;
    int32_t bitMaskNo = -1;
    int32_t dispStyleNo = -1;
    uint8_t useOwnName = 0;
    QByteArray name;       // the line's own name; empty when it has none
};

// The text lines of one display mode of a part-mixer form.
struct LCD_STR_INFO {
    QList<CONST_STR_INFO> constants;
    QList<VARIA_STR_INFO> variables;
};

struct FORM_PART_MIXER {
    int16_t midiFormat = 0;
    CStrArray sendMsg1; // sent when the window becomes the current one
    CStrArray sendMsg2; // sent when it stops being the current one
    LCD_STR_INFO dispModeValue;
    LCD_STR_INFO dispModeName;
};

struct FORM_MULTI_EDIT {
    int16_t midiFormat = 0;
    CStrArray sendMsg1;
    CStrArray sendMsg2;
    int32_t constLcdPos = 0;
    QString constText;
    QList<PARAM_STR_INFO> params;
};

// One window (display page); its index is the window number.
struct WINDOW_INFO {
    QString name;
    int32_t formType = 0;
    std::optional<FORM_PART_MIXER> partMixer; // none until its form is read
    std::optional<FORM_MULTI_EDIT> multiEdit;
};

// One child of a window-tree node: a window (windowNo 0 or more, no children) or a node
// (windowNo -1) with children, possibly none.
struct windowTreeStruct {
    QList<windowTreeStruct> children;
    int32_t windowNo = -1;
    int32_t dispShiftNum = -1;
};

struct TOP_WINDOW_TREE {
    QList<windowTreeStruct> children; // empty when the entry is itself a window
    int32_t formatNo = 0;
    int32_t selChState = 0;
    int32_t partNo = 0;
    int32_t bankGroupNo = 0;
    int32_t windowNo = -1; // the window when the entry is itself one, else -1
    QString name;
    int8_t guiWindowId = 0;
};

// One display cell.
struct LCD_ADDR_LIST {
    uint8_t upperAddr = 0;
    uint8_t lowerAddr = 0;
    int32_t upperOverField = 0;
    int32_t lowerOverField = 0;
};

// One category of a parameter-select table.
struct PARAM_SELECT_CATEGORY_DATA {
    char longName[50] = {};  // terminated, at most 49 characters
    char shortName[30] = {}; // terminated, at most 29 characters
    int32_t minValue = 0;
    int32_t maxValue = 0;
    int16_t strTableKey = 0;
};

// A reference to one instrument parameter with its value, built by the caller from a form
// line or a fader address; it owns nothing.
struct _RCPARAM_INFO {
    int16_t midiType = 0;
    unsigned char* address = nullptr;
    uint32_t specialCode = 0; // high 16 bits: special function; low 16 bits: its argument
    int32_t value = 0;
    uint8_t valid = 0;
};

// One entry of a display style: the value as decimal text and the text shown for it.
struct DISP_STYLE {
    QByteArray key;
    QByteArray text;
};

struct DISP_STYLE_INFO {
    QString name;
    int32_t paramSize = 0;
    QList<DISP_STYLE> styles;
};

struct BIT_MASK {
    QByteArray bytes;      // the pattern's bytes (byteCount of them)
    int32_t byteCount = 0;
    uint32_t mask = 0;
};

// Parameter addresses of one channel strip: parts of the first and of the second bank group.
struct FADER_ADDR_INFO {
    QByteArray address1;
    QByteArray address2;
};

struct KEY_ON_JUMP_INFO {
    int32_t selChState = 0; // -1 always; 0 or 1: only while key 26's LED is off or on
    int32_t keyNo = 0;
    int32_t heldKeyNo = 0;  // -1 none; else only while this key is held
    QByteArray route;       // ended by kRouteEnd
};

struct KNOB_COMB_INFO {
    int32_t keyNo = 0;
    int32_t encoderId = 0;
};
