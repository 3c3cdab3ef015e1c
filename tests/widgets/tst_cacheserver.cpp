// The image data cache: a window that is a cache server hands the first button's cut frames to
// later buttons of the same name (their own data is deleted); unnamed buttons, buttons with
// several image categories and buttons without a server keep their own data; insert keeps one
// record per key, counts its users and survives two threads inserting at once.

#include "cacheserver.h"
#include "controltestsupport.h"
#include "onoffbutton.h"

#include <QTest>

#include <atomic>
#include <thread>

namespace {

using NS_ControlTests::colouredStrip;
using NS_ControlTests::shownColour;

class CacheWindow : public QWidget, public TCacheServer {
public:
    CacheWindow() { setWindowTitle(QStringLiteral("Cache window")); }
};

// Counts its destructions, to see which record the server deleted.
struct CountedData : TCachedData {
    explicit CountedData(std::atomic<int>* deletions) : deleted(deletions) {}
    ~CountedData() override { ++*deleted; }
    std::atomic<int>* deleted;
};

const QColor kOn(0, 200, 0);
const QColor kOff(200, 0, 0);

COnOffButton* makeButton(QWidget* parent, const char* name, int categories = 1)
{
    auto* button = new COnOffButton(parent, name);
    button->setCombinedImage(colouredStrip(QSize(20, 10), {kOn, kOff}, categories));
    button->setnSubImages(2);
    button->setnImageCategories(categories);
    return button;
}

} // namespace

class TestCacheServer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void buttonsOfOneNameShareTheirFrames();
    void buttonsKeepTheirOwnData_data();
    void buttonsKeepTheirOwnData();
    void findsTheNearestServer();
    void insertKeepsOneRecordPerKey();
    void insertFromTwoThreads();
};

void TestCacheServer::buttonsOfOneNameShareTheirFrames()
{
    CacheWindow window;
    auto* panel = new QWidget(&window);
    COnOffButton* first = makeButton(panel, "lamp");
    COnOffButton* second = makeButton(panel, "lamp");
    const auto* secondOwn = second->privateData();
    window.show();
    QVERIFY(first->sharesPrivateData());
    QVERIFY(second->sharesPrivateData());
    QCOMPARE(second->privateData(), first->privateData());
    QVERIFY(secondOwn != first->privateData());
    QCOMPARE(first->privateData()->refCount, 2);
    QVERIFY(first->privateData()->key.isEmpty());
    // Cut once, by the first; the second shows the same frames at the same size.
    QCOMPARE(second->size(), QSize(20, 10));
    QCOMPARE(shownColour(second), kOff);
    second->setChecked(true);
    QCOMPARE(shownColour(second), kOn);
    // The buttons go before the server, which then deletes the shared record.
    delete panel;
}

void TestCacheServer::buttonsKeepTheirOwnData_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("categories");
    QTest::addColumn<bool>("server");
    QTest::newRow("no name") << QByteArray() << 1 << true;
    QTest::newRow("several categories") << QByteArray("lamp") << 2 << true;
    QTest::newRow("no server") << QByteArray("lamp") << 1 << false;
}

void TestCacheServer::buttonsKeepTheirOwnData()
{
    QFETCH(QByteArray, name);
    QFETCH(int, categories);
    QFETCH(bool, server);
    QWidget plain;
    CacheWindow cache;
    QWidget* window = server ? static_cast<QWidget*>(&cache) : &plain;
    const char* n = name.isEmpty() ? nullptr : name.constData();
    COnOffButton* first = makeButton(window, n, categories);
    COnOffButton* second = makeButton(window, n, categories);
    window->show();
    QVERIFY(!first->sharesPrivateData());
    QVERIFY(!second->sharesPrivateData());
    QVERIFY(first->privateData() != second->privateData());
    QVERIFY(second->privateData()->key.isEmpty());
    QCOMPARE(shownColour(second), kOff);
}

void TestCacheServer::findsTheNearestServer()
{
    CacheWindow outer;
    auto* inner = new CacheWindow;
    inner->setParent(&outer);
    inner->setWindowTitle(QStringLiteral("Inner"));
    auto* leaf = new QWidget(inner);
    QString caption = QStringLiteral("unchanged");
    QCOMPARE(TCacheServer::FindCacheServer(leaf, &caption), static_cast<TCacheServer*>(inner));
    QCOMPARE(caption, QStringLiteral("Inner"));
    QCOMPARE(TCacheServer::FindCacheServer(&outer, nullptr), static_cast<TCacheServer*>(&outer));

    QWidget plain;
    auto* child = new QWidget(&plain);
    caption = QStringLiteral("unchanged");
    QCOMPARE(TCacheServer::FindCacheServer(child, &caption), nullptr);
    QCOMPARE(caption, QStringLiteral("unchanged"));
    QCOMPARE(TCacheServer::FindCacheServer(nullptr, &caption), nullptr);
}

void TestCacheServer::insertKeepsOneRecordPerKey()
{
    std::atomic<int> deleted{0};
    {
        TCacheServer server;
        QCOMPARE(server.insert(QStringLiteral("a"), nullptr), nullptr);
        auto* first = new CountedData(&deleted);
        first->key = QStringLiteral("a");
        QCOMPARE(server.insert(QStringLiteral("a"), first), first);
        QCOMPARE(first->refCount, 1);
        QVERIFY(first->key.isEmpty());
        QCOMPARE(server.insert(QStringLiteral("a"), new CountedData(&deleted)), first);
        QCOMPARE(deleted.load(), 1);
        QCOMPARE(first->refCount, 2);
        // The same record offered again is kept, not deleted.
        QCOMPARE(server.insert(QStringLiteral("a"), first), first);
        QCOMPARE(first->refCount, 3);
        QCOMPARE(deleted.load(), 1);
        auto* other = new CountedData(&deleted);
        QCOMPARE(server.insert(QStringLiteral("b"), other), other);
        QCOMPARE(other->refCount, 1);
    }
    QCOMPARE(deleted.load(), 3); // the server took its two records with it
}

// Run under ThreadSanitizer as well.
void TestCacheServer::insertFromTwoThreads()
{
    std::atomic<int> deleted{0};
    constexpr int kRounds = 2000;
    QList<TCachedData*> results[2];
    {
        TCacheServer server;
        const auto inserter = [&](int side) {
            for (int i = 0; i < kRounds; ++i)
                results[side].append(
                    server.insert(QString::number(i % 100), new CountedData(&deleted)));
        };
        std::thread one(inserter, 0);
        std::thread two(inserter, 1);
        one.join();
        two.join();
        QCOMPARE(results[0], results[1]); // one record per key, whoever came first
        QCOMPARE(deleted.load(), 2 * kRounds - 100);
        for (int key = 0; key < 100; ++key)
            QCOMPARE(results[0].at(key)->refCount, 2 * kRounds / 100);
    }
    QCOMPARE(deleted.load(), 2 * kRounds);
}

QTEST_MAIN(TestCacheServer)
#include "tst_cacheserver.moc"
