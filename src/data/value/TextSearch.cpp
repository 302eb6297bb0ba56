#include "TextSearch.h"

#include <array>
#include <memory>

namespace {

/// For each character of the Basic Multilingual Plane the character it searches as; 0 drops it.
/// Built once: canonical decompositions taken to their first character, case folded, again
/// decomposed (a folded capital may decompose where the capital did not).
class FoldTable
{
public:
    FoldTable()
    {
        for (char32_t c = 0; c < 0x10000; ++c)
            m_map[c] = foldOne(char16_t(c));
    }
    char16_t operator[](char16_t c) const { return m_map[c]; }

private:
    static char16_t baseOf(char16_t c)
    {
        for (int depth = 0; depth < 4; ++depth) {
            const QChar ch(c);
            if (ch.decompositionTag() != QChar::Canonical)
                break;
            const QString parts = ch.decomposition();
            if (parts.isEmpty() || parts.at(0).isSurrogate())
                break;
            c = parts.at(0).unicode();
        }
        return c;
    }

    static char16_t foldOne(char16_t c)
    {
        if (c < 0x80)
            return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
        if (QChar::isSurrogate(c))
            return c;
        if (QChar::category(char32_t(c)) == QChar::Mark_NonSpacing)
            return 0;
        c = baseOf(c);
        c = char16_t(QChar::toCaseFolded(char32_t(c)));
        c = baseOf(c);
        // Letters with a stroke or a bar have no decomposition, yet read as their base letter.
        switch (c) {
        case u'ł':
            return u'l';
        case u'đ':
            return u'd';
        case u'ø':
            return u'o';
        case u'ħ':
            return u'h';
        case u'ı':
            return u'i';
        case u'ŧ':
            return u't';
        default:
            return c;
        }
    }

    std::array<char16_t, 0x10000> m_map;
};

const FoldTable& foldTable()
{
    static const auto table = std::make_unique<const FoldTable>();
    return *table;
}

} // namespace

TextSearch::TextSearch(QStringView needle)
{
    fold(needle, m_needle);
}

void TextSearch::fold(QStringView text, QString& out)
{
    const FoldTable& table = foldTable();
    out.resize(text.size());
    char16_t* dst = reinterpret_cast<char16_t*>(out.data());
    char16_t* const begin = dst;
    for (const QChar ch : text) {
        const char16_t c = table[ch.unicode()];
        if (c != 0)
            *dst++ = c;
    }
    out.truncate(dst - begin);
}

QString TextSearch::fold(QStringView text)
{
    QString out;
    fold(text, out);
    return out;
}

bool TextSearch::foundIn(QStringView text) const
{
    if (m_needle.isEmpty())
        return true;
    if (text.size() < m_needle.size())
        return false;
    fold(text, m_scratch);
    return QStringView(m_scratch).indexOf(m_needle) >= 0;
}
