/*
 * Runs a total recall as a chain of short steps driven by timers, posted events and engine
 * reports. recall() fills m_queue, recall_next_feature() starts one feature, update_progress()
 * notices its end, sets m_stepDone and starts the recall timer, and timeOut() then starts the next
 * feature. During an upload the same timer also paces the send through continueBulkSend(). Normal
 * end, fail() and cancel() meet in reset(), which clears m_memory so that late reports find
 * nothing to do, and wakes the waiting host thread. m_run ties timers and events to their recall.
 */
#include "recalllogic.h"

#include "hostinterfaces.h"
#include "memapilocker.h"
#include "quarnimemapi.h"
#include "quarnimemapiqobject.h"
#include "recallfeature.h"
#include "resultcodes.h"
#include "synthmemory.h"
#include "threadannotations.h"
#include "utilities.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>

// The index is the mask bit, and find_feature() compares these texts exactly: "Current" with the
// name set by recall_current_voice, the others with the bank names the synth memory supplies.
// intoEditBuffer() relies on entry 0 being the edit buffer feature.
const char* const RecallLogic::kFeatureTable[4] = {"Current", "Normal User 1", "Normal User 2",
                                                   "Drum User"};

namespace {

std::u16string toUtf16(const QString& text)
{
    // size() counts 16-bit units, so surrogate pairs are copied whole.
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                          static_cast<size_t>(text.size()));
}

QTimer* singleShotTimer(QObject* parent, const char* slot)
{
    // The parent owns the timer and also receives its timeout, so no separate delete is needed.
    auto* timer = new QTimer(parent);
    timer->setSingleShot(true);
    QObject::connect(timer, SIGNAL(timeout()), parent, slot);
    return timer;
}

} // namespace

RecallLogic::RecallLogic(QuarnIMemAPI* console) : m_console(console)
{
    m_recallTimer = singleShotTimer(this, SLOT(recallTimerFired()));
    m_specialRequestTimer = singleShotTimer(this, SLOT(specialRequestTimerFired()));
    m_identityTimer = singleShotTimer(this, SLOT(identityTimerFired()));
    // The identity check's outcome starts the first feature in the thread that settled it.
    connect(this, SIGNAL(identityReplyChecked()), this, SLOT(timeOut()), Qt::DirectConnection);
    // Tests that play the host reach no console object: they shorten the waits through the
    // environment instead.
    bool valid = false;
    // An unset or unreadable value leaves valid false, and zero or a negative number is refused
    // too; the scale then stays 1.0.
    const double scale = qEnvironmentVariable(kTimeScaleVariable).toDouble(&valid);
    if (valid && scale > 0)
        m_timeScale = scale;
}

RecallLogic::~RecallLogic()
{
    // Ending the recall first matters because the queue and m_current point to the features
    // deleted below. Header, footer and include feature are in the list as well, so each is
    // deleted once here.
    cancel();
    for (recall_feature* feature : m_features)
        delete feature;
}

void RecallLogic::initialise(CSynthMemory* memory)
{
    // The first call fixes the list for the life of the object; later calls, one per recall,
    // return here.
    if (!m_features.empty())
        return;
    m_features.push_back(new recall_multi);
    m_features.push_back(new recall_current_voice);
    QString name;
    // Banks are numbered from 0 until the memory has no name for the next one. Without a memory no
    // bank feature is made.
    for (int bank = 0; memory && memory->GetVoiceBulkSendName(bank, name); ++bank)
        m_features.push_back(new recall_voice_bank(name, bank));
    auto* header = new recall_header;
    auto* footer = new recall_footer;
    m_includeFeature = new recall_includefeature(header, footer);
    m_features.push_back(header);
    m_features.push_back(footer);
    m_features.push_back(m_includeFeature);
    m_lastPercent = 0;
}

recall_feature* RecallLogic::find_feature(const char* name) const
{
    const QString wanted = QString::fromLatin1(name);
    // A bank missing from the instrument's definition gives null, which recall() takes as "skip
    // this bit".
    const auto found = std::find_if(m_features.cbegin(), m_features.cend(),
                                    [&](const recall_feature* f) { return f->name() == wanted; });
    return found == m_features.cend() ? nullptr : *found;
}

QString RecallLogic::description_string()
{
    QMutexLocker lock(&m_queueLock);
    // Built on first use and kept: "All;Current;Normal User 1;Normal User 2;Drum User".
    if (m_featureSet.isEmpty()) {
        m_featureSet = QStringLiteral("All");
        for (const char* name : kFeatureTable)
            m_featureSet += QLatin1Char(';') + QString::fromLatin1(name);
    }
    return m_featureSet;
}

int32_t RecallLogic::lastResult() const
{
    QMutexLocker lock(&m_queueLock);
    return m_lastResult;
}

bool RecallLogic::isRunning() const
{
    QMutexLocker lock(&m_queueLock);
    return m_running;
}

void RecallLogic::setTimeScale(double scale)
{
    TMemAPILocker lock(m_console);
    m_timeScale = scale;
}

int RecallLogic::scaled(int ms) const
{
    // At scale 0.01 a wait of 4000 ms becomes 40 ms.
    return static_cast<int>(std::lround(ms * m_timeScale));
}

std::u16string RecallLogic::progressPrefix() const
{
    return toUtf16(m_upload ? tr("Uploading ") : tr("Downloading "));
}

// ---------------------------------------------------------------------------------------------
// Starting and ending

bool RecallLogic::recall(unsigned int features, QuarnIMemAPI* console, bool upload,
                         IHXClientProgressHandler* handler, int interval)
{
    if (console && console != m_console)
        return false; // the recall belongs to the console that owns it
    uint64_t run = 0;
    {
        TMemAPILocker lock(m_console);
        initialise(m_console ? m_console->synthMemory() : nullptr);
        // The recall takes the bulk engine over: an audition ends first (the edit buffer goes
        // back, so that a recall of the instrument's voice reads the person's edit, not the
        // auditioned voice), and any other send running there stops through the console, so
        // that its window closes.
        if (QuarnIMemAPIQObject* document = m_console ? m_console->qself() : nullptr) {
            document->endAudition(AuditionEnd::RecallBegins);
            document->stopRunningSend();
        }
        // Ends an earlier recall before the members are filled anew; its reset() also releases the
        // old handler and wakes the host thread that waits for it.
        cancel();
        QString completion = upload ? tr("Completed upload of ") : tr("Completed download of ");
        // reset() makes the matching call with false.
        if (m_console)
            m_console->MAPI_slotSignal(SLOT(OnRecallComplete(bool, bool, bool)), this,
                                       SIGNAL(recallComplete(bool, bool, bool)), true);

        // A mask of 0 stands for every feature of the table.
        QList<recall_feature*> included;
        QStringList names;
        int queued = 0;
        {
            QMutexLocker queueLock(&m_queueLock);
            for (unsigned bit = 0; bit < std::size(kFeatureTable); ++bit) {
                // Mask 5 picks bits 0 and 2, "Current" and "Normal User 2". Bits above 3 are
                // ignored, so mask 16 queues nothing and ends as a failure below.
                if (features != 0 && !(features & (1u << bit)))
                    continue;
                recall_feature* feature = find_feature(kFeatureTable[bit]);
                if (!feature)
                    continue;
                // Counts chosen features, not queue entries. An upload of four found features
                // queues two entries, "Current" and the include feature, yet counts 4, the number
                // the overall percentage is divided by.
                ++queued;
                if (upload && feature->needMultipleBulkControl())
                    included.append(feature);
                else
                    m_queue.enqueue(feature);
            }
            // The names are gathered before Attach() empties the list and before the include
            // feature is queued, whose internal name would otherwise appear in the completion
            // text.
            for (const recall_feature* feature : std::as_const(m_queue))
                names << feature->name();
            for (const recall_feature* feature : std::as_const(included))
                names << feature->name();
            if (!included.isEmpty() && m_includeFeature) {
                m_includeFeature->Attach(included);
                m_queue.enqueue(m_includeFeature);
            }
            // The new number makes events and timer expiries of earlier recalls recognisable as
            // stale.
            run = ++m_run;
            m_running = queued > 0;
            m_lastResult = KtResult::Ok;
        }
        completion += features == 0 ? QStringLiteral("All") : names.join(QStringLiteral(", "));

        // The reference is held until reset() releases it, since reports are made after this call
        // may have returned.
        if (handler)
            handler->AddRef();
        m_handler = handler;
        if (queued == 0) {
            // Nothing of the mask exists in this instrument's definition: nothing is sent, and
            // the host learns that the recall failed.
            reportCompleted(KtResult::Failure);
            {
                QMutexLocker queueLock(&m_queueLock);
                m_lastResult = KtResult::Failure;
            }
            reset();
            return false;
        }

        m_completionText = toUtf16(completion);
        m_queued = queued;
        m_started = 0;
        m_memory = m_console ? m_console->synthMemory() : nullptr;
        m_upload = upload;
        // Negative values are raised to 0 because -1 means a request without an interval.
        // m_interval may be slowed later; m_requestedInterval keeps the host's value so that it
        // can be restored.
        m_interval = m_requestedInterval = std::max(0, interval);
        // The flag is static and may have been cleared by an earlier recall, so the special form
        // gets a new try each time.
        recall_feature::m_usingSpecialBulkRequest = true;
        m_lastPercent = 0;

        if (upload) {
            {
                // Must be set before the event is posted: the reply and the time-out both act only
                // while it is set.
                QMutexLocker identityLock(&m_identityLock);
                m_identityRequestPending = true;
            }
            // No feature has run yet; this makes the timeOut() that follows the identity check
            // start the first one instead of continuing a send.
            m_stepDone = true;
            ktPostEvent(this, new IdentityRequestEvent(run));
        } else {
            recall_next_feature(m_interval);
            startTimer(scaled(kReceiveTimeoutMs));
        }
    }
    // The GUI thread must go back to its event loop, which delivers the timers and events that
    // move the recall on. Other threads wait below, after the memory-API lock was released,
    // because those steps need it.
    if (NS_Utilities::mainThreadRunning())
        return true;
    QMutexLocker queueLock(&m_queueLock);
    // Comparing the number too lets this thread leave when another recall has already set
    // m_running again before it woke.
    while (m_running && m_run == run)
        m_finished.wait(&m_queueLock);
    return true;
}

void RecallLogic::cancel()
{
    // recall() and fail() call this with the lock already held, so the lock has to be re-entrant.
    TMemAPILocker lock(m_console);
    {
        QMutexLocker queueLock(&m_queueLock);
        // Nothing runs: nothing to end, and nothing is posted (a host may cancel in a loop).
        if (!m_running)
            return;
        m_queue.clear();
        // fail() stores its own code before it calls cancel(); that code is kept and not replaced
        // by the cancelled one.
        if (m_lastResult == KtResult::Ok)
            m_lastResult = KtResult::Cancelled;
    }
    if (m_memory) {
        // A send begun during the recall (an audition) runs on the engine too: its window hears
        // of the stop.
        QuarnIMemAPIQObject* document = m_console ? m_console->qself() : nullptr;
        if (document)
            document->stopRunningSend();
        m_memory->stopBulkRequest();
    }
    // Must come before reset(), which clears the flags passed here. With no feature started there
    // is nothing to announce.
    if (m_started > 0)
        emit recallComplete(m_upload, m_otherDownloaded, m_currentDownloaded);
    reset();
}

void RecallLogic::reset()
{
    // Brings the state back to idle; the caller holds the memory-API lock. The reference taken in
    // recall() is given back here, so reports to the handler must be made earlier.
    if (m_handler)
        m_handler->Release();
    m_handler = nullptr;
    m_memory = nullptr;
    m_upload = m_otherDownloaded = m_currentDownloaded = m_stepDone = false;
    m_queued = m_started = 0;
    m_current = nullptr;
    m_interval = m_requestedInterval = kIdleInterval;
    {
        QMutexLocker identityLock(&m_identityLock);
        m_identityRequestPending = false;
    }
    // These calls compare the timers' run with m_run, which stays unchanged when a recall ends.
    stopTimer(m_recallTimer);
    stopTimer(m_specialRequestTimer);
    stopTimer(m_identityTimer);
    ktPostEvent(this, new GuiUpdateEvent(currentRun()));
    m_progressText.clear();
    m_completionText.clear();
    if (m_console)
        m_console->MAPI_slotSignal(SLOT(OnRecallComplete(bool, bool, bool)), this,
                                   SIGNAL(recallComplete(bool, bool, bool)), false);
    {
        // Cleared last, so that a woken host thread finds the recall's state already reset and its
        // result stored.
        QMutexLocker queueLock(&m_queueLock);
        m_running = false;
    }
    m_finished.wakeAll();
}

void RecallLogic::report(int current, const std::u16string& text)
{
    if (m_handler)
        m_handler->HXProgress(0, static_cast<ULONG>(current), 100, text.c_str());
}

void RecallLogic::reportCompleted(int32_t result)
{
    if (m_handler)
        m_handler->HXCompleted(0, result);
}

void RecallLogic::fail(const QString& text, int32_t result)
{
    // The handler hears the text and the code first because cancel() releases it.
    report(0, toUtf16(text));
    reportCompleted(result);
    {
        QMutexLocker queueLock(&m_queueLock);
        m_lastResult = result;
    }
    cancel();
}

// ---------------------------------------------------------------------------------------------
// Steps

void RecallLogic::recall_next_feature(int interval)
{
    recall_feature* feature = nullptr;
    {
        QMutexLocker queueLock(&m_queueLock);
        // The queue lock is held just for the dequeue; starting the feature calls into the synth
        // memory and must happen without it.
        if (!m_queue.isEmpty())
            feature = m_queue.dequeue();
    }
    if (!feature) {
        report(100, m_completionText);
        // An empty queue is the normal end. The signal goes out before reset() clears its
        // arguments.
        emit recallComplete(m_upload, m_otherDownloaded, m_currentDownloaded);
        reset();
        return;
    }
    ++m_started;
    m_progressText = progressPrefix() + toUtf16(feature->GetIncludedName());
    m_current = feature;
    m_requestAnswered = false;
    // Uploads and plain requests start right here. A special request goes through an event, so
    // that its time-out timer can be armed on the GUI thread just before the request is sent.
    if (m_upload || !recall_feature::m_usingSpecialBulkRequest)
        feature->recall(m_memory, m_upload, this, interval);
    else
        ktPostEvent(this, new SpecialBulkRequestTimerStartEvent(currentRun(), feature));
    // The flags are set when the feature is started, not when its data has arrived, so after a
    // cancel they tell what was begun.
    if (!m_upload) {
        if (intoEditBuffer(*feature))
            m_currentDownloaded = true;
        else
            m_otherDownloaded = true;
    }
}

void RecallLogic::update_progress(int percent, int segment)
{
    if (!m_memory || !m_current)
        return;
    // A new segment of the include feature counts as another started feature and changes the shown
    // name; the other features return false here.
    if (m_current->CheckUpdateItem(segment)) {
        ++m_started;
        m_progressText = progressPrefix() + toUtf16(m_current->GetIncludedName());
    }
    bool queueEmpty = true;
    {
        QMutexLocker queueLock(&m_queueLock);
        queueEmpty = m_queue.isEmpty();
    }
    // Features before the current one count as complete: with 4 queued and the second at 50
    // percent, (50 + 200 - 100) / 4 gives 37. A segment beyond the last included feature raises
    // m_started above m_queued, hence the cap at 100.
    const int overall =
        m_queued == 0 ? 100 : std::min(100, (percent + 100 * m_started - 100) / m_queued);
    if (m_handler && overall != m_lastPercent) {
        m_lastPercent = overall;
        report(overall, m_progressText);
    }
    // The include feature reaches 100 percent in each segment. With two banks attached, segments 0
    // and 1 do not end the step, segment 2 does.
    const bool stepEnds = percent > 99
        && !(m_current->IsThereIncludedFeature() && m_current->IsThereRemainingFeature());
    // Each report of a running download restarts the receive time-out, so it measures silence and
    // not the whole transfer.
    if (!m_upload && !(stepEnds && queueEmpty))
        startTimer(scaled(kReceiveTimeoutMs));
    if (!stepEnds)
        return;
    m_memory->stopBulkRequest();
    // Makes the next expiry start the following feature, or finish the recall if the queue is
    // empty. The timer started below replaces one started above.
    m_stepDone = true;
    startTimer(scaled(m_upload || queueEmpty ? kAfterStepMs : kBetweenDownloadsMs));
}

void RecallLogic::onRcvProgressChanged(int percent)
{
    TMemAPILocker lock(m_console);
    // Downloads are never joined into the include feature, so the segment is always 0.
    update_progress(percent, 0);
}

void RecallLogic::onSendProgressChanged(int percent, int segment)
{
    TMemAPILocker lock(m_console);
    // A voice cut short at a block the instrument would refuse is no completed upload.
    if (m_upload && percent > 99 && m_memory && !m_memory->bulkSentWhole()) {
        fail(QCoreApplication::translate("@default", "Bulk Data Send Error!"), KtResult::Failure);
        return;
    }
    update_progress(percent, segment);
}

void RecallLogic::timeOut()
{
    TMemAPILocker lock(m_console);
    if (!m_memory)
        return;
    // One slot serves three cases: a finished step moves on, a silent download fails, and a
    // running upload sends its next portion.
    if (m_stepDone) {
        m_stepDone = false;
        recall_next_feature(m_interval);
        // recall_next_feature() may have ended the recall; m_memory is then null and no timer may
        // be started.
        if (m_upload && m_memory)
            startTimer(m_interval);
        return;
    }
    if (!m_upload) {
        fail(tr("Receiving timed out!"), kReceiveTimedOut);
        return;
    }
    // If a progress report during this call finishes the step, the pause it started must stand;
    // restarting the timer here would replace it with the shorter pace.
    if (m_memory->continueBulkSend() && !m_stepDone)
        startTimer(m_interval);
}

// ---------------------------------------------------------------------------------------------
// Identity check, special requests and receive errors

void RecallLogic::onRcvIdentityReply()
{
    TMemAPILocker lock(m_console);
    if (!m_memory || !m_upload)
        return;
    bool settled = false;
    {
        QMutexLocker identityLock(&m_identityLock);
        // The reply and the time-out race for this flag. Whichever clears it first emits the
        // signal, so the first feature is started once.
        if (m_identityRequestPending) {
            m_identityRequestPending = false;
            m_identityAnswered = true;
            settled = true;
        } else if (m_identityAnswered) {
            // Late after the time-out: the instrument is there, the requested pace holds again.
            m_interval = m_requestedInterval;
        }
    }
    if (!settled)
        return;
    stopTimer(m_identityTimer);
    // Emitted after the identity lock is released, since the direct connection runs timeOut() and
    // the first send inside this statement.
    emit identityReplyChecked();
}

void RecallLogic::identityReplyTimeOut()
{
    TMemAPILocker lock(m_console);
    if (!m_memory)
        return;
    {
        QMutexLocker identityLock(&m_identityLock);
        if (!m_identityRequestPending)
            return;
        m_identityRequestPending = false;
        // Set although no reply came: it marks the check as settled, so that a late reply can
        // restore the requested interval.
        m_identityAnswered = true;
        // A requested 5 becomes 15, while a requested 30 stays 30.
        m_interval = std::max(m_interval, kUnansweredIdentityInterval);
    }
    emit identityReplyChecked();
}

void RecallLogic::onRcvBulk()
{
    TMemAPILocker lock(m_console);
    // Every dump of a request comes here; the first one ends the wait for an answer.
    if (!m_memory || m_requestAnswered)
        return;
    // Stays set until the next feature starts, so a special request time-out that fires late does
    // not repeat the request.
    m_requestAnswered = true;
    stopTimer(m_specialRequestTimer);
    // The dump is stored after this report, under the same hold of the lock: the document's
    // marks change with the voices (a host's capture never holds received voices with a clean
    // mark, or the edits of a compare mode the received voice ended).
    QuarnIMemAPIQObject* document = m_console ? m_console->qself() : nullptr;
    if (document && m_current && !m_upload)
        document->receiving(intoEditBuffer(*m_current));
}

bool RecallLogic::intoEditBuffer(const recall_feature& feature)
{
    return feature.name() == QLatin1String(kFeatureTable[0]);
}

void RecallLogic::specialBulkRequestTimeouted()
{
    TMemAPILocker lock(m_console);
    if (!m_memory || !m_current || m_requestAnswered || m_stepDone)
        return;
    // Later features of this recall now take the direct path in recall_next_feature(). The current
    // one is asked for again with -1, the form without an interval.
    recall_feature::m_usingSpecialBulkRequest = false;
    m_current->recall(m_memory, m_upload, this, -1);
}

void RecallLogic::OnRcvErrorOccured(int errorcode)
{
    TMemAPILocker lock(m_console);
    // Code 0 is no error, and an upload is not ended by a receive error.
    if (errorcode == 0 || m_upload || !m_memory)
        return;
    stopTimer(m_recallTimer);
    QString text;
    switch (errorcode) {
    case 1:
        text = QCoreApplication::translate("@default", "Bulk Data Checksum Error!");
        break;
    case 2:
        text = QCoreApplication::translate("@default", "Bulk Data Byte Count Error!");
        break;
    case 3:
        text = QCoreApplication::translate("@default", "Bulk Data Number Error!");
        break;
    // An unknown code still ends the recall, with an empty text.
    default:
        break;
    }
    fail(text, KtResult::Failure);
}

// ---------------------------------------------------------------------------------------------
// Timers and the GUI thread

uint64_t RecallLogic::currentRun() const
{
    // Takes the queue lock, which is not recursive: calling this while holding it would deadlock.
    QMutexLocker queueLock(&m_queueLock);
    return m_run;
}

uint64_t& RecallLogic::armedRun(QTimer* timer)
{
    if (timer == m_identityTimer)
        return m_identityTimerRun;
    // Whatever is neither of the other two timers is taken as the recall timer.
    return timer == m_specialRequestTimer ? m_specialRequestTimerRun : m_recallTimerRun;
}

bool RecallLogic::takeArmed(QTimer* timer, uint64_t run)
{
    uint64_t& armed = armedRun(timer);
    // Before the first recall currentRun() is 0, the same value as kNoRun, so equality alone would
    // accept an idle timer.
    const bool wasArmed = armed != kNoRun && armed == run;
    // Clearing the number makes an expiry count once.
    if (wasArmed)
        armed = kNoRun;
    return wasArmed;
}

void RecallLogic::arm(QTimer* timer, int ms)
{
    armedRun(timer) = currentRun();
    timer->start(std::max(0, ms));
}

void RecallLogic::startTimer(int ms)
{
    // Off the GUI thread, the run number is read now, not on delivery, so the event stays tied to
    // the recall that asked for it.
    if (NS_Utilities::mainThreadRunning())
        arm(m_recallTimer, ms);
    else
        ktPostEvent(this, new TimerStartEvent(currentRun(), ms));
}

void RecallLogic::stopTimer(QTimer* timer)
{
    if (NS_Utilities::mainThreadRunning()) {
        timer->stop();
        armedRun(timer) = kNoRun;
        return;
    }
    // Only a timer that runs for this recall is worth an event.
    const uint64_t run = currentRun();
    // A start event still waiting in the queue is not seen here; customEvent() drops it when its
    // recall has ended by then.
    if (armedRun(timer) == run && run != kNoRun)
        ktPostEvent(this, new TotalRecallTimerStopEvent(run, timer));
}

void RecallLogic::recallTimerFired()
{
    // The lock comes before the check because the recall may end or be replaced while this thread
    // waits for it.
    TMemAPILocker lock(m_console);
    if (takeArmed(m_recallTimer, currentRun()))
        timeOut();
}

void RecallLogic::identityTimerFired()
{
    TMemAPILocker lock(m_console);
    if (takeArmed(m_identityTimer, currentRun()))
        identityReplyTimeOut();
}

void RecallLogic::specialRequestTimerFired()
{
    TMemAPILocker lock(m_console);
    if (takeArmed(m_specialRequestTimer, currentRun()))
        specialBulkRequestTimeouted();
}

void RecallLogic::customEvent(QEvent* event)
{
    ktHandedOver(event); // before the event is read: other threads post the recall's events
    const int type = event->type();
    // The bounds are the lowest and highest values of EventType. The cast below treats each event
    // between them as a RecallEvent, so a new type must lie in this range and derive from that
    // class.
    if (type < TimerStartEventType || type > TotalRecallTimerStopEventType)
        return QObject::customEvent(event);
    auto* message = static_cast<RecallEvent*>(event);
    TMemAPILocker lock(m_console);
    // Events of an earlier recall change nothing of the running one.
    const bool current = message->run == currentRun() && m_memory;
    switch (type) {
    case TimerStartEventType: {
        const int ms = static_cast<TimerStartEvent*>(message)->ms;
        if (!current)
            return;
        m_recallTimer->stop();
        m_recallTimerRun = kNoRun;
        // A negative time just stops the timer.
        if (ms >= 0)
            arm(m_recallTimer, ms);
        return;
    }
    case GuiUpdateEventType:
        // Not checked against the running recall, because reset() posts this event after it has
        // cleared m_memory.
        if (m_console)
            m_console->notifyAllObservers();
        return;
    case TotalRecallTimerStopEventType: {
        QTimer* timer = static_cast<TotalRecallTimerStopEvent*>(message)->timer;
        // A stop posted by recall 3 leaves the timer alone when it has since been armed for recall
        // 4.
        if (takeArmed(timer, message->run))
            timer->stop();
        return;
    }
    case IdentityRequestEventType:
        if (!current)
            return;
        {
            QMutexLocker identityLock(&m_identityLock);
            // Until this check is settled, a reply must not count as a late one.
            m_identityAnswered = false;
        }
        arm(m_identityTimer, scaled(kIdentityTimeoutMs));
        m_memory->sendIdentityReqBulk(this);
        return;
    case SpecialBulkRequestTimerStartEventType: {
        recall_feature* feature = static_cast<SpecialBulkRequestTimerStartEvent*>(message)->feature;
        // Within the same recall the step may have changed since the event was posted; its request
        // would then belong to the wrong feature.
        if (!current || feature != m_current)
            return;
        arm(m_specialRequestTimer, scaled(kSpecialRequestTimeoutMs));
        feature->recall(m_memory, m_upload, this, m_interval);
        return;
    }
    default:
        return;
    }
}
