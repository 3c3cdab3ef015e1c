#pragma once
// The voice block of the clipboard and of getVoiceData/setVoiceData: 0x75, the category, the
// first and the last voice (one byte each), then the voices. CSynthMemory packs and unpacks it;
// this is the rule for which categories a block may go into.

#include "synthmemory.h"

#include <QByteArray>

namespace VoiceBlock {

// The clipboard's MIME type of a voice block.
inline constexpr char kMimeType[] = "application/x-korvex-quarn-editor-2";

// The block's category byte (signed) names an existing category of the same bank type as
// `category`: its voices are of the target's kind.
inline bool fitsBankType(const CSynthMemory& memory, const QByteArray& block, int category)
{
    const int target = memory.GetBankType(category);
    return target >= 0 && block.size() > 1
        && memory.GetBankType(static_cast<signed char>(block.at(1))) == target;
}

} // namespace VoiceBlock
