#pragma once
// What the voice library's tests share: the real console with a window that owns bank views
// (recording the changes the views report), and client services with the application popups
// whose items the add-on addresses by id.

#include "LibraryDragObjects.h"
#include "blkrecords.h"
#include "consolerig.h"
#include "fakeclientservices.h"
#include "iquarnvoicedata.h"
#include "memapilocker.h"
#include "menuitems.h"
#include "prmctrl.h"
#include "siminstrument.h"
#include "simport.h"
#include "synthmemory.h"

#include <QAction>
#include <QMap>
#include <QMenu>
#include <QPair>

#include <memory>

// A library window as the bank views see it.
class TOwnerWindow : public QWidget, public IVoiceListOwner {
public:
    explicit TOwnerWindow(IMemAPI* console) : m_console(console) {}

    IMemAPI* memapi() const override { return m_console; }
    void OnLibraryChanged(int bank, int voice) override { changes.append({bank, voice}); }
    QWidget* ownerWindow() override { return this; }

    QList<QPair<int, int>> changes;

private:
    IMemAPI* m_console;
};

// The real console with a window owning views. A fresh console's voices all carry the template
// voice's name; here every voice starts without a name, so that a bank's list ends after the
// voices a test names.
struct LibraryRig : ConsoleRig {
    using ConsoleRig::ConsoleRig;
    IQuarnVoiceData* data = dynamic_cast<IQuarnVoiceData*>(console->MAPI_qself());
    TOwnerWindow owner{console};
    const bool unnamed = unnameEveryVoice();

    // Names the first voices of a bank as given, as a receive would: preset banks too.
    void nameVoices(int bank, const QStringList& names) const
    {
        for (int voice = 0; voice < names.size(); ++voice)
            nameVoice(bank, voice, names.at(voice));
    }
    // Names the first voices of a bank "<prefix><voice>".
    void nameBank(int bank, int voices, const QString& prefix = QStringLiteral("V")) const
    {
        for (int voice = 0; voice < voices; ++voice)
            nameVoice(bank, voice, prefix + QString::number(voice));
    }
    void nameVoice(int bank, int voice, const QString& name) const
    {
        TMemAPILocker lock(console);
        console->synthMemory()->SetVoiceName(bank, voice, name);
    }
    bool unnameEveryVoice() const
    {
        QString category;
        for (short bank = 0; !data->bankName(bank).isEmpty(); ++bank) {
            for (short voice = 0; !data->voiceNameCategory(bank, voice, category).isNull();
                 ++voice)
                nameVoice(bank, voice, QString());
        }
        return true;
    }
    QString nameOf(int bank, int voice) const
    {
        QString category;
        return data->voiceNameCategory(short(bank), short(voice), category);
    }
};

// The simulated instrument with its own voices behind a port pair for the console; its replies
// are handed to the console as the host does (SysEx without its F0).
struct SimInstrumentLink {
    SimInstrument sim;
    SimPort simPort{sim};

    explicit SimInstrumentLink(const QString& setFolder)
    {
        if (!sim.Load(setFolder))
            qFatal("the simulated instrument did not load: %s", qPrintable(sim.Error()));
    }
    void deliverRepliesTo(IMemAPI* console)
    {
        for (QList<QByteArray> out = sim.TakeOutput(); !out.isEmpty(); out = sim.TakeOutput()) {
            for (const QByteArray& reply : out)
                console->MAPI_readMIDIFromPort(0, reply.constData() + 1, int(reply.size()) - 1,
                                               true, false);
        }
    }
    // The blocks in which the instrument's edit buffer differs from the console's.
    QStringList editBufferDifferences(QuarnIMemAPI* console, int kind) const
    {
        return ::editBufferDifferences(console, sim, kind);
    }
};

// Client services with the application's "&Edit", "&Setup" and "&Windows" popups holding the
// items of the shared menu ids.
class TMenuServices : public FakeClientServices {
public:
    TMenuServices()
    {
        addPopup(1010, {1101, 1102, 1103, 1104, 1105, 1106, 1107});
        addPopup(1020, {1110});
        addPopup(80, {1111, 1112});
    }

    HRESULT CS_menuObjectFromID(int menuId, QMenu** out) override
    {
        if (!out || !popups.contains(menuId))
            return static_cast<HRESULT>(0x80000008u);
        *out = popups.value(menuId).get();
        return 0;
    }

    QAction* item(int menuId, int id) const
    {
        return NS_MenuItems::itemById(popups.value(menuId).get(), id);
    }

    QMap<int, std::shared_ptr<QMenu>> popups;

private:
    void addPopup(int menuId, const QList<int>& ids)
    {
        auto popup = std::make_shared<QMenu>();
        for (const int id : ids)
            popup->addAction(QString::number(id))->setData(id);
        popups.insert(menuId, popup);
    }
};
