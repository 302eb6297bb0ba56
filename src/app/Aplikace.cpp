#include "Aplikace.h"

#include "Chranene.h"
#include "DataError.h"
#include "Dialogy.h"
#include "Meritko.h"
#include "SlovenskeProstredi.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QIcon>
#include <QScreen>

#ifdef __GLIBC__
#include <malloc.h>
#endif

Aplikace::Aplikace(int& argc, char** argv) : QApplication(argc, argv)
{
#ifdef __GLIBC__
    // A window over a million records holds blocks of several megabytes (the grid's row header
    // among them). glibc raises its mmap threshold to the largest block freed, so after the first
    // such window their successors come from the heap, where freed space stays with the process:
    // opening and closing the data browser would then make the program grow each time. A fixed
    // threshold keeps large blocks mapped, and closing a window gives them back to the system.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
    // The title is the application name rather than its display name: on X11 Qt appends the
    // display name to every window caption.
    setApplicationName(QStringLiteral("Omnira - kontrolník"));
    // Lets a Wayland desktop match the windows with the menu entry and its icon.
    setDesktopFileName(QStringLiteral("kontrolnik"));
    setWindowIcon(Ikona());

    m_slovenskeProstredi = std::make_unique<SlovenskeProstredi>(*this);

    // The desktop's font, before the program's own replaces it.
    PouzijSystemovePismo(font());
    NastavPisma();
}

void Aplikace::PouzijSystemovePismo(const QFont& systemFont)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    Meritko::Nastav(Meritko::ProPismo(systemFont, screen ? screen->availableGeometry().size() : QSize()));
}

Aplikace::~Aplikace() = default;

QIcon Aplikace::Ikona()
{
    QIcon ikona;
    for (int velkost : {16, 24, 32, 48, 64, 128, 256})
        ikona.addFile(QStringLiteral(":/ikona/%1x%1/apps/kontrolnik.png").arg(velkost),
                      QSize(velkost, velkost));
    return ikona;
}

void Aplikace::NastavPisma()
{
    // Wine's Tahoma Bold is hardly bolder than its regular face at 11 pixels; leaving it out
    // makes Qt embolden the regular face, which reads as bold like Tahoma Bold on Windows.
    static const char* const pisma[] = {"tahoma.ttf", "ms_sans_serif.ttf"};
    const QDir wine(QStringLiteral("/usr/share/wine/fonts"));
    for (const char* pismo : pisma) {
        const QString cesta = wine.filePath(QLatin1String(pismo));
        if (QFileInfo::exists(cesta))
            QFontDatabase::addApplicationFont(cesta);
    }
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);
}

bool Aplikace::notify(QObject* receiver, QEvent* event)
{
    bool result = false;
    SpustChranene([&] { result = QApplication::notify(receiver, event); });
    return result;
}
