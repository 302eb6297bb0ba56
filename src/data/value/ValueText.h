#pragma once

#include "FieldType.h"
#include "Value.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

/// The field value text that both export writers use: NULL empty; text whole; Yes/No "True" or
/// "False"; whole numbers in decimal; other numbers in general form (at most 15 significant
/// digits, 7 for Single, no trailing zeros, the locale's decimal separator, an exponent as in
/// 1E20 only for very large or small values); dates in the locale's short date format and,
/// unless the time of day is midnight, a space and the long time format (hours, minutes and
/// seconds, no time zone). The locale defaults to QLocale().
QString fieldValueText(const Value& value, const FieldDef& def, const QLocale& locale = QLocale());

/// The text a data-bound edit shows: the field value text, currency in the locale's currency
/// format.
QString fieldDisplayText(const Value& value, const FieldDef& def, const QLocale& locale = QLocale());

/// Converts a stored Jet date to a date and time (milliseconds rounded), and back.
QDateTime oleDateToDateTime(OleDate date);
OleDate dateTimeToOleDate(const QDateTime& dateTime);
/// A value that orders stored Jet dates by time (stored days before 1899-12-30 are not monotonic).
double oleDateLinear(OleDate date);
