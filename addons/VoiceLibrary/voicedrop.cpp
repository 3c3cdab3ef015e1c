/*
 * Starts voice drags from a bank view and carries out drops on one. accepts() and drop() run the
 * same test, so a drop does not rely on an earlier accepts(). drop() then takes one of four routes
 * by source: an import file, another bank of the same console, the same bank, or another console.
 * Routes that copied voices note where the bank ends; once the owner has been told of the change,
 * that note decides whether the voices left out are reported.
 */
#include "voicedrop.h"

#include "LibraryDragObjects.h"
#include "iquarnvoicedata.h"
#include "voicedrag.h"
#include "voicesleftout.h"

#include <QByteArray>
#include <QDrag>
#include <QMimeData>

#include <climits>

#include <algorithm>

namespace {

// The number of items of a view (its bank's voices).
int itemCountOf(IVoiceList& view)
{
    // Walks with the view's own begin() and next(), so it must not be called inside another such
    // walk of the same view.
    int count = 0;
    for (ZVoiceItem* item = view.begin(); item; item = view.next())
        ++count;
    return count;
}

bool hasVoiceType(const QMimeData* source, NS_VoiceDrop::ViewKind kind)
{
    // A list demands the voice type as the first format; other views take it anywhere among the
    // formats.
    if (kind == NS_VoiceDrop::ViewKind::List)
        return QVoiceDrag::isQuarnEvent(source);
    return source && source->hasFormat(QString::fromLatin1(kVoiceDragMimeType));
}

// The acceptance test; answers the resolved source and the target's voice data.
bool test(IVoiceList& view, const QMimeData* source, NS_VoiceDrop::ViewKind kind,
          TVoiceDragPayload& payload, TVoiceDragSource& from, IQuarnVoiceData*& data)
{
    if (!view.owner() || !hasVoiceType(source, kind))
        return false;
    data = voiceDataOf(view.owner()->memapi());
    if (!data)
        return false;
    payload = QVoiceDrag::fromDropEvent(source);
    from = TVoiceDragRegistry::instance().resolve(payload);
    // The upper limit keeps the later casts to short exact; first is covered too, as it is not
    // above last.
    if (!from.known || payload.first < 0 || payload.last < payload.first
        || payload.last > SHRT_MAX)
        return false;
    if (!data->isBankEditable(view.bank()))
        return false;
    return data->bankType(view.bank()) == data->importBankType(from.importFile,
                                                               payload.sourceBank());
}

QList<int> voiceRun(int first, int count)
{
    QList<int> voices;
    for (int voice = first; voice < first + count; ++voice)
        voices.append(voice);
    return voices;
}

} // namespace

namespace NS_VoiceDrop {

void startDrag(IVoiceList& view, QWidget* source)
{
    int first = 0;
    int last = 0;
    view.getSelectedRange(first, last);
    // A negative last means there is no selection to drag.
    if (last < 0)
        return;
    IMemAPI* console = view.owner() ? view.owner()->memapi() : nullptr;
    auto* drag = new QDrag(source); // the drag ends it
    drag->setMimeData(QVoiceDrag::create(view.importFile(), view.bank(), first, last, console));
    // The result is not used: drop() does the move itself, so nothing has to be removed on this
    // side.
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
}

bool accepts(IVoiceList& view, const QMimeData* source, ViewKind kind)
{
    TVoiceDragPayload payload;
    TVoiceDragSource from;
    IQuarnVoiceData* data = nullptr;
    return test(view, source, kind, payload, from, data);
}

void drop(IVoiceList& view, ZVoiceItem* target, const QMimeData* source, Qt::DropAction action,
          ViewKind kind)
{
    TVoiceDragPayload payload;
    TVoiceDragSource from;
    IQuarnVoiceData* data = nullptr;
    if (!target || !test(view, source, kind, payload, from, data))
        return;

    const short targetBank = target->bank();
    const int targetVoice = target->voice();
    const short sourceBank = payload.sourceBank();
    const int first = payload.first;
    const int last = payload.last;
    // Voices past the bank's end are left out; so is a range longer than the bank.
    const int items = itemCountOf(view);
    // Voices 2 to 5 give 4; a range of 0 to 99 dropped on a bank of 32 is cut to 32.
    const int count = static_cast<int>(std::min<qint64>(qint64(last) - first + 1, items));
    // A copy that reaches the bank's end: how far the bank goes (-1: no copy was made).
    int copiedUpTo = -1;

    // Tested first because a drag from an import file can carry a console token as well.
    if (from.importFile) {
        // Four voices dropped on voice 30 of a bank of 32 fill 30 and 31, then the second
        // condition ends the loop.
        for (int k = 0; k < count && targetVoice + k < items; ++k) {
            data->copyToMainVoices(from.importFile, sourceBank, short(first + k), targetBank,
                                   short(targetVoice + k), true);
        }
        copiedUpTo = items;
    } else if (from.console == view.owner()->memapi() && sourceBank != view.bank()) {
        // The console moves voices only inside a bank: into another bank they are copied.
        QByteArray block;
        if (data->getVoiceData(sourceBank, short(first), short(last), block)
            && data->setVoiceData(view.bank(), short(targetVoice), block)) {
            view.selectVoices(voiceRun(targetVoice, kind == ViewKind::List ? count : 1));
            copiedUpTo = bankVoiceCount(*data, view.bank());
        }
    } else if (from.console == view.owner()->memapi()) {
        // Only a list can copy inside a bank; in other views such a drop moves the voices whatever
        // the action.
        const bool copy = kind == ViewKind::List && action == Qt::CopyAction;
        bool done = false;
        if (copy) {
            QByteArray block;
            done = data->getVoiceData(sourceBank, short(first), short(last), block)
                && data->setVoiceData(view.bank(), short(targetVoice), block);
            if (done)
                copiedUpTo = bankVoiceCount(*data, view.bank());
        } else {
            done = data->moveVoices(sourceBank, short(first), short(last), short(targetVoice));
        }
        if (done && kind == ViewKind::List) {
            // The moved block's first voice in its new place; a copy starts at the target.
            int start = targetVoice;
            // Taking the block out from before the target shifts the target down, by at most the
            // block's length. Voices 2 to 4 dropped on 8 step start from 8 to 5 and end up at 5 to
            // 7. Dropped on 3, inside the block, start steps back once to 2.
            if (!copy && targetVoice > first) {
                for (int step = 0, running = first; step < count && running < targetVoice;
                     ++step, ++running)
                    --start;
            }
            view.selectVoices(voiceRun(start, count));
        } else if (done) {
            view.clearSelection();
            // One voice is selected here. Moving up, it lands on the target; moving down, one
            // before it, so voice 2 dropped on 8 is selected at 7.
            if (targetVoice <= first)
                view.selectVoices({targetVoice});
            else if (targetVoice > 0)
                view.selectVoices({targetVoice - 1});
        }
    } else if (IQuarnVoiceData* sourceData = voiceDataOf(from.console)) {
        // Between two consoles the block is read through the source's voice data and written
        // through the target's; the source keeps its voices.
        QByteArray block;
        if (sourceData->getVoiceData(sourceBank, short(first), short(last), block)
            && data->setVoiceData(targetBank, short(targetVoice), block))
            copiedUpTo = bankVoiceCount(*data, targetBank);
    }
    IVoiceListOwner* owner = view.owner();
    // Reached by every drop that passed the test, whatever the copy or move answered.
    owner->OnLibraryChanged(targetBank, -1);
    // The full dragged length is passed, not count, so voices cut off by the cap are included. A
    // move leaves copiedUpTo at -1 and reports nothing.
    if (copiedUpTo >= 0)
        tellVoicesLeftOut(owner->ownerWindow(), last - first + 1, targetVoice, copiedUpTo);
}

} // namespace NS_VoiceDrop
