#pragma once
// A line edit's binding to a voice name stored four characters per parameter (first character
// in the most significant byte). Reads and emits on the GUI thread only; other threads post.

#include "memproxy.h"

#include <QObject>

class TNameObserver : public QObject, public TMemProxy {
    Q_OBJECT
public:
    // first and last are character positions; the key indices are first / 4 and last / 4.
    TNameObserver(QObject* parent, QString namedAddress, int first, int last);
    ~TNameObserver() override;

    // A long name (16 characters) or a short one (4) edited in lineEdit, its child.
    static TNameObserver* CreateAndConnect(QObject* lineEdit, const QString& namedAddress,
                                           bool longName);

    void connectMemAPI() override;
    void disconnectMemAPI() override;

    int parameterCount() const { return m_lastKeyIndex; }
    int32_t pendingEmissions() const;

public Q_SLOTS:
    void process(const quint8* rawData, int operation, quint32 extra) override;
    void setLongName(const QString& text);
    void setShortName(const QString& text);
    void setShortNameFromParent();
    void setLongNameFromParent();
    void setName(bool shortName, const QString& text);
    QString getName() { return m_name; }
    void reloadValues();

Q_SIGNALS:
    void nameChange(bool shortName, const QString& name);
    void nameChange(const QString& name);

private:
    void doReloadValues();
    void postEmission();
    void emitChanges();
    void setNameFromParent(bool shortName);
    static void emitChangesCallback(QObject* target);

    quint8 m_firstKeyIndex;
    quint8 m_lastKeyIndex;
    int32_t m_pendingEmissions = 0; // changed with InterlockedExchangeAdd
    QString m_name;
};
