// The console's total-recall entry points: they check the port pair and hand the host's request
// to the recall engine (recalllogic.h).

#include "quarnimemapi.h"

#include "consolepreferences.h"
#include "hostinterfaces.h"
#include "iprefsquery.h"
#include "memapilocker.h"
#include "recalllogic.h"
#include "resultcodes.h"
#include "utilities.h"

#include <QCoreApplication>
#include <QVariant>

namespace {

// The pace of recall sends when there are no preferences (ms).
constexpr int kDefaultRecallInterval = 5;

} // namespace

long QuarnIMemAPI::MAPI_totalRecall(void*, bool upload, unsigned int features,
                                    IHXClientProgressHandler* handler, long* error)
{
    if (!connected_port(0, 0) || !connected_port(0, 1))
        MAPI_setPortsFromPreferences();
    if (!connected_port(0, 0) || !connected_port(0, 1) || !m_recallLogic) {
        if (handler) {
            const QString text = portsNotSetUpText();
            handler->HXProgress(0, 0, 100, reinterpret_cast<const char16_t*>(text.utf16()));
        }
        if (error)
            *error = KtResult::Failure;
        return KtResult::Failure;
    }
    int interval = kDefaultRecallInterval;
    {
        TMemAPILocker lock(this);
        if (IPrefsQuery* prefs = MAPI_prefs())
            interval = prefs->getProperty(ConsolePref::kBulkTransmitInterval).toInt();
    }
    const bool queued = m_recallLogic->recall(features, this, upload, handler, interval);
    // A caller on another thread waited for the end: the recall's own result is known.
    const long result = NS_Utilities::mainThreadRunning() ? KtResult::Ok
                                                          : m_recallLogic->lastResult();
    if (error)
        *error = queued ? result : KtResult::Failure;
    return queued ? KtResult::Ok : KtResult::Failure;
}

long QuarnIMemAPI::MAPI_recallFeatureSet(unsigned long* first, unsigned short** names,
                                         unsigned long* third, bool* flag,
                                         unsigned long* preferred)
{
    if (first)
        *first = 0xFFFFFFFFul;
    if (names) {
        const QString text = m_recallLogic ? m_recallLogic->description_string() : QString();
        *names = reinterpret_cast<unsigned short*>(CreateOLEString(text));
    }
    if (third)
        *third = 0;
    if (flag)
        *flag = false;
    if (preferred)
        *preferred = static_cast<unsigned long>(RecallLogic::preferred_feature());
    return KtResult::Ok;
}

void QuarnIMemAPI::MAPI_cancelRecall()
{
    if (m_recallLogic)
        m_recallLogic->cancel();
}
