#pragma once

#include <cstdint>
#include <vector>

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
/// One cracker serves many rows of a table: open() each row, then ask for its columns.
class JetRowCracker
{
public:
    JetRowCracker(const JetFormat& format, const JetTableDef& def);

    /// Reads the row's own structure. False when it does not fit in the row.
    bool open(const std::uint8_t* row, int size);
    /// The value of column `column` (in column order) of the opened row. False when it lies
    /// outside the row. Inline: a walk over many rows asks for every column of each.
    bool span(int column, JetValueSpan& span) const
    {
        const Place& place = m_places[static_cast<std::size_t>(column)];
        if (place.fixed) {
            if (place.fixedOrdinal < m_fixedCount) {
                span.start = place.fixedStart;
                span.size = place.size;
                span.null = !present(place);
                return place.fixedEnd <= m_size;
            }
        } else if (place.varIndex < m_varCount) {
            span.start = variableOffset(place.varIndex);
            const int end = variableOffset(place.varIndex + 1);
            span.size = end - span.start;
            span.null = !present(place);
            return span.start <= end && end <= m_size;
        }
        span = JetValueSpan{};
        return true;
    }
    /// Every column lies inside the row and every long value's header is well-formed: the test
    /// other readers apply before they return a row.
    bool wellFormed() const;

    const std::uint8_t* row() const { return m_row; }

private:
    struct Place
    {
        bool fixed = false;
        int maskByte = 0;
        std::uint8_t maskBit = 0;
        int fixedOrdinal = 0;
        int fixedStart = 0;
        int fixedEnd = 0; ///< fixedStart plus the bytes a value there takes
        int size = 0;
        int varIndex = 0;
        bool longValue = false;
        int minimumWidth = 0; ///< a fixed-size type among the variable columns
    };

    bool present(const Place& place) const
    {
        return place.maskByte < m_maskSize && (m_row[m_maskStart + place.maskByte] & place.maskBit) != 0;
    }
    int variableOffset(int index) const
    {
        if (m_jet3)
            return m_jet3Offsets[index];
        const std::uint8_t* p = m_row + m_maskStart - 4 - 2 * index;
        return p[0] | (p[1] << 8);
    }

    /// What wellFormed() checks of one variable column, in the order of their offsets.
    struct VariableCheck
    {
        enum Kind : std::uint8_t { Bounds, MinimumWidth, LongValue };
        int varIndex = 0;
        int maskByte = 0;
        std::uint8_t maskBit = 0;
        Kind kind = Bounds;
        int minimumWidth = 0;
    };

    /// A present value between those bounds is what its column holds (a long value's header, a
    /// number's width).
    bool valueFits(const VariableCheck& check) const;
    bool valueFits(const VariableCheck& check, int start, int end) const;

    const JetFormat& m_format;
    bool m_jet3 = false;
    std::vector<Place> m_places;                 ///< per column, in column order
    std::vector<VariableCheck> m_variableChecks; ///< by ascending varIndex
    /// Jet 4, the variable columns numbered 0 to this without a gap: their bounds are the row's
    /// offsets in order, checked in one sweep; m_valueChecks holds the rest. 0: none or not so.
    int m_denseVariables = 0;
    std::vector<VariableCheck> m_valueChecks; ///< the checks beyond bounds, by ascending varIndex
    std::vector<int> m_variableColumns;       ///< indices of the variable columns
    std::vector<int> m_fixedEndByCount;       ///< [k]: end of the furthest of the first k fixed columns
    int m_tableVariableCount = 0;

    const std::uint8_t* m_row = nullptr;
    int m_size = 0;
    int m_maskSize = 0;
    int m_maskStart = 0;
    int m_varCount = 0;
    int m_fixedCount = 0;
    std::uint16_t m_jet3Offsets[257] = {};
};
