#pragma once
// The library's Copy: the selected voices of a bank view go to the clipboard as one voice block,
// and the unselected voices between them stay out.

class IQuarnVoiceData;
class IVoiceList;

// Copies the view's selected voices (of its import file when it shows one). Consecutive voices
// are copied by the console directly; a selection with gaps is copied run by run and the runs'
// voices are joined into one block of the clipboard's type, in voice order, so that Paste
// writes them one after the other. Answers false, leaving an empty clipboard, when a run cannot
// be copied; false and the clipboard untouched when nothing is selected.
bool copySelectionToClipboard(IQuarnVoiceData& data, const IVoiceList& view);

// The number of voices of the voice block on the clipboard; 0 when it holds none.
int clipboardVoiceCount();
