#pragma once
// What a bank view does with a voice drag: whether it takes it, and what a drop does.
//
// A view takes a drag when it has an owner window whose console offers its voice data, the
// drag's data is a payload of this process whose source is still alive (voicedrag.h), the
// view's bank is editable, and the source bank's type is the view's bank type. A drop does:
//   - from an import file: copies the voices into the bank from the target voice on, as many as
//     fit before the bank's end;
//   - from the same bank: moves the voices to the target voice (the list view copies them when
//     the drop's action is Copy) and selects them in their new place;
//   - from another bank of the same console: copies the voices there (the console moves voices
//     only inside a bank) and selects the copies;
//   - from another console of this process: copies the voices' bytes across.
// After every drop that got as far as the console, the owner hears that the bank changed. A copy
// writes the voices that fit before the bank's end, and a notice says how many did not.
//
// GUI thread only.

#include <Qt>

class IVoiceList;
class QMimeData;
class QWidget;
class ZVoiceItem;

namespace NS_VoiceDrop {

enum class ViewKind {
    List, // takes a drag only when the voice type is the first format offered; moves or copies
    Icon, // takes the type among others; a drop from the same console always moves
};

// Starts a drag of the view's selected range from `source` (the view's widget) and runs it to
// its end; a selection with gaps, or none, starts nothing.
void startDrag(IVoiceList& view, QWidget* source);

bool accepts(IVoiceList& view, const QMimeData* source, ViewKind kind);

// A drop of `source` onto `target`, an item of `view` (null: a point without item, nothing
// happens). The acceptance test is made again: a drop that was never offered to the view first
// (or whose source went meanwhile) changes nothing.
void drop(IVoiceList& view, ZVoiceItem* target, const QMimeData* source, Qt::DropAction action,
          ViewKind kind);

} // namespace NS_VoiceDrop
