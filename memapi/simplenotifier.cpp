/*
 * Reports changes of one parameter to a receiver's slot and writes values set from outside back to
 * the memory. A refresh comes in through process(), which has itself posted to the GUI thread if
 * needed, reads the parameter and hands it to setValue(). There a changed value is stored, written
 * unless the silent count is above 0, and emitted. The silent count thus tells a refresh from an
 * edit, and m_value decides whether there is a new value to report.
 */
#include "simplenotifier.h"

#include "paraminfo.h"
#include "resultcodes.h"
#include "utilities.h"

#include <QDataStream>

#include <cstring>

CSimpleNotifier::CSimpleNotifier(QObject* parent, const char* name) : QObject(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
}

CSimpleNotifier::~CSimpleNotifier() = default;

void CSimpleNotifier::connectReceiver(CSimpleNotifier* notifier, QObject* receiver,
                                      const char* slot, void* userData)
{
    notifier->m_userData = userData;
    // A slot that takes the notifier needs valueChangedObj, so the slot text picks the signal.
    // Connecting a reused notifier to the same slot again makes that slot run once more per
    // change.
    if (slot && std::strstr(slot, "CSimpleNotifier"))
        connect(notifier, SIGNAL(valueChangedObj(int, CSimpleNotifier*)), receiver, slot);
    else
        connect(notifier, SIGNAL(valueChanged(int)), receiver, slot);
}

CSimpleNotifier* CSimpleNotifier::Create(IMemAPI& memory, QObject* receiver,
                                         const QString& namedAddress, int serverChannel,
                                         const char* slot, CSimpleNotifier* notifier,
                                         void* userData)
{
    if (!notifier)
        notifier = new CSimpleNotifier(receiver, nullptr);
    if (!receiver)
        receiver = notifier->parent();
    // With neither a receiver nor a parent, the notifier is returned before it is named or bound.
    if (!receiver)
        return notifier;
    connectReceiver(notifier, receiver, slot, userData);
    notifier->setNamedAddress(namedAddress);
    if (serverChannel >= 0)
        memory.MAPI_assignServer(notifier, serverChannel);
    return notifier;
}

// The named address stays empty, so binding finds no entry and leaves the notifier unconnected.
CSimpleNotifier* CSimpleNotifier::Create(IMemAPI& memory, QObject* receiver,
                                         const IMemAPI::TSingleAddress* address,
                                         int serverChannel, const char* slot,
                                         CSimpleNotifier* notifier, void* userData)
{
    if (!notifier)
        notifier = new CSimpleNotifier(receiver, nullptr);
    if (!receiver)
        receiver = notifier->parent();
    if (receiver)
        connectReceiver(notifier, receiver, slot, userData);
    if (address)
        notifier->setMemAPIaddress(address->element, address->param, address->channel);
    if (serverChannel >= 0)
        memory.MAPI_assignServer(notifier, serverChannel);
    return notifier;
}

void CSimpleNotifier::connectMemAPI()
{
    if (!memAPIReady() || !m_memAPI)
        return;
    // A refresh set off while registering must not be written back.
    TMemSilentHelper silent(m_silentCount, 0);
    m_memAPI->MAPI_registerObserver(this, observerKey(), nullptr);
}

const QString& CSimpleNotifier::namedAddress() const { return TMemProxy::namedAddress(); }
bool CSimpleNotifier::isUndoEnable() const { return TMemProxy::isUndoEnable(); }
int CSimpleNotifier::numDefaultKind() const { return TMemProxy::numDefaultKind(); }
void CSimpleNotifier::setNamedAddress(const QString& text) { TMemProxy::setNamedAddress(text); }
void CSimpleNotifier::setUndoEnable(bool enable) { TMemProxy::setUndoEnable(enable); }
void CSimpleNotifier::setNumDefaultKind(int kind) { TMemProxy::setNumDefaultKind(kind); }

// Hook for subclasses: process() passes its values through here, a direct setValue() does not.
int CSimpleNotifier::clipWithinRange(int value) const { return value; }
// When an override returns false, process() stops before reading, while setValue() still stores
// and emits but does not write.
bool CSimpleNotifier::inActiveMode() const { return true; }

void CSimpleNotifier::process(const quint8* rawData, int operation, quint32)
{
    if (!memAPIReady() || !m_memAPI)
        return;
    if (!NS_Utilities::mainThreadRunning()) {
        // Only a refresh is posted, without the operation and its data, so copy, paste and
        // defaults have to be called on the GUI thread.
        MAPI_postObserverEvent(m_memAPI, this);
        return;
    }
    if (!inActiveMode())
        return;

    // For copy and paste the raw data is the stream.
    auto* stream = const_cast<QDataStream*>(reinterpret_cast<const QDataStream*>(rawData));
    int value = m_memAPI->MAPI_getIndParam(element, param, channel, false, nullptr);
    switch (operation) {
    case 3:
        // The temporary writes the record in its constructor; -1 selects the proxy's own param.
        TParamInfoWriter(*this, value, stream, -1);
        break;
    case 1:
        value = m_memAPI->MAPI_getIndParamDefault(element, param, channel, false, nullptr);
        break;
    case 2:
        if (stream) {
            const TParamInfoReader record(stream);
            // A record from an element that does not match leaves the current value in place.
            if (m_memAPI->MAPI_identicalElements(element, param, record.info().element, nullptr))
                value = record.info().value;
        }
        break;
    default:
        break;
    }
    // Raises the count for operation 0 only. With m_value at 5, a refresh to 7 stores and emits 7
    // without a write, whereas a default of 7 is also written.
    TMemSilentHelper silent(m_silentCount, operation);
    setValue(clipWithinRange(value));
}

void CSimpleNotifier::setValue(int value)
{
    if (!NS_Utilities::mainThreadRunning())
        return;
    if (value == m_value) {
        if (!visibilityChanged() && !m_alwaysUpdate)
            return;
    } else {
        // Stored before the write, so a refresh that brings the same value back takes the equal
        // branch above.
        m_value = value;
        if (inActiveMode() && m_memAPI && memAPIReady() && m_silentCount == 0)
            m_memAPI->MAPI_setIndParam(element, param, channel, value,
                                       m_memAPI->MAPI_dirtyAllFlags(nullptr),
                                       IMemAPI::ePostMarkSendDirty);
    }
    triggerValueChanged();
}

int CSimpleNotifier::getValue() const
{
    if (inActiveMode() && m_memAPI && memAPIReady())
        m_value = m_memAPI->MAPI_getIndParam(element, param, channel, false, nullptr);
    return m_value;
}

void CSimpleNotifier::triggerValueChanged()
{
    Q_EMIT valueChanged(m_value);
    Q_EMIT valueChangedObj(m_value, this);
}

bool CSimpleNotifier::visibilityChanged()
{
    // Under a raised silent count the cache stays untouched, so a later call can still find the
    // change.
    if (!inActiveMode() || !m_memAPI || !memAPIReady() || m_silentCount != 0)
        return false;
    bool visible = true;
    bool enabled = true;
    if (m_memAPI->MAPI_getIndParamEditState(element, param, channel, visible, enabled) !=
            KtResult::Ok ||
        (visible == m_cachedVisible && enabled == m_cachedEnabled))
        return false;
    m_cachedVisible = visible;
    m_cachedEnabled = enabled;
    return true;
}
