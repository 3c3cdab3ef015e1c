#pragma once
// The host's total recall: turns the host's feature mask into a queue of recall features and
// runs them one after the other with bulk sends (upload) or bulk requests (download) through the
// synth memory. An upload first asks for the instrument's identity; steps are paced and timed
// out by timers on the GUI thread; progress and the end go to the host's progress handler, and
// the console's document object learns what was transferred.
//
// Threads: recall() and cancel() come from host threads, the bulk engine's reports from the MIDI
// input thread (inside the memory-API lock), timers fire on the GUI thread. Every entry point
// takes the memory-API lock first, so the recall's state is changed by one thread at a time;
// the identity lock and the queue lock are taken inside it, the identity lock before the queue
// lock, neither across a call out. Timers are touched only on the GUI thread: other threads post
// events, which carry the number of the recall they belong to, so that a late one of an earlier
// recall does nothing. A host thread that starts a recall waits (without any lock) until it ends;
// the receive time-out ends a recall that gets no answer.

#include <QEvent>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QQueue>
#include <QString>
#include <QWaitCondition>

#include <cstdint>
#include <string>
#include <vector>

class CSynthMemory;
class IHXClientProgressHandler;
class QTimer;
class QuarnIMemAPI;
class recall_feature;
class recall_includefeature;

class RecallLogic : public QObject {
    Q_OBJECT
public:
    static constexpr char STR_MULTIPLE_HEADER[] = "multiple_header";
    static constexpr char STR_MULTIPLE_FOOTER[] = "multiple_footer";
    static constexpr char STR_INCLUDEFEATURE[] = "multiple_includefeature";

    // The features the host may choose, bit 0 to bit 3 of its mask.
    static const char* const kFeatureTable[4];

    // Result code of a download that received nothing for the receive time-out.
    static constexpr int32_t kReceiveTimedOut = 1460;

    // Time-outs and pauses (ms), multiplied by the time scale.
    static constexpr int kIdentityTimeoutMs = 4000;
    static constexpr int kSpecialRequestTimeoutMs = 4000;
    static constexpr int kReceiveTimeoutMs = 8000;
    static constexpr int kBetweenDownloadsMs = 2000;
    static constexpr int kAfterStepMs = 100;
    // The pace while idle, and the least pace when the instrument did not answer its identity.
    static constexpr int kIdleInterval = 5;
    static constexpr int kUnansweredIdentityInterval = 15;

    // Custom events handled on the GUI thread.
    enum EventType {
        TimerStartEventType = 2345,
        GuiUpdateEventType = 3456,
        IdentityRequestEventType = 4567,
        SpecialBulkRequestTimerStartEventType = 4568,
        TotalRecallTimerStopEventType = 5004,
    };

    // Create on the GUI thread; `console` owns the object.
    explicit RecallLogic(QuarnIMemAPI* console);
    ~RecallLogic() override;

    // Builds the feature objects once: "Multi", "Current", a bank feature per bulk-send list of
    // the memory, header, footer and the include feature.
    void initialise(CSynthMemory* memory);
    // Starts a recall of the features of `features` (0: all). On the GUI thread it returns at
    // once, elsewhere when the recall has ended. False when no feature could be queued: the
    // handler was told of the failure and nothing was sent.
    bool recall(unsigned int features, QuarnIMemAPI* console, bool upload,
                IHXClientProgressHandler* handler, int interval);
    // Ends a running recall; the document object learns what was started.
    void cancel();
    // "All", then ";" and each name of the feature table.
    QString description_string();
    recall_feature* find_feature(const char* name) const;
    static int preferred_feature() { return 1; }

    // The result code of the last recall that ended: 0, kReceiveTimedOut, the failure code of a
    // receive error or of an empty recall, or the cancelled code.
    int32_t lastResult() const;
    // Multiplies the time-outs and pauses (tests run them shorter).
    void setTimeScale(double scale);
    // The environment variable whose positive number is the scale a new object starts with.
    static constexpr char kTimeScaleVariable[] = "KT_RECALL_TIME_SCALE";
    // A recall is running (tests).
    bool isRunning() const;

Q_SIGNALS:
    void recallComplete(bool upload, bool otherDownloaded, bool currentDownloaded);
    void identityReplyChecked();

public Q_SLOTS:
    void onRcvProgressChanged(int percent);
    void onSendProgressChanged(int percent, int segment);
    void timeOut();
    void onRcvIdentityReply();
    void identityReplyTimeOut();
    void onRcvBulk();
    void OnRcvErrorOccured(int errorcode);
    void specialBulkRequestTimeouted();

protected:
    void customEvent(QEvent* event) override;

private Q_SLOTS:
    // The timers' expiries; each does nothing when its timer was armed for an earlier recall.
    void recallTimerFired();
    void identityTimerFired();
    void specialRequestTimerFired();

private:
    // The feature whose receive replaces the edit buffer ("Current"); the others bring banks.
    static bool intoEditBuffer(const recall_feature& feature);
    void recall_next_feature(int interval);
    void update_progress(int percent, int segment);
    void reset();
    // Ends the recall with `result` for the host: a progress text (when not empty) and the code.
    void fail(const QString& text, int32_t result);
    void report(int current, const std::u16string& text);
    void reportCompleted(int32_t result);
    // (Re)starts the recall timer single-shot: at once on the GUI thread, else posted.
    void startTimer(int ms);
    // Stops a timer: at once on the GUI thread, else posted when it runs for the running recall.
    void stopTimer(QTimer* timer);
    // GUI thread: starts a timer for the running recall.
    void arm(QTimer* timer, int ms);
    // The recall a timer runs for: the one it was last started for, until it fires or is
    // stopped (then kNoRun).
    uint64_t& armedRun(QTimer* timer);
    // True when the timer runs for recall `run`; it then counts as no longer running.
    bool takeArmed(QTimer* timer, uint64_t run);
    uint64_t currentRun() const;
    int scaled(int ms) const;
    std::u16string progressPrefix() const;

    std::vector<recall_feature*> m_features;
    recall_includefeature* m_includeFeature = nullptr;
    QString m_featureSet;

    QQueue<recall_feature*> m_queue;
    mutable QMutex m_queueLock; // the queue, the feature-set text and the waiters' state

    IHXClientProgressHandler* m_handler = nullptr; // holds a reference while set
    CSynthMemory* m_memory = nullptr;
    QuarnIMemAPI* m_console = nullptr;

    bool m_upload = false;
    bool m_otherDownloaded = false;
    bool m_currentDownloaded = false;
    bool m_stepDone = false;

    std::u16string m_progressText;
    std::u16string m_completionText;

    QTimer* m_recallTimer = nullptr;
    int m_interval = kIdleInterval;
    int m_requestedInterval = kIdleInterval;
    int m_queued = 0;
    int m_started = 0;
    recall_feature* m_current = nullptr;

    QWaitCondition m_finished;
    // Under the queue lock: the number of the latest recall (from 1; kNoRun before the first),
    // and whether it runs.
    uint64_t m_run = 0;
    bool m_running = false;
    int32_t m_lastResult = 0;

    QTimer* m_specialRequestTimer = nullptr;
    QTimer* m_identityTimer = nullptr;
    // Under the memory-API lock: the recall each timer runs for.
    static constexpr uint64_t kNoRun = 0;
    uint64_t m_recallTimerRun = kNoRun;
    uint64_t m_specialRequestTimerRun = kNoRun;
    uint64_t m_identityTimerRun = kNoRun;
    // A dump answered the running request: its special request's time-out no longer matters.
    bool m_requestAnswered = false;

    bool m_identityRequestPending = false;
    QMutex m_identityLock;
    bool m_identityAnswered = false;

    int m_lastPercent = 0;
    double m_timeScale = 1.0;
};

// The events the recall posts to itself; each carries the number of its recall.
class RecallEvent : public QEvent {
public:
    RecallEvent(RecallLogic::EventType type, uint64_t run)
        : QEvent(QEvent::Type(type)), run(run) {}
    uint64_t run;
};

class TimerStartEvent : public RecallEvent {
public:
    TimerStartEvent(uint64_t run, int ms)
        : RecallEvent(RecallLogic::TimerStartEventType, run), ms(ms) {}
    int ms;
};

class GuiUpdateEvent : public RecallEvent {
public:
    explicit GuiUpdateEvent(uint64_t run) : RecallEvent(RecallLogic::GuiUpdateEventType, run) {}
};

class TotalRecallTimerStopEvent : public RecallEvent {
public:
    TotalRecallTimerStopEvent(uint64_t run, QTimer* timer)
        : RecallEvent(RecallLogic::TotalRecallTimerStopEventType, run), timer(timer) {}
    QTimer* timer;
};

class IdentityRequestEvent : public RecallEvent {
public:
    explicit IdentityRequestEvent(uint64_t run)
        : RecallEvent(RecallLogic::IdentityRequestEventType, run) {}
};

class SpecialBulkRequestTimerStartEvent : public RecallEvent {
public:
    SpecialBulkRequestTimerStartEvent(uint64_t run, recall_feature* feature)
        : RecallEvent(RecallLogic::SpecialBulkRequestTimerStartEventType, run), feature(feature) {}
    recall_feature* feature;
};
