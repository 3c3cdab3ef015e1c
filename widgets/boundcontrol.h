#pragma once
// The behaviour every bound control shares: a Qt widget with the parameter proxy mixed in. The
// control names its parameter by a named address, shows the parameter when the console alerts
// it, and writes what the user changes back to the console.
//
// A control derives from TBoundControl<QtWidgetClass>, puts KT_BOUND_CONTROL in its class body
// (after Q_OBJECT; it declares the properties and slots the forms and the console use by name)
// and implements showValue(). Its destructor starts with unbindFromConsole(), so that an alert
// from another thread never reaches a half-destroyed control. Its change handling writes with
// writeUserValue(), which does nothing while a refresh is being shown.

#include "memapilocker.h"
#include "memproxy.h"
#include "paraminfo.h"
#include "utilities.h"

#include <QDataStream>
#include <QString>

// The three proxy properties and the three public slots that set them, which every bound control
// declares (through KT_BOUND_CONTROL or KT_OWN_PROCESS_CONTROL); leaves the slot section open.
#define KT_PROXY_PROPERTIES_AND_SLOTS                                                           \
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)                    \
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)                           \
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)                  \
                                                                                                \
public Q_SLOTS:                                                                                 \
    void setNamedAddress(const QString& text) override { TBound::setNamedAddress(text); }       \
    void setUndoEnable(bool enable) override { TBound::setUndoEnable(enable); }                 \
    void setNumDefaultKind(int kind) override { TBound::setNumDefaultKind(kind); }

// Declares the three proxy properties and the four public slots of a bound control. moc reads
// the expanded text, so the slots are connectable by their signature strings.
#define KT_BOUND_CONTROL                                                                        \
    KT_PROXY_PROPERTIES_AND_SLOTS                                                               \
    void process(const quint8* rawData, int operation, quint32 extra) override                  \
    {                                                                                           \
        TBound::process(rawData, operation, extra);                                             \
    }                                                                                           \
                                                                                                \
private:

template <class QtWidget>
class TBoundControl : public QtWidget, public TMemProxy {
public:
    using TBound = TBoundControl<QtWidget>;
    using QtWidget::QtWidget;

    // The last line of defence; the most derived destructor has unbound already.
    ~TBoundControl() override { unbindFromConsole(); }

    // Registers with the console's observer of the resolved address, silently.
    void connectMemAPI() override
    {
        if (!memAPIReady() || !m_memAPI)
            return;
        TMemSilentHelper silent(m_silentCount, 0);
        m_memAPI->MAPI_registerObserver(this, observerKey(), nullptr);
    }

    // Operations: 0 refresh from memory, 1 default, 2 paste from a TParamInfo stream, 3 copy
    // into one, 4 alternative default. rawData is the QDataStream of operations 2 and 3. Off
    // the GUI thread only a refresh is posted, at most one pending at a time.
    void process(const quint8* rawData, int operation, quint32 extra) override
    {
        if (!memAPIReady() || !m_memAPI)
            return;
        if (!NS_Utilities::mainThreadRunning()) {
            refreshRequestedElsewhere(operation, extra);
            MAPI_postObserverEvent(m_memAPI, this);
            return;
        }
        if (operation < 0 || operation > highestOperation())
            return;

        setWidgetShowState(this);
        if (hasValueRange()) {
            TMemSilentHelper silent(m_silentCount, 0);
            applyRange(m_memAPI->MAPI_getIndParamMin(element, param, channel, nullptr),
                       m_memAPI->MAPI_getIndParamMax(element, param, channel, nullptr));
        }
        int value = m_memAPI->MAPI_getIndParam(element, param, channel, false, nullptr);
        QDataStream* stream = reinterpret_cast<QDataStream*>(const_cast<quint8*>(rawData));
        switch (operation) {
        case 1:
            value = m_memAPI->MAPI_getIndParamDefault(element, param, channel, false, nullptr);
            break;
        case 2:
            if (stream) {
                const TParamInfoReader record(stream);
                if (m_memAPI->MAPI_identicalElements(element, param, record.info().element,
                                                     nullptr) != 0)
                    value = record.info().value;
            }
            break;
        case 3:
            TParamInfoWriter(*this, value, stream, -1);
            return;
        case 4: {
            long error = 0;
            const int alternative =
                m_memAPI->MAPI_getIndParamDefault(element, param, channel, true, &error);
            value = error == 0 ? alternative
                               : m_memAPI->MAPI_getIndParamDefault(element, param, channel,
                                                                   false, nullptr);
            break;
        }
        default:
            break;
        }
        // A refresh is shown silently; the other operations write what they set.
        TMemSilentHelper silent(m_silentCount, operation);
        showValue(value, operation, extra);
    }

protected:
    // Takes the control off its observer under the memory-API lock, so that no alert is in the
    // control while it goes and none reaches it afterwards.
    void unbindFromConsole()
    {
        TMemAPILocker lock(m_memAPI);
        disconnectMemAPI();
    }

    // Writes a value the user set, unless a refresh is being shown, the control is unbound or
    // the caller is not the GUI thread. Answers whether it wrote.
    bool writeUserValue(int value)
    {
        if (m_silentCount > 0 || !memAPIReady() || !m_memAPI ||
            !NS_Utilities::mainThreadRunning())
            return false;
        m_memAPI->MAPI_setIndParam(element, param, channel, value,
                                   m_memAPI->MAPI_dirtyAllFlags(nullptr),
                                   IMemAPI::ePostMarkSendDirty);
        return true;
    }

    // The value the console holds now (it may have adjusted a written value).
    int storedValue() const
    {
        return m_memAPI ? m_memAPI->MAPI_getIndParam(element, param, channel, false, nullptr) : 0;
    }

    // Shows the value in the widget. Silent for a refresh; for the other operations the
    // control's change handling writes it.
    virtual void showValue(int value, int operation, quint32 extra) = 0;
    // 3 without the alternative default, 4 with it.
    virtual int highestOperation() const { return 3; }
    // Controls with a range take the parameter's minimum and maximum before each value.
    virtual bool hasValueRange() const { return false; }
    virtual void applyRange(int minimum, int maximum) {}
    // Called in the alerting thread before a refresh is posted; touches no widget.
    virtual void refreshRequestedElsewhere(int operation, quint32 extra) {}
};
