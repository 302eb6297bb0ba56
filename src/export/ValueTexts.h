#pragma once

#include "ValueFormatter.h"

/// The field value texts of one export: one formatter for the whole walk and one reused buffer,
/// so that no value needs a string of its own.
class ValueTexts
{
public:
    /// The value text of value; valid until the next call.
    const QString& text(const Value& value, const FieldDef& def)
    {
        // Stored texts are their own value text; decimals, also held as text, are not (their
        // decimal separator is the user's).
        if (const QString* stored = std::get_if<QString>(&value); stored && def.jetType != JetType::Numeric)
            return *stored;
        m_scratch.truncate(0);
        m_formatter.appendText(m_scratch, value, def);
        return m_scratch;
    }

private:
    const ValueFormatter m_formatter;
    QString m_scratch;
};
