/*
 * Keeps one control's link to a parameter of the memory API and routes its copy, paste and reset
 * requests into process() of the derived class. A rename or a rebind by hand first drops the
 * registration made under the old address, since the observer key is computed from the current
 * element, param and channel. Value access needs a resolved address and a memory API pointer. The
 * helper at the end marks a running refresh in the silent count, which CSimpleNotifier tests
 * before it writes.
 */
#include "memproxy.h"

#include "resultcodes.h"

#include <QDataStream>
#include <QWidget>

TMemProxy::TMemProxy()
{
    // -1 marks the address as unresolved, so memAPIReady() stays false until all three are filled
    // in; 0 is a valid index.
    element = -1;
    channel = -1;
    param = -1;
    rangeStart = 0;
    rangeLength = 0;
}

// The observer connection goes with the control's QObject.
TMemProxy::~TMemProxy()
{
    dropParsedAddress();
}

void TMemProxy::dropParsedAddress()
{
    delete[] m_parsedAddress.entries;
    // The reset lets the destructor run this again after setNamedAddress() without freeing the
    // entries twice.
    m_parsedAddress = {0, nullptr};
}

TMemProxy* TMemProxy::realMemoryProxy(QMouseEvent*) { return this; }

void TMemProxy::disconnectMemAPI()
{
    if (m_connected && memAPIReady() && m_memAPI)
        m_memAPI->MAPI_unregisterObserver(this, observerKey());
    m_connected = false;
}

// The stream travels through process() as its raw-data pointer.
void TMemProxy::copyParameters(QDataStream& stream, unsigned int extra)
{
    process(reinterpret_cast<const quint8*>(&stream), 3, extra);
}

void TMemProxy::pasteParameters(const QDataStream& stream, unsigned int extra)
{
    process(reinterpret_cast<const quint8*>(&stream), 2, extra);
}

void TMemProxy::reset2defaults(unsigned int extra) { process(nullptr, 1, extra); }
void TMemProxy::reset2AltDefaults(unsigned int extra) { process(nullptr, 4, extra); }

bool TMemProxy::getInformation(double& value, double& min, double& max, bool& ok)
{
    // On false the four outputs, ok included, keep whatever the caller put in them.
    if (!memAPIReady() || !m_memAPI)
        return false;
    min = m_memAPI->MAPI_getIndParamMin(element, param, channel, nullptr);
    max = m_memAPI->MAPI_getIndParamMax(element, param, channel, nullptr);
    value = m_memAPI->MAPI_getIndParam(element, param, channel, false, nullptr);
    ok = true;
    return true;
}

bool TMemProxy::setInformation(const double& value)
{
    if (!memAPIReady() || !m_memAPI)
        return false;
    // The conversion cuts toward zero, so 2.9 is passed on as 2.
    m_memAPI->MAPI_setIndParam(element, param, channel, int(value),
                               m_memAPI->MAPI_dirtyAllFlags(nullptr), IMemAPI::ePostMarkSendDirty);
    return true;
}

void TMemProxy::applyConnection(int)
{
    // A null widget, from disableAutoHide() or a proxy that is no QWidget, skips showing and
    // hiding but still lets the proxy connect.
    QWidget* widget = disableAutoHide() ? nullptr : dynamic_cast<QWidget*>(this);
    if (m_connected) {
        if (widget)
            widget->show();
        connectMemAPI();
    } else if (widget && !m_namedAddress.isEmpty()) {
        // Hides only a proxy that has a name and was not connected; a nameless one stays as it is.
        widget->hide();
    }
}

bool TMemProxy::disableAutoHide() const { return false; }

const QString& TMemProxy::namedAddress() const { return m_namedAddress; }

void TMemProxy::setNamedAddress(const QString& text)
{
    if (text == m_namedAddress)
        return;
    m_namedAddress = text;
    disconnectMemAPI();
    dropParsedAddress();
    // Without a memory API the text is only stored and the parsed address stays empty.
    if (m_memAPI)
        m_memAPI->MAPI_parse(m_parsedAddress, &m_namedAddress);
}

bool TMemProxy::isUndoEnable() const { return m_undoEnable; }
void TMemProxy::setUndoEnable(bool enable) { m_undoEnable = enable; }
int TMemProxy::numDefaultKind() const { return m_numDefaultKind; }
void TMemProxy::setNumDefaultKind(int kind) { m_numDefaultKind = kind; }
bool TMemProxy::disabledUI() const { return m_disabledUI; }
void TMemProxy::setDisabledUI(bool disabled) { m_disabledUI = disabled; }

bool TMemProxy::memAPIReady() const
{
    return element >= 0 && channel >= 0 && param >= 0;
}

void TMemProxy::setMemAPIaddress(short newElement, short newParam, short newChannel)
{
    disconnectMemAPI();
    element = newElement;
    param = newParam;
    if (newChannel != -1)
        channel = newChannel;
}

void TMemProxy::setWidgetShowState(QWidget* widget)
{
    if (!widget || !m_memAPI)
        return;
    bool visible = true;
    bool enabled = true;
    if (m_memAPI->MAPI_getIndParamEditState(element, param, channel, visible, enabled) !=
        KtResult::Ok)
        return;
    if (widget->isEnabled() != enabled)
        widget->setEnabled(enabled);
    widget->setVisible(visible);
}

TMemSilentHelper::TMemSilentHelper(unsigned char& silentCount, int operation)
    : m_operation(operation), m_silentCount(silentCount)
{
    // Only operation 0 counts: a default or a pasted value must still reach the memory.
    if (m_operation == 0)
        ++m_silentCount;
}

TMemSilentHelper::~TMemSilentHelper()
{
    if (m_operation == 0)
        --m_silentCount;
}
