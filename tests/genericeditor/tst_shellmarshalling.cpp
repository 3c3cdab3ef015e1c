// Host calls carried into the GUI thread: the records, what they keep alive, and the property
// page operations that post them.

#include "appserver.h"
#include "compipersiststream.h"
#include "compipropertypage.h"
#include "editoriprefsquery.h"
#include "guithreadcall.h"
#include "hoststream.h"
#include "marshallers.h"
#include "marshallevent.h"
#include "shellrig.h"

#include <QTest>

#include <atomic>
#include <thread>

namespace {

// A property page made by the factory, with the rig's component handed over.
struct PageRig : ShellRig {
    CompIPropertyPage* page =
        static_cast<CompIPropertyPage*>(static_cast<IPropertyPage*>(MyFactoryFunction(nullptr, pageType())));
    PageRig()
    {
        IUnknown* objects[] = {static_cast<IHXInitialise*>(component)};
        page->SetObjects(1, objects);
    }
    ~PageRig()
    {
        if (page)
            page->Release();
        QCoreApplication::processEvents();
    }
};

CompIPersistStream* persistenceOf(CompIHXInitialise* component)
{
    void* object = nullptr;
    component->QueryInterface(kIID_IPersistStream, &object);
    auto* persistence = static_cast<CompIPersistStream*>(static_cast<IPersistStream*>(object));
    persistence->Release();   // the component keeps it
    return persistence;
}

} // namespace

class TestShellMarshalling : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CAppServer::Instance(); }
    void cleanup() { NS_Shell::setTimeScale(1.0); }

    void pageInfoReportsTheComponentsSize();
    void pageAnswersItsTrivialOperations();
    void moveFromAHostThreadKeepsACopyOfTheRectangle();
    void recordDeletedBeforeItsEventIsSkipped();
    void deletionAskedBeforeTheCallRunsWaitsForIt();
    void recordHoldsItsTargetUntilDeleted();
    void statusCodeAnswers();
    void loadBeforeConnectWaitsForTheConnection();
    void finalPageReleaseFromAHostThreadDeletesItLater();
    void hostCallsWhileTheGuiThreadRuns();
};

void TestShellMarshalling::pageInfoReportsTheComponentsSize()
{
    PageRig rig;
    QCOMPARE(rig.page->GetPageInfo(nullptr), KtResult::InvalidArgument);
    tagPROPPAGEINFO info{};
    QCOMPARE(rig.page->GetPageInfo(&info), KtResult::Ok);
    QCOMPARE(info.size, uint32_t(48));
    QCOMPARE(QString::fromUtf16(info.title), QStringLiteral("KT5/KT7 (Voice)"));
    QCOMPARE(info.width, 996);
    QCOMPARE(info.height, 716);
    QCOMPARE(QString::fromUtf16(info.documentString), QString());
    QCOMPARE(QString::fromUtf16(info.helpFile), QString());
    QCOMPARE(info.helpContext, 0u);
    for (char16_t* text : {info.title, info.documentString, info.helpFile})
        std::free(text);

    const tagRECT moved{100, 50, 1100, 850};
    QCOMPARE(rig.page->Move(&moved), KtResult::Ok);
    QCOMPARE(rig.page->GetPageInfo(&info), KtResult::Ok);
    QCOMPARE(info.width, 1000);
    QCOMPARE(info.height, 800);
    for (char16_t* text : {info.title, info.documentString, info.helpFile})
        std::free(text);
}

void TestShellMarshalling::pageAnswersItsTrivialOperations()
{
    PageRig rig;
    QCOMPARE(rig.page->TranslateAccelerator(nullptr), KtResult::NotImplemented);
    QCOMPARE(rig.page->IsPageDirty(), KtResult::Ok);
    QCOMPARE(rig.page->Apply(), KtResult::Ok);
    QCOMPARE(rig.page->SetPageSite(nullptr), KtResult::Ok);
    // Nothing is shown before the page is activated.
    QCOMPARE(rig.page->Show(1), KtResult::Unexpected);
    // Only a single object is taken as the component.
    IUnknown* two[] = {nullptr, nullptr};
    QCOMPARE(rig.page->SetObjects(2, two), KtResult::Ok);
    QCOMPARE(rig.page->component(), rig.component);
}

void TestShellMarshalling::moveFromAHostThreadKeepsACopyOfTheRectangle()
{
    PageRig rig;
    HRESULT result = -1;
    std::thread host([&] {
        tagRECT rectangle{0, 0, 1000, 800};
        result = rig.page->Move(&rectangle);
        rectangle = tagRECT{0, 0, 1, 1};   // the host reuses its record at once
    });
    host.join();
    QCOMPARE(result, KtResult::Ok);
    // Answered before anything happened; done when the GUI thread runs its events.
    QCOMPARE(rig.component->pageWidth(), 996);
    QCoreApplication::processEvents();
    QCOMPARE(rig.component->pageWidth(), 1000);
    QCOMPARE(rig.component->pageHeight(), 800);
}

void TestShellMarshalling::recordDeletedBeforeItsEventIsSkipped()
{
    PageRig rig;
    const tagRECT rectangle{0, 0, 640, 480};
    auto* record = new IPropertyPage_Move_params(static_cast<IPropertyPage*>(rig.page), &rectangle);
    QCoreApplication::postEvent(CAppServer::MS(),
                                new TMarshallEvent(record, &IPropertyPage_Move_params::marshall));
    delete record;
    QCoreApplication::processEvents();
    QCOMPARE(rig.component->pageWidth(), 996);
}

void TestShellMarshalling::deletionAskedBeforeTheCallRunsWaitsForIt()
{
    // The host thread posts the call and asks for the record's deletion; the pump's pass that
    // delivers only deferred deletions comes before the pass that delivers the call.
    PageRig rig;
    const tagRECT rectangle{0, 0, 640, 480};
    std::thread host([&] { rig.page->Move(&rectangle); });
    host.join();
    QCOMPARE(rig.page->referenceCount(), 2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(rig.page->referenceCount(), 2);
    QCOMPARE(rig.component->pageWidth(), 996);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(rig.component->pageWidth(), 640);
    QCOMPARE(rig.component->pageHeight(), 480);
    // The record went once its call had run.
    QCOMPARE(rig.page->referenceCount(), 1);
}

void TestShellMarshalling::recordHoldsItsTargetUntilDeleted()
{
    PageRig rig;
    QCOMPARE(rig.page->referenceCount(), 1);
    std::thread host([&] { rig.page->Show(0); });
    host.join();
    QCOMPARE(rig.page->referenceCount(), 2);
    // The call runs first, then the record's deferred deletion gives the reference back.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(rig.page->referenceCount(), 1);
}

void TestShellMarshalling::statusCodeAnswers()
{
    PageRig rig;
    auto* record = new IPropertyPage_Show_params(static_cast<IPropertyPage*>(rig.page), 2);
    // On the GUI thread the answer comes at once.
    QCOMPARE(record->statusCode(false), KtResult::Failure);
    // A call that never runs: the waiting form gives up after its limit and answers 0.
    NS_Shell::setTimeScale(0.0002);   // 12 ms
    int32_t waited = -1;
    std::thread host([&] { waited = record->statusCode(false); });
    host.join();
    QCOMPARE(waited, 0);
    // Once the call has run, the result is the call's.
    IPropertyPage_Show_params::marshall(record);
    std::thread again([&] { waited = record->statusCode(true); });
    again.join();
    QCOMPARE(waited, KtResult::Unexpected);   // Show without a window
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(rig.page->referenceCount(), 1);
}

void TestShellMarshalling::loadBeforeConnectWaitsForTheConnection()
{
    // An older chunk without image: channel 1 (stored 0), device 1, no ports.
    constexpr size_t kChunkSize = 280;
    auto* stream = new KtHost::CHostStream(std::vector<uint8_t>(kChunkSize, 0));
    constexpr int kMidiChannel = 519;
    for (const bool connects : {true, false}) {
        stream->rewind();
        {
            ShellRig rig;
            CompIPersistStream* persistence = persistenceOf(rig.component);
            // On the GUI thread, without console, a load is refused.
            QCOMPARE(persistence->Load(stream), KtResult::Failure);
            QCOMPARE(stream->position(), size_t(0));
            HRESULT result = -1;
            std::thread host([&] { result = persistence->Load(stream); });
            host.join();
            QCOMPARE(result, KtResult::Ok);
            // Read and checked at once, and held until the load has taken it.
            QCOMPARE(stream->position(), kChunkSize);
            QCOMPARE(stream->references(), 2);
            // Still no console when it arrives: kept until the connection has made one.
            QCoreApplication::processEvents();
            QCOMPARE(stream->references(), 2);
            QCOMPARE(rig.component->preferences()->getProperty(kMidiChannel), QVariant());
            if (connects) {
                QCOMPARE(rig.connect(), KtResult::Ok);
                QCOMPARE(stream->references(), 1);
                QCOMPARE(rig.component->preferences()->getProperty(kMidiChannel), QVariant(0));
            }
        }
        // A component disposed before it connected gives the stream back.
        QCOMPARE(stream->references(), 1);
    }
    stream->Release();
}

void TestShellMarshalling::finalPageReleaseFromAHostThreadDeletesItLater()
{
    PageRig rig;
    const int before = NS_Shell::liveObjects();
    CompIPropertyPage* page = rig.page;
    rig.page = nullptr;
    ULONG left = 1;
    std::thread host([&] { left = page->Release(); });
    host.join();
    QCOMPARE(left, ULONG(0));
    // The posted removal holds the page.
    QCOMPARE(NS_Shell::liveObjects(), before);
    QCoreApplication::processEvents();
    QCOMPARE(NS_Shell::liveObjects(), before - 1);
}

void TestShellMarshalling::hostCallsWhileTheGuiThreadRuns()
{
    // A host thread posts moves while the GUI thread delivers them and their records' deletions,
    // both at once: every record is taken over, run and freed, and the last move wins.
    PageRig rig;
    constexpr int kCalls = 2000;
    std::atomic<bool> done{false};
    std::thread host([&] {
        for (int i = 1; i <= kCalls; ++i) {
            const tagRECT rectangle{0, 0, 100 + i, 50 + i % 7};
            rig.page->Move(&rectangle);
        }
        done.store(true, std::memory_order_relaxed);
    });
    while (!done.load(std::memory_order_relaxed))
        QCoreApplication::processEvents();
    host.join();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(rig.component->pageWidth(), 100 + kCalls);
    QCOMPARE(rig.component->pageHeight(), 50 + kCalls % 7);
    QCOMPARE(rig.page->referenceCount(), 1);
}

QTEST_MAIN(TestShellMarshalling)
#include "tst_shellmarshalling.moc"
