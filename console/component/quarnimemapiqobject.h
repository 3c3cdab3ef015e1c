#pragma once
// The console's document object: the Qt face of the console component. Add-ons connect to its
// signals and slots by name; it carries the document's dirty states.
//
// It lives on the GUI thread. Operations that other threads call say so.

#include "docusaveload.h"

#include <QMutex>
#include <QObject>

class CSynthMemory;
class QuarnIMemAPI;

class QuarnIMemAPIQObject : public QObject, public NS_Utilities::TDocuSaveLoad {
    Q_OBJECT
public:
    explicit QuarnIMemAPIQObject(QuarnIMemAPI* owner);
    ~QuarnIMemAPIQObject() override;

    // The owner's synth memory front; null without owner.
    CSynthMemory* memory() const;
    QuarnIMemAPI* owner() const { return m_owner; }

    // The document is stored as a library file, not through the mix-in's streams.
    QString DSL_moduleName() const override;
    int32_t DSL_newSession() override;
    int32_t DSL_saveViaStream(QDataStream& stream, int kind) override;
    int32_t DSL_loadViaStream(QDataStream& stream, int kind) override;
    void DSL_eraseCurrentDocument(int kind) override;
    void DSL_updateDocumentStatus(QString& fileName) override;
    QString DSL_hostAppName() const override;

    // A user-interface event of the shell, on the GUI thread: 0 created, 1 being removed,
    // 2 saved editor windows reopened.
    virtual void uiEvent(unsigned int event);

    // The edit buffer differs from its stored voice.
    bool isEditBufferDirty() const;

public Q_SLOTS:
    // Any thread. Sets the edit buffer's dirty state; the signal goes out on the GUI thread.
    void dirty(bool value);

Q_SIGNALS:
    void onDirty(bool value);

private:
    QuarnIMemAPI* m_owner;
    mutable QMutex m_stateMutex; // the dirty change; held alone
    bool m_editBufferDirty = false;
};
