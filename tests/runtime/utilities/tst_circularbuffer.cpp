/*
 * Checks a byte ring through its counts, its head and tail positions and the bytes that come out.
 * The first tests use a ring of 8 on one thread, some of them after moving both positions to 6 so
 * that the next few bytes run over the end of the array. The last test lets one thread write and
 * another read at the same time, and compares the numbers received with those sent.
 */
#include "circularbuffer.h"

#include <QTest>
#include <QThread>

#include <cstring>
#include <vector>

class TestCircularBuffer : public QObject {
    Q_OBJECT

private:
    // A ring of 8 with head and tail moved to 6 by a write and a read of 6 bytes.
    static void advanceToSix(CircularBuffer& ring)
    {
        const char six[6] = {};
        QCOMPARE(ring.write(six, 6), 6);
        // Reading without a destination moves the tail past the bytes, which leaves the ring empty
        // with both positions at 6.
        QCOMPARE(ring.read(nullptr, 6), 6);
    }

private Q_SLOTS:
    void newRingIsEmpty()
    {
        CircularBuffer ring(8);
        QCOMPARE(ring.avail(), 0);
        QCOMPARE(ring.space(), 8);
        QCOMPARE(ring.size(), 8);
        char out[4];
        QCOMPARE(ring.read(out, 4), 0);
    }

    void writeStopsAtCapacityAndNeverOverwrites()
    {
        CircularBuffer ring(8);
        const char ten[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        QCOMPARE(ring.write(ten, 10), 8);
        QCOMPARE(ring.write(ten, 1), 0);
        // Eight bytes bring the head round to 0, where the tail still stands. Equal positions
        // therefore mean full here and empty in a new ring, so only avail() and space() tell the
        // two apart.
        QCOMPARE(ring.head(), 0);
        QCOMPARE(ring.tail(), 0);
        QCOMPARE(ring.avail(), 8);
        QCOMPARE(ring.space(), 0);
        char out[8];
        QCOMPARE(ring.read(out, 8), 8);
        QVERIFY(std::memcmp(out, ten, 8) == 0);
        QCOMPARE(ring.avail(), 0);
    }

    void wrappingWriteAndReadKeepOrder()
    {
        CircularBuffer ring(8);
        advanceToSix(ring);
        QCOMPARE(ring.head(), 6);
        QCOMPARE(ring.tail(), 6);
        const char four[4] = {'a', 'b', 'c', 'd'};
        // Two bytes go to places 6 and 7 and two to 0 and 1, so the head ends at 6 + 4 - 8 = 2.
        // The read crosses the end in the same way.
        QCOMPARE(ring.write(four, 4), 4);
        QCOMPARE(ring.head(), 2);
        QCOMPARE(ring.avail(), 4);
        char out[4] = {};
        QCOMPARE(ring.read(out, 4), 4);
        QVERIFY(std::memcmp(out, four, 4) == 0);
        QCOMPARE(ring.tail(), 2);
    }

    void readWithoutDestinationSkipsBytes()
    {
        CircularBuffer ring(8);
        const char bytes[5] = {1, 2, 3, 4, 5};
        ring.write(bytes, 5);
        QCOMPARE(ring.read(nullptr, 3), 3);
        QCOMPARE(ring.tail(), 3);
        QCOMPARE(ring.avail(), 2);
        char out[2];
        // Asks for more than is left. Only the two remaining bytes are copied, so the array of two
        // is large enough.
        QCOMPARE(ring.read(out, 5), 2);
        QCOMPARE(out[0], char(4));
        QCOMPARE(out[1], char(5));
    }

    void contiguous_data()
    {
        QTest::addColumn<bool>("movedToSix");
        QTest::addColumn<int>("written");
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("expectedOffset"); // from the array's start; -1: null

        QTest::newRow("empty ring, zero bytes") << false << 0 << 0 << 0;
        QTest::newRow("fewer available than asked") << false << 2 << 3 << -1;
        QTest::newRow("all before the end") << false << 3 << 3 << 0;
        // The three bytes lie at 6, 7 and 0, so no single run holds them and the answer is null.
        // The next row asks for just the two at 6 and 7 and gets offset 6.
        QTest::newRow("would wrap") << true << 3 << 3 << -1;
        QTest::newRow("up to the end") << true << 3 << 2 << 6;
    }
    void contiguous()
    {
        QFETCH(bool, movedToSix);
        QFETCH(int, written);
        QFETCH(int, asked);
        QFETCH(int, expectedOffset);

        CircularBuffer ring(8);
        if (movedToSix)
            advanceToSix(ring);
        const char bytes[8] = {};
        ring.write(bytes, written);
        const int availableBefore = ring.avail();
        // Asking for zero bytes gives the address at the tail, even in an empty ring. Taking the
        // tail off again yields the start of the array, from which the expected offsets count.
        auto* first = static_cast<char*>(ring.contiguous(0));
        QVERIFY(first);
        char* base = first - ring.tail();
        void* got = ring.contiguous(asked);
        QCOMPARE(got, expectedOffset < 0 ? nullptr : static_cast<void*>(base + expectedOffset));
        // Looking at the bytes must not consume them.
        QCOMPARE(ring.avail(), availableBefore);
    }

    // One writer thread streams a numbered sequence through a small ring to one reader thread.
    // Each side gives the processor away whenever the ring is full or empty, so on a busy machine
    // every wrap may cost a time slice: the count keeps a few thousand wraps, which the
    // interleavings need, and stays short beside a build.
    void streamsBetweenOneWriterAndOneReaderWithoutLossOrDuplicates()
    {
        constexpr uint32_t kCount = 40000;
        CircularBuffer ring(61); // not a multiple of the record size: records wrap mid-way
        std::vector<uint32_t> received;
        received.reserve(kCount);

        QThread* writer = QThread::create([&ring] {
            for (uint32_t n = 0; n < kCount;) {
                uint8_t record[4];
                std::memcpy(record, &n, 4);
                int done = 0;
                while (done < 4) {
                    // A write may take only part of the record when the ring is nearly full. The
                    // count in done resumes at the first byte not yet taken, so the record goes
                    // out whole and in order.
                    done += ring.write(record + done, 4 - done);
                    if (done < 4)
                        QThread::yieldCurrentThread();
                }
                ++n;
            }
        });
        QThread* reader = QThread::create([&ring, &received] {
            uint8_t record[4];
            int have = 0;
            while (received.size() < kCount) {
                // The reader collects pieces in the same way: with 3 bytes in hand it asks for 1
                // more, and a number is stored only once all 4 have come.
                have += ring.read(record + have, 4 - have);
                if (have == 4) {
                    uint32_t n;
                    std::memcpy(&n, record, 4);
                    received.push_back(n);
                    have = 0;
                } else {
                    QThread::yieldCurrentThread();
                }
            }
        });
        writer->start();
        reader->start();
        // Both threads must have ended before the vector is read here, since until then it belongs
        // to the reader alone.
        QVERIFY(writer->wait());
        QVERIFY(reader->wait());
        delete writer;
        delete reader;

        QCOMPARE(received.size(), size_t(kCount));
        // Record i must hold the number i, so a lost, doubled or swapped record shows at the first
        // place where the two differ.
        for (uint32_t i = 0; i < kCount; ++i)
            if (received[i] != i)
                QFAIL(qPrintable(QStringLiteral("record %1 arrived as %2").arg(i).arg(received[i])));
        QCOMPARE(ring.avail(), 0);
    }
};

QTEST_GUILESS_MAIN(TestCircularBuffer)
#include "tst_circularbuffer.moc"
