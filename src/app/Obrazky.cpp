/*
 * Builds the pictures afresh in memory at each call, so callers own what they get. The warning
 * mark comes from XPM text and gets its transparency from a colour mask; the dividers are two
 * pixel columns, each a vertical gradient computed row by row.
 */
#include "Obrazky.h"

#include <QBitmap>
#include <QImage>

namespace {

// Magenta is the transparent colour of the picture.
const char* const vystrahaXpm[] = {
    "16 16 5 1",        "m c #FF00FF",      "o c #8A6A00",      "y c #FFE000",      "k c #202020",
    ". c #FFFFFF",      "mmmmmmmmmmmmmmmm", "mmmmmmmoommmmmmm", "mmmmmmmoommmmmmm", "mmmmmmoyyommmmmm",
    "mmmmmmoyyommmmmm", "mmmmmoykkyommmmm", "mmmmmoykkyommmmm", "mmmmoyykkyyommmm", "mmmmoyykkyyommmm",
    "mmmoyyykkyyyommm", "mmmoyyykkyyyommm", "mmoyyyyyyyyyyomm", "mmoyyyykkyyyyomm", "moyyyyyyyyyyyyom",
    "moooooooooooooom", "mmmmmmmmmmmmmmmm",
};

// Step i of n between two colours, in whole numbers: row 0 gives a and row n - 1 gives b. n must
// be at least 2, as n - 1 divides. From 172 to 214 over 8 rows, row 3 is 172 + 42 * 3 / 7 = 190.
QColor mezi(const QColor& a, const QColor& b, int i, int n)
{
    auto lerp = [&](int x, int y) { return x + (y - x) * i / (n - 1); };
    return QColor(lerp(a.red(), b.red()), lerp(a.green(), b.green()), lerp(a.blue(), b.blue()));
}

QPixmap dvaSloupce(int height, const QColor& levyNahore, const QColor& levyDole, const QColor& pravyNahore,
                   const QColor& pravyDole)
{
    QImage image(2, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        image.setPixelColor(0, y, mezi(levyNahore, levyDole, y, height));
        image.setPixelColor(1, y, mezi(pravyNahore, pravyDole, y, height));
    }
    return QPixmap::fromImage(image);
}

} // namespace

namespace Obrazky {

QPixmap Vystraha()
{
    QPixmap pixmap(vystrahaXpm);
    // The colour must equal the XPM's "m" entry exactly, or the background stays opaque.
    pixmap.setMask(pixmap.createMaskFromColor(QColor(255, 0, 255)));
    return pixmap;
}

QPixmap Oddel()
{
    return dvaSloupce(30, Qt::black, Qt::black, QColor(89, 83, 85), QColor(84, 78, 80));
}

QPixmap OddelSpodni()
{
    return dvaSloupce(8, QColor(172, 172, 172), QColor(214, 214, 214), Qt::white, Qt::white);
}

} // namespace Obrazky
