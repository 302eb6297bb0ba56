/*
 * Splits the parameter text at each "|" and collects the values of three known names. Fields
 * before the first known name are dropped.
 */
#include "ReportParameters.h"

#include <QStringList>

namespace {

std::optional<QString>* slotOf(ReportParameters& parameters, const QString& name)
{
    if (name == u"DatumExportuDatabaze")
        return &parameters.exportDate;
    if (name == u"MajitelSpotrebicu")
        return &parameters.owner;
    if (name == u"ReviziProvedl")
        return &parameters.maker;
    return nullptr;
}

} // namespace

ReportParameters ReportParameters::parse(const QString& text)
{
    ReportParameters result;
    if (text.isEmpty())
        return result;

    std::optional<QString>* current = nullptr;
    bool valueDue = false; // the field after a name is its value, whatever it reads
    for (const QString& field : text.split(u'|')) {
        // Checked before the names, so a value may itself read like one:
        // "MajitelSpotrebicu|ReviziProvedl|ReviziProvedl|C" gives owner "ReviziProvedl" and maker
        // "C".
        if (valueDue) {
            *current = field;
            valueDue = false;
        } else if (auto* named = slotOf(result, field)) {
            current = named;
            *current = QString();
            valueDue = true;
        } else if (current) {
            **current += u'|' + field;
        }
    }
    return result;
}
