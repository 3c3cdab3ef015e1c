#include "quarnimemapiqobject.h"

#include "quarnimemapi.h"
#include "utilities.h"

#include <QMutexLocker>

QuarnIMemAPIQObject::QuarnIMemAPIQObject(QuarnIMemAPI* owner) : m_owner(owner)
{
    setObjectName(QStringLiteral("QuarnIMemAPIQObject"));
}

QuarnIMemAPIQObject::~QuarnIMemAPIQObject() = default;

CSynthMemory* QuarnIMemAPIQObject::memory() const
{
    return m_owner ? m_owner->synthMemory() : nullptr;
}

QString QuarnIMemAPIQObject::DSL_moduleName() const { return QStringLiteral("Quarn Editor"); }

QString QuarnIMemAPIQObject::DSL_hostAppName() const
{
    return QStringLiteral("Quarn Editor Application Name");
}

int32_t QuarnIMemAPIQObject::DSL_newSession()
{
    if (m_owner)
        DSL_discardCurrentDocument(nullptr, 0);
    return DSL_documentDirty();
}

int32_t QuarnIMemAPIQObject::DSL_saveViaStream(QDataStream&, int) { return false; }
int32_t QuarnIMemAPIQObject::DSL_loadViaStream(QDataStream&, int) { return false; }
void QuarnIMemAPIQObject::DSL_eraseCurrentDocument(int) {}
void QuarnIMemAPIQObject::DSL_updateDocumentStatus(QString&) {}

void QuarnIMemAPIQObject::uiEvent(unsigned int) {}

bool QuarnIMemAPIQObject::isEditBufferDirty() const
{
    QMutexLocker locker(&m_stateMutex);
    return m_editBufferDirty;
}

void QuarnIMemAPIQObject::dirty(bool value)
{
    {
        QMutexLocker locker(&m_stateMutex);
        if (m_editBufferDirty == value)
            return;
        m_editBufferDirty = value;
    }
    if (NS_Utilities::mainThreadRunning())
        emit onDirty(value);
}
