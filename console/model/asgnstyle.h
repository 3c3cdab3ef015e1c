#pragma once
// Assign styles: conversion of a value between its MIDI form (the bytes the instrument holds,
// often 7-bit bytes or one nibble a byte) and its data form (a big-endian number), both in the
// parameter's size. Numbers below 100 are built-in; 100 + u is user style u of the main
// definition's [AssignStyleList]. Filled once while the model is built, read-only afterwards.

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

#include "dispstyle.h"

class CIniFileJob;
class CPlugInBoardBlk;

// One user style; minimum and maximum are data-form values.
struct AS_INFO {
    int16_t min = 0;
    int16_t max = 0;
    int16_t index = 0; // its value list in the AS_DATA list
};

// One value list: entry k is the MIDI form of data value k.
struct AS_DATA {
    int16_t count = 0;
    uint8_t size = 0;         // bytes per entry
    uint8_t* data = nullptr;  // count * size bytes, owned (CMem)
};

class CAsgnStyle {
public:
    CAsgnStyle() = default;
    ~CAsgnStyle();
    CAsgnStyle(const CAsgnStyle&) = delete;
    CAsgnStyle& operator=(const CAsgnStyle&) = delete;

    // A rebuild replaces what was read.
    bool MakeList(QString path, CPlugInBoardBlk* boards);
    bool MakeAsgnList(QString path);
    bool MakeAsgnDataList(QString path, CPlugInBoardBlk* boards);
    void DeleteList();

    // `length` is the parameter's size; source and destination may be one buffer. A conversion
    // that fails leaves the destination unchanged.
    bool MidiToData(int16_t style, const uint8_t* midi, uint8_t* data, uint8_t length) const;
    bool DataToMidi(int16_t style, const uint8_t* data, uint8_t* midi, uint8_t length) const;
    // The data-form limit of a parameter whose own MIDI-form limit is passed in.
    bool MidiToDataMin(int16_t style, const uint8_t* midiMinimum, uint8_t* data,
                       uint8_t length) const;
    bool MidiToDataMax(int16_t style, const uint8_t* midiMaximum, uint8_t* data,
                       uint8_t length) const;

    // Built-in styles; always true. Bytes a style names beyond `length` read as 0 and are not
    // written.
    bool MIDIToDataSys(int16_t style, const uint8_t* source, uint8_t* destination,
                       uint8_t length) const;
    bool DataToMIDISys(int16_t style, const uint8_t* source, uint8_t* destination,
                       uint8_t length) const;
    bool MIDIToDataUser(int16_t user, const uint8_t* source, uint8_t* destination,
                        uint8_t length) const;
    bool DataToMIDIUser(int16_t user, const uint8_t* source, uint8_t* destination,
                        uint8_t length) const;

    // Big-endian unsigned value; 0 for no bytes, 0xFFFFFFFF when it does not fit 32 bits.
    static uint32_t ByteToUInt(const uint8_t* bytes, uint8_t length);
    // `value` big-endian into `length` bytes (leading bytes 0 beyond four).
    static void IntToByte(uint32_t value, uint8_t* bytes, uint8_t length);

    // Read by the controller.
    int GetAsgnInfoNum() const { return static_cast<int>(m_info.size()); }
    const AS_INFO* GetAsgnInfo(int user) const;
    int GetAsgnDataNum() const { return static_cast<int>(m_data.size()); }
    const AS_DATA* GetAsgnData(int list) const;

    // Reads the [AssignStyleList] of `job`'s file into `styles` (appended).
    static bool ReadStyles(CIniFileJob& job, QList<AS_INFO>& styles);
    // Reads the [AssignStyleDataList] of `job`'s file into `lists` (appended). Sub-sections are
    // the first of their name after the section `parent`, or in the whole file when it is null.
    // `boards` extends the list "PlugInBoardType". On failure the lists read so far stay in
    // `lists` for FreeLists.
    static bool ReadLists(CIniFileJob& job, const char* parent, QList<AS_DATA>& lists,
                          const QList<STYLEBOARD>& boards);
    // Frees the entries of `lists` and empties the list.
    static void FreeLists(QList<AS_DATA>& lists);

private:
    static bool ReadList(CIniFileJob& job, const QByteArray& name, AS_DATA& list,
                         const QList<STYLEBOARD>& boards);
    // The value list of user style `user`; null when the style or its list does not exist.
    const AS_DATA* UserList(int user) const;
    bool UserLimit(int16_t style, bool maximum, const uint8_t* midi, uint8_t* data,
                   uint8_t length) const;

    QList<AS_INFO> m_info;
    QList<AS_DATA> m_data;
    QString m_path;
};
