#pragma once
// The host application's side of the plug-in boundary: the interfaces and records the host and
// its plug-ins exchange, as our host program and the editor's shell both see them. Operations
// keep the host's slot order (slot 0 is IUnknown's QueryInterface). Records that carried 32-bit
// pointers have 64-bit layouts of their own; each layout is fixed by static_assert below and
// described in hostinterfaces.md beside this header.

#include "cfplugincom.h"

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------------------------
// Identifiers (the platform's byte order, as the text form reads)

// 0958ECA1-6709-4267-9696-33D56FEC4F6A: IHXInitialise, also the plug-in type of the main component
inline constexpr CFUUIDBytes kIID_IHXInitialise = {0x09, 0x58, 0xEC, 0xA1, 0x67, 0x09, 0x42, 0x67,
                                                   0x96, 0x96, 0x33, 0xD5, 0x6F, 0xEC, 0x4F, 0x6A};
// 0958ECA3-6709-4267-9696-33D56FEC4F6A
inline constexpr CFUUIDBytes kIID_IHXEventFilter = {0x09, 0x58, 0xEC, 0xA3, 0x67, 0x09, 0x42, 0x67,
                                                    0x96, 0x96, 0x33, 0xD5, 0x6F, 0xEC, 0x4F, 0x6A};
// 0958ECA9-6709-4267-9696-33D56FEC4F6A: the host's port enumeration
inline constexpr CFUUIDBytes kIID_IHXPortEnumeration = {0x09, 0x58, 0xEC, 0xA9, 0x67, 0x09, 0x42,
                                                        0x67, 0x96, 0x96, 0x33, 0xD5, 0x6F, 0xEC,
                                                        0x4F, 0x6A};
// 0958ECAA-6709-4267-9696-33D56FEC4F6A
inline constexpr CFUUIDBytes kIID_IHXClientInfo = {0x09, 0x58, 0xEC, 0xAA, 0x67, 0x09, 0x42, 0x67,
                                                   0x96, 0x96, 0x33, 0xD5, 0x6F, 0xEC, 0x4F, 0x6A};
// 0958ECAB-6709-4267-9696-33D56FEC4F6A: IHXNotificationSink, also the host's connection point
inline constexpr CFUUIDBytes kIID_IHXNotificationSink = {0x09, 0x58, 0xEC, 0xAB, 0x67, 0x09, 0x42,
                                                         0x67, 0x96, 0x96, 0x33, 0xD5, 0x6F, 0xEC,
                                                         0x4F, 0x6A};
// D2CB5842-C52D-421A-8547-F5CB3AEB2E6C: the host's port connection
inline constexpr CFUUIDBytes kIID_IHXPortConnection = {0xD2, 0xCB, 0x58, 0x42, 0xC5, 0x2D, 0x42,
                                                       0x1A, 0x85, 0x47, 0xF5, 0xCB, 0x3A, 0xEB,
                                                       0x2E, 0x6C};
// FF804522-7B40-44D4-8C42-BEB656A28101
inline constexpr CFUUIDBytes kIID_IHXServices = {0xFF, 0x80, 0x45, 0x22, 0x7B, 0x40, 0x44, 0xD4,
                                                 0x8C, 0x42, 0xBE, 0xB6, 0x56, 0xA2, 0x81, 0x01};
// 00000109-0000-0000-C000-000000000046
inline constexpr CFUUIDBytes kIID_IPersistStream = {0x00, 0x00, 0x01, 0x09, 0x00, 0x00, 0x00, 0x00,
                                                    0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
// 0000000C-0000-0000-C000-000000000046
inline constexpr CFUUIDBytes kIID_IStream = {0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x00,
                                             0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
// B196B28D-BAB4-101A-B69C-00AA00341D07: IPropertyPage, also the plug-in type of the page
inline constexpr CFUUIDBytes kIID_IPropertyPage = {0xB1, 0x96, 0xB2, 0x8D, 0xBA, 0xB4, 0x10, 0x1A,
                                                   0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07};
// B196B28B-BAB4-101A-B69C-00AA00341D07
inline constexpr CFUUIDBytes kIID_ISpecifyPropertyPages = {0xB1, 0x96, 0xB2, 0x8B, 0xBA, 0xB4,
                                                           0x10, 0x1A, 0xB6, 0x9C, 0x00, 0xAA,
                                                           0x00, 0x34, 0x1D, 0x07};
// B196B284-BAB4-101A-B69C-00AA00341D07
inline constexpr CFUUIDBytes kIID_IConnectionPointContainer = {0xB1, 0x96, 0xB2, 0x84, 0xBA, 0xB4,
                                                               0x10, 0x1A, 0xB6, 0x9C, 0x00, 0xAA,
                                                               0x00, 0x34, 0x1D, 0x07};
// 9DD48DE6-9F3F-4E80-BCB5-4482A5B5240A: the message that the host's MIDI ports changed
inline constexpr CFUUIDBytes kHXMSG_PortsChanged = {0x9D, 0xD4, 0x8D, 0xE6, 0x9F, 0x3F, 0x4E, 0x80,
                                                    0xBC, 0xB5, 0x44, 0x82, 0xA5, 0xB5, 0x24, 0x0A};

// ---------------------------------------------------------------------------------------------
// Records

// A GUID in the byte order of its text form (the platform's UUID byte order). On a
// little-endian processor data1..data3 therefore read as the byte-swapped text groups.
struct Z_GUID {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    uint8_t data4[8] = {};

    Z_GUID() = default;
    Z_GUID(uint32_t d1, uint16_t d2, uint16_t d3, uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3,
           uint8_t b4, uint8_t b5, uint8_t b6, uint8_t b7)
        : data1(d1), data2(d2), data3(d3), data4{b0, b1, b2, b3, b4, b5, b6, b7} {}
};
static_assert(sizeof(Z_GUID) == 16, "Z_GUID is a 16-byte record");

// A 64-bit unsigned value as two halves.
union ULARGE_INTEGER {
    struct {
        uint32_t LowPart;
        uint32_t HighPart;
    };
    uint64_t QuadPart;
};
static_assert(sizeof(ULARGE_INTEGER) == 8);

// A rectangle of the host's window coordinates.
struct tagRECT {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};
static_assert(sizeof(tagRECT) == 16);

// What a property page tells the host about itself. The texts are malloc'ed zero-terminated
// UTF-16 that the host frees. 64-bit layout: `size` holds sizeof(tagPROPPAGEINFO), 48.
struct tagPROPPAGEINFO {
    uint32_t size;            // 0
    uint32_t reserved0;       // 4, 0
    char16_t* title;          // 8
    int32_t width;            // 16
    int32_t height;           // 20
    char16_t* documentString; // 24
    char16_t* helpFile;       // 32
    uint32_t helpContext;     // 40
    uint32_t reserved1;       // 44, 0
};
static_assert(sizeof(tagPROPPAGEINFO) == 48);
static_assert(offsetof(tagPROPPAGEINFO, title) == 8 && offsetof(tagPROPPAGEINFO, width) == 16
              && offsetof(tagPROPPAGEINFO, documentString) == 24
              && offsetof(tagPROPPAGEINFO, helpContext) == 40);

// A counted array of identifiers; the array is malloc'ed by the giver and freed by the host.
struct tagCAUUID {
    uint32_t count;           // 0
    uint32_t reserved;        // 4, 0
    CFUUIDBytes* elements;    // 8
};
static_assert(sizeof(tagCAUUID) == 16 && offsetof(tagCAUUID, elements) == 8);

// A notification of the host document. Only the identifier is read by plug-ins; the rest is the
// host's and travels untouched.
struct tagHXMSG {
    CFUUIDBytes id;           // 0
    uint32_t size;            // 16: sizeof(tagHXMSG)
    uint32_t reserved;        // 20
    uint64_t parameter[2];    // 24
};
static_assert(sizeof(tagHXMSG) == 40 && offsetof(tagHXMSG, parameter) == 24);

// One MIDI event between host and plug-in, 56 bytes, native byte order, in both directions.
// Channel messages carry up to four data bytes in place; a system-exclusive message carries a
// pointer to its bytes after the leading F0. The pointer takes 8 bytes at offset 40 (the 32-bit
// form had 4 there and 12 reserved bytes after them); the record keeps its size.
struct tagHXEVENT {
    uint32_t type;            // 0: kHXEvent... bit of the message kind
    uint32_t reserved0[2];    // 4: 0
    uint32_t port;            // 12: host index of the port
    uint32_t channel;         // 16: low four bits of the status byte; 0 for system exclusive
    uint32_t reserved1;       // 20: 0
    uint64_t sequence;        // 24
    uint32_t reserved2;       // 32: 1 as plug-ins write it
    uint32_t dataLength;      // 36: system exclusive: bytes after F0; channel message: 0
    union {
        uint8_t bytes[8];     // 40: channel message data bytes, in place
        uint8_t* pointer;     // 40: system exclusive: the bytes after F0
    } data;
    uint8_t reserved3[8];     // 48: 0
};
static_assert(sizeof(tagHXEVENT) == 56);
static_assert(offsetof(tagHXEVENT, port) == 12 && offsetof(tagHXEVENT, channel) == 16
              && offsetof(tagHXEVENT, sequence) == 24 && offsetof(tagHXEVENT, reserved2) == 32
              && offsetof(tagHXEVENT, dataLength) == 36 && offsetof(tagHXEVENT, data) == 40
              && offsetof(tagHXEVENT, reserved3) == 48);

// Event types. Types within kHXEventHeapDataMask carry a malloc'ed data pointer that the
// receiver of an incoming event frees; kHXEventReleased marks an event whose data was given back.
enum : uint32_t {
    kHXEventReleased = 0x1,
    kHXEventNoteOff = 0x20,
    kHXEventNoteOn = 0x40,
    kHXEventPolyPressure = 0x80,
    kHXEventControlChange = 0x100,
    kHXEventProgramChange = 0x200,
    kHXEventChannelPressure = 0x400,
    kHXEventPitchBend = 0x800,
    kHXEventSysEx = 0x10000,
    kHXEventHeapDataMask = 0x3F0000,
    kHXEventAllMidi = 0x3F0FFF,
};

// The state of the host's event queue when it calls an event filter.
struct tagHXQSTATUS {
    uint8_t reserved0[24];
    uint8_t flags;            // 24: kHXQStatusMidiWaiting when MIDI events wait in the queue
    uint8_t reserved1[7];
};
static_assert(sizeof(tagHXQSTATUS) == 32 && offsetof(tagHXQSTATUS, flags) == 24);
inline constexpr uint8_t kHXQStatusMidiWaiting = 0x40;

// One port of a port table: the host's index, its identity and a malloc'ed UTF-16 name.
struct PortTableEntry {
    int32_t index;
    Z_GUID id;
    char16_t* name;           // zero-terminated UTF-16; freed by the table's owner
};
static_assert(sizeof(PortTableEntry) == 32 && offsetof(PortTableEntry, name) == 24);

// A table of the ports of one direction, owned by the caller that asked for it: every name is
// freed with free(), then the array, and `entries` nulled.
struct tagHXPORTDATA {
    uint32_t count = 0;
    PortTableEntry* entries = nullptr;   // malloc'ed array of `count` entries; null when empty
};
static_assert(sizeof(tagHXPORTDATA) == 16);

// How the host connects a plug-in; plug-ins of this system ignore it.
enum _HXINITIALISE_MODE : int32_t { kHXInitialiseDocument = 0 };

// Time formats of event time stamps.
enum _HXTIME_FORMAT : uint32_t {
    kHXTimeSamples = 1,
    kHXTimeMilliseconds = 2,
    kHXTimeTicks = 4,
};

// Actions of IHXPortConnection::HXConnectPort.
enum : int32_t {
    kHXPortDisconnect = 0,
    kHXPortConnect = 1,
    kHXPortChange = 3,
};

// ---------------------------------------------------------------------------------------------
// Interfaces the host offers its plug-ins

// A stream of the host's project. Slots 3 and 4; the host's further stream operations (seek,
// size, copy, commit, ...) are not used by plug-ins and not declared here. A read at the end
// of the stream answers 0 with fewer bytes done than asked.
class IStream : public IUnknown {
public:
    // Reads up to `count` bytes into `buffer`; `done` (may be null) receives the number read.
    // 0 on success.
    virtual HRESULT Read(void* buffer, ULONG count, ULONG* done) = 0;
    // Writes `count` bytes; `done` (may be null) receives the number written. 0 on success.
    virtual HRESULT Write(const void* buffer, ULONG count, ULONG* done) = 0;
};

// The host's MIDI output: sends events to the ports they name.
class IHXAsyncOutput : public IUnknown {
public:
    virtual HRESULT HXSendEvents(const tagHXEVENT* events, ULONG count) = 0;   // 3
};

// The host's queue of incoming MIDI events, handed to an event filter. Each taking operation
// fills `event` when it answers 0 with `given` true; `more` tells whether more events wait.
class IHXEventQueue : public IUnknown {
public:
    virtual HRESULT HXEventCount(ULONG* count) = 0;                                      // 3
    virtual HRESULT HXFirstEvent(bool* given, tagHXEVENT* event, bool* more,
                                 ULONG typeMask) = 0;                                   // 4
    virtual HRESULT HXNextEvent(bool* given, tagHXEVENT* event, bool* more,
                                ULONG typeMask) = 0;                                    // 5
};

// Progress of a total recall, reported by the plug-in.
class IHXClientProgressHandler : public IUnknown {
public:
    virtual HRESULT HXProgress(ULONG reserved, ULONG current, ULONG total,
                               const char16_t* text) = 0;                               // 3
    virtual HRESULT HXCompleted(ULONG reserved, HRESULT result) = 0;                    // 4
};

// Information about the host; plug-ins of this system only ask for it.
class IHXClientInfo : public IUnknown {
public:
    virtual HRESULT HXClientName(char16_t** name) = 0;                                  // 3
};

// The host's MIDI ports of one direction.
class IHXPortEnumeration : public IUnknown {
public:
    // Fills an empty table with the ports of the direction (output true: output ports).
    virtual HRESULT HXPorts(bool output, tagHXPORTDATA* table) = 0;                      // 3
};

// Connecting a plug-in to the host's MIDI ports. Slots 3 to 6 are host operations that plug-ins
// do not call.
class IHXPortConnection : public IUnknown {
public:
    virtual HRESULT HXReserved3() = 0;                                                  // 3
    virtual HRESULT HXReserved4() = 0;                                                  // 4
    virtual HRESULT HXReserved5() = 0;                                                  // 5
    virtual HRESULT HXReserved6() = 0;                                                  // 6
    // Connects (kHXPortConnect), changes (kHXPortChange) or disconnects (kHXPortDisconnect) the
    // port of the identity for the owner; `name` (may be null) is malloc'ed UTF-16 the host frees.
    virtual HRESULT HXConnectPort(int32_t action, Z_GUID port, char16_t* name, Z_GUID classId,
                                  IUnknown* owner, int32_t pairIndex) = 0;               // 7
};

// A connection point of the host: plug-ins advise their notification sink with it.
class IConnectionPoint : public IUnknown {
public:
    // Registers the sink (the host takes a reference); the cookie names the registration.
    virtual HRESULT Advise(IUnknown* sink, ULONG* cookie) = 0;                           // 3
    // Ends the registration of the cookie and releases the host's reference on the sink.
    virtual HRESULT Unadvise(ULONG cookie) = 0;                                          // 4
};

class IConnectionPointContainer : public IUnknown {
public:
    virtual HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) = 0;       // 3
};

// The host's site of a property page; pages of this system do not keep it.
class IPropertyPageSite : public IUnknown {
public:
    virtual HRESULT OnStatusChange(ULONG flags) = 0;                                     // 3
};

// ---------------------------------------------------------------------------------------------
// Interfaces a plug-in offers the host

class IHXInitialise : public IUnknown {
public:
    virtual HRESULT HXConnect(IUnknown* host, IHXAsyncOutput* output, _HXINITIALISE_MODE mode,
                              ULONG value, ULONG* flags) = 0;                            // 3
    virtual HRESULT HXDisconnect() = 0;                                                  // 4
};

class IHXEventFilter : public IUnknown {
public:
    virtual HRESULT HXOnEvents(IHXEventQueue* queue, const tagHXQSTATUS& status) = 0;     // 3
    virtual HRESULT HXGetSupportedTimeFormats(_HXTIME_FORMAT* first, _HXTIME_FORMAT* second,
                                              ULONG* flags) = 0;                          // 4
    virtual HRESULT HXSetTimeFormat(_HXTIME_FORMAT format) = 0;                          // 5
};

class IHXNotificationSink : public IUnknown {
public:
    virtual int32_t HXNotify(const tagHXMSG& message) = 0;                               // 3
};

class IHXServices : public IUnknown {
public:
    virtual HRESULT HXRecall(bool upload, IHXClientProgressHandler* handler, ULONG value) = 0; // 3
    virtual HRESULT HXTranslateErrorCode(int32_t code, char16_t** text) = 0;             // 4
    virtual HRESULT HXTerminateRecall() = 0;                                             // 5
    virtual HRESULT HXImageURL(char16_t** offImage, char16_t** onImage) = 0;             // 6
    virtual HRESULT HXRecallFeatureSet(ULONG* first, char16_t** names, ULONG* third, bool* flag,
                                       ULONG* fifth) = 0;                                // 7
};

class IPersist : public IUnknown {
public:
    virtual HRESULT GetClassID(Z_GUID* id) = 0;                                          // 3
};

class IPersistStream : public IPersist {
public:
    virtual HRESULT IsDirty() = 0;                                                       // 4
    virtual HRESULT Load(IStream* stream) = 0;                                           // 5
    virtual HRESULT Save(IStream* stream, bool clearDirty) = 0;                          // 6
    virtual HRESULT GetSizeMax(ULARGE_INTEGER* size) = 0;                                // 7
};

class ISpecifyPropertyPages : public IUnknown {
public:
    virtual HRESULT GetPages(tagCAUUID* pages) = 0;                                      // 3
};

class IPropertyPage : public IUnknown {
public:
    virtual HRESULT SetPageSite(IPropertyPageSite* site) = 0;                            // 3
    // `window` is the host window's handle itself (an X11 window id here), not a pointer to it.
    virtual HRESULT Activate(void** window, const tagRECT* rectangle, bool modal) = 0;    // 4
    virtual HRESULT Deactivate() = 0;                                                    // 5
    virtual HRESULT GetPageInfo(tagPROPPAGEINFO* info) = 0;                              // 6
    virtual HRESULT SetObjects(ULONG count, IUnknown** objects) = 0;                     // 7
    virtual HRESULT Show(uint32_t command) = 0;                                          // 8
    virtual HRESULT Move(const tagRECT* rectangle) = 0;                                  // 9
    virtual HRESULT IsPageDirty() = 0;                                                   // 10
    virtual HRESULT Apply() = 0;                                                         // 11
    virtual HRESULT Help(const char16_t* directory) = 0;                                 // 12
    virtual HRESULT TranslateAccelerator(void** message) = 0;                            // 13
};

// ---------------------------------------------------------------------------------------------
// Loading and unloading a plug-in library

// The factory function every plug-in library exports (the platform plug-in factory calls it).
inline constexpr const char* kHXFactoryFunctionName = "MacLoaderFactory";
// Exported beside it: answers 0 when no object of the library is alive and no work of it is
// still queued on the GUI thread, so the host may unload the library; 1 otherwise. The host
// keeps running its main loop (which drives the plug-in's GUI thread) until it answers 0.
inline constexpr const char* kHXCanUnloadNowFunctionName = "HXCanUnloadNow";
using HXCanUnloadNowFunction = HRESULT (*)();
