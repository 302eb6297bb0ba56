/*
 * Picks the reported text by the exception's dynamic type; what() is read as UTF-8.
 */
#include "Chranene.h"

#include "DataError.h"
#include "Dialogy.h"

#include <QString>

void ZobrazChybuPrikazu(const std::exception& error)
{
    if (const auto* dataError = dynamic_cast<const DataError*>(&error))
        ZobrazChybu(dataError->message());
    else
        ZobrazChybu(QString::fromUtf8(error.what()));
}
