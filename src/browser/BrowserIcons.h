#pragma once

#include <QIcon>
#include <QPixmap>

/// The pictures of the data browser, drawn at run time so that no image files ship with it.
namespace BrowserIcons {

enum class Navigation { First, Previous, Next, Last };

/// 16 x 16: a bar and a triangle pointing left (first), a triangle left (previous), right
/// (next), a triangle right and a bar (last); with a greyed state for disabled buttons.
QIcon navigation(Navigation kind);

/// The black triangle that marks the current record in the table grid's indicator column.
QPixmap recordIndicator();

} // namespace BrowserIcons
