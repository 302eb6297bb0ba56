// The application icon: embedded in the program in every size a desktop asks for, and carried
// by the main window and by the message boxes without each of them setting it.

#include "Aplikace.h"
#include "Dialogy.h"
#include "ModalDriver.h"
#include "THlavni.h"

#include <QImage>
#include <QTest>
#include <functional>

namespace {

// QIcon has no comparison of its own, so icons are compared as pictures. QImage equality also
// looks at size and pixel format, hence the fixed 32 x 32 and ARGB32 for both sides.
QImage obrazIkony(const QIcon& ikona)
{
    return ikona.pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class TestIkona : public QObject
{
    Q_OBJECT

private slots:
    void velkosti_data();
    void velkosti();
    void oknaNesuIkonu_data();
    void oknaNesuIkonu();
    void hlavneOkno();
};

void TestIkona::velkosti_data()
{
    QTest::addColumn<int>("velkost");
    QTest::newRow("menu 16") << 16;
    QTest::newRow("panel 24") << 24;
    QTest::newRow("title bar 32") << 32;
    QTest::newRow("task switcher 64") << 64;
    QTest::newRow("large 256") << 256;
}

void TestIkona::velkosti()
{
    QFETCH(int, velkost);
    const QImage obraz =
        Aplikace::Ikona().pixmap(QSize(velkost, velkost)).toImage().convertToFormat(QImage::Format_ARGB32);
    // QIcon gives a smaller pixmap rather than scale one up, so an icon lacking the 256 picture
    // would fail here.
    QCOMPARE(obraz.size(), QSize(velkost, velkost));

    // A drawn shape rather than an empty or missing picture: much of it opaque, its corner clear.
    int nepriehladne = 0;
    for (int y = 0; y < obraz.height(); ++y)
        for (int x = 0; x < obraz.width(); ++x)
            if (qAlpha(obraz.pixel(x, y)) == 255)
                ++nepriehladne;
    // The bound follows the area: size 16 needs more than 64 fully opaque pixels, size 256 more
    // than 16384. Half-transparent edge pixels do not count.
    QVERIFY2(nepriehladne > velkost * velkost / 4, qPrintable(QString::number(nepriehladne)));
    QCOMPARE(qAlpha(obraz.pixel(0, 0)), 0);
}

void TestIkona::oknaNesuIkonu_data()
{
    QTest::addColumn<std::function<void()>>("ukaz");
    QTest::newRow("information") << std::function<void()>([] { ZobrazInfo(QStringLiteral("Info")); });
    QTest::newRow("warning") << std::function<void()>(
        [] { ZobrazVarovani(QString(), QStringLiteral("Varovanie")); });
    QTest::newRow("question") << std::function<void()>(
        [] { PolozDotaz(QString(), QStringLiteral("Otázka"), 1); });
    QTest::newRow("generic error report")
        << std::function<void()>([] { ZobrazChybu(QStringLiteral("Chyba")); });
}

void TestIkona::oknaNesuIkonu()
{
    QFETCH(std::function<void()>, ukaz);
    QImage videne;
    // The driver has to exist before ukaz() runs, because the box is read and closed while that
    // call is still going on.
    ModalDriver driver([&videne](QWidget* w) {
        videne = obrazIkony(w->windowIcon());
        w->close();
    });
    ukaz();
    // Checked first, so that a box that never appeared is reported as such and not as a null
    // picture.
    QVERIFY(driver.handled());
    QVERIFY(!videne.isNull());
    QCOMPARE(videne, obrazIkony(Aplikace::Ikona()));
}

void TestIkona::hlavneOkno()
{
    THlavni hlavni(QStringLiteral("/nonexistent/"));
    QCOMPARE(obrazIkony(hlavni.windowIcon()), obrazIkony(Aplikace::Ikona()));
}

int main(int argc, char* argv[])
{
    // QTEST_MAIN would create a plain QApplication; the icon is expected from Aplikace, which must
    // also exist before any pixmap or widget.
    Aplikace app(argc, argv);
    TestIkona test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestIkona.moc"
