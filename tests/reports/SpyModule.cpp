// A stand-in print module that records what each entry point receives, byte for byte, so the
// tests can see exactly what the application passes. With TP07_SPY_THROW set, the entry points
// throw instead, as a faulty module might.

#include "Tp07.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

// Null and empty stay apart: a null pointer gives the word "null", an empty text gives nothing.
// Reading through unsigned char keeps bytes above 7F positive, so the shift yields 0 to 15; the
// byte C4 becomes "c4".
std::string hex(const char* text)
{
    if (!text)
        return "null";
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        out += digits[*p >> 4];
        out += digits[*p & 15];
    }
    return out;
}

// The throw comes before any writing, so a call that raises leaves no line behind. The output is
// opened for appending and closed again per call, so a line can be read as soon as the entry point
// has returned.
void record(const std::string& line)
{
    if (std::getenv("TP07_SPY_THROW"))
        throw std::runtime_error("Modul zlyhal.");
    const char* file = std::getenv("TP07_SPY_FILE");
    if (!file)
        return;
    if (FILE* out = std::fopen(file, "a")) {
        std::fputs((line + "\n").c_str(), out);
        std::fclose(out);
    }
}

// Gives the record count, the current position and the names, joined by bars. Rows are read by
// index from 0, without setting the current record. Without the field Nazev the index is negative
// and the loop is skipped.
std::string describe(Tp07DataSet* data)
{
    if (!data)
        return "nodata";
    std::string out = std::to_string(data->recordCount()) + "|" + std::to_string(data->recNo());
    const int name = data->fieldIndex(QString::fromLatin1("Nazev"));
    for (int row = 0; row < data->recordCount() && name >= 0; ++row)
        out += "|" + data->text(row, name).toStdString();
    return out;
}

} // namespace

// C linkage keeps the plain function name, which a lookup by name in the loaded library needs;
// default visibility exports it even in a build that hides symbols.
#define SPY_EXPORT extern "C" __attribute__((visibility("default")))

SPY_EXPORT const char* OznaceniVerzeDLL()
{
    record("OznaceniVerzeDLL");
    return "spy";
}

SPY_EXPORT void PripravSestavu(const char* templatePath, const char* parameters)
{
    record("PripravSestavu|" + hex(templatePath) + "|" + hex(parameters));
}

SPY_EXPORT void PripravNahled(const char* templatePath, const char* title, const char* parameters)
{
    record("PripravNahled|" + hex(templatePath) + "|" + hex(title) + "|" + hex(parameters));
}

SPY_EXPORT void SestavaStandard(void* application, const char* templatePath, const char* title,
                                const char* parameters, std::int32_t one, Tp07DataSet* data)
{
    // The application pointer differs from run to run, so it is reduced to whether one was given.
    record("SestavaStandard|" + std::string(application ? "app" : "noapp") + "|" + hex(templatePath) + "|" +
           hex(title) + "|" + hex(parameters) + "|" + std::to_string(one) + "|" + describe(data));
}

SPY_EXPORT void SestavaRozsirena(void* application, const char* templatePath, const char* title,
                                 const char* parameters, std::int32_t variant, std::int32_t one,
                                 Tp07DataSet* data)
{
    record("SestavaRozsirena|" + std::string(application ? "app" : "noapp") + "|" + hex(templatePath) + "|" +
           hex(title) + "|" + hex(parameters) + "|" + std::to_string(variant) + "|" + std::to_string(one) +
           "|" + describe(data));
}

SPY_EXPORT void Hledat(void* application, Tp07DataSet* data)
{
    // Recording comes first, so a throw leaves the position alone. Otherwise the last record
    // becomes current, and an empty data set is not touched.
    record("Hledat|" + std::string(application ? "app" : "noapp") + "|" + describe(data));
    if (data && data->recordCount() > 0)
        data->setRecNo(data->recordCount());
}
