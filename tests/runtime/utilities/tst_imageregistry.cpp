/*
 * Checks the order in which CImageRegistry finds a picture: its own images first, then the added
 * registries in the order they were added. Pictures are told apart by their width alone. The
 * default registry is shared by the tests, so each one leaves it without the libraries and
 * pictures it put in.
 */
#include "imageregistry.h"

#include <QTest>

using NS_Utilities::CImageRegistry;

namespace {

QImage sized(int width)
{
    QImage image(width, 1, QImage::Format_RGB32);
    image.fill(Qt::black);
    return image;
}

// A library's registry: makes its one picture on first request and keeps it.
class LibraryImages : public CImageRegistry {
public:
    explicit LibraryImages(QString n, int w) : name(std::move(n)), width(w) {}
    QString name;
    int width;
    int made = 0;
    QImage data(const QString& requested) override
    {
        // Asking the base class first is what keeps "made" at 1; a null image means the picture is
        // not stored yet.
        QImage known = CImageRegistry::data(requested);
        if (!known.isNull() || requested != name)
            return known;
        ++made;
        setImage(requested, sized(width));
        return CImageRegistry::data(requested);
    }
};

} // namespace

class TestImageRegistry : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void lookupOrder()
    {
        CImageRegistry* registry = CImageRegistry::defaultRegistry();
        LibraryImages first(QStringLiteral("knob.png"), 2);
        LibraryImages second(QStringLiteral("knob.png"), 3);
        registry->addRegistry(&first);
        registry->addRegistry(&second);
        // Adding a registry twice must not enter it twice, or the single removal below would leave
        // it in front of the second.
        registry->addRegistry(&first);
        QCOMPARE(CImageRegistry::pixmap(QStringLiteral("knob.png")).width(), 2);
        registry->setImage(QStringLiteral("knob.png"), sized(7));
        QCOMPARE(CImageRegistry::pixmap(QStringLiteral("knob.png")).width(), 7);
        // A null image takes the registry's own entry away, so the lookup reaches the libraries
        // again.
        registry->setImage(QStringLiteral("knob.png"), QImage());
        registry->removeRegistry(&first);
        QCOMPARE(CImageRegistry::pixmap(QStringLiteral("knob.png")).width(), 3);
        registry->removeRegistry(&second);
        // Removing a registry that is no longer there is expected to do nothing.
        registry->removeRegistry(&second);
        QVERIFY(CImageRegistry::pixmap(QStringLiteral("knob.png")).isNull());
    }

    void libraryMakesEachPictureOnce()
    {
        LibraryImages library(QStringLiteral("fader.png"), 4);
        CImageRegistry::defaultRegistry()->addRegistry(&library);
        QCOMPARE(CImageRegistry::pixmap(QStringLiteral("fader.png")).width(), 4);
        QCOMPARE(CImageRegistry::pixmap(QStringLiteral("fader.png")).width(), 4);
        QCOMPARE(library.made, 1);
        QVERIFY(CImageRegistry::pixmap(QStringLiteral("other.png")).isNull());
        QVERIFY(CImageRegistry::defaultRegistry()->data(QString()).isNull());
        CImageRegistry::defaultRegistry()->removeRegistry(&library);
    }

    void unloadedLibraryLeavesTheDefaultRegistry()
    {
        {
            LibraryImages library(QStringLiteral("button.png"), 5);
            CImageRegistry::defaultRegistry()->addRegistry(&library);
            // No removeRegistry call follows: the end of the block destroys the library, and that
            // alone must take it out, or the next lookup would use a dead object.
            QVERIFY(!CImageRegistry::pixmap(QStringLiteral("button.png")).isNull());
        }
        QVERIFY(CImageRegistry::pixmap(QStringLiteral("button.png")).isNull());
    }
};

QTEST_MAIN(TestImageRegistry)
#include "tst_imageregistry.moc"
