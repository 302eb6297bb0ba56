#pragma once

#include <QString>
#include <QStringView>

/// Looks for a text as a person searching reads it: letter case and diacritics do not count, so
/// "vrtacka" finds "Vŕtačka" and "KOVAC" finds "Kováč". Each character is taken to its base
/// letter (its canonical decomposition without the combining marks, plus a few letters such as
/// "ł" and "ø" that have none) and case-folded; combining marks themselves are dropped, so a
/// text stored decomposed is found too.
class TextSearch
{
public:
    explicit TextSearch(QStringView needle = {});

    /// True for a needle that folds to nothing: it is found in every text.
    bool isEmpty() const { return m_needle.isEmpty(); }
    const QString& foldedNeedle() const { return m_needle; }

    /// Whether text contains the needle. Not reentrant: it folds into a buffer of its own.
    bool foundIn(QStringView text) const;

    /// text folded as the search compares it.
    static QString fold(QStringView text);
    static void fold(QStringView text, QString& out);

private:
    QString m_needle;
    mutable QString m_scratch;
};
