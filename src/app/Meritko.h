#pragma once

#include <QSize>

class QFont;

/// The scale the program draws all its windows at, for a system font larger than usual.
///
/// The windows are laid out in pixels for an 8-point face, as specified; a user who has made the
/// desktop's font larger (16 points, say) wants them larger too, and proportionally, so that no
/// caption grows out of its place. Qt scales every window, its fonts, pictures and positions
/// alike by one factor (the one QT_SCALE_FACTOR sets); the program multiplies it by its own.
namespace Meritko {

/// Up to 11 points, the largest usual default of the desktops, 1: the windows as designed. Above
/// it, points / 11 in steps of a quarter, but no more than lets the main window fit whole into
/// available (the screen's free area at scale 1).
double ProPismo(const QFont& systemFont, QSize available);

/// Sets the scale on top of the one Qt was started with. Only while no window exists.
void Nastav(double scale);

/// The program's own factor last set (1 until then).
double Aktualni();

} // namespace Meritko
