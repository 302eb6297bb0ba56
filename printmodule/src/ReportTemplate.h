#pragma once

#include <QPageLayout>
#include <QString>
#include <utility>
#include <vector>

struct ModuleTexts;

/// One column of a report: which field it shows and how.
struct TemplateColumn
{
    QString field;
    QString caption;
    double width = 1.0; ///< share of the line's width, relative to the other columns
    Qt::Alignment alignment = Qt::AlignLeft;
    /// Display texts replaced for printing (for instance "True" by "vyhovuje").
    std::vector<std::pair<QString, QString>> values;

    /// The text as printed: its replacement, or the text itself.
    QStringView printed(QStringView text) const { return values.empty() ? text : replaced(text); }

private:
    QStringView replaced(QStringView text) const;
};

/// A level of grouping: a header line each time the field's value changes.
struct TemplateGroup
{
    QString field;
    QString caption;
};

/// A report template, read from the module's own XML format:
///
///     <report orientation="landscape" fontSize="8" rowLines="1">
///       <group field="Budova" caption="Budova"/>
///       <column field="Nazev" caption="Názov" width="20" align="left"/>
///       <column field="CelkoveHodnoceni" caption="Hodnotenie" width="8" align="center">
///         <value text="True" print="vyhovuje"/>
///       </column>
///     </report>
///
/// orientation is portrait (default) or landscape; fontSize in points (5 to 20, default 8);
/// rowLines the fixed height of a record line in text lines (1 to 3, default 1); width a positive
/// share (default 1); align left (default), center or right. Groups apply only to the grouped
/// variant of the extended report.
class ReportTemplate
{
public:
    /// Reads and checks a template. Throws ModuleError with a message in the given language.
    static ReportTemplate load(const QString& path, const ModuleTexts& texts);
    /// The same from XML text; path only names the template in messages.
    static ReportTemplate parse(const QByteArray& xml, const QString& path, const ModuleTexts& texts);

    QString path; ///< names the template in messages
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    int fontSize = 8;
    int rowLines = 1;
    std::vector<TemplateColumn> columns;
    std::vector<TemplateGroup> groups;
};
