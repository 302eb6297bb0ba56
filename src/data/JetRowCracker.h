#pragma once

#include <cstdint>

struct JetFormat;
struct JetTableDef;

/// Where one column's value is in a row.
struct JetValueSpan
{
    int start = 0; ///< from the start of the row
    int size = 0;
    bool null = true; ///< for Yes/No columns: the value is false
};

/// Finds the columns of one stored row: the leading column count, the fixed area, and from the
/// end of the row the null mask, the variable-column count and the variable-column offsets
/// (Jet 4: two bytes each; Jet 3: one byte each plus a table of 256-byte jumps).
///
/// Every position is checked against the row's bounds, so a damaged row is reported as such and
/// never read outside its bytes. Columns the row predates (added to the table later) read as NULL.
class JetRowCracker
{
public:
    JetRowCracker(const JetFormat& format, const JetTableDef& def);

    /// Reads the row's own structure. False when it does not fit in the row.
    bool open(const std::uint8_t* row, int size);
    /// The value of column `column` (in column order) of the opened row. False when it lies
    /// outside the row.
    bool span(int column, JetValueSpan& span) const;
    /// Every column lies inside the row and every long value's header is well-formed: the test
    /// other readers apply before they return a row.
    bool wellFormed() const;

    const std::uint8_t* row() const { return m_row; }

private:
    int variableOffset(int index) const;

    const JetFormat& m_format;
    const JetTableDef& m_def;
    const std::uint8_t* m_row = nullptr;
    int m_size = 0;
    int m_maskSize = 0;
    int m_varCount = 0;
    int m_fixedCount = 0;
    std::uint16_t m_jet3Offsets[257] = {};
};
