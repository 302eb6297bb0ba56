#pragma once

#include <QString>
#include <optional>

/// The header values of a report, read from the "|"-separated name and value pairs the
/// application passes ("DatumExportuDatabaze|1.2.2024|MajitelSpotrebicu|...").
///
/// The application does not escape a "|" inside a value, so a value runs up to the next field
/// that is one of the known names: "MajitelSpotrebicu|A|B|ReviziProvedl|C" gives the owner
/// "A|B". A name that does not occur leaves its value unset and its header line out.
struct ReportParameters
{
    std::optional<QString> exportDate;
    std::optional<QString> owner;
    std::optional<QString> maker;

    static ReportParameters parse(const QString& text);
};
