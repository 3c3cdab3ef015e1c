/*
 * Keeps a grid of switches and four parameter values in step. refresh() spreads each value's bits
 * over its element's switches; write() gathers the switches back into bits and merges them into
 * the value. Switches and notifiers are plain pointers that are never deleted here.
 */
#include "switchmatrix.h"

#include "simplenotifier.h"

#include <QAbstractButton>

#include <algorithm>

// The clamp keeps every bit index below m_bits inside the fixed switch arrays.
CSwitchMatrix::CSwitchMatrix(int bits) : m_bits(std::clamp(bits, 0, kMaxBits)) {}

void CSwitchMatrix::setSwitch(int element, int bit, QAbstractButton* button)
{
    if (element >= 0 && element < kElements && bit >= 0 && bit < m_bits)
        m_switches[size_t(element)][size_t(bit)] = button;
}

QAbstractButton* CSwitchMatrix::switchAt(int element, int bit) const
{
    if (element < 0 || element >= kElements || bit < 0 || bit >= m_bits)
        return nullptr;
    return m_switches[size_t(element)][size_t(bit)];
}

void CSwitchMatrix::setNotifier(int element, CSimpleNotifier* notifier)
{
    if (element >= 0 && element < kElements)
        m_notifiers[size_t(element)] = notifier;
}

CSimpleNotifier* CSwitchMatrix::notifier(int element) const
{
    return element >= 0 && element < kElements ? m_notifiers[size_t(element)] : nullptr;
}

// With field 22, on 9 and 4 bits the mask is 15: 16 survives from the field, 9 comes from the
// switches, and the result is 25.
int CSwitchMatrix::mergedField(int field, unsigned on, int bits)
{
    const unsigned mask = (1u << std::clamp(bits, 0, kMaxBits)) - 1;
    return int((unsigned(field) & ~mask) | (on & mask));
}

// A place without a switch counts as off. The element is not checked, so callers must pass 0 to 3.
unsigned CSwitchMatrix::switchesOn(int element) const
{
    unsigned on = 0;
    for (int bit = 0; bit < m_bits; ++bit) {
        const QAbstractButton* button = m_switches[size_t(element)][size_t(bit)];
        if (button && button->isChecked())
            on |= 1u << bit;
    }
    return on;
}

bool CSwitchMatrix::refresh(bool& accept)
{
    // This test comes before accept is touched, so an incomplete matrix leaves the flag as it was.
    if (std::any_of(m_notifiers.begin(), m_notifiers.end(),
                    [](const CSimpleNotifier* n) { return n == nullptr; }))
        return false;
    accept = false;
    for (int element = 0; element < kElements; ++element) {
        const int field = m_notifiers[size_t(element)]->getValue();
        for (int bit = 0; bit < m_bits; ++bit) {
            // A switch changed here reports to the write, which the cleared flag holds back.
            if (QAbstractButton* button = m_switches[size_t(element)][size_t(bit)])
                button->setChecked((field >> bit) & 1);
        }
    }
    accept = true;
    return true;
}

int CSwitchMatrix::write(const bool& accept)
{
    if (!accept)
        return 0;
    int written = 0;
    for (int element = 0; element < kElements; ++element) {
        CSimpleNotifier* notifier = m_notifiers[size_t(element)];
        if (!notifier)
            continue;
        const int field = notifier->getValue();
        const int merged = mergedField(field, switchesOn(element), m_bits);
        // An unchanged value is not set again, which spares a needless report and refresh.
        if (merged == field)
            continue;
        // The notifier reports the new value at once: the refresh runs inside this call.
        notifier->setValue(merged);
        ++written;
    }
    return written;
}
