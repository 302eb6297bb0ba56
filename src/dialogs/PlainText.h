#pragma once

#include <QString>

// Texts from the database are shown exactly as stored. Labels and message boxes are told so
// (Qt::PlainText); a tooltip cannot be, since Qt decides by itself whether its text is rich text:
// it gets its text already as rich text that shows every character as it is.

/// A tooltip showing text literally: markup and entities as written, spaces and line breaks kept,
/// long lines wrapped. A text of more than maxChars characters is shortened with "…" (a tooltip
/// is no place for a whole book; the windows that show the value show all of it).
QString plainToolTip(const QString& text, qsizetype maxChars = 2000);
