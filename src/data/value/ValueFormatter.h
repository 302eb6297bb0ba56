#pragma once

#include "FieldType.h"
#include "Value.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class TextBuffer;

/// Turns field values into the texts of ValueText.h for one locale.
///
/// Built once per locale (the date and time patterns are parsed here, not per value) and then
/// used for every value of an export or a grid; the append functions add to an existing string
/// without building temporaries. The free functions of ValueText.h use a shared instance.
class ValueFormatter
{
public:
    /// Significant digits of the general number form: Double, and Single.
    static constexpr int DoublePrecision = 15;
    static constexpr int SinglePrecision = 7;

    explicit ValueFormatter(const QLocale& locale = QLocale());

    /// A stored date split into its calendar day and time of day (milliseconds rounded; a time
    /// that rounds up to 24:00 is midnight of the next day).
    struct DateParts
    {
        int year = 0;
        int month = 0;   ///< 1..12
        int day = 0;     ///< 1..31
        int weekday = 0; ///< 1 Monday .. 7 Sunday
        int msecsOfDay = 0;
        qint64 daysSinceEpoch = 0; ///< whole days after 1899-12-30, in linear time
    };
    /// Empty for values no calendar can show (not finite, or hundreds of thousands of years away).
    static std::optional<DateParts> splitDate(OleDate date);

    const QLocale& locale() const { return m_locale; }

    /// The field value text (see ValueText.h).
    QString text(const Value& value, const FieldDef& def) const;
    void appendText(QString& out, const Value& value, const FieldDef& def) const;
    void appendText(TextBuffer& out, const Value& value, const FieldDef& def) const;

    /// The field value text of a value of one kind at the end of out, as appendText() writes it
    /// for a Value holding it: a walk over stored rows formats their values without making one.
    void appendBoolean(TextBuffer& out, bool value) const;
    void appendNumber(TextBuffer& out, qint64 value) const;
    void appendGeneral(TextBuffer& out, double value, const FieldDef& def) const;
    void appendCurrency(TextBuffer& out, Currency value) const;
    void appendDateTime(TextBuffer& out, OleDate value) const;

    /// The text a data-bound edit shows: as text(), currency in the locale's currency format.
    QString displayText(const Value& value, const FieldDef& def) const;
    void appendDisplayText(QString& out, const Value& value, const FieldDef& def) const;
    void appendDisplayText(TextBuffer& out, const Value& value, const FieldDef& def) const;

    /// Every character the display text of a value of a stored column of this type can contain
    /// (each once, in no order), so a search can pass over a column that cannot hold what it looks
    /// for; empty when any character can occur (text, memo, decimal, binary, computed fields).
    QString displayCharacters(const FieldDef& def) const;

    /// The general number form with at most `precision` significant digits: fixed notation
    /// while the value has at most `precision` digits before the decimal point and is at least
    /// 0.0001 in magnitude, otherwise "1,5E-7", "1E20"; no trailing zeros, no grouping. The
    /// precision is at most 17 (a double has no more significant digits).
    void appendGeneral(QString& out, double value, int precision) const;
    /// An exact decimal of a Currency value, trailing zeros removed.
    void appendCurrency(QString& out, Currency value) const;
    /// The short date, then (unless the time of day is 00:00:00) a space and the long time.
    void appendDateTime(QString& out, OleDate value) const;

private:
    /// One piece of a date or time pattern.
    struct Token
    {
        enum Kind {
            Literal,
            Day,
            Day2,
            DayName,
            DayLongName,
            Month,
            Month2,
            MonthName,
            MonthLongName,
            Year2,
            Year4,
            Hour,
            Hour2,
            Hour12,
            Hour12_2,
            Minute,
            Minute2,
            Second,
            Second2,
            Millisecond,
            Millisecond3,
            AmPmUpper,
            AmPmLower,
        } kind = Literal;
        QString text; ///< Literal only
    };
    static std::vector<Token> parsePattern(const QString& pattern, bool dropTimeZone);
    /// The characters appendPattern() can write for that pattern.
    void addPatternCharacters(QString& out, const std::vector<Token>& pattern) const;

    // The texts are written to memory with room for them: the put functions write at `at` and
    // return the end, the length functions say how much room they need at most.
    char16_t* putGeneral(char16_t* at, double value, int precision) const;
    char16_t* putCurrency(char16_t* at, Currency value) const;
    char16_t* putDateTime(char16_t* at, OleDate value) const;
    char16_t* putText(char16_t* at, const Value& value, const FieldDef& def) const;
    qsizetype textLength(const Value& value, const FieldDef& def) const;
    /// Appends what putIt writes, given room for length characters.
    template <class Put> void appendBuilt(QString& out, qsizetype length, Put&& putIt) const;
    QString currencyDisplayText(Currency value) const;

    /// The most characters putPattern() writes for that pattern.
    int patternLength(const std::vector<Token>& pattern) const;
    /// Writes the date (and time of day) by the pattern at `at`; returns the end.
    char16_t* putPattern(char16_t* at, const std::vector<Token>& pattern, const DateParts& date) const;

    QLocale m_locale;
    QString m_decimalPoint;
    std::vector<Token> m_datePattern;
    std::vector<Token> m_timePattern;
    QStringList m_dayNames; ///< 1..7, Monday first, index 0 unused
    QStringList m_dayLongNames;
    QStringList m_monthNames; ///< 1..12, index 0 unused
    QStringList m_monthLongNames;
    QString m_am;
    QString m_pm;
    QString m_amUpper;
    QString m_pmUpper;
    QString m_amLower;
    QString m_pmLower;
    int m_dateTimeLength = 0; ///< the most characters putDateTime() writes for a calendar date
    int m_generalLength = 0;  ///< the most characters putGeneral() writes
    int m_currencyLength = 0; ///< the most characters putCurrency() writes
};
