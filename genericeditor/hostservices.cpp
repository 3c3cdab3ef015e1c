/*
 * Answers three host interfaces as parts of an outer component, which is looked up again from
 * outer() at each use. Recall requests go on to the console that the main component holds; the
 * feature set has default answers for when the console is absent or fails. Notifications go to the
 * console as well, except a change of ports, which is worked off on the GUI thread and makes the
 * component's proxies select their ports again. The page list names a single property page.
 */
#include "hostservices.h"

#include "appserver.h"
#include "compihxinitialise.h"
#include "compipropertypage.h"
#include "imemapi.h"
#include "iquarnvoicedata.h"
#include "marshallevent.h"
#include "resultcodes.h"
#include "tinputoutput.h"
#include "utilities.h"

#include <QCoreApplication>
#include <QDir>
#include <QUrl>
#include <QUuid>

#include <cstdlib>
#include <cstring>

namespace {

// The cast is checked at run time, so an outer object of another class gives null just as a
// missing one does; callers must test the result.
CompIHXInitialise* mainComponentOf(IUnknown* outer)
{
    return outer ? dynamic_cast<CompIHXInitialise*>(outer) : nullptr;
}

// The file URL of an image in the module folder, the path written as it is.
char16_t* imageUrl(const QString& name)
{
    const QUrl url = QUrl::fromLocalFile(CompIHXServices::moduleLocation() + QLatin1Char('/') + name);
    return CreateOLEString(url.toString(QUrl::PrettyDecoded));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Host services

CompIHXServices::CompIHXServices(IUnknown* outer, const Z_GUID& factoryId, bool registerFactory)
    : TComponentObject(outer, factoryId, registerFactory,
                       &answerOwnInterface<CompIHXServices, kIID_IHXServices>)
{
}

CompIHXInitialise* CompIHXServices::mainComponent() const
{
    return mainComponentOf(outer());
}

IMemAPI* CompIHXServices::console() const
{
    CompIHXInitialise* component = mainComponent();
    return component ? component->console() : nullptr;
}

HRESULT CompIHXServices::HXRecall(bool upload, IHXClientProgressHandler* handler, ULONG value)
{
    IMemAPI* memory = console();
    if (!memory)
        return KtResult::Unexpected;
    return static_cast<HRESULT>(memory->MAPI_totalRecall(nullptr, upload, value, handler, nullptr));
}

HRESULT CompIHXServices::HXTranslateErrorCode(int32_t code, char16_t** text)
{
    // The text is only the number in decimal, -5 giving "-5", yet a main component has to be there
    // for the call to succeed.
    if (!text || !mainComponent())
        return KtResult::Unexpected;
    *text = CreateOLEString(QString::number(code));
    return KtResult::Ok;
}

HRESULT CompIHXServices::HXTerminateRecall()
{
    IMemAPI* memory = console();
    if (!memory)
        return KtResult::Unexpected;
    memory->MAPI_cancelRecall();
    // A cancel that was passed on answers Cancelled, not Ok; Unexpected means there was no console
    // to pass it to.
    return KtResult::Cancelled;
}

HRESULT CompIHXServices::HXImageURL(char16_t** offImage, char16_t** onImage)
{
    // Each address is optional and tested by itself, so a caller may ask for one image only.
    if (onImage)
        *onImage = imageUrl(QStringLiteral("image_on.png"));
    if (offImage)
        *offImage = imageUrl(QStringLiteral("image_off.png"));
    return KtResult::Ok;
}

HRESULT CompIHXServices::HXRecallFeatureSet(ULONG* first, char16_t** names, ULONG* third,
                                            bool* flag, ULONG* fifth)
{
    IMemAPI* memory = console();
    if (memory) {
        // The console writes unsigned long; the host's fields are 32 bits wide.
        unsigned long consoleFirst = 0, consoleThird = 0, consoleFifth = 0;
        unsigned short* consoleNames = nullptr;
        bool consoleFlag = false;
        // A field the caller left null is passed on as null, so the console is asked only for what
        // is wanted. The results land in locals first, and the caller's fields stay untouched
        // until the call is known to have succeeded.
        const long result = memory->MAPI_recallFeatureSet(
            first ? &consoleFirst : nullptr, names ? &consoleNames : nullptr,
            third ? &consoleThird : nullptr, flag ? &consoleFlag : nullptr,
            fifth ? &consoleFifth : nullptr);
        // Zero and positive results count as success and are returned as they are; a negative one
        // falls through to the defaults below.
        if (result >= 0) {
            if (first)
                *first = static_cast<ULONG>(consoleFirst);
            // The console's string goes to the caller without a copy, so it must not be freed on
            // this path.
            if (names)
                *names = reinterpret_cast<char16_t*>(consoleNames);
            if (third)
                *third = static_cast<ULONG>(consoleThird);
            if (flag)
                *flag = consoleFlag;
            if (fifth)
                *fifth = static_cast<ULONG>(consoleFifth);
            return static_cast<HRESULT>(result);
        }
        // After a failure nobody else takes a string the console may have left; free() accepts
        // null when there is none.
        std::free(consoleNames);
    }
    if (names)
        *names = CreateOLEString(QString::fromLatin1(kShellFeatureSet));
    if (third)
        *third = 0;
    if (first)
        *first = 1;
    // True only with a console whose lowest online bit is clear: 2 gives true, 3 gives false, and
    // no console gives false.
    if (flag)
        *flag = memory && (memory->MAPI_online() & 1) == 0;
    if (fifth)
        *fifth = 0;
    return KtResult::Ok;
}

QString CompIHXServices::moduleLocation()
{
    // For a resources folder "/a/Contents/Resources" the result is "/a/Contents". The empty case
    // is answered first, since appending to it would make "/..", a path at the root.
    const QString resources = NS_Utilities::moduleLocation(&NS_Utilities::kPluginBundleIdentifier);
    if (resources.isEmpty())
        return QString();
    return QDir::cleanPath(resources + QStringLiteral("/.."));
}

// ---------------------------------------------------------------------------------------------
// Notification sink

CompIHXNotificationSink::CompIHXNotificationSink(IUnknown* outer, const Z_GUID& factoryId,
                                                 bool registerFactory)
    : TComponentObject(outer, factoryId, registerFactory,
                       &answerOwnInterface<CompIHXNotificationSink, kIID_IHXNotificationSink>)
{
}

CompIHXInitialise* CompIHXNotificationSink::mainComponent() const
{
    return mainComponentOf(outer());
}

int32_t CompIHXNotificationSink::HXNotify(const tagHXMSG& message)
{
    // The identifiers are compared byte by byte over the full size of the message's id.
    if (std::memcmp(&message.id, &kHXMSG_PortsChanged, sizeof message.id) == 0) {
        // Only a call on the GUI thread gets the real outcome. From another thread the work is
        // posted without waiting, and the answer is 1 whether or not a dispatcher was there to
        // take it.
        if (NS_Utilities::mainThreadRunning())
            return doPortsChanged();
        if (CMarshallDispatcher* dispatcher = CAppServer::MS()) {
            auto* wrapper = new TObjWrapper<CompIHXNotificationSink>(this);
            // Deleted by the bridge on the GUI thread, where it belongs from now on.
            if (QCoreApplication* application = QCoreApplication::instance())
                wrapper->moveToThread(application->thread());
            QCoreApplication::postEvent(
                dispatcher,
                new TMarshallEvent(wrapper, &CompIHXNotificationSink::doPortsChanged_bridge));
        }
        return 1;
    }
    CompIHXInitialise* component = mainComponent();
    IMemAPI* console = component ? component->console() : nullptr;
    return console ? static_cast<int32_t>(console->MAPI_HXNotify(message)) : 1;
}

void CompIHXNotificationSink::doPortsChanged_bridge(QObject* wrapper)
{
    // The object is used only if the wrapper has the expected type and still names one; the
    // wrapper itself is deleted in every case.
    auto* carrier = dynamic_cast<TObjWrapper<CompIHXNotificationSink>*>(wrapper);
    if (carrier && carrier->object())
        carrier->object()->doPortsChanged();
    delete wrapper;
}

int32_t CompIHXNotificationSink::doPortsChanged()
{
    CompIHXInitialise* component = mainComponent();
    if (!component)
        return 1;
    int handled = 0;
    // The proxies are numbered without gaps as far as this loop is concerned: the first null ends
    // it, so a proxy behind an empty place would not be reached.
    for (int i = 0; TInputOutput* proxy = component->inputOutput(i); ++i) {
        proxy->updatePortInformation();
        const QUuid output = proxy->portIdentity(1);
        const QUuid input = proxy->portIdentity(0);
        // The pair holds the input first, although portIdentity numbers the input 0 and the output
        // 1 and the output is read first. The port information is refreshed before either identity
        // is read.
        const QUuid pair[2] = {input, output};
        proxy->selectPorts(pair, i);
        ++handled;
    }
    // The ports selected anew, as Setup's OK selects them: an audition the instrument is no
    // longer known to hold ends, the edit sent back at once where an output port is chosen.
    if (IQuarnVoiceData* data = voiceDataOf(component->console()))
        data->endAudition(AuditionEnd::VoiceChanged);
    // Zero means that at least one proxy was handled: two proxies give 0, none gives 1.
    return handled > 0 ? 0 : 1;
}

// ---------------------------------------------------------------------------------------------
// Property-page list

CompISpecifyPropertyPages::CompISpecifyPropertyPages(IUnknown* outer, const Z_GUID& factoryId,
                                                     bool registerFactory)
    : TComponentObject(outer, factoryId, registerFactory,
                       &answerOwnInterface<CompISpecifyPropertyPages, kIID_ISpecifyPropertyPages>)
{
}

HRESULT CompISpecifyPropertyPages::GetPages(tagCAUUID* pages)
{
    if (!pages)
        return KtResult::OutOfMemory;
    pages->count = 1;
    // The array of one identifier comes from malloc and passes to the caller; nothing here keeps
    // or frees it.
    pages->elements = static_cast<CFUUIDBytes*>(std::malloc(sizeof(CFUUIDBytes)));
    if (!pages->elements)
        return KtResult::OutOfMemory;
    std::memcpy(pages->elements, &CompIPropertyPage::guid, sizeof(CFUUIDBytes));
    return KtResult::Ok;
}
