#pragma once
// A control-surface manager started on our template over a controller built from a copy of the
// installed definition set, with a recording port as the controller's port 0 (the instrument)
// and one as its port 1 (the surface). The copy gets parameters of our own:
//
//   3D 00 00  Level     1 byte 00-7F, default 40, shown in decimal
//   3D 00 01  Hidden    1 byte, no display style
//   3D 00 02  Texts     1 byte, table RcTexts: 0 "Eleven Text", 1 "Caf" + E9, 2 "Ok"
//   3D 00 03  Wide      5 bytes
//   3D 00 08  Masked    1 byte, default 00
//   3D 00 09  Packed    2 bytes of 7 bits each, one 14-bit number (assign style 4)
//   3D 00 0B  Select    1 byte 00-7F
//   3D 00 0C-0F  Slot1-4   1 byte each (the rack's insertion parts)
//   36 00 60  InsertSwitches  1 byte: bit n switches part n's insertion effect
//   37 00 00-02, 37 01 00-02   bank MSB, bank LSB, voice number of parts 0 and 1
//   37 00 27  Sustain of part 0 without display style, 37 01 27 of part 1 with one
// and solo and mute states for 16 parts, and parts.ini three banks over the library categories
// 0, 1 and 2 (MSB 63, LSB 0-2).
// With strips, the parameters our template's faders and forms name, one byte 00-7F each, shown
// in decimal:
//   3C cc 00  Fader of channel cc (00-0F), default 40 (position 515)
//   3C cc 01-03  Own, Voice, Name, default 00
//   3C 00 04-0F  Spare, default 00
//   3C 00 10  Master, default 64 (position 805)

#include "fakedialogs.h"
#include "installedbundle.h"
#include "prmctrl.h"
#include "recordingport.h"
#include "remotectrlmng.h"
#include "remotefixture.h"
#include "voicebanks.h"

#include <QByteArray>
#include <QList>

#include <memory>

namespace RemoteRigSet {

// A block of one instance from `first` to `last`; a parameter of n bytes takes n lines.
inline QByteArray block(const QByteArray& name, const QByteArray& first, const QByteArray& last,
                        int memSize, int params, const QByteArrayList& lines)
{
    QByteArray out = "[" + name + "]\r\nMemSize=" + QByteArray::number(memSize)
        + "\r\nmidi=0\r\nadrsInfoSize=1\r\ninfo0=" + first + "," + last
        + ",000000,000000,0\r\nName=" + name + "\r\nBlkPrmSize=" + QByteArray::number(params)
        + "\r\nsize=" + QByteArray::number(lines.size()) + "\r\n";
    for (qsizetype i = 0; i < lines.size(); ++i)
        out += QByteArray::number(i) + "=" + lines.at(i) + "\r\n";
    return out;
}

inline void addRemoteParameters(const TInstalledBundle& bundle)
{
    const QString main = QStringLiteral("VEKT5_7.tpm");
    bundle.replace(main, "[block_list]\r\nsize=113\r\n",
                   "[block_list]\r\nsize=117\r\n113=RcValues\r\n114=RcInsert\r\n"
                   "115=RcPart0\r\n116=RcPart1\r\n");
    // RcTexts joins the display tables after the installed ones; a parameter names a table by
    // 100 + its index.
    const QByteArray tables = "[DispStyleList]\r\nsize=";
    const QByteArray installed = bundle.read(main);
    const qsizetype at = installed.indexOf(tables) + tables.size();
    const QByteArray count = installed.mid(at, installed.indexOf('\r', at) - at);
    const QByteArray textsStyle = QByteArray::number(100 + count.toInt());
    bundle.replace(main, tables + count + "\r\n",
                   tables + QByteArray::number(count.toInt() + 1) + "\r\n" + count + "=RcTexts\r\n");
    QByteArray set;
    set += block("RcValues", "3D0000", "3D000F", 16, 11,
                 {"3D0000,0,0,1,00,7F,40,0,0,-1,Level", "3D0001,0,1,1,00,7F,00,0,-1,-1,Hidden",
                  "3D0002,0,2,1,00,7F,00,0," + textsStyle + ",-1,Texts", "3D0003,0,3,5,00,7F,00,0,0,-1,Wide",
                  "3D0004,0,4,1,00,7F,00", "3D0005,0,5,1,00,7F,00", "3D0006,0,6,1,00,7F,00",
                  "3D0007,0,7,1,00,7F,00", "3D0008,0,8,1,00,7F,00,0,0,-1,Masked",
                  "3D0009,0,9,2,00,7F,00,4,0,-1,Packed", "3D000A,0,10,1,00,7F,00",
                  "3D000B,0,11,1,00,7F,00,0,0,-1,Select", "3D000C,0,12,1,00,7F,00,0,0,-1,Slot1",
                  "3D000D,0,13,1,00,7F,00,0,0,-1,Slot2", "3D000E,0,14,1,00,7F,00,0,0,-1,Slot3",
                  "3D000F,0,15,1,00,7F,00,0,0,-1,Slot4"});
    set += block("RcInsert", "360060", "360060", 1, 1,
                 {"360060,0,0,1,00,7F,00,0,0,-1,InsertSwitches"});
    for (const char* part : {"00", "01"}) {
        const QByteArray p(part);
        const QByteArray sustainStyle = p == "00" ? "-1" : "0";
        set += block("RcPart" + p.right(1), "37" + p + "00", "37" + p + "27", 40, 4,
                     {"37" + p + "00,0,0,1,00,7F,00,0,0,-1,Bank MSB",
                      "37" + p + "01,0,1,1,00,7F,00,0,0,-1,Bank LSB",
                      "37" + p + "02,0,2,1,00,7F,00,0,0,-1,Voice Number",
                      "37" + p + "27,0,39,1,00,7F,00,0," + sustainStyle + ",-1,Sustain"});
    }
    set += "[RcTexts]\r\nszPrm=0\r\nsize=3\r\n0=00,Eleven Text\r\n1=01,Caf\xE9\r\n2=02,Ok\r\n";
    set += "[solo_mute_info]\r\nsolo_mode=1\r\nmute_mode=1\r\nmidi_format=0\r\nsize=16\r\n";
    for (int part = 0; part < 16; ++part)
        set += QByteArray::number(part) + "=3E00"
            + QByteArray::number(part, 16).rightJustified(2, '0').toUpper() + "\r\n";
    bundle.append(main, set);
    bundle.write(QStringLiteral("parts.ini"),
                 "[VoiceSelectType0]\r\nCategoryNum=3\r\n1=1,Bank A,BA,0,63,0\r\n"
                 "2=1,Bank B,BB,1,63,1\r\n3=1,Bank C,BC,2,63,2\r\n");
}

// The strip parameters (above): a block per channel, added to the block list of the set.
inline void addStripParameters(const TInstalledBundle& bundle)
{
    const QString main = QStringLiteral("VEKT5_7.tpm");
    const QByteArray text = bundle.read(main);
    const QByteArray head = "[block_list]\r\nsize=";
    const qsizetype at = text.indexOf(head);
    const qsizetype end = text.indexOf("\r\n", at + head.size());
    if (at < 0 || end < 0)
        qFatal("the definition set has no block list");
    const int blocks = text.mid(at + head.size(), end - at - head.size()).toInt();
    QByteArray names;
    QByteArray set;
    for (int channel = 0; channel < 16; ++channel) {
        const QByteArray cc = QByteArray::number(channel, 16).rightJustified(2, '0').toUpper();
        const QByteArray name = "RcStrip" + cc;
        names += QByteArray::number(blocks + channel) + "=" + name + "\r\n";
        const int params = channel == 0 ? 17 : 4;
        QByteArrayList lines;
        for (int p = 0; p < params; ++p) {
            static const char* const kNames[] = {"Fader", "Own", "Voice", "Name"};
            const QByteArray pp = QByteArray::number(p, 16).rightJustified(2, '0').toUpper();
            const char* label = p < 4 ? kNames[p] : p == 16 ? "Master" : "Spare";
            const QByteArray def = p == 0 ? "40" : p == 16 ? "64" : "00";
            lines.append("3C" + cc + pp + ",0," + QByteArray::number(p) + ",1,00,7F," + def
                         + ",0,0,-1," + label);
        }
        const QByteArray last = "3C" + cc + QByteArray::number(params - 1, 16)
                                               .rightJustified(2, '0').toUpper();
        set += block(name, "3C" + cc + "00", last, params, params, lines);
    }
    bundle.replace(main, head + QByteArray::number(blocks) + "\r\n",
                   head + QByteArray::number(blocks + 16) + "\r\n" + names);
    bundle.append(main, set);
}

// Both sets of parameters above.
inline void addSurfaceParameters(const TInstalledBundle& bundle)
{
    addRemoteParameters(bundle);
    addStripParameters(bundle);
}

} // namespace RemoteRigSet

struct RemoteRig {
    TInstalledBundle bundle;
    RecordingPort instrument;
    RecordingPort surface;
    std::unique_ptr<CPrmCtrl> controller;
    CVoiceBanks banks;
    RemoteFixture::Folder folder;
    FakeDialogs dialogs;
    std::unique_ptr<CRemoteCtrlMng> manager = std::make_unique<CRemoteCtrlMng>();

    enum class Set { Remote, WithStrips };

    explicit RemoteRig(Set set = Set::Remote)
    {
        if (set == Set::WithStrips)
            RemoteRigSet::addSurfaceParameters(bundle);
        else
            RemoteRigSet::addRemoteParameters(bundle);
        controller = std::make_unique<CPrmCtrl>(nullptr);
        if (!controller->CreatePrmCtrl(0))
            qFatal("the definition set with the remote parameters does not build");
        controller->SetMIDI(&instrument, 0);
        controller->SetMIDI(&surface, 1);
        if (!banks.InitSettings(controller.get()))
            qFatal("the bank list does not read");
        folder.writeSurface();
        manager->InitSet(controller.get(), 1, folder.path());
        if (!manager->IsEnabled() || !dialogs.messages.isEmpty())
            qFatal("the manager did not start on our template");
        manager->SetVoiceBanks(&banks);
        clear();
    }
    ~RemoteRig() { manager.reset(); }
    RemoteRig(const RemoteRig&) = delete;
    RemoteRig& operator=(const RemoteRig&) = delete;

    void clear()
    {
        instrument.messages.clear();
        surface.messages.clear();
    }

    // Writes stored bytes directly, sending nothing.
    void store(const QByteArray& address, const QByteArray& bytes)
    {
        QByteArray a = address;
        QByteArray b = bytes;
        bool linked = false;
        if (!controller->SetData(0, reinterpret_cast<unsigned char*>(a.data()),
                                 reinterpret_cast<unsigned char*>(b.data()), linked, 0, 0, true, 0))
            qFatal("no parameter at %s", a.toHex().constData());
    }
    QByteArray stored(const QByteArray& address, int size = 1)
    {
        QByteArray a = address;
        QByteArray out(size, '\0');
        if (!controller->GetData(0, reinterpret_cast<unsigned char*>(a.data()),
                                 reinterpret_cast<unsigned char*>(out.data())))
            return QByteArray();
        return out;
    }
};

// A record for the parameter at `address` (held by the caller for the record's life).
inline _RCPARAM_INFO paramInfo(QByteArray& address, uint32_t specialCode = 0, int32_t value = 0)
{
    _RCPARAM_INFO info;
    info.midiType = 0;
    info.address = reinterpret_cast<unsigned char*>(address.data());
    info.specialCode = specialCode;
    info.value = value;
    return info;
}

// The messages as lower-case hex texts, for tables of literal bytes.
inline QStringList hexOf(const QList<QByteArray>& messages)
{
    QStringList out;
    for (const QByteArray& m : messages)
        out.append(QString::fromLatin1(m.toHex()));
    return out;
}
