// The control-surface manager's surface input on arbitrary message streams: our test template
// started once over a controller whose set holds the parameters its faders and forms name, with
// recording ports as the instrument and the surface. Each input is a stream of steps of four
// bytes: a control byte, then a status byte and two data bytes.
//   control bits 0-3: timer ticks before the message (a refresh waits 8 ticks)
//           bit 4:   the message may only be a fader message (the flag false)
//           bit 5:   the bytes are a parameter change from elsewhere instead: 3C, status & 0F,
//                    data1 & 1F at the value data2
// Before every input the manager and the parameters it can write go back to their state after
// the start, so that an input replays alike whatever ran before it. An address the manager
// reports as changed must name a parameter of the set.

#include "blkrecords.h"
#include "fuzzsupport.h"
#include "remoterig.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTimerEvent>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The bytes of the blocks the manager's parameters live in, as they were after the start.
struct BlockCopy {
    uint8_t* data;
    QByteArray saved;
};

struct Harness {
    RemoteRig rig {RemoteRig::Set::WithStrips};
    std::vector<BlockCopy> blocks;

    Harness()
    {
        static const unsigned char kBlockAddresses[][3] = {
            {0x3D, 0x00, 0x00}, {0x36, 0x00, 0x60}, {0x37, 0x00, 0x00}, {0x37, 0x01, 0x00}};
        std::vector<std::array<unsigned char, 3>> addresses;
        for (const auto& a : kBlockAddresses)
            addresses.push_back({a[0], a[1], a[2]});
        for (unsigned char channel = 0; channel < 16; ++channel)
            addresses.push_back({0x3C, channel, 0x00});
        for (auto& address : addresses) {
            BLK block;
            if (!rig.controller->GetBlk(0, address.data(), block) || !block.editData)
                std::abort();
            blocks.push_back({block.editData,
                              QByteArray(reinterpret_cast<const char*>(block.editData),
                                         block.dataSize)});
        }
    }

    void reset()
    {
        CRemoteCtrlMng& manager = *rig.manager;
        // A refresh the last input left waiting runs now, not in this one.
        manager.OnTimer();
        for (const BlockCopy& block : blocks)
            std::memcpy(block.data, block.saved.constData(), size_t(block.saved.size()));
        rig.controller->ResetSoloStatus(false);
        rig.controller->ResetMuteStatus(false);
        int element = 0, channel = 0, param = 0;
        while (rig.controller->GetEditorAddressChange(element, channel, param)) {
        }
        // The manager's own state (keys, LEDs, bank group, routes remembered per format, modes)
        // has no reset but its start; the template's parse is cached, so this reads no file.
        manager.InitSet(rig.controller.get(), 1, rig.folder.path());
        manager.SetVoiceBanks(&rig.banks);
        rig.clear();
    }
};

Harness* harness = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    QStandardPaths::setTestModeEnabled(true);
    harness = new Harness;
    if (!harness->rig.manager->IsEnabled())
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    harness->reset();
    CRemoteCtrlMng& manager = *harness->rig.manager;
    CPrmCtrl& controller = *harness->rig.controller;
    KtFuzz::Input in(data, size);
    while (in.left() >= 4) {
        const uint8_t control = in.byte();
        const uint8_t status = in.byte();
        const uint8_t data1 = in.byte();
        const uint8_t data2 = in.byte();
        for (int tick = 0; tick < (control & 0x0F); ++tick) {
            QTimerEvent event(manager.TimerId());
            manager.timerEvent(&event);
        }
        if (control & 0x20) {
            unsigned char address[3] = {0x3C, uint8_t(status & 0x0F), uint8_t(data1 & 0x1F)};
            _RCPARAM_INFO info;
            info.address = address;
            info.value = data2;
            manager.ChangeParam(&info);
            continue;
        }
        unsigned char* changed = nullptr;
        manager.SetReceiveMsg(status, data1, data2, !(control & 0x10), &changed);
        if (changed && !controller.IsParam(0, changed)) {
            std::fprintf(stderr, "changed address %02x %02x %02x names no parameter\n",
                         changed[0], changed[1], changed[2]);
            std::abort();
        }
    }
    return 0;
}
