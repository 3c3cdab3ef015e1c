#pragma once
// A matrix of on/off switches bound to bit fields: one field per element (a parameter watched
// by a notifier of its own), one switch per element and bit. A refresh sets every switch from
// the four fields; a write puts the switches' states into the fields whose bits differ, one
// element at a time. Bits above the matrix's are never changed.
//
// The window's accept flag is the guard against writing back what a refresh shows: a refresh
// clears it while it sets the switches, and a write does nothing while it is clear. A write's
// notifier reports at once, so a refresh runs inside the write.

#include <array>

class CSimpleNotifier;
class QAbstractButton;

class CSwitchMatrix {
public:
    static constexpr int kElements = 4;
    static constexpr int kMaxBits = 8;

    explicit CSwitchMatrix(int bits);

    int bits() const { return m_bits; }
    // element 0 to 3, bit 0 to bits() - 1; a place outside is ignored (null).
    void setSwitch(int element, int bit, QAbstractButton* button);
    QAbstractButton* switchAt(int element, int bit) const;
    void setNotifier(int element, CSimpleNotifier* notifier);
    CSimpleNotifier* notifier(int element) const;

    // field with its low bits() bits taken from the switches that are on (bit b of on).
    static int mergedField(int field, unsigned on, int bits);

    // Sets every switch from its element's field. Nothing happens, and accept stays, unless all
    // four notifiers exist; otherwise accept is false while the switches change, true after.
    bool refresh(bool& accept);
    // Writes every element whose field differs from its switches (elements without a notifier
    // are skipped); nothing while accept is false. Answers the number of elements written.
    int write(const bool& accept);

private:
    unsigned switchesOn(int element) const;

    int m_bits;
    std::array<CSimpleNotifier*, kElements> m_notifiers{};
    std::array<std::array<QAbstractButton*, kMaxBits>, kElements> m_switches{};
};
