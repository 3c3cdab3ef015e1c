// The selector list leaves Return and Enter to its dialog, whose default button then acts;
// every other key still moves through the list. The list does not activate its entry on
// Return as well: the default button is the one thing that acts.
#include "zlistbox.h"

#include <QDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

class TestZListBox : public QObject {
    Q_OBJECT
private slots:
    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("row");
        QTest::newRow("Return") << int(Qt::Key_Return) << true << 0;
        QTest::newRow("Enter") << int(Qt::Key_Enter) << true << 0;
        QTest::newRow("Down") << int(Qt::Key_Down) << false << 1;
    }
    void keys()
    {
        QFETCH(int, key);
        QFETCH(bool, accepted);
        QFETCH(int, row);
        QDialog dialog;
        auto* list = new ZListBox(&dialog, "VoiceListBox");
        list->addItems({"one", "two", "three"});
        list->setCurrentRow(0);
        auto* ok = new QPushButton("OK", &dialog);
        ok->setDefault(true);
        connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(list);
        layout->addWidget(ok);
        QSignalSpy acceptSpy(&dialog, &QDialog::accepted);
        QSignalSpy activated(list, &QListWidget::activated);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        list->setFocus();

        QTest::keyClick(list, Qt::Key(key));
        QCOMPARE(acceptSpy.count() == 1, accepted);
        QCOMPARE(list->currentRow(), row);
        QCOMPARE(activated.count(), 0);
        QCOMPARE(list->objectName(), QStringLiteral("VoiceListBox"));
    }
};

QTEST_MAIN(TestZListBox)
#include "tst_zlistbox.moc"
