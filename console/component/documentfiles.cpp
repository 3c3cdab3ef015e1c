// The document object's files: new, open and save with the save prompt, the current file name,
// and the clipboard of voices.

#include "quarnimemapiqobject.h"

bool QuarnIMemAPIQObject::copyToClipboard(short, short, short, void*) { return false; }
bool QuarnIMemAPIQObject::pasteFromClipboard(short, short) { return false; }
bool QuarnIMemAPIQObject::canPasteFromClipboard(short, short) { return false; }
bool QuarnIMemAPIQObject::copyToClipboardImpl(short, short, short) { return false; }
void QuarnIMemAPIQObject::setCurrentFileName(const QString& name) { m_currentFileName = name; }
const QString& QuarnIMemAPIQObject::getCurrentFileName() { return m_currentFileName; }
bool QuarnIMemAPIQObject::getVoiceData(short, short, short, QByteArray&) { return false; }
bool QuarnIMemAPIQObject::setVoiceData(short, short, const QByteArray&) { return false; }
void QuarnIMemAPIQObject::fileOpen(const QString&, const bool) {}
void QuarnIMemAPIQObject::fileSave(const QString&) {}
void QuarnIMemAPIQObject::fileNew() {}
void QuarnIMemAPIQObject::promptSaveChanges(TODO_ITEM) {}
