#pragma once
// The console's document object: the Qt face of the console component. Add-ons connect to its
// signals and slots by name (MAPI_signalSlot, MAPI_slotSignal) and reach its voice data by a
// dynamic_cast to IQuarnVoiceData. It carries the three dirty states, the current file name, the
// pending file action of the save prompt, the bulk-transfer state machines and the hand-over of
// work from other threads to the GUI thread.
//
// It lives on the GUI thread. Operations other threads call (dirty, NotifyAll, startTimer,
// stopTimer, internalOpenGuiWindow, internalRemoteControlFocus, OnRecallComplete, the bulk
// engine's relays) post a custom event or a queued call instead of touching timers or windows.
//
// The implementation is split by subject: quarnimemapiqobject.cpp (events, gates, dirty state,
// edit-voice name, windows, recall end), voicedataoperations.cpp (IQuarnVoiceData),
// documentbulk.cpp (bulk transfers), documentfiles.cpp (files, clipboard, current file name).

#include "docusaveload.h"
#include "instrumenteditbuffer.h"
#include "iquarnvoicedata.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class CSimpleNotifier;
class CSynthMemory;
class NativeParamsHelper;
class QTimer;
class QuarnIMemAPI;

class QuarnIMemAPIQObject : public QObject,
                            public NS_Utilities::TDocuSaveLoad,
                            public IQuarnVoiceData {
    Q_OBJECT
public:
    // The file action the save prompt leaves pending until the next save.
    enum TODO_ITEM { kNothing = 0, kNewDocument = 1, kOpenFile = 2 };
    // Edit-voice name notifiers per voice type.
    static constexpr int kNameCharacters = 10;
    // Time-outs of a bulk request's retry and of the identity request before a send.
    static constexpr int kRequestTimeoutMs = 4000;
    static constexpr int kIdentityTimeoutMs = 4000;

    explicit QuarnIMemAPIQObject(QuarnIMemAPI* owner);
    ~QuarnIMemAPIQObject() override;

    // The owner's synth memory front; null without owner.
    CSynthMemory* memory() const;
    QuarnIMemAPI* owner() const { return m_owner; }
    // The owner's workspace (on the GUI thread only) and its top-level window: the parent of
    // this object's message boxes.
    QWidget* mainWidget() const;
    QWidget* topLevelWidget() const;

    // --- the document mix-in: the document is stored as a library file, not through these ---
    QString DSL_moduleName() const override;
    int32_t DSL_newSession() override;
    int32_t DSL_saveViaStream(QDataStream& stream, int kind) override;
    int32_t DSL_loadViaStream(QDataStream& stream, int kind) override;
    void DSL_eraseCurrentDocument(int kind) override;
    void DSL_updateDocumentStatus(QString& fileName) override;
    QString DSL_hostAppName() const override;

    // --- IQuarnVoiceData (voicedataoperations.cpp, documentfiles.cpp, documentbulk.cpp) ---
    void* loadImportFile(QString fileName) override;
    void closeImportFile(void* handle) override;
    bool copyToMainVoices(void* handle, short srcCategory, short srcVoice, short dstCategory,
                          short dstVoice, bool notify) override;
    QString importBankName(void* handle, short category) override;
    int importBankType(void* handle, short category) override;
    QString importVoiceName(void* handle, short category, short voice) override;
    QString bankName(short category) override;
    int bankType(short category) override;
    QString shortBankName(int msb, int lsb) override;
    // The table id of the voice-select bank a part selects; 0 when none (not an interface slot).
    virtual int bankTableID(int part);
    bool isBankEditable(short category) override;
    QString nthDisplayBank(short n, short& tableId, short& msb, short& lsb) override;
    QString voiceName(short category, short voice) override;
    QString voiceNameCategory(short category, short voice, QString& text) override;
    void setVoiceName(short category, short voice, const QString& name) override;
    bool initVoice(short category, short voice) override;
    bool loadToEditBuffer(short category, short voice, bool audition) override;
    bool storeEditBuffer(short category, short voice) override;
    void setCompareMode(bool on) override;
    bool compareMode() override;
    void setMonitorMode(bool on) override;
    bool monitorMode() override;
    bool copyToClipboard(short category, short first, short last, void* handle) override;
    bool pasteFromClipboard(short category, short dest) override;
    bool moveVoices(short category, short first, short last, short dest) override;
    void monitorImportVoice(void* handle, short category, short voice) override;
    void monitorVoice(short category, short voice) override;
    void monitorEditBuffVoice(short category, short voice) override;
    void getEditBufferVoice(short& category, short& voice, bool& notStored) override;
    void setCurrDrumKeyChannel(int key) override;
    int getCurrDrumKeyChannel() override;
    bool isEditBufferDirty() override;
    void setEditBufferDirty(bool dirty) override;
    bool isVoiceLibraryDirty() override;
    void setVoiceLibraryDirty(bool dirty) override;
    bool isDocDirty() override;
    void setDocDirty(bool dirty) override;
    bool canPasteFromClipboard(short category, short dest) override;
    QString getEditVoiceName() override;
    void setEditVoiceName(const QString& name, int type) override;
    void getEditVoiceType(int& type, QString& text) override;
    void ObserveEditVoiceName() override;
    void setCurrentFileName(const QString& name) override;
    const QString& getCurrentFileName() override;
    bool getVoiceData(short category, short first, short last, QByteArray& block) override;
    bool setVoiceData(short category, short dest, const QByteArray& block) override;
    void selectPluginBoard(int board, bool check) override;
    void initPluginBoardData() override;
    void setPluginBoardCheck(bool check) override;
    void NP_editorClosing(const QString& board) override;
    void NP_setCurrentNativeParamsEditor(const QString& board, QWidget* window) override;
    bool NP_anyPluginNativeParamsDialogsOpen() override;
    QWidget* NP_closeAllButOneNativeParamsDialog(const QString& board, bool all,
                                                 IClientServices* services) override;
    bool setMonitorVoice(int category, int voice, void* handle, bool force) override;
    void getMonitorVoice(int& category, int& voice, void*& handle) override;
    void flush(bool compare) override;
    void suppressMIDI(bool on) override;
    QString voiceNameAndCategory(short msb, short lsb, short voice,
                                 QString& categoryText) override;
    bool currentFileWasOpenedOrSaved() override;
    void transmitMonitorVoice(int category, int voice, void* handle, bool force) override;
    // The one way out of an audition (open, see InstrumentEditBuffer) that `end` ends: the edit
    // buffer goes back to the instrument at once, unless nothing can be sent (no output port;
    // the audition then stays open for the next way out), a receive, a bank's send or the
    // compared voice's send runs. A way the person took in a window that stays (AuditionEnd::Any)
    // goes by the monitor transmission; a window closed, a change of the voice or the ports, a
    // session's end and any call off the GUI thread send at once, also under the memory-API lock.
    void endAudition(AuditionEnd end, const void* importFile = nullptr) override;

    // --- the object's own ---
    // Every observer refreshes: at once on the GUI thread, else through event 1236 (one pending
    // at a time).
    virtual void NotifyAll();
    // A user-interface event of the shell, on the GUI thread: 0 created, 1 being removed,
    // 2 saved editor windows reopened.
    virtual void uiEvent(unsigned int event);
    // Any thread: (re)starts a timer single-shot, or stops it; on the GUI thread at once.
    void startTimer(QTimer* timer, int milliseconds);
    void stopTimer(QTimer* timer);
    // Closes the editors that do not fit the edit buffer's voice type when it changed.
    void CloseUnwantedEditorWindows();
    // Re-sends a whole parameter group of the link-flush table. Nothing in the system calls it.
    void flushLinkedParam(const QString& group, int channel);
    // The save prompt of a dirty voice library; item: the file action to run after a save.
    // True when the caller's action may go on now: nothing to save, or No (the changes may be
    // dropped; the library stays modified until the New or Open has replaced it).
    bool promptSaveChanges(TODO_ITEM item);
    // Before New and Open replace the document: compare mode left as COMPARE off leaves it (the
    // edits back in the edit buffer and sent); nothing when not comparing. GUI thread.
    void leaveCompareModeBeforeReplacing();
    // The folder of the last file opened or saved (the process's current folder is left alone).
    const QString& lastFileFolder() const { return m_lastFileFolder; }
    // Milliseconds between queued send messages: preference 516, 30 without preferences.
    int getTransmitInterval() const;
    // The end of a bulk receive, on the GUI thread.
    void onReceiveCompleted();
    // The clipboard's part of copyToClipboard.
    bool copyToClipboardImpl(short category, short first, short last);

    // What tells one state of a file on disk from another: its size, its last modification, its
    // inode (another program that writes a file anew makes another, with any size and time) and
    // the time of its last change (of content, mode or owner; no program sets it back). A file
    // this session opened or wrote counts as its own only while it is still the same.
    struct TFileIdentity {
        qint64 size = -1;         // -1: no such file
        qint64 modifiedMsecs = 0; // since the epoch
        quint64 inode = 0;
        qint64 changedNsecs = 0; // since the epoch
        static TFileIdentity of(const QString& path);
        bool operator==(const TFileIdentity&) const = default;
    };
    // What the host's project keeps of the document beside its voices: whether the library and
    // the edit buffer were modified, the library's current file name and, when this editor
    // opened or wrote that file as its own, the file as it was then (none for a name only
    // offered: Save asks before it writes there).
    struct TProjectState {
        bool libraryModified = false;
        QString fileName;
        bool editBufferModified = false;
        std::optional<TFileIdentity> fileIdentity;
    };
    // Any thread (the host saves on its own), under the memory-API lock with the voices it goes
    // with; a restored file name the GUI thread has not taken yet is the one read.
    TProjectState projectState() const;
    // Any thread, under the memory-API lock with the voices it goes with (a project's load): the
    // marks are set at once; the file name, which the GUI thread keeps, waits for it, and a
    // capture meanwhile reads the waiting one. The GUI thread takes it, and the windows learn of
    // it, through a posted event, or at once by showRestoredProjectState; a New or Open that
    // replaces the document before then drops it.
    void restoreProjectState(const TProjectState& state);
    // The same for a project that keeps no state of the document (written before the state was
    // kept, or of the older form) and replaced its voices: the marks stay, and the current file
    // name (or the one of a load still waiting) is only offered from then on, for the project
    // does not say that the loaded voices are that file's: Save asks before it writes there.
    void offerFileAfterLoad();
    // Leaves compare mode as COMPARE off does (the edited voice back in the edit buffer, compare
    // mode off) but sends nothing: for a replacement of the document that cannot send and must
    // keep the edits rather than the compared voice. The instrument still holds the compared
    // voice: the edit buffer is sent before the next message that assumes it. Any thread, also
    // under the memory-API lock; the windows hear of it through a posted event. Nothing happens
    // when compare mode is off.
    void leaveCompareModeUnsent();
    // A receive's dump is about to be stored (MIDI input thread, under the memory-API lock it is
    // stored under): the marks change with the voices. Library voices mark the library
    // modified; the edit buffer's voice (the host's recall of it) leaves compare mode, without
    // a send, and marks the edit buffer modified. The windows learn of it when the receive ends.
    void receiving(bool editBuffer);
    // A message that assumes the edit buffer (a parameter change, a note of an on-screen
    // keyboard) is about to go to the instrument (any thread, under the memory-API lock). Unless
    // the instrument holds the edit buffer at its current generation (see InstrumentEditBuffer),
    // the edit buffer is sent whole first, at once, so that the message lands in the voice the
    // window shows; the monitor voice is the edit buffer again. Nothing happens while a receive,
    // a bank's send or the compared voice's send runs, or while nothing can go out (no output
    // port); a receive of the instrument's edit buffer running then ends with nothing known.
    void sendEditBufferBeforeChange();
    // Setup applied (the ports and the device number, any thread, under the memory-API lock): a
    // device number changed leaves what the instrument holds unknown (another instrument may
    // answer to it), and an audition whose voice the instrument no longer holds ends.
    void setupApplied(bool deviceChanged);
    // Another output port (or none) was selected, on the selecting thread: a send running stops
    // (stopRunningSend), and once a port is chosen, the notice that changes stay here goes
    // (documentbulk.cpp).
    void outputPortSelected();
    // A send running (a voice's, a bank's, a recall's upload) stops through stopBulkRequest, so
    // that its window hears of it (bulkSendStopped); nothing else is touched. Any thread.
    void stopRunningSend();
    // The host's session ends (its application quits): leaveTheInstrumentOnTheEdit(), and from
    // then on no other voice goes out (an audition, the compared voice, a bank) until the port
    // pair is associated again. GUI thread.
    void endSession();
    bool sessionEnded() const { return m_sessionEnded; }
    // The port pair is associated: a session begins, and every send may go out again.
    void beginSession() { m_sessionEnded = false; }
    // A send still running stops, and where this session left the instrument on another voice
    // or on part of one (an audition, a send stopped or cut short), the edit buffer goes out
    // whole, at once, once; compare mode stays as the person left it. At the session's end, and
    // as the port pair goes. GUI thread, or any thread under the memory-API lock; a second call
    // sends only what is still missing.
    void leaveTheInstrumentOnTheEdit();
    // A parameter change of the edit buffer is about to go to the instrument (any thread, under
    // the memory-API lock). False when no output port is chosen: the change goes nowhere, the
    // instrument counts as holding another voice, and the person is told once.
    bool changeReachesInstrument();
    // The edit buffer got another voice that was not sent (New, Open, a project loaded): its
    // generation is raised, and the next message that assumes it sends it whole first. Any
    // thread, under the memory-API lock.
    void editBufferNotSent() { m_instrument.editBufferWritten(); }
    // Every library place got another voice at once (New, a project's library), under the
    // memory-API lock: an audition of any place sends it again.
    void libraryReplaced() { m_instrument.libraryWritten(); }
    // The output port proxy's count of output-port selections, taken into the model of what the
    // instrument holds; under the memory-API lock.
    void seeOutputPort();
    // What the instrument's edit buffer holds (tests; under the memory-API lock).
    const InstrumentEditBuffer& instrumentEditBuffer() const { return m_instrument; }
    // Time-outs of the retry and the identity request; tests run them shorter.
    void setBulkTimeouts(int requestMs, int identityMs);
    // The state of the running transfers (tests).
    int requestState() const { return m_requestState; }
    int identityState() const { return m_identityState; }
    int sendInterval() const { return m_sendInterval; }
    TODO_ITEM pendingFileAction() const { return m_pendingFileAction; }

public Q_SLOTS:
    // --- bulk transfers (documentbulk.cpp) ---
    void requestPresetVoiceBulk();
    void requestMultiBulk();
    void requestUserVoiceBulk(int bank);
    void sendMultiBulk();
    void sendUserVoiceBulk(int category);
    void bulkTimer();
    void stopBulkRequest() override;
    void cancelBulkReceive();
    void onRcvIdentityReply();
    void identityReplyTimeOut();
    void specialBulkRequestTimeOuted();
    void onRcvProgressChanged(int percent);
    void onSendProgressChanged(int percent, int segment);
    void OnRcvErrorOccured(int code);
    void onRcvBulk();
    // --- the voice list dialog's temporary voice ---
    void getVoiceParameterData();
    void resetVoiceParameterData();
    void deleteVoiceParameterData();
    // --- files (documentfiles.cpp); the flag of fileOpen is not read ---
    void fileOpen(const QString& name, const bool flag);
    void fileSave(const QString& name);
    void fileNew();
    // The Save action that the save prompt opened saved nothing (its dialog was cancelled): the
    // New or Open the prompt left pending is dropped, so no later save runs it.
    void fileSaveCancelled();
    // GUI thread, without the memory-API lock: the restored state taken and shown; nothing when
    // none waits. The Save action calls it before it reads the file name to save under.
    void showRestoredProjectState();
    // --- remote control (inert: remote-control mode is never on) ---
    void internalOpenGuiWindow(int a, int b, int c);
    void internalRemoteControlFocus(int element, int channel, int param);
    // Any thread. Sets the edit buffer's dirty state; onDirty follows on the GUI thread.
    void dirty(bool value);
    void voiceNameChangedNormal(int);
    void voiceNameChangedDrum(int);
    void voiceNameChangedPlugin(int);
    void updateRemote();
    // The end of a total recall: data sent, banks received, edit buffer received.
    void OnRecallComplete(bool sent, bool banks, bool editBuffer);
    void internalRemoteControlFocusSlot();

Q_SIGNALS:
    void bulkRcvErrorOccurred(int code);
    // A send refused before it started (no output port), with the text to show; GUI thread.
    void bulkSendErrorOccurred(const QString& text);
    void bulkProgressChanged(int percent);
    // A send was stopped before its end (stopBulkRequest); GUI thread. Its progress window
    // closes: no further report comes for it.
    void bulkSendStopped();
    void openGuiWindow(int a, int b, int c);
    void remoteControlFocus(int element, int channel, int param);
    void voiceStored(int category, int voice);
    void voiceLibraryModified();
    // A project's document was put in place with its marks: the windows show the library and
    // the marks as they are, and mark nothing.
    void documentRestored();
    void newDoc();
    void voiceLibraryOpened();
    void enterCompareMode(bool on);
    void onDirty(bool dirty);
    void voiceLibrarySaved();
    void editVoiceNameChanged(const QString& name, int type);
    void currentFileNameChanged(const QString& name);
    void editBufferLoaded(short category, short voice);
    void signalDrumKeyNoteChange(int key);
    void identityReplyChecked(int category);

protected:
    void customEvent(QEvent* event) override;

private:
    using NameNotifiers = std::array<CSimpleNotifier*, kNameCharacters>;
    // The notifier array of a voice type: 0 normal, 1 drum, 2 plug-in.
    NameNotifiers* nameNotifiers(int type);
    void reportEditVoiceName(int type);
    // Emits onDirty when the flag differs from the last signal (GUI thread).
    void deliverDirty();
    // Sets the edit buffer's modified mark, for a change made under the memory-API lock with the
    // voices the mark goes with: the windows are told from the GUI thread's queue when it
    // changed (deliverDirty tells them at once, outside the lock). True when the mark changed.
    bool putEditBufferMark(bool value);
    // deliverDirty from the GUI thread's event queue, once for any number of changes before it.
    void deliverDirtyLater();
    // The place the edit buffer's voice came from was written over (a paste, a drop, an import,
    // Initialize, a received bank), under the memory-API lock on the thread that wrote: the edit
    // buffer is now stored nowhere, marked modified like an edit, so that nothing replaces it
    // unasked.
    void editBufferSourceReplaced();
    // The library voice put into the edit buffer, unmodified and not compared, under the
    // memory-API lock (taken, or held by a caller that changes more with it); false, and nothing
    // changed, when there is no such voice. showEditBufferLoaded tells the windows and the
    // instrument afterwards, outside the lock (GUI thread).
    bool replaceEditBuffer(short category, short voice);
    void showEditBufferLoaded(short category, short voice, bool audition);
    // Under the memory-API lock: an audition is open that `end` ends.
    bool auditionEnds(AuditionEnd end, const void* importFile) const;
    // Held by every operation that writes library voices or replaces the document, from before
    // its lock: when the outermost one ends, an audition whose voice it changed or removed ends
    // (AuditionEnd::VoiceChanged). Operations nested in another (Open's copies) leave that to it.
    class AuditionFollowsWrites {
    public:
        explicit AuditionFollowsWrites(QuarnIMemAPIQObject& document);
        ~AuditionFollowsWrites();
        AuditionFollowsWrites(const AuditionFollowsWrites&) = delete;
        AuditionFollowsWrites& operator=(const AuditionFollowsWrites&) = delete;

    private:
        QPointer<QuarnIMemAPIQObject> m_document;
    };
    // What the session knows of the current file beside its name: as it was, the file opened or
    // written as this session's own (as it is now), or a name only offered.
    enum class TFileKnown { AsBefore, Taken, Offered };
    // Sets the current file name and what is known of the file in one step, and tells nobody:
    // for a change made under the memory-API lock with the voices the name goes with; the
    // caller emits currentFileNameChanged afterwards (documentfiles.cpp).
    void putCurrentFileName(const QString& name, TFileKnown known,
                            const TFileIdentity& identity);
    // For a command that replaces the document (New, Open) or names its file (Save), under the
    // memory-API lock with the voices it puts in or writes: a project's state restored before it
    // and not yet taken by the GUI thread is dropped, so that its file name never comes over the
    // command's afterwards. True when one was waiting.
    bool dropRestoredProjectState();
    // Under the memory-API lock: whether a project's state restored since the GUI thread last
    // took one still waits for it.
    bool restoredProjectStateWaits() const;
    // Opens the dialogs add-on's Save action, with `pending` the file action its save runs
    // (nothing pending without client services to open it).
    void openSaveAction(TODO_ITEM pending);
    // Library voices changed, under the memory-API lock the caller holds: the library's mark
    // is set in the same hold, so that no capture holds the voices without it (or the mark
    // without them); the windows refresh afterwards and mark nothing. Answers `changed`.
    bool markLibraryChanged(bool changed);
    // Posts an event of a one-pending gate: nothing while one of its kind is pending.
    bool enterGate(int32_t& gate);
    // A bulk request with one retry (documentbulk.cpp): a new exchange, or the retry that the
    // special-request timer's time-out sends.
    enum class BulkRequestForm { UserVoices, PresetVoices, Multi };
    void requestBulk(BulkRequestForm form, int bank, bool retry);
    // Before a send is queued, under the memory-API lock: its pace and a fresh start for its
    // progress reports. A voice's send aims the model at its voice (m_instrument) first.
    void beginSend(int interval);
    // Under the memory-API lock: a voice's send into the instrument's edit buffer begun, aimed
    // at `voice` (of a place or an import file).
    void beginVoiceSend(InstrumentEditBuffer::Voice voice, int bank = -1, int number = -1,
                        const void* file = nullptr);
    // Under the memory-API lock: the edit buffer's send begun. An edit buffer that holds no
    // stored voice (received, or never stored) goes out as the kind of voice it holds; one that
    // does, as a voice of `category` (-1: the place it came from).
    void beginEditBufferSend(short category);
    // How the edit buffer's send goes (sendEditBuffer).
    enum class EditBufferPace {
        // Now, unpaced, in place of an audition's send or an earlier state of the edit buffer
        // still running; nothing while a receive, a bank's send or the compared voice's send
        // runs, or without an output port.
        AtOnce,
        // Paced by the bulk timer while the progress window of the window that asked waits
        // (monitorEditBuffVoice); refused without an output port.
        Paced,
        // The monitor transmission is opened for it: its progress window, which sends it Paced.
        InProgressWindow,
    };
    // The one way the edit buffer goes to the instrument whole: an audition's end, the session's
    // end, a voice opened from the library, compare mode left, and a change the instrument would
    // otherwise apply to another voice. `needed`, when given, is asked under the memory-API lock
    // (taken here) and nothing is sent when it answers false (documentbulk.cpp).
    void sendEditBuffer(EditBufferPace pace, const std::function<bool()>& needed = {},
                        short category = -1);
    // After a voice's send was begun: paced by the bulk timer while its progress window waits,
    // or, inside a press of a mouse button or a key, sent whole at once (documentbulk.cpp).
    void runVoiceSend();
    // Without an output port every message of a send would be dropped and its end still
    // reported as a success: the send is refused with bulkSendErrorOccurred instead. Once the
    // session has ended, every send but the edit buffer's is refused too, quietly: its window
    // hears bulkSendStopped (`editBuffer`: the edit buffer's send asks).
    bool refuseSendWithoutPort(bool editBuffer = false);
    // Says which voice the instrument may hold after the send of `cut` was stopped
    // (documentbulk.cpp).
    void tellVoiceSendStopped(const InstrumentEditBuffer::Held& cut);
    // A one-line notice of a translatable text, from any thread (shown on the GUI thread).
    void tellInOneLine(const char* text);
    // Makes the file just opened or written the current file and remembers it, as it was then
    // (`identity`), as one of this session's (documentfiles.cpp).
    void takeAsDocumentFile(const QString& name, const TFileIdentity& identity);
    // Makes `name` the current file name without taking the file as this session's own: Save
    // asks before it writes over a file of that name, also over one this session wrote.
    void offerAsDocumentFile(const QString& name);
    // The format of an opened import file by its content (which banks it has); the name's
    // format when the content does not tell (voicedataoperations.cpp).
    static int importFormatCode(const void* handle, const QString& name);
    // Runs a compare-mode transmission of the dialogs add-on (modal) and answers false when it
    // started a send that did not bring `voice` to the instrument whole: stopped, refused, or
    // replaced by another. A transmission that sent nothing at all answers true.
    bool compareSendArrived(IClientServices& services, int action,
                            InstrumentEditBuffer::Voice voice);
    // Compare mode's edit-buffer swap, under the memory-API lock: entering keeps the edited
    // voice in the cache and loads the stored one; leaving puts the edited voice back. The flag
    // changes with it, so that no other thread sees one without the other. False when compare
    // mode already was `on`: nothing changed.
    bool swapCompareVoices(bool on);
    // The windows show the edit buffer and compare mode as they are now, after a switch; GUI
    // thread.
    void announceCompareMode();

    int32_t m_remoteFocus[3] = {-1, -1, -1};
    int m_writesRunning = 0; // AuditionFollowsWrites held (GUI thread)
    QuarnIMemAPI* m_owner;
    QTimer* m_bulkTimer = nullptr;
    bool m_monitorMode = false;
    int32_t m_currentDrumKey = 0;
    bool m_editBufferDirty = false;
    std::atomic<bool> m_voiceLibraryDirty{false}; // read by the host's project save
    std::array<NameNotifiers, 3> m_nameNotifiers{};
    bool m_nameNotifiersMade = false;
    QString m_currentFileName; // written on the GUI thread under m_stateMutex
    // A project's state restored on another thread, until the GUI thread has taken its file
    // name; its number tells it from a later one. Under m_stateMutex.
    std::optional<TProjectState> m_restoredState;
    quint64 m_restoredNumber = 0;
    QString m_lastFileFolder;
    // Every library file this session opened (in this editor's format) or wrote, as it was
    // when opened or written. Written on the GUI thread under m_stateMutex (the host's project
    // save reads the current file's).
    QHash<QString, TFileIdentity> m_filesOpenedOrSaved;
    int32_t m_remoteFocusGate = -1;
    int32_t m_notifyAllGate = -1;
    std::unique_ptr<NativeParamsHelper> m_nativeParams;
    // The dirty change, the current file name, the remote focus, the stop of transfers.
    mutable QMutex m_stateMutex;
    int32_t m_midiSuppression = 0;
    std::atomic<int32_t> m_sendInterval{0}; // set by a send that an identity reply starts
    TODO_ITEM m_pendingFileAction = kNothing;
    QString m_pendingFileName;
    bool m_closePending = false;
    QTimer* m_specialRequestTimer = nullptr;
    QTimer* m_identityTimer = nullptr;
    int32_t m_identityState = 0;
    int32_t m_requestState = 0;
    int32_t m_sendCategory = 0;
    int32_t m_lastSendProgress = 0;
    // What the instrument's edit buffer holds: the one owner of it, under the memory-API lock.
    // It is also the monitor voice (setMonitorVoice, getMonitorVoice) and the outcome of
    // compare mode's sends.
    InstrumentEditBuffer m_instrument;
    // The person was told that changes stay in the editor for want of an output port; cleared
    // by the next change that goes out.
    std::atomic<bool> m_toldChangesStayHere{false};
    // endSession() ran and the port pair has not been associated since.
    std::atomic<bool> m_sessionEnded{false};
    // leaveTheInstrumentOnTheEdit() runs: a send it stops says nothing (read on any thread).
    std::atomic<bool> m_leavingTheInstrumentOnTheEdit{false};
    int32_t m_requestBank = 0; // the bank of the pending user-voice request, for its retry
    // onDirty's last value, so that a change made off the GUI thread still reaches the windows.
    bool m_signalledDirty = false;
    std::atomic<bool> m_dirtyDeliveryPending{false};
    int m_requestTimeoutMs = kRequestTimeoutMs;
    int m_identityTimeoutMs = kIdentityTimeoutMs;
};
