/*
 * Shows and edits a voice name that is packed into consecutive parameter values. Alerts end in
 * postEmission(), which queues an event to the marshalling dispatcher; emitChanges() then rereads
 * the values on the GUI thread and emits the name. Edits go the other way: the line edit's signals
 * lead to setName(), which packs the text, writes it and emits at once. m_pendingEmissions limits
 * the queued events, and m_name holds the last known text, against which both directions test for
 * a change.
 */
#include "nameobserver.h"

#include "appserver.h"
#include "marshallevent.h"
#include "memapitask.h"
#include "resultcodes.h"
#include "utilities.h"

#include <QCoreApplication>
#include <QWidget>

TNameObserver::TNameObserver(QObject* parent, QString namedAddress, int first, int last)
    : QObject(parent), m_firstKeyIndex(quint8(first / 4)), m_lastKeyIndex(quint8(last / 4))
{
    // The memory API is still null here, so this stores the text and parses nothing.
    setNamedAddress(namedAddress);
}

TNameObserver::~TNameObserver() = default;

TNameObserver* TNameObserver::CreateAndConnect(QObject* lineEdit, const QString& namedAddress,
                                               bool longName)
{
    if (!lineEdit)
        return nullptr;
    // Positions 0 and 16 give key indices 0 and 4, thus four parameters; 0 and 4 give a single
    // one. The line edit becomes the parent and owns the observer.
    auto* observer = new TNameObserver(lineEdit, namedAddress, 0, longName ? 16 : 4);
    const char* fromParent =
        longName ? SLOT(setLongNameFromParent()) : SLOT(setShortNameFromParent());
    // The editor's own line edit has acceptEdit() and abortEdit(); a plain one only the first.
    connect(lineEdit, SIGNAL(returnPressed()), observer, fromParent);
    connect(lineEdit, SIGNAL(acceptEdit()), observer, fromParent);
    connect(lineEdit, SIGNAL(abortEdit()), observer, SLOT(reloadValues()));
    connect(observer, SIGNAL(nameChange(const QString&)), lineEdit, SLOT(setText(const QString&)));
    return observer;
}

int32_t TNameObserver::pendingEmissions() const
{
    return InterlockedExchangeAdd(const_cast<int32_t*>(&m_pendingEmissions), 0);
}

// The name occupies the parameters param .. param + n - 1 of the resolved element and channel.
void TNameObserver::connectMemAPI()
{
    if (!NS_Utilities::mainThreadRunning() || !memAPIReady() || !m_memAPI || !m_connected)
        return;
    for (int k = m_firstKeyIndex; k < m_lastKeyIndex; ++k)
        m_memAPI->MAPI_registerObserver(this, ObserverKey(element, param + k, channel), nullptr);
    doReloadValues();
    // Emits even when the name just read equals m_name; if doReloadValues() has already posted,
    // this only raises the count.
    postEmission();
}

void TNameObserver::disconnectMemAPI()
{
    if (memAPIReady() && m_connected && m_memAPI) {
        for (int k = m_firstKeyIndex; k < m_lastKeyIndex; ++k)
            m_memAPI->MAPI_unregisterObserver(this, ObserverKey(element, param + k, channel));
    }
    m_connected = false;
}

void TNameObserver::process(const quint8*, int, quint32 extra)
{
    if (extra == 0 && memAPIReady() && m_memAPI)
        postEmission();
}

void TNameObserver::reloadValues() { process(nullptr, 0, 0); }

void TNameObserver::doReloadValues()
{
    if (!NS_Utilities::mainThreadRunning() || !m_memAPI || !memAPIReady())
        return;
    QString text;
    bool ended = false;
    for (int i = 0; i < m_lastKeyIndex && !ended; ++i) {
        const quint32 value =
            quint32(m_memAPI->MAPI_getIndParam(element, short(param + i), channel, false, nullptr));
        for (int shift = 24; shift >= 0; shift -= 8) {
            const char16_t code = char16_t((value >> shift) & 0xFF);
            // A zero byte ends the name: 0x41420000 reads as "AB", and later parameters are not
            // fetched.
            if (code == 0) {
                ended = true;
                break;
            }
            text.append(QChar(code));
        }
    }
    if (text != m_name) {
        m_name = text;
        postEmission();
    }
}

void TNameObserver::postEmission()
{
    // Only the call that raises the count from 0 posts. Three alerts before the event runs leave a
    // count of 3 and one event.
    if (InterlockedExchangeAdd(&m_pendingEmissions, 1) != 0)
        return;
    if (CMarshallDispatcher* dispatcher = CAppServer::MS())
        QCoreApplication::postEvent(dispatcher, new TMarshallEvent(this, &emitChangesCallback));
}

void TNameObserver::emitChangesCallback(QObject* target)
{
    if (auto* observer = qobject_cast<TNameObserver*>(target))
        observer->emitChanges();
}

void TNameObserver::emitChanges()
{
    if (pendingEmissions() <= 0)
        return;
    // The count is lowered before the reload, so that an alert during the reload can post again. A
    // changed name makes doReloadValues() post once more; if nothing else has changed, that second
    // run finds the name equal and posts nothing.
    InterlockedExchangeAdd(&m_pendingEmissions, -pendingEmissions());
    doReloadValues();
    Q_EMIT nameChange(m_lastKeyIndex < 2, m_name);
    Q_EMIT nameChange(m_name);
}

// Characters are 8-bit codes, four to a parameter value, padded with blanks.
void TNameObserver::setName(bool shortName, const QString& text)
{
    // A short name is accepted only when the observer covers exactly one parameter.
    if (shortName && m_lastKeyIndex != 1)
        return;
    if (text == m_name)
        return;
    m_name = text;
    if (m_memAPI) {
        m_memAPI->MAPI_lock(true);
        // Observers stay silent until all parts are written, so none is alerted to a half-changed
        // name.
        m_memAPI->MAPI_suspendNotifications(true);
        const int characters = 4 * (shortName ? 1 : 4);
        quint32 value = 0;
        for (int i = 0; i < characters; ++i) {
            const char16_t code = i < text.size() ? text.at(i).unicode() : u' ';
            // A short "AB" packs to 0x41422020. A code above 255 becomes 0, where doReloadValues()
            // stops reading.
            value = (value << 8) | (code > 255 ? 0u : quint32(code));
            if (i % 4 == 3)
                m_memAPI->MAPI_setIndParam(element, short(param + i / 4), channel, int(value),
                                           m_memAPI->MAPI_dirtyAllFlags(nullptr),
                                           IMemAPI::ePostMarkSendDirty);
        }
        m_memAPI->MAPI_suspendNotifications(false);
        // The alert has to follow the end of the suspension, because alertProxy() activates
        // nothing while notifications are suspended.
        MemAPITask* task = m_memAPI->MAPI_memApiTaskObject(nullptr);
        if (task && m_memAPI->MAPI_blocked() != KtResult::Ok)
            task->alertProxy(element, param, channel);
        m_memAPI->MAPI_lock(false);
    }
    Q_EMIT nameChange(m_lastKeyIndex < 2, m_name);
    Q_EMIT nameChange(m_name);
}

void TNameObserver::setLongName(const QString& text) { setName(false, text); }
void TNameObserver::setShortName(const QString& text) { setName(true, text); }
void TNameObserver::setShortNameFromParent() { setNameFromParent(true); }
void TNameObserver::setLongNameFromParent() { setNameFromParent(false); }

void TNameObserver::setNameFromParent(bool shortName)
{
    QObject* lineEdit = parent();
    if (!lineEdit)
        return;
    setName(shortName, lineEdit->property("text").toString());
    if (auto* widget = qobject_cast<QWidget*>(lineEdit))
        widget->clearFocus();
}
