#pragma once

#include <QStringView>
#include <cstdint>
#include <vector>

// Text as Jet 4 stores it: UTF-16LE, or the compressed form that starts with FF FE and keeps
// one byte per character.
namespace jettext {

/// Memo values are compressed only up to this many characters, as Access does.
inline constexpr int MaxCompressedMemoChars = 1024;

/// Appends the stored form of text. With compress set, text longer than two characters whose
/// characters all lie in U+0001..U+00FF is stored compressed, as Access does for columns that
/// allow Unicode compression. Throws MdbgenError when the text cannot be stored so that readers
/// get it back (it starts with U+FEFF and holds a character the compressed form cannot carry).
void append(std::vector<std::uint8_t>& out, QStringView text, bool compress);

} // namespace jettext
