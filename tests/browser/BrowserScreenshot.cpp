// Shows the data browser on a database and saves a screenshot of each page with ImageMagick's
// import, for a person to look at. Run under a real X server: tests/browser/screenshots.sh.

#include "DataSet.h"
#include "TZobrazeniDat.h"
#include "TestHost.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QProcess>
#include <QTest>
#include <cstdio>
#include <cstdlib>

namespace {

// Crops the window out of a picture of the whole screen, which is how its frame gets in; anything
// lying over the window would be in it too.
bool snimek(const QWidget& okno, const QString& soubor)
{
    // import works in the screen's pixels, the window's geometry in Qt's scaled ones.
    const qreal dpr = okno.devicePixelRatioF();
    const QRect g = okno.frameGeometry();
    // At a ratio of 1.5 a window of 640x480 at 100,50 becomes the area 960x720+150+75.
    const QRect r(qRound(g.x() * dpr), qRound(g.y() * dpr), qRound(g.width() * dpr),
                  qRound(g.height() * dpr));
    const QString oblast = QStringLiteral("%1x%2+%3+%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
    // Blocks until import ends. If import cannot be started the code is negative, which counts as
    // a failure as well.
    const int kod = QProcess::execute(QStringLiteral("import"),
                                      {QStringLiteral("-window"), QStringLiteral("root"),
                                       QStringLiteral("-crop"), oblast, QStringLiteral("+repage"), soubor});
    std::printf("%s: %s\n", qPrintable(soubor), kod == 0 ? "saved" : "import failed");
    return kod == 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: browser_screenshot DATABASE.mdb OUTPUT-FOLDER [RECORD]\n");
        return 2;
    }
    QApplication::setApplicationName(QStringLiteral("Omnira - kontrolník"));
    QLocale::setDefault(QLocale(QLocale::Slovak, QLocale::Slovakia));
    // Loaded only if present; otherwise Qt picks a substitute for Tahoma and the texts may differ
    // in width.
    for (const char* pismo : {"tahoma.ttf", "tahomabd.ttf"}) {
        const QString cesta = QStringLiteral("/usr/share/wine/fonts/") + QLatin1String(pismo);
        if (QFileInfo::exists(cesta))
            QFontDatabase::addApplicationFont(cesta);
    }
    QFont pismo(QStringLiteral("Tahoma"));
    pismo.setPixelSize(11);
    QApplication::setFont(pismo);

    TestHost host(QString::fromLocal8Bit(argv[1]));
    const QString slozka = QString::fromLocal8Bit(argv[2]) + QLatin1Char('/');
    TZobrazeniDat okno(host);
    okno.show();
    if (!QTest::qWaitForWindowExposed(&okno))
        return 1;
    okno.ADODataSet1->setRecNo(argc == 4 ? std::atoi(argv[3]) : 1);
    // An outside program takes the picture, so the new record must have been painted on the X
    // server by then. The same holds after the switch to the table.
    QTest::qWait(700);
    bool ok = snimek(okno, slozka + QStringLiteral("browser-form.png"));
    okno.Akce_Prepinac->trigger();
    QTest::qWait(700);
    // The call stands before "&& ok" so that the second picture is taken even if the first failed.
    ok = snimek(okno, slozka + QStringLiteral("browser-table.png")) && ok;
    okno.close();
    return ok ? 0 : 1;
}
