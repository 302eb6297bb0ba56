/*
 * Tells exceptions apart by their dynamic type, because a ModuleError's what() is only a fixed
 * English phrase.
 */
#include "ErrorText.h"

#include "ModuleError.h"
#include "ModuleString.h"
#include "ModuleTexts.h"

QString errorText(const std::exception& error, const ModuleTexts& texts)
{
    if (const auto* own = dynamic_cast<const ModuleError*>(&error))
        return own->message();
    return qs(texts.dataReadError).arg(QString::fromUtf8(error.what()));
}
