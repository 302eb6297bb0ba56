#pragma once

#include <QIcon>

/// The preview's tool icons where the desktop's icon theme has none: drawn in the palette's
/// button text colour, so that they read on light and dark themes alike (the style's own stand-ins
/// are black).
enum class PreviewGlyph { First, Previous, Next, Last, ZoomOut, ZoomIn, FitWidth, WholePage, Close };

QIcon previewGlyph(PreviewGlyph glyph);
