/*
 * Turns the due dates of a data set into an iCalendar file with one all-day event per day, listing
 * the records due that day. write() reads the due column once, sorts the records by day, then goes
 * through the days and reads the descriptive columns of each day's records. Every line of the
 * calendar is built in one reused ContentLine, which escapes and folds it into the OutputBuffer,
 * and that passes the bytes to the device. A missing due column is thrown, while a failing device
 * makes write() return false with m_error set.
 */
#include "IcsWriter.h"

#include "DataSet.h"
#include "DataSetWalk.h"
#include "ExportError.h"
#include "OutputBuffer.h"
#include "ValueFormatter.h"
#include "ValueText.h"

#include <QDate>
#include <algorithm>
#include <vector>

namespace {

/// Content lines longer than this many bytes are folded (RFC 5545, 3.1).
constexpr qsizetype FoldAt = 75;

/// One content line, built as UTF-8 and written folded: a line break and a space before every
/// 75th byte, never inside a character.
class ContentLine
{
public:
    explicit ContentLine(OutputBuffer& out) : m_out(out) {}

    // Starts a new line by dropping the previous one, which end() leaves in m_line. A line is
    // therefore built as name(), then raw() or text(), then end().
    ContentLine& name(const char* name)
    {
        m_line.clear();
        m_line.append(name);
        return *this;
    }
    // Appends without escaping, for values such as dates whose syntax is not TEXT.
    ContentLine& raw(const QByteArray& bytes)
    {
        m_line.append(bytes);
        return *this;
    }
    ContentLine& raw(const char* bytes)
    {
        m_line.append(bytes);
        return *this;
    }
    /// A TEXT value: backslash, semicolon and comma escaped, every line break written as "\n",
    /// other control characters (which a content line may not hold) left out.
    ContentLine& text(QStringView value)
    {
        // Going byte by byte works because in UTF-8 the ASCII bytes tested here never occur inside
        // a longer character.
        const QByteArray utf8 = value.toUtf8();
        for (qsizetype i = 0; i < utf8.size(); ++i) {
            const char c = utf8[i];
            switch (c) {
            case '\\':
                m_line.append("\\\\");
                break;
            case ';':
                m_line.append("\\;");
                break;
            case ',':
                m_line.append("\\,");
                break;
            case '\r':
                // CR LF counts as one line break, so its LF is skipped; a CR alone is a break too.
                if (i + 1 < utf8.size() && utf8[i + 1] == '\n')
                    ++i;
                m_line.append("\\n");
                break;
            case '\n':
                m_line.append("\\n");
                break;
            default:
                if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f)
                    break;
                m_line.append(c);
            }
        }
        return *this;
    }
    void end()
    {
        qsizetype start = 0;
        // 200 ASCII bytes come out as pieces of 75, 74 and 51; a line of exactly 75 bytes is not
        // folded. The byte at cut exists, because more than one piece is left.
        while (m_line.size() - start > (start == 0 ? FoldAt : FoldAt - 1)) {
            // A folded line starts with a space, which counts towards its 75 bytes.
            qsizetype cut = start + (start == 0 ? FoldAt : FoldAt - 1);
            // Bytes of the form 10xxxxxx continue a character, so the cut moves back to its first
            // byte: a two-byte character at offsets 74 and 75 moves the cut from 75 to 74.
            while (cut > start && (static_cast<unsigned char>(m_line[cut]) & 0xC0) == 0x80)
                --cut;
            m_out.append(m_line.constData() + start, cut - start);
            m_out.append("\r\n ");
            start = cut;
        }
        m_out.append(m_line.constData() + start, m_line.size() - start);
        m_out.append("\r\n");
    }

private:
    OutputBuffer& m_out;
    QByteArray m_line;
};

// 5 March 2024 gives 20240305, the form iCalendar uses for DATE values.
QByteArray basicDate(const QDate& date)
{
    return date.toString(QStringLiteral("yyyyMMdd")).toLatin1();
}

} // namespace

IcsWriter::IcsWriter(DataSet& dataSet, QDateTime stamp, QString uidScope)
    : m_dataSet(dataSet), m_stamp(std::move(stamp)), m_uidScope(std::move(uidScope))
{}

// Slovak has three forms here: 1, 2 to 4, and all other counts, so 3 gives "Revízia: 3 spotrebiče"
// and 22 takes the last form.
QString IcsWriter::summary(qsizetype count)
{
    const char16_t* word = count == 1                 ? u"spotrebič"
                           : count >= 2 && count <= 4 ? u"spotrebiče"
                                                      : u"spotrebičov";
    return QStringLiteral("Revízia: %1 %2").arg(count).arg(QStringView(word));
}

bool IcsWriter::write(QIODevice& device)
{
    m_error.clear();
    const int due = m_dataSet.fieldIndex(QStringLiteral("TerminPristiRev"));
    if (due < 0)
        throw ExportError(QStringLiteral("Údaje nemajú stĺpec „TerminPristiRev“ s termínmi revízií, "
                                         "z ktorých sa kalendár robí."));
    // These columns are optional: a negative index is skipped below. labels runs parallel to this
    // array, so both must keep the same order and length.
    const int listed[] = {m_dataSet.fieldIndex(QStringLiteral("Nazev")),
                          m_dataSet.fieldIndex(QStringLiteral("InventarniCislo")),
                          m_dataSet.fieldIndex(QStringLiteral("Budova")),
                          m_dataSet.fieldIndex(QStringLiteral("Mistnost"))};
    const QString labels[] = {QString(), QStringLiteral("inv. č. "), QStringLiteral("budova "),
                              QStringLiteral("miestnosť ")};

    DataSetWalk walk(m_dataSet);

    // Records by their day: the day's Julian number above, the record below, so that one sort
    // gives the days in order and each day's records in the data set's order.
    std::vector<quint64> byDay;
    const int rows = m_dataSet.recordCount();
    for (int row = 0; row < rows; ++row) {
        const Value value = m_dataSet.valueAt(row, due);
        // Records with no date in the column, or an invalid one, get no event. The time of day is
        // dropped.
        if (const OleDate* date = std::get_if<OleDate>(&value)) {
            const QDate day = oleDateToDateTime(*date).date();
            // 5 March 2024 is Julian day 2460375, so row 7 becomes 2460375 in the upper 32 bits
            // and 7 in the lower.
            if (day.isValid())
                byDay.push_back(quint64(day.toJulianDay()) << 32 | quint32(row));
        }
        if (m_afterRecord)
            m_afterRecord();
    }
    // No two entries are equal, since each holds its own row, so an unstable sort is enough.
    std::sort(byDay.begin(), byDay.end());

    OutputBuffer out(device);
    ContentLine line(out);
    // The Z stands for UTC, hence the conversion first: 14:30 at UTC+2 is written as 123000Z.
    const QByteArray stamp = m_stamp.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
    const QByteArray uidTail = '-' + m_uidScope.toUtf8() + "@kontrolnik";

    line.name("BEGIN:VCALENDAR").end();
    line.name("VERSION:2.0").end();
    line.name("PRODID:-//Omnira//Kontrolnik//SK").end();
    line.name("CALSCALE:GREGORIAN").end();
    line.name("METHOD:PUBLISH").end();
    line.name("X-WR-CALNAME:").text(u"Termíny revízií spotrebičov").end();

    const ValueFormatter formatter;
    QString description;
    QString item;
    for (std::size_t first = 0; first < byDay.size();) {
        const qint64 julianDay = qint64(byDay[first] >> 32);
        std::size_t last = first;
        // Ends one past the day's last record. The entry at first matches itself, so each group
        // has at least one record and the outer loop moves on.
        while (last < byDay.size() && qint64(byDay[last] >> 32) == julianDay)
            ++last;
        const QDate day = QDate::fromJulianDay(julianDay);

        description.clear();
        for (std::size_t i = first; i < last; ++i) {
            const int row = int(quint32(byDay[i]));
            item.clear();
            for (int k = 0; k < 4; ++k) {
                if (listed[k] < 0)
                    continue;
                const Value value = m_dataSet.valueAt(row, listed[k]);
                if (isNull(value))
                    continue;
                const QString text = formatter.displayText(value, m_dataSet.fieldDef(listed[k])).trimmed();
                if (text.isEmpty())
                    continue;
                if (!item.isEmpty())
                    item += QStringLiteral(", ");
                item += labels[k] + text;
            }
            // A record with nothing to show still gets an entry, so the list agrees with the count
            // in the summary.
            if (item.isEmpty())
                item = QStringLiteral("(bez názvu)");
            // A plain line feed between records; text() later writes it in its escaped form.
            if (!description.isEmpty())
                description += QLatin1Char('\n');
            description += item;
        }

        line.name("BEGIN:VEVENT").end();
        // Built from the day and the scope only, so exporting again with the same scope gives a
        // day the same UID.
        line.name("UID:").raw(basicDate(day)).raw(uidTail).end();
        line.name("DTSTAMP:").raw(stamp).end();
        line.name("DTSTART;VALUE=DATE:").raw(basicDate(day)).end();
        // DTEND is exclusive: an event on 31 March ends on 1 April and covers one day.
        line.name("DTEND;VALUE=DATE:").raw(basicDate(day.addDays(1))).end();
        line.name("SUMMARY:").text(summary(qsizetype(last - first))).end();
        line.name("DESCRIPTION:").text(description).end();
        // Keeps the event from marking the day as busy.
        line.name("TRANSP:TRANSPARENT").end();
        line.name("END:VEVENT").end();
        if (!out.flushIfFull()) {
            m_error = out.errorString();
            return false;
        }
        if (m_afterRecord)
            m_afterRecord();
        first = last;
    }
    line.name("END:VCALENDAR").end();
    // Writes what flushIfFull() left in the buffer; a device failure may show only here.
    if (!out.flush()) {
        m_error = out.errorString();
        return false;
    }
    walk.restore();
    return true;
}
