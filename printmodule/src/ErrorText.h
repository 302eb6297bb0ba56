#pragma once

#include <QString>
#include <exception>

struct ModuleTexts;

/// The user's message for an exception caught at the module's edge: a ModuleError's own message,
/// anything else as a data read error with the exception's (UTF-8) text.
QString errorText(const std::exception& error, const ModuleTexts& texts);
