#include "userinterfaceserver.h"

#include "compihxinitialise.h"
#include "editoriprefsquery.h"
#include "imemapi.h"
#include "tinputoutput.h"
#include "utilities.h"

#include <QDataStream>
#include <QIODevice>
#include <QUuid>

namespace {

void writeTerminator(QDataStream& stream)
{
    for (int i = 0; i < 4; ++i)
        stream << QVariant();
}

} // namespace

CUserInterfaceServer::CUserInterfaceServer(CompIHXInitialise* owner)
    : m_owner(owner), m_modalObserver(new TModalDialogObserver(this))
{
}

CUserInterfaceServer::~CUserInterfaceServer() = default;

long CUserInterfaceServer::CS_saveViaStream(QDataStream& stream)
{
    return UI_saveLoadUIstate(false, stream);
}

long CUserInterfaceServer::CS_loadViaStream(QDataStream& stream)
{
    return UI_saveLoadUIstate(true, stream);
}

long CUserInterfaceServer::UI_saveLoadUIstate(bool load, QDataStream& stream)
{
    if (!load) {
        // No workspace holds editor windows yet: the layout is the terminating group alone.
        writeTerminator(stream);
        return 0;
    }
    if (m_reopening)
        return 0;
    QList<QVariant> layout;
    for (;;) {
        QVariant group[4];
        for (QVariant& value : group)
            stream >> value;
        if (group[0].isNull())
            break;
        layout.append({group[0], group[1], group[2], group[3]});
    }
    if (m_owner) {
        if (TInputOutput* proxy = m_owner->inputOutput(0)) {
            if (EditorIPrefsQuery* prefs = m_owner->preferences()) {
                const QUuid ports[2] = {prefs->getGUID(false), prefs->getGUID(true)};
                proxy->selectPorts(ports, 0);
            }
        }
    }
    IMemAPI* console = m_owner ? m_owner->console() : nullptr;
    if (console)
        console->MAPI_lock(true);
    m_savedLayout = layout;
    if (console)
        console->MAPI_lock(false);
    return 0;
}

QByteArray CUserInterfaceServer::emptyLayout(const QDataStream& like)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(like.version());
    out.setByteOrder(like.byteOrder());
    writeTerminator(out);
    return bytes;
}
