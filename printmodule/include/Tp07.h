#pragma once

// The interface between the application and its print module (TP07_SLOV.so, TP07.so).
//
// The module is a shared library loaded for one call and unloaded after it. It exports four
// entry points with C linkage, resolved by name. Texts cross as zero-terminated Windows-1250
// bytes, an empty text as a null pointer; integers are 32-bit. The application object is the
// running QApplication; the data set crosses as the abstract Tp07DataSet below, which the
// application implements over its own data set.

#include <QString>
#include <cstdint>

/// The application's open data set as the print module sees it.
class Tp07DataSet
{
public:
    virtual ~Tp07DataSet() = default;

    virtual int fieldCount() const = 0;
    virtual QString fieldName(int field) const = 0;
    /// Position of the field of that name (letter case ignored), -1 when there is none.
    virtual int fieldIndex(const QString& name) const = 0;
    /// The data layer's field-type code (as the table properties listing numbers them).
    virtual int fieldType(int field) const = 0;

    virtual int recordCount() const = 0;
    /// The current record from 1, -1 when empty.
    virtual int recNo() const = 0;
    /// Makes a record current (from 1); the application's views follow it.
    virtual void setRecNo(int recNo) = 0;

    /// The display text of a field in any record (row from 0), without moving the current record.
    virtual QString text(int row, int field) const = 0;
};

extern "C" {
using Tp07OznaceniVerzeDLL = const char* (*)();
using Tp07SestavaStandard = void (*)(void* application, const char* templatePath, const char* title,
                                     const char* parameters, std::int32_t one, Tp07DataSet* dataSet);
using Tp07SestavaRozsirena = void (*)(void* application, const char* templatePath, const char* title,
                                      const char* parameters, std::int32_t variant, std::int32_t one,
                                      Tp07DataSet* dataSet);
using Tp07Hledat = void (*)(void* application, Tp07DataSet* dataSet);
}
