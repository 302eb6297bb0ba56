#pragma once

#include <QIcon>
#include <QPixmap>

/// The pictures of the data browser, drawn at run time so that no image files ship with it, in
/// the palette's button text colour so that they read on light and dark themes.
namespace BrowserIcons {

enum class Navigation { First, Previous, Next, Last };

/// 16 x 16: a bar and a triangle pointing left (first), a triangle left (previous), right
/// (next), a triangle right and a bar (last); greyed for disabled buttons.
QIcon navigation(Navigation kind);

/// The triangle that marks the current record in the table grid's indicator column.
QIcon recordIndicator();

} // namespace BrowserIcons
