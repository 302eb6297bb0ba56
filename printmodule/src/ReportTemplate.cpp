/*
 * Reads a report template from XML into columns, groups and page settings, refusing whatever it
 * does not know or finds out of range. load() checks the file and hands its bytes to parse(),
 * which runs a TemplateReader over them once, from the root's attributes through its child
 * elements to the end of the document. Each problem ends in fail(), which throws a ModuleError
 * naming the template, so a caller gets a checked template or none. TemplateColumn::replaced()
 * later applies a column's value replacements to texts.
 */
#include "ReportTemplate.h"

#include "ModuleError.h"
#include "ModuleString.h"
#include "ModuleTexts.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

namespace {

class TemplateReader
{
public:
    // Blankness is noted from the raw bytes, so that a file of nothing but white space can be
    // reported as empty instead of as broken XML.
    TemplateReader(const QByteArray& xml, const QString& path, const ModuleTexts& texts)
        : m_xml(xml), m_path(path), m_texts(texts), m_blank(xml.trimmed().isEmpty())
    {}

    ReportTemplate read()
    {
        ReportTemplate result;
        result.path = m_path;
        if (!m_xml.readNextStartElement()) {
            failXmlOr(qs(m_texts.templateNotReport));
        }
        if (m_xml.name() != u"report")
            fail(qs(m_texts.templateNotReport));
        readReportAttributes(result);
        // Stops at the end tag of the root or at an XML error; the two are told apart by
        // hasError() below. Each element reader must therefore leave the parser on its own end
        // tag.
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == u"column")
                result.columns.push_back(readColumn());
            else if (m_xml.name() == u"group")
                result.groups.push_back(readGroup());
            else
                fail(qs(m_texts.templateUnknownElement).arg(m_xml.name()));
        }
        // Reads past the root's end tag, so that malformed content after it is noticed too.
        while (!m_xml.atEnd())
            m_xml.readNext();
        if (m_xml.hasError())
            failXmlOr(QString());
        // Tested after the XML errors: a file broken before its first column is reported as
        // broken, not as lacking columns.
        if (result.columns.empty())
            fail(qs(m_texts.templateNoColumns));
        return result;
    }

private:
    [[noreturn]] void fail(const QString& reason) const
    {
        throw ModuleError(qs(m_texts.templateUnreadable).arg(m_path, reason));
    }

    // The parser's own texts are English; the module speaks its user's language.
    [[noreturn]] void failXmlOr(const QString& otherwise) const
    {
        // The given reason is used only when the XML itself is sound; a parser error takes
        // precedence over it.
        if (!m_xml.hasError() && !otherwise.isEmpty())
            fail(otherwise);
        // Comes before the premature end, which a blank document also causes.
        if (m_blank)
            fail(qs(m_texts.templateEmpty));
        if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
            fail(qs(m_texts.templateXmlIncomplete).arg(m_xml.lineNumber()));
        fail(qs(m_texts.templateXmlError).arg(m_xml.lineNumber()).arg(m_xml.columnNumber()));
    }

    QString attribute(QLatin1StringView name, bool required) const
    {
        const QXmlStreamAttributes attributes = m_xml.attributes();
        if (!attributes.hasAttribute(name)) {
            if (required)
                fail(qs(m_texts.templateMissingAttribute).arg(name, m_xml.name()));
            // A null text stands for an absent attribute; callers test isNull() to apply their
            // default.
            return QString();
        }
        return attributes.value(name).toString();
    }

    [[noreturn]] void badAttribute(QLatin1StringView name, const QString& value) const
    {
        fail(qs(m_texts.templateBadAttribute).arg(name, m_xml.name(), value));
    }

    int intAttribute(QLatin1StringView name, int fallback, int low, int high) const
    {
        const QString text = attribute(name, false);
        if (text.isNull())
            return fallback;
        bool ok = false;
        const int value = text.trimmed().toInt(&ok);
        // Both bounds are allowed and nothing is clamped: with 5 to 20, " 20 " passes after
        // trimming and "21" is refused.
        if (!ok || value < low || value > high)
            badAttribute(name, text);
        return value;
    }

    void readReportAttributes(ReportTemplate& result) const
    {
        const QString orientation = attribute(QLatin1StringView("orientation"), false);
        if (orientation.isNull() || orientation == u"portrait")
            result.orientation = QPageLayout::Portrait;
        else if (orientation == u"landscape")
            result.orientation = QPageLayout::Landscape;
        else
            badAttribute(QLatin1StringView("orientation"), orientation);
        result.fontSize = intAttribute(QLatin1StringView("fontSize"), 8, 5, 20);
        result.rowLines = intAttribute(QLatin1StringView("rowLines"), 1, 1, 3);
    }

    TemplateColumn readColumn()
    {
        TemplateColumn column;
        column.field = attribute(QLatin1StringView("field"), true).trimmed();
        // The required check above only proves the attribute is there; a name of spaces alone is
        // caught here.
        if (column.field.isEmpty())
            badAttribute(QLatin1StringView("field"), column.field);
        column.caption = attribute(QLatin1StringView("caption"), false);

        const QString width = attribute(QLatin1StringView("width"), false);
        if (!width.isNull()) {
            bool ok = false;
            column.width = width.trimmed().toDouble(&ok);
            if (!ok || !(column.width > 0.0) || column.width > 1000.0)
                badAttribute(QLatin1StringView("width"), width);
        }

        const QString align = attribute(QLatin1StringView("align"), false);
        if (align.isNull() || align == u"left")
            column.alignment = Qt::AlignLeft;
        else if (align == u"center")
            column.alignment = Qt::AlignHCenter;
        else if (align == u"right")
            column.alignment = Qt::AlignRight;
        else
            badAttribute(QLatin1StringView("align"), align);

        // An XML error also ends this loop. The partial column is then returned, and read() finds
        // the error and throws.
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != u"value")
                fail(qs(m_texts.templateUnknownElement).arg(m_xml.name()));
            column.values.emplace_back(attribute(QLatin1StringView("text"), true),
                                       attribute(QLatin1StringView("print"), true));
            // Moves on to the end tag of the value. Without it the next readNextStartElement()
            // would meet that tag and end the loop after one value.
            m_xml.skipCurrentElement();
        }
        return column;
    }

    TemplateGroup readGroup()
    {
        TemplateGroup group;
        group.field = attribute(QLatin1StringView("field"), true).trimmed();
        if (group.field.isEmpty())
            badAttribute(QLatin1StringView("field"), group.field);
        group.caption = attribute(QLatin1StringView("caption"), false);
        // As for a value: stopping short of the group's end tag would end the loop in read() and
        // lose the columns after it.
        m_xml.skipCurrentElement();
        return group;
    }

    mutable QXmlStreamReader m_xml;
    // Path and texts belong to the caller; the reader lives only for the one parse() call.
    const QString& m_path;
    const ModuleTexts& m_texts;
    bool m_blank = false;
};

} // namespace

// Compares the whole text, case included, and the first match wins. The result views either this
// column's values or the text passed in, so it must not outlive them.
QStringView TemplateColumn::replaced(QStringView text) const
{
    for (const auto& [from, to] : values) {
        if (from == text)
            return to;
    }
    return text;
}

ReportTemplate ReportTemplate::load(const QString& path, const ModuleTexts& texts)
{
    QFile file(path);
    if (!QFileInfo::exists(path))
        throw ModuleError(qs(texts.templateUnreadable).arg(path, qs(texts.templateMissing)));
    // A directory exists but holds no template, so it gets the same message as a file that cannot
    // be opened.
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        throw ModuleError(qs(texts.templateUnreadable).arg(path, qs(texts.templateCannotOpen)));
    return parse(file.readAll(), path, texts);
}

ReportTemplate ReportTemplate::parse(const QByteArray& xml, const QString& path, const ModuleTexts& texts)
{
    return TemplateReader(xml, path, texts).read();
}
