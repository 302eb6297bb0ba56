/*
 * Folds the needle and the searched text to the same comparable characters, then tries the needle
 * at each position of the text. The constructor fills a table for the characters below TableSize
 * and folds the needle through it, so the table must be complete before the needle is read.
 * Characters beyond the table are folded on demand, and matching only reads this state.
 */
#include "TextMatcher.h"

#include <algorithm>

namespace {

/// Latin letters whose stroke or slash is not a separate combining mark in Unicode.
char16_t withoutStroke(char16_t c)
{
    switch (c) {
    case u'ł':
        return u'l';
    case u'Ł':
        return u'L';
    case u'đ':
        return u'd';
    case u'Đ':
        return u'D';
    case u'ø':
        return u'o';
    case u'Ø':
        return u'O';
    case u'ħ':
        return u'h';
    case u'Ħ':
        return u'H';
    case u'ŧ':
        return u't';
    case u'Ŧ':
        return u'T';
    case u'ı':
        return u'i';
    default:
        return c;
    }
}

// Keeps the first character of a canonical decomposition until none is left, so ǖ ends as u.
// Compatibility decompositions, such as that of ĳ, are left alone.
char16_t baseLetter(char16_t c)
{
    QChar ch(c);
    while (ch.decompositionTag() == QChar::Canonical) {
        const QString parts = ch.decomposition();
        if (parts.isEmpty())
            break;
        ch = parts.at(0);
    }
    return withoutStroke(ch.unicode());
}

bool isCombiningMark(char16_t c)
{
    return QChar::category(char32_t(c)) == QChar::Mark_NonSpacing;
}

} // namespace

TextMatcher::TextMatcher(const QString& needle, bool matchCase, bool matchDiacritics)
    : m_matchCase(matchCase), m_matchDiacritics(matchDiacritics)
{
    for (std::size_t i = 0; i < TableSize; ++i) {
        char16_t c = char16_t(i);
        // With both options off, Ŕ first becomes R and then r.
        if (!matchDiacritics)
            c = baseLetter(c);
        if (!matchCase)
            c = QChar::toCaseFolded(c);
        m_table[i] = c;
    }
    m_needle.reserve(std::size_t(needle.size()));
    for (const QChar c : needle) {
        // A zero is a skipped combining mark; a needle of nothing but such marks stays empty and
        // matches nothing.
        if (const char16_t folded = fold(c.unicode()))
            m_needle.push_back(folded);
    }
}

char16_t TextMatcher::foldBeyondTable(char16_t c) const
{
    if (!m_matchDiacritics && isCombiningMark(c))
        return 0;
    return m_matchCase ? c : QChar::toCaseFolded(c);
}

bool TextMatcher::matches(QStringView haystack) const
{
    const std::size_t wanted = m_needle.size();
    if (wanted == 0)
        return false;
    const char16_t* text = haystack.utf16();
    const std::size_t length = std::size_t(haystack.size());
    // Every character of the needle takes at least one of the text.
    if (length < wanted)
        return false;
    const char16_t first = m_needle[0];
    // The length check above keeps this unsigned subtraction from wrapping; a text of 5 and a
    // needle of 3 give starts 0 to 2.
    const std::size_t lastStart = length - wanted;
    for (std::size_t start = 0; start <= lastStart; ++start) {
        if (fold(text[start]) != first)
            continue;
        std::size_t found = 1;
        for (std::size_t at = start + 1; found < wanted && at < length; ++at) {
            const char16_t c = fold(text[at]);
            // A skipped mark uses up no needle character, so e, a combining acute and t match the
            // needle "et".
            if (c == 0)
                continue;
            if (c != m_needle[found])
                break;
            ++found;
        }
        if (found == wanted)
            return true;
    }
    return false;
}

bool TextMatcher::canMatchIn(QStringView characters) const
{
    if (characters.isEmpty())
        return true;
    // A match pairs every character of the needle with a character of the text that folds to it.
    std::u16string folded;
    for (const QChar c : characters)
        folded.push_back(fold(c.unicode()));
    // True promises no match, only that each folded needle character occurs in the set; order and
    // repetition are not looked at.
    return std::all_of(m_needle.begin(), m_needle.end(),
                       [&](char16_t wanted) { return folded.find(wanted) != std::u16string::npos; });
}
