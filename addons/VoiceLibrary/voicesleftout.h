#pragma once
// Voices written into a bank from a voice on (a paste, a drop that copies) stop at the bank's
// end: those that fit are written, and the person is told how many were left out.
//
// GUI thread only.

class IQuarnVoiceData;
class QWidget;

// The number of voices the bank holds: a voice without a name is one, past the end the console
// answers a null name.
int bankVoiceCount(IQuarnVoiceData& data, short bank);

// `voices` voices were written from voice `dest` on into a bank of `bankVoices` voices: when
// some did not fit, a one-line notice over `parent`, which waits for no answer, says how many.
void tellVoicesLeftOut(QWidget* parent, int voices, int dest, int bankVoices);
