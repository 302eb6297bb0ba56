#include "OknoNaObrazovce.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace OknoNaObrazovce {

namespace {

// A caption bar and a thin border, for a window whose frame no window manager has told yet.
const QMargins ObvyklyRamec(8, 30, 8, 8);

QMargins ramecZobrazeneho(const QWidget* widget)
{
    if (!widget)
        return {};
    const QWidget* okno = widget->window();
    if (!okno->isVisible() || !okno->windowHandle())
        return {};
    return okno->windowHandle()->frameMargins();
}

} // namespace

QScreen* obrazovka(const QWidget* okno)
{
    if (okno && okno->isVisible() && okno->screen())
        return okno->screen();
    if (const QWidget* vlastnik = okno ? okno->parentWidget() : nullptr;
        vlastnik && vlastnik->window()->screen())
        return vlastnik->window()->screen();
    return QGuiApplication::primaryScreen();
}

QMargins ramec(const QWidget* okno)
{
    QMargins r = ramecZobrazeneho(okno);
    if (r.isNull() && okno)
        r = ramecZobrazeneho(okno->parentWidget());
    if (r.isNull()) {
        for (const QWidget* top : QApplication::topLevelWidgets()) {
            if (top != okno && (r = ramecZobrazeneho(top), !r.isNull()))
                break;
        }
    }
    return r.isNull() ? ObvyklyRamec : r;
}

QSize volneMisto(const QWidget* okno)
{
    const QScreen* s = obrazovka(okno);
    if (!s)
        return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    return s->availableGeometry().size().shrunkBy(ramec(okno)).expandedTo(QSize(1, 1));
}

void naStred(QWidget* okno)
{
    const QScreen* s = obrazovka(okno);
    if (!s)
        return;
    const QRect plocha = s->availableGeometry();
    // A shown window's own frame, even none (no window manager), is the one that counts.
    const QMargins r =
        okno->isVisible() && okno->windowHandle() ? okno->windowHandle()->frameMargins() : ramec(okno);
    const QSize vnejsi = okno->size().grownBy(r);
    QPoint roh(plocha.center().x() - vnejsi.width() / 2, plocha.center().y() - vnejsi.height() / 2);
    roh.setX(
        std::clamp(roh.x(), plocha.left(), std::max(plocha.left(), plocha.right() + 1 - vnejsi.width())));
    roh.setY(
        std::clamp(roh.y(), plocha.top(), std::max(plocha.top(), plocha.bottom() + 1 - vnejsi.height())));
    // move() places the frame's corner on every platform Qt supports.
    okno->move(roh);
}

} // namespace OknoNaObrazovce
