#pragma once

#include <QMargins>
#include <QSize>

class QScreen;
class QWidget;

/// Keeps windows whole on the screen: at a large scale, or on a small screen, a window of the
/// designed size may not fit, and a caption bar off the screen cannot be dragged back.
namespace OknoNaObrazovce {

/// The screen the window opens on: its owner's, else the primary screen.
QScreen* obrazovka(const QWidget* okno);
/// The window frame around the window's client area: its own once it is shown, else that of
/// another shown window of the program, else what a usual caption bar and border take.
QMargins ramec(const QWidget* okno);
/// The largest client size whose window, frame included, fits the available area of the screen.
QSize volneMisto(const QWidget* okno);
/// Moves the window, frame included, to the centre of the available area of its screen; where it
/// is larger than that area, its top left corner stays on the screen.
void naStred(QWidget* okno);

} // namespace OknoNaObrazovce
