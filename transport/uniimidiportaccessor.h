#pragma once
// Port accessor that keeps a port's GUID from run to run: the port texts and GUIDs it has seen
// are stored in the user's settings of a domain and product and looked up again by port text.
// A port that changes number or name gets a new GUID; stored entries are never removed.

#include "imidiportaccessor.h"

#include <QString>

#include <memory>

class QSettings;

class UniIMIDIPortAccessor : public IMIDIPortAccessor {
public:
    UniIMIDIPortAccessor(const QString& domain, const QString& product);
    virtual ~UniIMIDIPortAccessor();

    // Fills both maps from the platform's ports, reusing stored GUIDs.
    void init();

    // Stores the identities of the ports seen, then deletes the accessor.
    void Release() override;
    // Searches the inputs first, then the outputs; the direction is not used.
    QUuid portIdentity(const QString& name, bool output) const override;
    // The port text; "<unknown port name>" for a GUID of neither direction.
    QString portName(const QUuid& id) const override;
    int numberOfPlugs(bool output) const override;
    const TSystemMIDIMap& plugs(bool output) const override;

    // The platform's name of port `index` (counting from 0) of a direction.
    virtual QString identifierForIndex(int index, bool output) const = 0;
    virtual int getNumberOfPlugs(bool output) const = 0;

private:
    std::unique_ptr<QSettings> openSettings() const;
    void store() const;

    TSystemMIDIMap m_inputs;
    TSystemMIDIMap m_outputs;
    QString m_domain;
    QString m_product;
};
