#include "Meritko.h"

#include <QFont>
#include <QFontInfo>
#include <QGuiApplication>
#include <QScreen>

#include <private/qhighdpiscaling_p.h>

#include <algorithm>
#include <cmath>

namespace Meritko {

namespace {

// The largest default font size of the usual desktops (GNOME 11, KDE 10, Qt without a desktop
// 9 points): no desktop at its defaults changes the specified layout.
constexpr double ObvyklyBodu = 11.0;
// The main window with the frame it was designed with.
const QSize HlavniOkno(575 + 16, 341 + 38);

double naCtvrtiny(double x, bool dolu)
{
    return (dolu ? std::floor(x * 4.0) : std::round(x * 4.0)) / 4.0;
}

double& vlastni()
{
    static double meritko = 1.0;
    return meritko;
}

} // namespace

double ProPismo(const QFont& systemFont, QSize available)
{
    double body = systemFont.pointSizeF();
    if (body <= 0) // a font given in pixels, at the usual 96 pixels per inch
        body = systemFont.pixelSize() * 72.0 / 96.0;
    double meritko = naCtvrtiny(body / ObvyklyBodu, false);
    if (available.isValid()) {
        const double vejdeSe = std::min(double(available.width()) / HlavniOkno.width(),
                                        double(available.height()) / HlavniOkno.height());
        meritko = std::min(meritko, naCtvrtiny(vejdeSe, true));
    }
    return std::max(meritko, 1.0);
}

void Nastav(double scale)
{
    if (scale == vlastni())
        return;
    bool ok = false;
    double spusteno = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    if (!ok || spusteno <= 0)
        spusteno = 1.0;
    QHighDpiScaling::setGlobalFactor(spusteno * scale);
    vlastni() = scale;
}

double Aktualni()
{
    return vlastni();
}

} // namespace Meritko
