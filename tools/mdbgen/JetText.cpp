#include "JetText.h"

#include "MdbgenError.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace jettext {

namespace {

bool fitsOneByte(QStringView text)
{
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= 0x01 && c.unicode() <= 0xFF; });
}

void appendRaw(std::vector<std::uint8_t>& out, QStringView text)
{
    for (const QChar c : text) {
        out.push_back(static_cast<std::uint8_t>(c.unicode()));
        out.push_back(static_cast<std::uint8_t>(c.unicode() >> 8));
    }
}

} // namespace

void append(std::vector<std::uint8_t>& out, QStringView text, bool compress)
{
    if (compress && text.size() > 2 && fitsOneByte(text)) {
        out.push_back(0xFF);
        out.push_back(0xFE);
        for (const QChar c : text)
            out.push_back(static_cast<std::uint8_t>(c.unicode()));
        return;
    }
    if (text.isEmpty() || text.front().unicode() != 0xFEFF) {
        appendRaw(out, text);
        return;
    }
    // Stored plainly, a leading U+FEFF reads as the compression marker FF FE. The compressed
    // form with a switch to two-byte characters carries it, provided no character has a zero
    // low byte (a zero byte switches modes).
    const bool representable =
        std::none_of(text.begin(), text.end(), [](QChar c) { return (c.unicode() & 0xFF) == 0; });
    if (!representable) {
        throw MdbgenError(u"a text that starts with U+FEFF and contains a character whose code ends "
                          u"in 00 cannot be stored"_s);
    }
    out.push_back(0xFF);
    out.push_back(0xFE);
    out.push_back(0x00);
    appendRaw(out, text);
}

} // namespace jettext
