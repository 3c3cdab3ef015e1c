/*
 * Puts a view's selection on the clipboard as one voice block and counts the voices of such a
 * block. One run of consecutive voices is left to the console. For several runs the clipboard
 * serves as the channel: each run is copied there, read back and appended to a growing block,
 * which replaces the clipboard's content at the end.
 */
#include "voiceclipboard.h"

#include "LibraryDragObjects.h"
#include "iquarnvoicedata.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>

namespace {

// The voice block: 0x75, bank, first, last, then the voices first to last.
constexpr char kBlockMark = 0x75;
constexpr int kBlockHead = 4;

struct ClipboardBlock {
    QString type;
    QByteArray block;
};

// The voice block the console has just put on the clipboard (its only format).
ClipboardBlock copiedBlock(QClipboard& clipboard)
{
    const QMimeData* data = clipboard.mimeData(QClipboard::Clipboard);
    if (!data || data->formats().size() != 1)
        return {};
    const QString type = data->formats().first();
    const QByteArray block = data->data(type);
    // A block with a header but no voice data is refused too, so a non-empty result has bytes 0 to
    // 3 and at least one byte after them.
    if (block.size() <= kBlockHead || block.at(0) != kBlockMark)
        return {};
    return {type, block};
}

} // namespace

int clipboardVoiceCount()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QByteArray block = clipboard ? copiedBlock(*clipboard).block : QByteArray();
    // First and last voice, signed, as Paste reads them.
    return block.isEmpty() ? 0 : std::max(0, int(qint8(block.at(3))) - int(qint8(block.at(2))) + 1);
}

bool copySelectionToClipboard(IQuarnVoiceData& data, const IVoiceList& view)
{
    const QList<IVoiceList::VoiceRun> runs = view.selectedRuns();
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (runs.isEmpty() || !clipboard)
        return false;
    const short bank = view.bank();
    if (runs.size() == 1) {
        return data.copyToClipboard(bank, short(runs.first().first), short(runs.first().second),
                                    view.importFile());
    }

    QString type;
    QByteArray joined;
    int voices = 0;
    for (const IVoiceList::VoiceRun& run : runs) {
        const bool copied = data.copyToClipboard(bank, short(run.first), short(run.second),
                                                 view.importFile());
        // Must be read back before the next pass, whose copy replaces this run on the clipboard.
        const ClipboardBlock part = copied ? copiedBlock(*clipboard) : ClipboardBlock();
        // Runs of different types cannot share one block. Clearing keeps a single run from being
        // pasted as if it were the whole selection.
        if (part.block.isEmpty() || (!type.isEmpty() && part.type != type)) {
            clipboard->clear(QClipboard::Clipboard);
            return false;
        }
        // The first run supplies the header, so its mark and bank bytes stay; the later runs add
        // only their voices.
        if (joined.isEmpty())
            joined = part.block.left(kBlockHead);
        type = part.type;
        joined += part.block.mid(kBlockHead);
        voices += run.second - run.first + 1;
    }
    // Renumbered as voices 0 to n - 1; Paste only counts them.
    joined[2] = 0;
    // Runs 2 to 3 and 7 to 7 give voices = 3, so the header says 0 to 2 and clipboardVoiceCount()
    // answers 3.
    joined[3] = char(voices - 1);
    auto* mime = new QMimeData;
    mime->setData(type, joined);
    clipboard->setMimeData(mime, QClipboard::Clipboard);
    return true;
}
