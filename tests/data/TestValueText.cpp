// The field value text and the display text in the Slovak locale, and the conversion of stored
// Jet dates over the whole Access range.

#include "FieldType.h"
#include "TextBuffer.h"
#include "ValueFormatter.h"
#include "ValueText.h"

#include <QRandomGenerator>
#include <QTest>
#include <cmath>
#include <cstdio>
#include <limits>

// Checks how stored field values turn into text, and how stored day numbers turn into QDateTime
// and back. Most expected texts are written out by hand, while the rounding and calendar tests
// compare many computed values with the C library and with Qt. Value is declared as a metatype
// here so that it can travel through the test tables from addColumn to QFETCH. The helpers def and
// date build the inputs, and the same value is sent through the plain functions and through
// ValueFormatter, which must agree.
Q_DECLARE_METATYPE(Value)

namespace {

// Sets the type code and leaves the other members at their defaults. The code matters even for
// equal values: the double made from 0.1f reads "0,1" as Single but "0,100000001490116" as Double.
FieldDef def(int jetType)
{
    FieldDef d;
    d.jetType = jetType;
    return d;
}

// Builds the time in UTC, which has no daylight saving, so each clock time exists exactly once and
// the result does not depend on the machine's time zone.
Value date(int y, int m, int d, int h = 0, int min = 0, int s = 0, int ms = 0)
{
    return dateTimeToOleDate(QDateTime(QDate(y, m, d), QTime(h, min, s, ms), Qt::UTC));
}

} // namespace

// Tests that name no locale rely on the Slovak default set in initTestCase; otherLocales and
// generalFormRounding pass their own. The conversion tests at the end work on day numbers and use
// no text patterns.
class TestValueText : public QObject
{
    Q_OBJECT

private slots:
    // The decimal commas, the "5. 3. 2024" dates and the euro sign in the tables below follow from
    // this default, so it must be set before a formatter is built.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Slovak, QLocale::Slovakia)); }

    void valueText_data()
    {
        QTest::addColumn<Value>("value");
        QTest::addColumn<int>("jetType");
        QTest::addColumn<QString>("expected");
        using namespace JetType;
        // A default-constructed Value stands for NULL and gives empty text whatever the field
        // type, so it cannot be confused with a zero, which gives "0".
        QTest::newRow("NULL text") << Value() << Text << "";
        QTest::newRow("NULL number") << Value() << Double << "";
        QTest::newRow("NULL date") << Value() << DateTime << "";
        QTest::newRow("text whole") << Value(QStringLiteral("Vŕtačka | 50 %")) << Text << "Vŕtačka | 50 %";
        QTest::newRow("memo with line breaks") << Value(QStringLiteral("a\r\nb")) << Memo << "a\r\nb";
        QTest::newRow("True") << Value(true) << Boolean << "True";
        QTest::newRow("False") << Value(false) << Boolean << "False";
        QTest::newRow("whole number") << Value(qint64(-42)) << Long << "-42";
        QTest::newRow("no grouping") << Value(qint64(1234567)) << Long << "1234567";
        QTest::newRow("smallest whole number")
            << Value(std::numeric_limits<qint64>::min()) << Long << "-9223372036854775808";
        QTest::newRow("decimal comma") << Value(1.5) << Double << "1,5";
        QTest::newRow("negative") << Value(-2.25) << Double << "-2,25";
        QTest::newRow("whole double") << Value(100.0) << Double << "100";
        QTest::newRow("zero") << Value(0.0) << Double << "0";
        // The sign of a negative zero must be dropped, although the double itself carries it.
        QTest::newRow("negative zero") << Value(-0.0) << Double << "0";
        QTest::newRow("0.1 within 15 digits") << Value(0.1) << Double << "0,1";
        QTest::newRow("one third") << Value(1.0 / 3.0) << Double << "0,333333333333333";
        QTest::newRow("rounded last digit") << Value(2.0 / 3.0) << Double << "0,666666666666667";
        // The sum is stored as roughly 0.30000000000000004. Rounding to 15 significant digits
        // removes the error, and trailing zeros are then cut.
        QTest::newRow("sum of binary fractions") << Value(0.1 + 0.2) << Double << "0,3";
        QTest::newRow("15 digits before the point")
            << Value(123456789012345.0) << Double << "123456789012345";
        // A Double switches to the exponent form once there are more than 15 digits before the
        // point. Here the sixteenth digit, 6, rounds the fifteenth up from 5 to 6. The row above,
        // with exactly 15 digits, stays in fixed form.
        QTest::newRow("16 digits: exponent") << Value(1234567890123456.0) << Double << "1,23456789012346E15";
        QTest::newRow("1E15") << Value(1e15) << Double << "1E15";
        QTest::newRow("1E20") << Value(1e20) << Double << "1E20";
        QTest::newRow("large negative") << Value(-2.5e100) << Double << "-2,5E100";
        QTest::newRow("0.0001 fixed") << Value(0.0001) << Double << "0,0001";
        QTest::newRow("0.00012 fixed") << Value(0.00012) << Double << "0,00012";
        // The fixed form ends at 0.0001: a first digit in the fourth decimal place is still
        // written out, one in the fifth goes to the exponent form.
        QTest::newRow("below 0.0001: exponent") << Value(0.00001) << Double << "1E-5";
        QTest::newRow("1.5E-7") << Value(1.5e-7) << Double << "1,5E-7";
        QTest::newRow("single: 7 digits") << Value(double(0.1f)) << Single << "0,1";
        QTest::newRow("single: rounding") << Value(double(2.0f / 3.0f)) << Single << "0,6666667";
        // A Single has 7 significant digits, so the 8 digits of 16777216 already need the exponent
        // form, and 1.6777216 rounds to 1,677722.
        QTest::newRow("single: large") << Value(double(16777216.0f)) << Single << "1,677722E7";
        QTest::newRow("double keeps what single drops")
            << Value(double(0.1f)) << Double << "0,100000001490116";
        // Amounts are whole numbers of ten-thousandths: 123456 means 12.3456. Both uses of the
        // name are qualified because the using directive above makes a bare Currency ambiguous
        // between the value type and the type code.
        QTest::newRow("currency") << Value(::Currency{123456}) << JetType::Currency << "12,3456";
        QTest::newRow("currency whole") << Value(::Currency{-10000}) << JetType::Currency << "-1";
        QTest::newRow("currency smallest unit") << Value(::Currency{5}) << JetType::Currency << "0,0005";
        QTest::newRow("currency trailing zeros")
            << Value(::Currency{12345000}) << JetType::Currency << "1234,5";
        // These 19 digits are more than a double can hold, so the text must come from integer
        // arithmetic. The smallest qint64 also has no positive counterpart, so simply negating it
        // would overflow.
        QTest::newRow("currency beyond double precision")
            << Value(::Currency{std::numeric_limits<qint64>::min()}) << JetType::Currency
            << "-922337203685477,5808";
        QTest::newRow("date at midnight") << date(2024, 3, 5) << DateTime << "5. 3. 2024";
        QTest::newRow("date with time") << date(2024, 3, 5, 14, 30, 15) << DateTime << "5. 3. 2024 14:30:15";
        QTest::newRow("hours without leading zero")
            << date(2024, 12, 24, 9, 5, 7) << DateTime << "24. 12. 2024 9:05:07";
        QTest::newRow("one second after midnight")
            << date(2024, 3, 5, 0, 0, 1) << DateTime << "5. 3. 2024 0:00:01";
        // Whether the time is written depends on whole seconds: 400 ms leaves 0:00:00, so just the
        // date appears.
        QTest::newRow("milliseconds alone are midnight")
            << date(2024, 3, 5, 0, 0, 0, 400) << DateTime << "5. 3. 2024";
        QTest::newRow("epoch") << Value(OleDate{0.0}) << DateTime << "30. 12. 1899";
        QTest::newRow("time without a day") << Value(OleDate{0.75}) << DateTime << "30. 12. 1899 18:00:00";
        // Before the epoch the whole part counts days backwards, but the fraction still counts
        // forwards from midnight. -1.25 is therefore day -1, 29 December, plus a quarter of a day,
        // 6:00.
        QTest::newRow("day before the epoch, 6:00")
            << Value(OleDate{-1.25}) << DateTime << "29. 12. 1899 6:00:00";
        QTest::newRow("day before the epoch, 18:00")
            << Value(OleDate{-1.75}) << DateTime << "29. 12. 1899 18:00:00";
        // The whole part is zero, so the day is the epoch itself, and the sign of the fraction is
        // ignored: half a day gives noon.
        QTest::newRow("negative fraction of day zero")
            << Value(OleDate{-0.5}) << DateTime << "30. 12. 1899 12:00:00";
        QTest::newRow("1800") << date(1800, 1, 1) << DateTime << "1. 1. 1800";
        QTest::newRow("first Access day") << Value(OleDate{-657434.0}) << DateTime << "1. 1. 0100";
        QTest::newRow("last Access second")
            << date(9999, 12, 31, 23, 59, 59) << DateTime << "31. 12. 9999 23:59:59";
        QTest::newRow("leap day") << date(2000, 2, 29) << DateTime << "29. 2. 2000";
        // 1e-10 of a day is about 9 microseconds. The time must be rounded before the day is split
        // off, or the text would show 4 March.
        QTest::newRow("rounding up to the next midnight")
            << Value(OleDate{45356.0 - 1e-10}) << DateTime << "5. 3. 2024";
        // Text is produced even for a number that has no calendar day; it must not reach the date
        // arithmetic.
        QTest::newRow("not a date") << Value(OleDate{std::nan("")}) << DateTime << "NAN";
        QTest::newRow("GUID as stored") << Value(QStringLiteral("{6B29FC40-CA47-1067-B31D-00DD010662DA}"))
                                        << Guid << "{6B29FC40-CA47-1067-B31D-00DD010662DA}";
        QTest::newRow("binary as hexadecimal")
            << Value(QByteArray::fromHex("00ab10ff")) << Binary << "00AB10FF";
        // Exact decimals arrive as text with a point. The point becomes the locale's comma, and
        // the trailing zero stays, unlike in the currency rows.
        QTest::newRow("exact decimal kept as text")
            << Value(QStringLiteral("-12.340")) << Numeric << "-12,340";
    }
    void valueText()
    {
        QFETCH(Value, value);
        QFETCH(int, jetType);
        QFETCH(QString, expected);
        QCOMPARE(fieldValueText(value, def(jetType)), expected);
        // The fast paths append the same text, to a string and to a record's buffer.
        const ValueFormatter formatter;
        // The text already in the target shows that appending adds to the end and does not replace
        // what was there.
        QString out = QStringLiteral(">");
        formatter.appendText(out, value, def(jetType));
        QCOMPARE(out, QStringLiteral(">") + expected);
        TextBuffer buffer;
        buffer.append(u">");
        formatter.appendText(buffer, value, def(jetType));
        QCOMPARE(buffer.view(0, buffer.size()), QStringLiteral(">") + expected);
        // Currency is left out because its display text differs from its value text: 123456 gives
        // "12,3456" as a value but "12,35 €" for display. currencyDisplayText covers it.
        if (!std::holds_alternative<Currency>(value))
            QCOMPARE(fieldDisplayText(value, def(jetType)), expected);
    }

    void currencyDisplayText_data()
    {
        QTest::addColumn<qint64>("scaled");
        QTest::addColumn<QString>("expected");
        // Both the thousands separator and the gap before the euro sign are no-break spaces;
        // ordinary spaces would not compare equal.
        QTest::newRow("grouped, two decimals") << qint64(12345000) << "1\u00a0234,50\u00a0€";
        QTest::newRow("rounded") << qint64(123456) << "12,35\u00a0€";
        QTest::newRow("negative with a minus sign") << qint64(-12345000) << "-1\u00a0234,50\u00a0€";
        QTest::newRow("zero") << qint64(0) << "0,00\u00a0€";
    }
    void currencyDisplayText()
    {
        QFETCH(qint64, scaled);
        QFETCH(QString, expected);
        QCOMPARE(fieldDisplayText(Currency{scaled}, def(JetType::Currency)), expected);
    }

    // The date and time patterns come from the locale: compare with Qt's own formatting.
    void otherLocales_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Czech") << QLocale(QLocale::Czech, QLocale::CzechRepublic) << "05.03.24 14:30:15";
        QTest::newRow("US English, 12-hour clock")
            << QLocale(QLocale::English, QLocale::UnitedStates) << "3/5/24 2:30:15 PM";
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << "05.03.24 14:30:15";
    }
    void otherLocales()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, expected);
        const QDateTime dt(QDate(2024, 3, 5), QTime(14, 30, 15), Qt::UTC);
        QString timeFormat = locale.timeFormat(QLocale::LongFormat);
        // The long time pattern also contains the time zone, which a stored date does not have.
        // Removing the letter can leave a space behind, hence the trimming below.
        timeFormat.remove(QLatin1Char('t'));
        const QString qt = locale.toString(dt.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                           locale.toString(dt.time(), timeFormat.trimmed());
        const QString ours = fieldValueText(dateTimeToOleDate(dt), def(JetType::DateTime), locale);
        QCOMPARE(ours, qt);
        // The comparison with Qt checks how the pattern is applied; the written-out text shows
        // that the pattern itself is the intended one.
        QCOMPARE(ours, expected);
        // The decimal separator must come from the locale passed in, not from the Slovak default:
        // "1.5" for US English, "1,5" for German.
        QCOMPARE(fieldValueText(1.5, def(JetType::Double), locale),
                 QStringLiteral("1") + locale.decimalPoint() + QStringLiteral("5"));
    }

    // The rounding of the general number form, against the C library's correctly rounded
    // conversion (a value exactly between two roundings goes to the even one), over values of every
    // kind: decimals as users type them, values next to a power of ten or as near as a double gets
    // to the middle between two roundings, and random ones across the decades.
    void generalFormRounding()
    {
        // The C locale writes a decimal point, which the parsing below and snprintf's output rely
        // on.
        const ValueFormatter formatter{QLocale::c()};
        // The significant digits and the decimal exponent of the first, of "-0.0012", "370.44",
        // "1.5E-7" or "3.70440e+02".
        const auto significant = [](QString text) {
            if (text.startsWith(QLatin1Char('-')))
                text.remove(0, 1);
            int exponent = 0;
            const qsizetype e = text.indexOf(QLatin1Char('E'), 0, Qt::CaseInsensitive);
            if (e >= 0) {
                exponent = text.mid(e + 1).toInt();
                text.truncate(e);
            }
            qsizetype point = text.indexOf(QLatin1Char('.'));
            if (point < 0)
                point = text.size();
            else
                text.remove(point, 1);
            qsizetype first = 0;
            // Stops before the last character, so a plain "0" keeps its digit. For "0.0012" the
            // digits are 00012, three zeros are skipped, and the exponent becomes 1 - 3 - 1 = -3.
            while (first < text.size() - 1 && text.at(first) == QLatin1Char('0'))
                ++first;
            exponent += int(point - first - 1);
            text.remove(0, first);
            while (text.size() > 1 && text.endsWith(QLatin1Char('0')))
                text.chop(1);
            return text + QLatin1Char('E') + QString::number(exponent);
        };
        int failures = 0;
        const auto check = [&](double value, int precision) {
            QString ours;
            formatter.appendGeneral(ours, value, precision);
            char theirs[64];
            // %e prints one digit before the point, so precision - 1 decimals give precision
            // significant digits.
            std::snprintf(theirs, sizeof theirs, "%.*e", precision - 1, value);
            // The counter goes up just when the digits differ, and the first five differences are
            // printed, so a broken rounding does not flood the log.
            if (significant(ours) != significant(QString::fromLatin1(theirs)) && ++failures <= 5)
                qWarning("%.17g to %d digits: %s, not %s", value, precision, qPrintable(ours), theirs);
        };
        // A fixed seed gives the same values on each run, so a failure can be repeated.
        QRandomGenerator random(20261215);
        for (int i = 0; i < 100000; ++i) {
            const int decimals = random.bounded(9);
            // A whole number of up to nine digits with 0 to 8 of them moved behind the point, as
            // 37044 with 2 decimals gives 370.44. Odd rounds are positive, even ones negative.
            const double typed = double(random.bounded(Q_INT64_C(1), Q_INT64_C(1000000000))) /
                                 std::pow(10.0, decimals) * (i % 2 ? 1 : -1);
            check(typed, ValueFormatter::DoublePrecision);
            const float typedSingle = float(random.bounded(1, 10000000)) / std::pow(10.0f, float(decimals));
            check(double(typedSingle), ValueFormatter::SinglePrecision);
            const double anyDouble =
                (1.0 + random.generateDouble() * 9.0) * std::pow(10.0, random.bounded(-12, 24));
            check(anyDouble, ValueFormatter::DoublePrecision);
            // Going through float and back gives a double with the precision of a Single, the form
            // in which the Single rows of valueText pass their values too.
            check(double(float(anyDouble)), ValueFormatter::SinglePrecision);
        }
        for (int e = -12; e <= 22; ++e) {
            const double power = std::pow(10.0, e);
            // The neighbour just below a power of ten rounds up to it, so the carry runs through
            // all the nines and must raise the exponent as well.
            for (const double value : {power, std::nextafter(power, 0.0), std::nextafter(power, 2 * power)}) {
                check(value, ValueFormatter::DoublePrecision);
                check(double(float(value)), ValueFormatter::SinglePrecision);
            }
            // Fifteen nines and a 5, then seven nines and a 5, are the points where 15 and 7
            // digits tip over to the next power of ten. The last two lie just below and just above
            // the seven-digit one.
            for (const double nines : {9.999999999999995, 9.9999995, 9.99999949999999, 9.9999995000001}) {
                check(nines * power, ValueFormatter::DoublePrecision);
                check(double(float(nines * power)), ValueFormatter::SinglePrecision);
            }
        }
        for (int i = 0; i < 20000; ++i) {
            // The middle between two roundings: a sixteenth (eighth) significant digit 5.
            const double middle =
                (double(random.bounded(Q_INT64_C(100000000000000), Q_INT64_C(999999999999999))) + 0.5) *
                std::pow(10.0, random.bounded(-20, 2));
            check(middle, ValueFormatter::DoublePrecision);
            const double singleMiddle =
                (double(random.bounded(1000000, 9999999)) + 0.5) * std::pow(10.0, random.bounded(-10, 3));
            check(double(float(singleMiddle)), ValueFormatter::SinglePrecision);
        }
        // Checked once at the end because QCOMPARE inside the lambda would leave just the lambda,
        // not the test.
        QCOMPARE(failures, 0);
    }

    // Every day of the Access range in steps, against QDate's calendar and QLocale's format.
    void datesAgainstQDate()
    {
        const QLocale locale;
        const QString format = locale.dateFormat(QLocale::ShortFormat);
        const ValueFormatter formatter(locale);
        const qint64 first = QDate(100, 1, 1).toJulianDay();
        const qint64 last = QDate(9999, 12, 31).toJulianDay();
        // Julian days are consecutive whole numbers, so the loop needs no calendar of its own.
        // Steps of 997 days keep it to about 3600 dates that fall on varying days and months.
        for (qint64 jd = first; jd <= last; jd += 997) {
            const QDate day = QDate::fromJulianDay(jd);
            // A time other than midnight makes the time part appear, and for days before
            // 1899-12-30 it also tests the fraction that runs against the sign.
            const QDateTime dt(day, QTime(13, 7, 9), Qt::UTC);
            const OleDate stored = dateTimeToOleDate(dt);
            QCOMPARE(oleDateToDateTime(stored), dt);
            QString text;
            formatter.appendDateTime(text, stored);
            QCOMPARE(text, locale.toString(day, format) + QStringLiteral(" 13:07:09"));
        }
    }

    void oleDates_data()
    {
        QTest::addColumn<double>("days");
        QTest::addColumn<QDateTime>("expected");
        QTest::newRow("epoch") << 0.0 << QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
        QTest::newRow("noon after the epoch") << 1.5 << QDateTime(QDate(1899, 12, 31), QTime(12, 0), Qt::UTC);
        // Simply adding -1.25 days to the epoch would give 28 December 18:00; the expected result
        // is 29 December 6:00.
        QTest::newRow("negative day, positive time")
            << -1.25 << QDateTime(QDate(1899, 12, 29), QTime(6, 0), Qt::UTC);
        QTest::newRow("first Access day") << -657434.0 << QDateTime(QDate(100, 1, 1), QTime(0, 0), Qt::UTC);
        QTest::newRow("last Access day") << 2958465.0 << QDateTime(QDate(9999, 12, 31), QTime(0, 0), Qt::UTC);
        // The fraction is 1.6 ms, with 86400000 ms in a day. Rounding gives 2 ms where cutting off
        // would give 1.
        QTest::newRow("milliseconds rounded")
            << 45356.0 + 1.6 / 86400000.0 << QDateTime(QDate(2024, 3, 5), QTime(0, 0, 0, 2), Qt::UTC);
        // 2:30 on the day clocks skip in Central Europe: kept, not shifted.
        QTest::newRow("daylight-saving gap")
            << 45382.0 + 2.5 / 24.0 << QDateTime(QDate(2024, 3, 31), QTime(2, 30), Qt::UTC);
    }
    void oleDates()
    {
        QFETCH(double, days);
        QFETCH(QDateTime, expected);
        const QDateTime dt = oleDateToDateTime(OleDate{days});
        QCOMPARE(dt, expected);
        // QDateTime equality compares moments, so two values with different time zones can be
        // equal; this checks the clock time as well.
        QCOMPARE(dt.time(), expected.time());
        // The round trip starts from dt and not from days, because a number that was rounded to
        // milliseconds does not come back unchanged.
        QCOMPARE(oleDateToDateTime(dateTimeToOleDate(dt)), dt);
    }

    void linearOrder()
    {
        // Stored values in time order; before the epoch the stored numbers do not grow with time.
        const std::vector<double> stored = {-657434.0, -2.0, -1.0, -1.25, -1.75, 0.0, 0.25, 1.0, 2958465.99};
        // Comparing neighbours is enough, as the order of the whole list follows from them. The
        // middle values -1.0, -1.25 and -1.75 must become -1, -0.75 and -0.25.
        for (std::size_t i = 1; i < stored.size(); ++i)
            QVERIFY2(oleDateLinear(OleDate{stored[i - 1]}) < oleDateLinear(OleDate{stored[i]}),
                     qPrintable(QString::number(stored[i])));
        // Day -1 plus a quarter of a day is -0.75 on a scale that grows with time. From the epoch
        // on, the stored number already is that scale, as the next check shows.
        QCOMPARE(oleDateLinear(OleDate{-1.25}), -0.75);
        QCOMPARE(oleDateLinear(OleDate{45356.5}), 45356.5);
    }
};

// QLocale and the date classes belong to Qt Core, so a main without a GUI is enough for these
// tests.
QTEST_GUILESS_MAIN(TestValueText)
#include "TestValueText.moc"
