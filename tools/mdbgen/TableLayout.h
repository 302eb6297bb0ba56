#pragma once

#include "ColumnType.h"

#include <QString>
#include <vector>

/// One column as a caller describes it.
struct ColumnSpec
{
    QString name;
    ColumnType type = ColumnType::Text;
    /// Text: the maximum number of characters (1 to 255). Binary: bytes. Ignored otherwise.
    int size = 255;
};

/// A table as a caller describes it; the columns are numbered in this order.
struct TableLayout
{
    QString name;
    std::vector<ColumnSpec> columns;
    /// Text and memo columns allow Unicode compression (one byte a character for Latin-1 text), as
    /// Access's table designer sets them. Tables made through SQL or ADOX leave it off, and their
    /// text takes two bytes a character.
    bool unicodeCompression = true;
};
