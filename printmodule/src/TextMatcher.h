#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <string>

/// Finds a text inside other texts, by default ignoring letter case and diacritics, so that
/// "vrtacka" finds "Vŕtačka". Built once per search; matching allocates nothing.
class TextMatcher
{
public:
    TextMatcher(const QString& needle, bool matchCase, bool matchDiacritics);

    bool isEmpty() const { return m_needle.empty(); }
    /// No text of fewer characters than this matches.
    int shortestMatch() const { return int(m_needle.size()); }
    bool matches(QStringView haystack) const;
    /// False when no text made only of these characters can match; true for an empty set (any
    /// character).
    bool canMatchIn(QStringView characters) const;

private:
    /// The character as compared; 0 for a combining mark that is skipped.
    char16_t fold(char16_t c) const { return c < TableSize ? m_table[c] : foldBeyondTable(c); }
    char16_t foldBeyondTable(char16_t c) const;

    static constexpr std::size_t TableSize = 0x250; // Latin up to the end of Latin Extended-B
    std::array<char16_t, TableSize> m_table{};
    bool m_matchCase;
    bool m_matchDiacritics;
    std::u16string m_needle;
};
