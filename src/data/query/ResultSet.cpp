/*
 * Formats the rows one at a time through value() and hands each row's texts to the visitor as
 * views into strings reused for the next row, so the views hold only until visit returns.
 */
#include "ResultSet.h"

#include "ValueFormatter.h"

#include <vector>

void ResultSet::readTexts(int first, int end, std::span<const int> fields, TextForm form,
                          const ValueFormatter& formatter, std::size_t, const RecordTextVisitor& visit)
{
    std::vector<QString> texts(fields.size());
    std::vector<QStringView> views(fields.size());
    for (int row = first; row < end; ++row) {
        for (std::size_t k = 0; k < fields.size(); ++k) {
            const Value v = value(row, fields[k]);
            const FieldDef& def = m_fields[std::size_t(fields[k])];
            texts[k].truncate(0);
            if (form == TextForm::Value)
                formatter.appendText(texts[k], v, def);
            else
                formatter.appendDisplayText(texts[k], v, def);
            // Taken after the formatting, since appending can move the characters.
            views[k] = texts[k];
        }
        if (!visit(row, views))
            return;
    }
}
