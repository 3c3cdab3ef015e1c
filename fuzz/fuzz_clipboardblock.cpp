// The clipboard's voice block on the synth memory front of the installed definition set: the
// paste rule (VoiceBlock::fitsBankType) and CSynthMemory::SetDataFromClipboard for every category
// and target voices at both ends of it and beyond, then GetDataForClipboard of the range the
// block's head names. Each input is tried raw and shaped: its head kept, the tag set, and its
// voices cut or zero-padded to the size the head asks for, so that the voices are written.

#include "voiceblock.h"

#include "fuzzsupport.h"

namespace {

constexpr qsizetype kHead = 4;

// The input as a block whose size fits the voices of the category its head names; the raw input
// when the head names no category or no voices.
QByteArray shaped(const QByteArray& input)
{
    CSynthMemory& memory = KtFuzz::front();
    if (input.size() < kHead)
        return input;
    const int category = static_cast<signed char>(input.at(1));
    const int first = static_cast<signed char>(input.at(2));
    const int last = static_cast<signed char>(input.at(3));
    int voiceSize = 0;
    if (last < first || category < 0
        || !memory.controller()->GetVoiceMem(static_cast<short>(category), 0, &voiceSize)
        || voiceSize <= 0)
        return input;
    QByteArray block = input;
    block[0] = 0x75;
    block.resize(kHead + qsizetype(last - first + 1) * voiceSize, '\0');
    return block;
}

void tryBlock(const QByteArray& block)
{
    CSynthMemory& memory = KtFuzz::front();
    CPrmCtrl* controller = memory.controller();
    for (int category = 0; category < controller->GetLibCateNum(); ++category) {
        const int voices = controller->GetLibCateInfo(category).voiceCount;
        for (int dest : {-1, 0, 1, voices - 2, voices - 1, voices}) {
            VoiceBlock::fitsBankType(memory, block, category);
            memory.SetDataFromClipboard(category, dest, block);
        }
    }
    if (block.size() >= kHead) {
        QByteArray out;
        memory.GetDataForClipboard(static_cast<signed char>(block.at(1)),
                                   static_cast<signed char>(block.at(2)),
                                   static_cast<signed char>(block.at(3)), out);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    KtFuzz::front();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    tryBlock(input);
    const QByteArray block = shaped(input);
    if (block != input)
        tryBlock(block);
    return 0;
}
