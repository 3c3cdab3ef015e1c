#pragma once
// A parameter proxy without a widget: reports every change of one parameter's value to a slot
// of a receiver, and writes a value given to setValue(). Signals are emitted on the GUI thread.

#include "memproxy.h"

#include <QObject>

class CSimpleNotifier : public QObject, public TMemProxy {
    Q_OBJECT
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)
    Q_PROPERTY(bool alwaysUpdate READ alwaysUpdate WRITE setAlwaysUpdate)
public:
    // Value before the first refresh, so that the first refresh always reports.
    static constexpr int32_t kUnknownValue = int32_t(0xDEADBEEFu);

    CSimpleNotifier(QObject* parent, const char* name);
    ~CSimpleNotifier() override;

    // Makes (or reuses) a notifier, connects it to the receiver's slot ("valueChangedObj" when
    // the slot text names CSimpleNotifier, else "valueChanged"), names it and, for a server
    // channel of 0 or above, binds it at once.
    static CSimpleNotifier* Create(IMemAPI& memory, QObject* receiver,
                                   const QString& namedAddress, int serverChannel,
                                   const char* slot, CSimpleNotifier* notifier = nullptr,
                                   void* userData = nullptr);
    static CSimpleNotifier* Create(IMemAPI& memory, QObject* receiver,
                                   const IMemAPI::TSingleAddress* address, int serverChannel,
                                   const char* slot, CSimpleNotifier* notifier = nullptr,
                                   void* userData = nullptr);

    void connectMemAPI() override;
    const QString& namedAddress() const override;
    bool isUndoEnable() const override;
    int numDefaultKind() const override;
    virtual int getValue() const;
    virtual void triggerValueChanged();
    virtual int clipWithinRange(int value) const;
    virtual bool inActiveMode() const;

    bool visibilityChanged();
    bool alwaysUpdate() const { return m_alwaysUpdate; }
    void* userData() const { return m_userData; }

public Q_SLOTS:
    void process(const quint8* rawData, int operation, quint32 extra) override;
    void setNamedAddress(const QString& text) override;
    void setUndoEnable(bool enable) override;
    void setNumDefaultKind(int kind) override;
    void setAlwaysUpdate(bool always) { m_alwaysUpdate = always; }
    virtual void setValue(int value);

Q_SIGNALS:
    void valueChanged(int value);
    void valueChangedObj(int value, CSimpleNotifier* notifier);

protected:
    static void connectReceiver(CSimpleNotifier* notifier, QObject* receiver, const char* slot,
                                void* userData);

    bool m_cachedEnabled = true;
    bool m_cachedVisible = true;
    mutable int32_t m_value = kUnknownValue;
    void* m_userData = nullptr;
    bool m_alwaysUpdate = false;
};
