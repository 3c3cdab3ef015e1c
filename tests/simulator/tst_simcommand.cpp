// The simulator command: hexadecimal lines in, reply lines out, faults from its options.

#include <QProcess>
#include <QTest>

// Runs the simulator command as a child process and checks its exit code and, for the data rows,
// its standard output. A row holds the options, the bytes for standard input, the number of reply
// lines and the first line; the installation folder goes last on the command line. The input is
// closed before waiting for the end, and the whole output is read once the process has finished.
// The unknown-fault case sends no input and looks at the exit code alone.
class TestSimCommand : public QObject {
    Q_OBJECT

private slots:
    void answersHexLines_data();
    void answersHexLines();
    void refusesUnknownFault();
};

void TestSimCommand::answersHexLines_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QByteArray>("first");
    QTest::newRow("identity") << QStringList() << QByteArray("F0 7E 7F 06 01 F7 # who is there\n") << 1
                              << QByteArray("F0 7E 00 06 02 43 00 41 34 06 00 00 00 7F F7");
    QTest::newRow("device and family") << QStringList {"--device", "2", "--family", "33"}
                                       << QByteArray("f07e7f0601f7\n") << 1
                                       << QByteArray("F0 7E 02 06 02 43 00 41 33 06 00 00 00 7F F7");
    // 23 lines are a header dump, 21 data blocks and a footer dump. The checksum 6D follows from
    // the address: 0E + 00 + 05 is 19, and 128 - 19 is 109, or 6D.
    QTest::newRow("voice request") << QStringList() << QByteArray("F043207F000E0005F7\n") << 23
                                   << QByteArray("F0 43 00 7F 00 00 00 0E 00 05 6D F7");
    // The fault has a count of one, so the first reply loses a block and the second is whole: 22 +
    // 23 = 45 lines.
    QTest::newRow("missing block") << QStringList {"--fault", "missing=1"}
                                   << QByteArray("F043207F000E0005F7\nF043207F000E0005F7\n") << 45
                                   << QByteArray("F0 43 00 7F 00 00 00 0E 00 05 6D F7");
    QTest::newRow("silence") << QStringList {"--fault", "silence"} << QByteArray("F07E7F0601F7\n") << 0
                             << QByteArray();
}

void TestSimCommand::answersHexLines()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, input);
    QFETCH(int, lines);
    QFETCH(QByteArray, first);
    QProcess command;
    command.start(QStringLiteral(KT_SIMULATOR_COMMAND), options << QStringLiteral(KT_INSTALLATION_DIR));
    QVERIFY(command.waitForStarted(-1));
    command.write(input);
    // Gives the command its end of input; a command that reads until then would otherwise never
    // finish, and the wait below has no time limit.
    command.closeWriteChannel();
    QVERIFY(command.waitForFinished(-1));
    QCOMPARE(command.exitCode(), 0);
    // Splitting output without a newline still yields one empty piece, so taking the last piece
    // also works for the silent row.
    QList<QByteArray> out = command.readAllStandardOutput().split('\n');
    QCOMPARE(out.takeLast(), QByteArray());   // every line ends with a newline
    QCOMPARE(out.size(), lines);
    if (lines > 0)
        QCOMPARE(out.first(), first);
}

void TestSimCommand::refusesUnknownFault()
{
    QProcess command;
    command.start(QStringLiteral(KT_SIMULATOR_COMMAND),
                  {QStringLiteral("--fault"), QStringLiteral("loud"), QStringLiteral(KT_INSTALLATION_DIR)});
    QVERIFY(command.waitForFinished(-1));
    QCOMPARE(command.exitCode(), 2);
}

QTEST_GUILESS_MAIN(TestSimCommand)
#include "tst_simcommand.moc"
