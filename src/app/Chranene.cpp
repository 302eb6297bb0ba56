/*
 * Reports DataError and standard exceptions thrown by a command through ZobrazChybu; anything else
 * thrown passes on to the caller.
 */
#include "Chranene.h"

#include "DataError.h"
#include "Dialogy.h"

#include <QString>
#include <exception>

void SpustChranene(const std::function<void()>& command)
{
    try {
        command();
    } catch (const DataError& e) {
        ZobrazChybu(e.message());
    } catch (const std::exception& e) {
        ZobrazChybu(QString::fromUtf8(e.what()));
    }
}
