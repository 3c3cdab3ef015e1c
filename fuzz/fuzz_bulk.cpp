// The bulk receiver on the installed definition set: the engine is put into one of its
// request states, then handed the input's messages one at a time, as the MIDI input thread does.
//
// Input: a state byte, a list byte, then the messages back to back, each ending after its F7
// (bytes after the last F7 make one more, unterminated message).

#include "bulk.h"
#include "prmctrl.h"

#include "fuzzsupport.h"

#include <cstring>
#include <memory>

namespace {

void startState(CBulk& bulk, uint8_t state, uint8_t list)
{
    const int lists = bulk.GetBulkReqCategorySize();
    switch (state % 6) {
    case 0: // idle: a dump is only announced
        break;
    case 1:
        bulk.BulkReq(lists > 0 ? list % lists : 0, (list & 0x80) ? 1 : -1);
        break;
    case 2:
        bulk.PresetBulkReq(list % 4, -1);
        break;
    case 3:
        bulk.MultiReq(-1);
        break;
    case 4:
        bulk.QuarnEditBuffBulkReq(-1);
        break;
    case 5:
        bulk.IdentityReq();
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    KtFuzz::model();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CBulk& bulk = *KtFuzz::model().Bulk();
    KtFuzz::Input in(data, size);
    const uint8_t state = in.byte();
    const uint8_t list = in.byte();
    const QByteArray messages = in.rest();

    bulk.StopRequests();
    bulk.SetBulkReqReady(false);
    startState(bulk, state, list);
    for (qsizetype from = 0; from < messages.size();) {
        const qsizetype end = messages.indexOf('\xF7', from);
        const qsizetype length = (end < 0 ? messages.size() : end + 1) - from;
        // An exactly sized copy, so that a read past the message leaves its buffer.
        std::unique_ptr<unsigned char[]> message(new unsigned char[length]);
        std::memcpy(message.get(), messages.constData() + from, static_cast<size_t>(length));
        bulk.MidiRecieve(message.get(), static_cast<int>(length));
        from += length;
    }
    bulk.StopRequests();
    return 0;
}
