#pragma once

#include <QPixmap>

/// The main window's pictures, drawn in code so nothing beside the program is needed.
namespace Obrazky {
/// 16 x 16 warning mark: a yellow triangle with a dark exclamation mark, transparent around.
QPixmap Vystraha();
/// 2 x 30 divider of the menu bar.
QPixmap Oddel();
/// 2 x 8 divider of the strip under the menu bar.
QPixmap OddelSpodni();
} // namespace Obrazky
