#pragma once
// The console's voice data: banks and voice names, the edit buffer and its store, compare and
// monitor (audition) modes, moves, copies and imports of voices, the dirty states, the file name,
// expansion boards and the native-parameter dialogs. Add-ons reach it by a dynamic_cast of the
// console's document object (IMemAPI::MAPI_qself()). Operations keep their slot order; GUI
// thread only. Categories (banks) and voices are numbered from 0. Every operation that changes
// library voices (setVoiceName, initVoice, copyToMainVoices, pasteFromClipboard, setVoiceData,
// moveVoices, storeEditBuffer) marks the library modified with them, under the memory-API lock
// a host's project save takes; callers only show the change.

#include "imemapi.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class IClientServices;
class QWidget;

// What ends an audition (IQuarnVoiceData::endAudition). The edit buffer then goes back to the
// instrument at once; nothing happens when no such audition is open.
enum class AuditionEnd {
    // The person left it: Monitor off, another window, Store, a Compare refused.
    Any,
    // The library window closed: an audition of a library voice.
    LibraryVoice,
    // The import window closed, or its file released: an audition of a voice of that file.
    ImportVoice,
    // A write or a setup change: an audition whose voice the instrument no longer holds as it
    // is now (its place written over, the document replaced, another port or device number).
    VoiceChanged,
    // A host's recall takes the instrument over (it may read the instrument's edit buffer next):
    // any audition, under the memory-API lock, any thread.
    RecallBegins,
};

class IQuarnVoiceData {
public:
    // An import handle is an opened library file, owned by the caller until closeImportFile.
    virtual void* loadImportFile(QString fileName) = 0;                                    // 0
    virtual void closeImportFile(void* handle) = 0;                                        // 1
    virtual bool copyToMainVoices(void* handle, short srcCategory, short srcVoice,
                                  short dstCategory, short dstVoice, bool notify) = 0;     // 2
    virtual QString importBankName(void* handle, short category) = 0;                      // 3
    virtual int importBankType(void* handle, short category) = 0;                          // 4
    virtual QString importVoiceName(void* handle, short category, short voice) = 0;        // 5
    virtual QString bankName(short category) = 0;                                          // 6
    virtual int bankType(short category) = 0;                                              // 7
    virtual QString shortBankName(int msb, int lsb) = 0;                                   // 8
    virtual bool isBankEditable(short category) = 0;                                       // 9
    virtual QString nthDisplayBank(short n, short& tableId, short& msb, short& lsb) = 0;   // 10
    virtual QString voiceName(short category, short voice) = 0;                            // 11
    virtual QString voiceNameCategory(short category, short voice, QString& text) = 0;    // 12
    virtual void setVoiceName(short category, short voice, const QString& name) = 0;       // 13
    virtual bool initVoice(short category, short voice) = 0;                               // 14
    virtual bool loadToEditBuffer(short category, short voice, bool audition) = 0;         // 15
    virtual bool storeEditBuffer(short category, short voice) = 0;                         // 16
    virtual void setCompareMode(bool on) = 0;                                              // 17
    virtual bool compareMode() = 0;                                                        // 18
    virtual void setMonitorMode(bool on) = 0;                                              // 19
    virtual bool monitorMode() = 0;                                                        // 20
    virtual bool copyToClipboard(short category, short first, short last, void* handle) = 0; // 21
    virtual bool pasteFromClipboard(short category, short dest) = 0;                       // 22
    virtual bool moveVoices(short category, short first, short last, short dest) = 0;      // 23
    virtual void monitorImportVoice(void* handle, short category, short voice) = 0;        // 24
    virtual void monitorVoice(short category, short voice) = 0;                            // 25
    virtual void monitorEditBuffVoice(short category, short voice) = 0;                    // 26
    virtual void getEditBufferVoice(short& category, short& voice, bool& notStored) = 0;   // 27
    virtual void setCurrDrumKeyChannel(int key) = 0;                                       // 28
    virtual int getCurrDrumKeyChannel() = 0;                                               // 29
    virtual bool isEditBufferDirty() = 0;                                                  // 30
    virtual void setEditBufferDirty(bool dirty) = 0;                                       // 31
    virtual bool isVoiceLibraryDirty() = 0;                                                // 32
    virtual void setVoiceLibraryDirty(bool dirty) = 0;                                     // 33
    virtual bool isDocDirty() = 0;                                                         // 34
    virtual void setDocDirty(bool dirty) = 0;                                              // 35
    virtual bool canPasteFromClipboard(short category, short dest) = 0;                    // 36
    virtual QString getEditVoiceName() = 0;                                                // 37
    virtual void setEditVoiceName(const QString& name, int type) = 0;                      // 38
    virtual void getEditVoiceType(int& type, QString& text) = 0;                           // 39
    virtual void ObserveEditVoiceName() = 0;                                               // 40
    virtual void setCurrentFileName(const QString& name) = 0;                              // 41
    virtual const QString& getCurrentFileName() = 0;                                       // 42
    // The voice block: 0x75, category, first, last, then the voices first to last.
    virtual bool getVoiceData(short category, short first, short last, QByteArray& block) = 0; // 43
    virtual bool setVoiceData(short category, short dest, const QByteArray& block) = 0;   // 44
    virtual void selectPluginBoard(int board, bool check) = 0;                             // 45
    virtual void initPluginBoardData() = 0;                                                // 46
    virtual void setPluginBoardCheck(bool check) = 0;                                      // 47
    virtual void NP_editorClosing(const QString& board) = 0;                               // 48
    virtual void NP_setCurrentNativeParamsEditor(const QString& board, QWidget* window) = 0; // 49
    virtual bool NP_anyPluginNativeParamsDialogsOpen() = 0;                                // 50
    virtual QWidget* NP_closeAllButOneNativeParamsDialog(const QString& board, bool all,
                                                         IClientServices* services) = 0;   // 51
    virtual bool setMonitorVoice(int category, int voice, void* handle, bool force) = 0;   // 52
    virtual void getMonitorVoice(int& category, int& voice, void*& handle) = 0;            // 53
    virtual void flush(bool compare) = 0;                                                  // 54
    virtual void suppressMIDI(bool on) = 0;                                                // 55
    virtual void stopBulkRequest() = 0;                                                    // 56
    virtual QString voiceNameAndCategory(short msb, short lsb, short voice,
                                         QString& categoryText) = 0;                       // 57
    // True when the current file name is a file this session opened or wrote: a Save writes
    // it without a question. Else a Save asks before it overwrites an existing file.
    virtual bool currentFileWasOpenedOrSaved() = 0;                                        // 58
    // An audition click (bank -1: the edit buffer): the voice made the monitor voice and, when
    // that changed it (or with `force`), sent by the voice library's monitor transmission.
    virtual void transmitMonitorVoice(int category, int voice, void* handle, bool force) = 0; // 59
    // The one way out of an audition: every path that ends it, or changes or removes its voice,
    // comes here. `importFile`: the file of AuditionEnd::ImportVoice.
    virtual void endAudition(AuditionEnd end, const void* importFile = nullptr) = 0;       // 60

protected:
    ~IQuarnVoiceData() = default; // not deleted through the interface: no destructor slot
};

// The console's voice data, reached through its document object; null without either.
inline IQuarnVoiceData* voiceDataOf(const IMemAPI* console)
{
    QObject* document = console ? console->MAPI_qself() : nullptr;
    return document ? dynamic_cast<IQuarnVoiceData*>(document) : nullptr;
}

// The edit voice's name as window titles show it: without the blanks that pad it to its ten
// characters.
inline QString editVoiceTitleName(IQuarnVoiceData& data)
{
    QString name = data.getEditVoiceName();
    while (name.endsWith(QLatin1Char(' ')))
        name.chop(1);
    return name;
}
