/*
 * Keeps a host document's preferences as integer-keyed values over a separate map of defaults, and
 * streams them with the project. A lookup takes the stored value first and the default second;
 * only stored values are written out, so defaults never enter the project. The window layout takes
 * another path: it belongs to the user-interface server and is fetched or applied on the GUI
 * thread within a time limit.
 */
#include "editoriprefsquery.h"

#include "compihxinitialise.h"
#include "guithreadcall.h"
#include "resultcodes.h"
#include "userinterfaceserver.h"

#include <QDataStream>
#include <QIODevice>
#include <QUuid>

namespace {

// {id, default}, ended by a negative id. kNoDefault would leave an id without default.
constexpr int32_t kNoDefault = int32_t(0xDEADBEEF);
constexpr int32_t kDefaults[][2] = {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {10, 1}, {-1, 0}};

constexpr int kInputPort = 8;
constexpr int kOutputPort = 9;

} // namespace

EditorIPrefsQuery::EditorIPrefsQuery(CompIHXInitialise* owner) : m_owner(owner)
{
    setDefaults();
}

void EditorIPrefsQuery::setDefaults()
{
    for (const auto& pair : kDefaults) {
        if (pair[0] < 0)
            break;
        // An id with a stored value is skipped, so a later call leaves its default as it was. From
        // the constructor nothing is stored yet, and every listed id gets one: id 0 gets 0, id 10
        // gets 1.
        if (!propertyValueAvailable(pair[0], nullptr) && pair[1] != kNoDefault)
            m_defaults.insert(pair[0], QVariant(int(pair[1])));
    }
    const QString nullPort = QUuid().toString();
    for (int id : {kInputPort, kOutputPort})
        if (!propertyValueAvailable(id, nullptr))
            m_defaults.insert(id, nullPort);
}

QVariant EditorIPrefsQuery::getProperty(int id) const
{
    QVariant value;
    if (propertyValueAvailable(id, &value))
        return value;
    // An id with neither a value nor a default yields an invalid QVariant.
    return getDefault(id);
}

QUuid EditorIPrefsQuery::getGUID(bool output) const
{
    // The ports are kept as text. The default, a null id's string, parses back to a null QUuid,
    // and so does text that is no valid id.
    return QUuid::fromString(getProperty(output ? kOutputPort : kInputPort).toString());
}

long EditorIPrefsQuery::setProperty(int id, const QVariant& value)
{
    m_values[m_current].insert(id, value);
    return KtResult::Ok;
}

long EditorIPrefsQuery::getClientInfo(IHXClientInfo** info)
{
    IUnknown* host = m_owner ? m_owner->host() : nullptr;
    if (!info || !host)
        return KtResult::Failure;
    // On success the caller owns a reference to the interface and must release it.
    return host->QueryInterface(kIID_IHXClientInfo, reinterpret_cast<void**>(info));
}

long EditorIPrefsQuery::writeToStream(QDataStream& stream)
{
    stream << m_values[m_current];
    return KtResult::Ok;
}

long EditorIPrefsQuery::readFromStream(QDataStream& stream)
{
    QMap<int, QVariant> values;
    stream >> values;
    // Replaces the whole set instead of merging: an id missing from the stream loses its earlier
    // value and falls back to its default.
    m_values[m_current] = values;
    return KtResult::Ok;
}

long EditorIPrefsQuery::writeUIPrefsToStream(QDataStream& stream)
{
    CUserInterfaceServer* ui = m_owner ? m_owner->userInterfaceServer() : nullptr;
    if (!ui)
        return KtResult::Failure;
    QByteArray layout;
    long result = KtResult::Ok;
    const bool captured = NS_Shell::runOnGuiThread(
        [&] {
            QDataStream out(&layout, QIODevice::WriteOnly);
            // The bytes are later copied raw into the caller's stream, so both must agree on
            // version and byte order for the layout to be readable there.
            out.setVersion(stream.version());
            out.setByteOrder(stream.byteOrder());
            result = ui->CS_saveViaStream(out);
        },
        NS_Shell::waitLimit(NS_Shell::TWait::Layout));
    // Only a successful capture replaces the remembered layout; one that ran but failed leaves the
    // earlier one for a later timeout.
    if (captured && result == KtResult::Ok)
        m_lastLayout = layout;
    else if (!captured)
        layout = m_lastLayout.isEmpty() ? CUserInterfaceServer::emptyLayout(stream) : m_lastLayout;
    stream.writeRawData(layout.constData(), int(layout.size()));
    // A timeout still answers Ok, since a remembered or empty layout has been written in its
    // place.
    return captured ? result : KtResult::Ok;
}

long EditorIPrefsQuery::readUIPrefsFromStream(QDataStream& stream)
{
    CUserInterfaceServer* ui = m_owner ? m_owner->userInterfaceServer() : nullptr;
    if (!ui)
        return KtResult::Failure;
    // Stays TimedOut unless the call on the GUI thread sets it.
    long result = KtResult::TimedOut;
    NS_Shell::runOnGuiThread([&] { result = ui->CS_loadViaStream(stream); },
                             NS_Shell::waitLimit(NS_Shell::TWait::Layout));
    return result;
}

QVariant EditorIPrefsQuery::getDefault(int id) const
{
    return m_defaults.value(id);
}

void EditorIPrefsQuery::setDefault(int id, const QVariant& value)
{
    m_defaults.insert(id, value);
}

bool EditorIPrefsQuery::propertyValueAvailable(int id, QVariant* value) const
{
    const auto it = m_values[m_current].constFind(id);
    if (it == m_values[m_current].constEnd())
        return false;
    // Callers that only ask whether a value exists pass null.
    if (value)
        *value = *it;
    return true;
}
