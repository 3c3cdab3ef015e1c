// The shell's small host interfaces: the services (recall bridge, error texts, image URLs,
// recall features with and without a console), the notification sink (the ports-changed message
// on the GUI thread and from a host thread, other messages) and the property-page list.
// The ports-changed message also runs against a host with MIDI port tables (midirig.h), whose
// ports move, vanish and come back between messages.

#include "appserver.h"
#include "hostinterfaces.h"
#include "hostservices.h"
#include "resultcodes.h"
#include "midirig.h"
#include "shellrig.h"

#include <QTest>
#include <QUrl>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The host's progress handler; records what the console reports.
class RecordingProgressHandler : public IHXClientProgressHandler {
public:
    HRESULT QueryInterface(REFIID, void** object) override
    {
        if (object)
            *object = nullptr;
        return KtResult::NoInterface;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT HXProgress(ULONG, ULONG current, ULONG, const char16_t* text) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        texts << QString::number(current) + QLatin1Char(' ') + QString::fromUtf16(text);
        return KtResult::Ok;
    }
    HRESULT HXCompleted(ULONG, HRESULT) override { return KtResult::Ok; }

    std::mutex mutex;
    QStringList texts;
};

template <class Interface>
Interface* queryInterface(CompIHXInitialise* component, const CFUUIDBytes& iid)
{
    void* object = nullptr;
    if (component->QueryInterface(iid, &object) != KtResult::Ok)
        return nullptr;
    return static_cast<Interface*>(object);
}

// Takes a malloc'ed UTF-16 text of the shell.
QString take(char16_t* text)
{
    const QString out = text ? QString::fromUtf16(text) : QString();
    std::free(text);
    return out;
}

tagHXMSG message(const CFUUIDBytes& id)
{
    tagHXMSG out{};
    out.id = id;
    out.size = sizeof out;
    return out;
}

constexpr CFUUIDBytes kOtherMessage = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,
                                       0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10};

} // namespace

class TestHostServices : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        CAppServer::Instance();
        TInputOutput::setPortRefreshPause(std::chrono::milliseconds(0));
    }

    void withoutConsoleRecallIsRefusedAndTheShellNamesItsFeatures();
    void withConsoleTheConsoleAnswers();
    void errorCodesAreSignedDecimal_data();
    void errorCodesAreSignedDecimal();
    void imageUrlsFillWhatIsAskedFor_data();
    void imageUrlsFillWhatIsAskedFor();
    void portsChangedUpdatesEveryPortPair();
    void portsChangedFromAHostThreadIsAnsweredAtOnceAndRunsOnTheGuiThread();
    void portsChangedReselectsThePortsByIdentity_data();
    void portsChangedReselectsThePortsByIdentity();
    void otherMessagesGoToTheConsole();
    void propertyPageListNamesThePage();
    void stressHostThreadsNotifyAndAskWhileTheGuiThreadRuns();
};

void TestHostServices::withoutConsoleRecallIsRefusedAndTheShellNamesItsFeatures()
{
    ShellRig rig;
    auto* services = queryInterface<IHXServices>(rig.component, kIID_IHXServices);
    QVERIFY(services);
    RecordingProgressHandler handler;
    QCOMPARE(services->HXRecall(true, &handler, 0), KtResult::Unexpected);
    QCOMPARE(services->HXTerminateRecall(), KtResult::Unexpected);
    QVERIFY(handler.texts.isEmpty());

    ULONG first = 9, third = 9, fifth = 9;
    bool flag = true;
    char16_t* names = nullptr;
    QCOMPARE(services->HXRecallFeatureSet(&first, &names, &third, &flag, &fifth), KtResult::Ok);
    QCOMPARE(take(names), QStringLiteral("All;Current"));
    QCOMPARE(first, 1u);
    QCOMPARE(third, 0u);
    QCOMPARE(flag, false);
    QCOMPARE(fifth, 0u);
    QCOMPARE(services->HXRecallFeatureSet(nullptr, nullptr, nullptr, nullptr, nullptr),
             KtResult::Ok);
    services->Release();
}

void TestHostServices::withConsoleTheConsoleAnswers()
{
    ShellRig rig;
    QCOMPARE(rig.connect(), KtResult::Ok);
    auto* services = queryInterface<IHXServices>(rig.component, kIID_IHXServices);
    QVERIFY(services);

    ULONG first = 9, third = 9, fifth = 9;
    bool flag = true;
    char16_t* names = nullptr;
    QCOMPARE(services->HXRecallFeatureSet(&first, &names, &third, &flag, &fifth), KtResult::Ok);
    QCOMPARE(take(names), QStringLiteral("All;Current;Normal User 1;Normal User 2;Drum User"));
    QCOMPARE(first, 0xFFFFFFFFu);
    QCOMPARE(third, 0u);
    QCOMPARE(flag, false);
    QCOMPARE(fifth, 1u);

    // No port of the host is selected: the console says so through the handler.
    RecordingProgressHandler handler;
    QCOMPARE(services->HXRecall(false, &handler, 1), KtResult::Failure);
    QCOMPARE(handler.texts, QStringList{QStringLiteral("0 KT5/KT7 Editor ports are not setup!")});
    // Cancelling answers the cancelled code also when nothing runs.
    QCOMPARE(services->HXTerminateRecall(), KtResult::Cancelled);
    services->Release();
}

void TestHostServices::errorCodesAreSignedDecimal_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("failure") << int(0x80000008u) << "-2147483640";
    QTest::newRow("receive time-out") << 1460 << "1460";
    QTest::newRow("zero") << 0 << "0";
}

void TestHostServices::errorCodesAreSignedDecimal()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    ShellRig rig;
    auto* services = queryInterface<IHXServices>(rig.component, kIID_IHXServices);
    QVERIFY(services);
    char16_t* out = nullptr;
    QCOMPARE(services->HXTranslateErrorCode(code, &out), KtResult::Ok);
    QCOMPARE(take(out), text);
    QCOMPARE(services->HXTranslateErrorCode(code, nullptr), KtResult::Unexpected);
    services->Release();
}

void TestHostServices::imageUrlsFillWhatIsAskedFor_data()
{
    QTest::addColumn<bool>("askOff");
    QTest::addColumn<bool>("askOn");
    QTest::newRow("both") << true << true;
    QTest::newRow("off only") << true << false;
    QTest::newRow("on only") << false << true;
}

void TestHostServices::imageUrlsFillWhatIsAskedFor()
{
    QFETCH(bool, askOff);
    QFETCH(bool, askOn);
    ShellRig rig;
    auto* services = queryInterface<IHXServices>(rig.component, kIID_IHXServices);
    QVERIFY(services);
    char16_t* off = nullptr;
    char16_t* on = nullptr;
    QCOMPARE(services->HXImageURL(askOff ? &off : nullptr, askOn ? &on : nullptr), KtResult::Ok);
    const QString folder = CompIHXServices::moduleLocation();
    QVERIFY(!folder.isEmpty());
    QCOMPARE(take(off), askOff ? QStringLiteral("file://") + folder + "/image_off.png" : QString());
    QCOMPARE(take(on), askOn ? QStringLiteral("file://") + folder + "/image_on.png" : QString());
    services->Release();
}

// Every port pair reads the host's port lists again and selects its ports again: answered 0
// once there is a pair, 1 before the connection made any.
void TestHostServices::portsChangedUpdatesEveryPortPair()
{
    ShellRig rig;
    auto* sink = queryInterface<IHXNotificationSink>(rig.component, kIID_IHXNotificationSink);
    QVERIFY(sink);
    QCOMPARE(sink->HXNotify(message(kHXMSG_PortsChanged)), 1);
    QCOMPARE(rig.connect(), KtResult::Ok);
    QVERIFY(rig.component->inputOutput(0));
    QCOMPARE(sink->HXNotify(message(kHXMSG_PortsChanged)), 0);
    sink->Release();
}

void TestHostServices::portsChangedFromAHostThreadIsAnsweredAtOnceAndRunsOnTheGuiThread()
{
    ShellRig rig;
    QCOMPARE(rig.connect(), KtResult::Ok);
    auto* sink = queryInterface<IHXNotificationSink>(rig.component, kIID_IHXNotificationSink);
    QVERIFY(sink);
    int32_t answer = -1;
    std::thread host([&] { answer = sink->HXNotify(message(kHXMSG_PortsChanged)); });
    host.join(); // the GUI thread has not run: the host thread did not wait for it
    QCOMPARE(answer, 1);
    // The posted work runs on the GUI thread and frees its carrier.
    QCoreApplication::processEvents();
    sink->Release();
}

void TestHostServices::portsChangedReselectsThePortsByIdentity_data()
{
    QTest::addColumn<bool>("fromHostThread");
    QTest::newRow("on the GUI thread") << false;
    QTest::newRow("from a host thread") << true;
}

// The host's tables change under a selected pair (In A 3 -> 11, Out C gone, then Out C back as
// 13): after each message the pair has read the tables again, finds its ports by identity at
// their new index, lets go of a vanished port and connects it again once it is back.
void TestHostServices::portsChangedReselectsThePortsByIdentity()
{
    QFETCH(bool, fromHostThread);
    MidiRig rig;
    QCOMPARE(rig.connect(), KtResult::Ok);
    TInputOutput* pair = rig.pair();
    QVERIFY(pair);
    rig.select(pair, kInA, kOutC);
    QCOMPARE(rig.host->takeCalls().size(), qsizetype(2));
    QVERIFY(pair->listensTo(3));
    auto* sink = queryInterface<IHXNotificationSink>(rig.shell.component, kIID_IHXNotificationSink);
    QVERIFY(sink);
    const auto notify = [&] {
        if (!fromHostThread)
            return sink->HXNotify(message(kHXMSG_PortsChanged));
        int32_t answer = -1;
        std::thread host([&] { answer = sink->HXNotify(message(kHXMSG_PortsChanged)); });
        host.join();
        // The tables are read again only when the GUI thread runs the posted work.
        QCoreApplication::processEvents();
        return answer;
    };
    const uint8_t note[3] = {0x90, 0x3C, 0x40};
    const auto sentTo = [&]() -> int64_t {
        rig.output->take();
        if (!pair->write(3, note))
            return -1;
        const auto sent = rig.output->take();
        return sent.size() == 1 ? int64_t(sent[0].event.port) : -2;
    };
    const int32_t answered = fromHostThread ? 1 : 0;

    // The input port moved to another index; the output port vanished.
    rig.host->inputs = {{5, kInB, QStringLiteral("In B")}, {11, kInA, QStringLiteral("In A")}};
    rig.host->outputs = {{9, kOutD, QStringLiteral("Out D")}};
    QCOMPARE(notify(), answered);
    QCOMPARE(pair->portIdentity(TInputOutput::kInput), kInA);
    QVERIFY(pair->listensTo(11));
    QVERIFY(!pair->listensTo(3));
    QCOMPARE(pair->plugs(false).value(kInA), QStringLiteral("11;In A"));
    QCOMPARE(pair->numberOfPlugs(true), 1);
    // Only the vanished port is let go; the moved one stays connected without a call.
    QList<PortCall> calls = rig.host->takeCalls();
    QCOMPARE(calls.size(), qsizetype(1));
    QCOMPARE(calls[0].action, int32_t(kHXPortDisconnect));
    QCOMPARE(calls[0].port, kOutC);
    QCOMPARE(calls[0].pairIndex, -1);
    QCOMPARE(sentTo(), int64_t(-1));

    // The vanished port is back at a new index: it is connected again and carries the output.
    rig.host->outputs = {{9, kOutD, QStringLiteral("Out D")}, {13, kOutC, QStringLiteral("Out C")}};
    QCOMPARE(notify(), answered);
    calls = rig.host->takeCalls();
    QCOMPARE(calls.size(), qsizetype(1));
    QCOMPARE(calls[0].action, int32_t(kHXPortConnect));
    QCOMPARE(calls[0].port, kOutC);
    QCOMPARE(sentTo(), int64_t(13));
    QVERIFY(pair->listensTo(11));

    // Every port gone: nothing is heard or sent, both ports are let go.
    rig.host->inputs.clear();
    rig.host->outputs.clear();
    QCOMPARE(notify(), answered);
    calls = rig.host->takeCalls();
    QCOMPARE(calls.size(), qsizetype(2));
    QCOMPARE(calls[0].action, int32_t(kHXPortDisconnect));
    QCOMPARE(calls[0].port, kOutC);
    QCOMPARE(calls[1].action, int32_t(kHXPortDisconnect));
    QCOMPARE(calls[1].port, kInA);
    QVERIFY(!pair->listensTo(11));
    QCOMPARE(sentTo(), int64_t(-1));
    sink->Release();
}

void TestHostServices::otherMessagesGoToTheConsole()
{
    ShellRig rig;
    auto* sink = queryInterface<IHXNotificationSink>(rig.component, kIID_IHXNotificationSink);
    QVERIFY(sink);
    QCOMPARE(sink->HXNotify(message(kOtherMessage)), 1);
    QCOMPARE(rig.connect(), KtResult::Ok);
    QCOMPARE(sink->HXNotify(message(kOtherMessage)), 1);
    sink->Release();
}

void TestHostServices::propertyPageListNamesThePage()
{
    ShellRig rig;
    auto* pages = queryInterface<ISpecifyPropertyPages>(rig.component, kIID_ISpecifyPropertyPages);
    QVERIFY(pages);
    QCOMPARE(pages->GetPages(nullptr), KtResult::OutOfMemory);
    tagCAUUID list{};
    QCOMPARE(pages->GetPages(&list), KtResult::Ok);
    QCOMPARE(list.count, 1u);
    QVERIFY(list.elements);
    const QByteArray expected = QByteArray::fromHex("05668045E15941779E37A044C047450D");
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(list.elements), 16), expected);
    std::free(list.elements);
    pages->Release();
}

// Host threads send ports-changed messages and ask for the recall features and error texts
// while the GUI thread reselects the ports (run it under ThreadSanitizer too).
void TestHostServices::stressHostThreadsNotifyAndAskWhileTheGuiThreadRuns()
{
    ShellRig rig;
    QCOMPARE(rig.connect(), KtResult::Ok);
    auto* sink = queryInterface<IHXNotificationSink>(rig.component, kIID_IHXNotificationSink);
    auto* services = queryInterface<IHXServices>(rig.component, kIID_IHXServices);
    QVERIFY(sink && services);
    std::atomic<int> running{3};
    std::atomic<int> wrong{0};
    std::vector<std::thread> hosts;
    for (int h = 0; h < 3; ++h) {
        hosts.emplace_back([&, h] {
            for (int i = 0; i < 200; ++i) {
                if (sink->HXNotify(message(kHXMSG_PortsChanged)) != 1)
                    ++wrong;
                char16_t* names = nullptr;
                if (services->HXRecallFeatureSet(nullptr, &names, nullptr, nullptr, nullptr)
                        != KtResult::Ok
                    || take(names).isEmpty())
                    ++wrong;
                char16_t* text = nullptr;
                if (services->HXTranslateErrorCode(h * 1000 + i, &text) != KtResult::Ok
                    || take(text) != QString::number(h * 1000 + i))
                    ++wrong;
            }
            --running;
        });
    }
    while (running.load() > 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    for (std::thread& host : hosts)
        host.join();
    QCoreApplication::processEvents();
    QCOMPARE(wrong.load(), 0);
    QCOMPARE(sink->HXNotify(message(kHXMSG_PortsChanged)), 0);
    services->Release();
    sink->Release();
}

QTEST_MAIN(TestHostServices)
#include "tst_hostservices.moc"
