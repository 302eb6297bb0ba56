#pragma once

#include <QString>

/// The system's reason for a failed file operation (an errno value), in Slovak whatever language
/// the C library speaks; an unusual one as its number with the C library's own text.
QString TextChybySystemu(int cislo);

/// A reason as Qt or the C library gave it (QFile::errorString(), strerror()) in Slovak: a text
/// of the C library's own, or Qt's untranslated one, becomes the Slovak text of its errno value;
/// any other text (already Slovak, or Qt's own words) is kept.
QString SlovenskyTextChyby(const QString& text);
