#pragma once

#include "TableLayout.h"

#include <QDate>
#include <QString>
#include <cstdint>

/// A realistic Kontrolnik.mdb as the inspection program exports it: the appliances with their
/// inspection dates in TerminyMereni and the exporter's settings in IniTable. Slovak names,
/// buildings, rooms and notes; next-inspection dates spread around "today" so that about 10 %
/// are overdue, 5 % fall due within a month and 2 % have none; about 7 % failed. The same
/// options give the same file.
class DemoDatabase
{
public:
    static constexpr int MaxRows = 1'000'000;

    /// How the file is laid out. Compact: text compressed where Access's table designer would
    /// allow it. Access: the layout of a file that an exporting program fills through Jet (DAO or
    /// ADOX), as the real exports are: text columns without Unicode compression, so every
    /// character takes two bytes and a million appliances take about two thirds more pages.
    enum class Layout { Compact, Access };

    struct Options
    {
        Layout layout = Layout::Compact;
        int rows = 500;
        std::uint64_t seed = 1;
        QDate today;
    };

    /// Throws MdbgenError.
    static void write(const QString& path, const Options& options);

    static TableLayout appliancesTable();
    static TableLayout settingsTable();
};
