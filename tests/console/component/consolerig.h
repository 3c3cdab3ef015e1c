#pragma once
// A console made through its factory on a temporary copy of the installed definition set, with
// a recording port pair and preferences associated as the shell does it, and a bound control
// to watch alerts. The part block 37 00 00-02 (bank select and voice number of part 0) can be
// added to the set: the installed set has no part parameters.

#include "blkrecords.h"
#include "fakeprefs.h"
#include "installedbundle.h"
#include "memapilocker.h"
#include "memproxy.h"
#include "prmctrl.h"
#include "quarnimemapi.h"
#include "quarnimemapiqobject.h"
#include "recordingport.h"
#include "resultcodes.h"
#include "simport.h"
#include "synthmemory.h"
#include "utilities.h"

#include <QWidget>

#include <atomic>
#include <functional>

// The part block: three one-byte parameters with their own messages.
inline void addPartBlock(const TInstalledBundle& bundle)
{
    const QString main = QStringLiteral("VEKT5_7.tpm");
    bundle.replace(main, "[block_list]\r\nsize=113\r\n",
                   "[block_list]\r\nsize=114\r\n113=PartSelect\r\n");
    bundle.append(main,
                  "[PartSelect]\r\nMemSize=3\r\nmidi=0\r\nadrsInfoSize=1\r\n"
                  "info0=370000,370002,000000,000000,3\r\nName=PartSelect\r\nBlkPrmSize=3\r\n"
                  "size=3\r\n"
                  "0=370000,0,0,1,00,7F,00,0,8,-1,Bank MSB\r\n"
                  "1=370001,0,1,1,00,7F,00,0,8,-1,Bank LSB\r\n"
                  "2=370002,0,2,1,00,7F,00,0,8,-1,Voice Number\r\n");
}

struct ConsoleRig {
    enum class Set { Installed, WithPartBlock, Missing };

    TInstalledBundle bundle;
    RecordingPort port;
    CFakePrefs prefs;
    IUnknown* factory = nullptr;
    QuarnIMemAPI* console = nullptr;

    // editSet changes the copied definition set before the console reads it.
    explicit ConsoleRig(Set set = Set::Installed,
                        const std::function<void(const TInstalledBundle&)>& editSet = {})
        : bundle(set != Set::Missing)
    {
        if (set == Set::WithPartBlock)
            addPartBlock(bundle);
        if (editSet)
            editSet(bundle);
        factory = MemAPI_Factory();
        void* object = nullptr;
        if (factory->QueryInterface(kIID_IMemAPI, &object) != KtResult::Ok || !object)
            qFatal("the console factory made no console");
        console = static_cast<QuarnIMemAPI*>(static_cast<IMemAPI*>(object));
        console->MAPI_associate(&port, &prefs, 0, nullptr);
        // The instrument starts out holding the edit buffer, as after a receive of it: a test
        // watches each change's own message, not the edit buffer that a session's first change
        // sends whole before it (a test of that start builds its own console or changes ports).
        instrumentTakesTheEditBuffer();
    }
    // The edit buffer sent whole now, as the instrument's (after the rig put another voice into
    // it, say), and the port's record cleared.
    void instrumentTakesTheEditBuffer()
    {
        if (QuarnIMemAPIQObject* document = console->qself())
            document->sendEditBufferBeforeChange();
        port.messages.clear();
    }
    ~ConsoleRig()
    {
        if (console)
            console->Release();
        factory->Release();
    }
    ConsoleRig(const ConsoleRig&) = delete;
    ConsoleRig& operator=(const ConsoleRig&) = delete;

    IMemAPI* api() const { return console; }
};

// The blocks of a voice of kind `kind` (a voice layout of the instrument) in which the
// instrument's edit buffer differs from the console's, by address.
inline QStringList editBufferDifferences(QuarnIMemAPI* console, const SimInstrument& sim, int kind)
{
    QStringList differences;
    TMemAPILocker lock(console);
    CPrmCtrl* controller = console->synthMemory()->controller();
    for (const SimMemoryMap::VoiceBlock& block : sim.Map().EditDumps().at(kind).blocks.blocks) {
        QByteArray address = block.address;
        BLK edit;
        QByteArray bytes;
        if (controller->GetBlk(short(block.type), reinterpret_cast<unsigned char*>(address.data()),
                               edit))
            bytes = QByteArray(reinterpret_cast<const char*>(edit.editData), edit.dataSize);
        if (bytes != sim.EditBlock(block.type, block.address))
            differences.append(QString::fromLatin1(block.address.toHex()));
    }
    return differences;
}

// A control bound through the console: counts its refreshes (under the memory-API lock, in
// whatever thread alerts it) and registers with its observer when connected.
class TProbeControl : public QWidget, public TMemProxy {
    Q_OBJECT
public:
    std::atomic<int> refreshes{0};

    void connectMemAPI() override
    {
        if (memAPIReady() && m_memAPI)
            m_memAPI->MAPI_registerObserver(this, observerKey(), nullptr);
    }

public Q_SLOTS:
    void process(const quint8*, int, quint32) override { ++refreshes; }
};
