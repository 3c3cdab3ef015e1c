#pragma once
// The port accessor on CoreMIDI: inputs are the platform's sources, outputs its destinations.

#include "uniimidiportaccessor.h"

class MacIMIDIPortAccessor : public UniIMIDIPortAccessor {
public:
    using UniIMIDIPortAccessor::UniIMIDIPortAccessor;

    // The endpoint's name with its direction tag; "Port #n" for an endpoint without name, empty
    // for a missing endpoint or a name without a direct Mac Roman form.
    QString identifierForIndex(int index, bool output) const override;
    int getNumberOfPlugs(bool output) const override;
};

// Exported factory: a new accessor on CoreMIDI, already filled by init().
IMIDIPortAccessor* MIDIPortAccessor(const QString& domain, const QString& product);
