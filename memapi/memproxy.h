#pragma once
// The parameter proxy that every bound control, graph point and notifier mixes in. The class
// that mixes it in is a QObject and declares the properties namedAddress, undoEnable and
// numDefaultKind and the slot process(const quint8*,int,quint32), forwarding to this class.
//
// Binding: a form names the proxy (setNamedAddress); the memory's MAPI_assignServerChannel
// resolves the address and ends in applyConnection(), which calls connectMemAPI() of a
// connected proxy; connectMemAPI() registers with MAPI_registerObserver(ObserverKey, ...).

#include "imemapi.h"
#include "memproxybasic.h"

#include <QString>

class QDataStream;
class QMouseEvent;
class QWidget;

class TMemProxy : public TMemProxyBasic, public IMemAPI::TSingleAddress {
public:
    TMemProxy();
    ~TMemProxy() override;

    virtual TMemProxy* realMemoryProxy(QMouseEvent*);
    virtual void connectMemAPI() = 0;
    virtual void disconnectMemAPI();
    virtual void copyParameters(QDataStream& stream, unsigned int extra);
    virtual void pasteParameters(const QDataStream& stream, unsigned int extra);
    virtual void reset2defaults(unsigned int extra);
    virtual void reset2AltDefaults(unsigned int extra);
    virtual bool getInformation(double& value, double& min, double& max, bool& ok);
    virtual bool setInformation(const double& value);
    virtual void applyConnection(int serverChannel);
    virtual bool disableAutoHide() const;
    virtual const QString& namedAddress() const;
    virtual void setNamedAddress(const QString& text);
    virtual bool isUndoEnable() const;
    virtual void setUndoEnable(bool enable);
    virtual int numDefaultKind() const;
    virtual void setNumDefaultKind(int kind);
    virtual bool disabledUI() const;
    virtual void setDisabledUI(bool disabled);

    // Element, channel and param are all resolved (0 or above).
    bool memAPIReady() const;
    // Rebinds by hand; a channel of -1 keeps the stored channel. Neither registers nor connects.
    void setMemAPIaddress(short element, short param, short channel);
    void setWidgetShowState(QWidget* widget);

    quint32 observerKey() const { return ObserverKey(element, param, channel); }
    IMemAPI::TCompleteAddress& parsedAddress() { return m_parsedAddress; }
    quint8& silentCount() { return m_silentCount; }

protected:
    void dropParsedAddress();

    IMemAPI::TCompleteAddress m_parsedAddress{0, nullptr}; // entries owned, new[]
    QString m_namedAddress;
    bool m_disabledUI = false;
    bool m_undoEnable = true;
    quint8 m_silentCount = 0; // above 0 while a refresh is shown; only the processing thread
    int32_t m_numDefaultKind = 1;
};

// Raises a proxy's silent count for the scope of a refresh (operation 0), so that the value a
// control emits while showing it is not written back.
class TMemSilentHelper {
public:
    TMemSilentHelper(unsigned char& silentCount, int operation);
    ~TMemSilentHelper();
    TMemSilentHelper(const TMemSilentHelper&) = delete;
    TMemSilentHelper& operator=(const TMemSilentHelper&) = delete;

private:
    int m_operation;
    unsigned char& m_silentCount;
};

// Posts a refresh of the proxy to the GUI thread unless one is already pending; nothing while
// the memory API is closing down. Called by process() outside the GUI thread. Returns 0.
long MAPI_postObserverEvent(IMemAPI* memory, TMemProxyBasic* proxy);
