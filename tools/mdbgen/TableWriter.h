#pragma once

#include "Cell.h"
#include "DataPage.h"
#include "RowEncoder.h"
#include "TableDefinition.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class PageFile;

/// Streams the rows of one table onto data pages as they come, remembering only the page
/// numbers; the definition pages are reserved up front and written once the counts are known.
class TableWriter
{
public:
    /// Reserves the definition pages at the end of the file, or uses a page reserved earlier
    /// for a one-page definition. A reserved first data page is used before any page at the end
    /// of the file. (MSysObjects keeps its definition on page 2 and its rows from page 4.)
    TableWriter(PageFile& file, std::shared_ptr<const TableDefinition> definition,
                std::uint32_t reservedDefinitionPage = 0, std::uint32_t reservedFirstDataPage = 0);

    /// Throws MdbgenError naming the table, row (counted from 1) and column.
    void addRow(std::span<const Cell> cells);
    /// Writes the pages still being filled.
    void finish();

    const TableDefinition& definition() const { return *definition_; }
    const std::vector<std::uint32_t>& definitionPages() const { return definitionPages_; }
    const std::vector<std::uint32_t>& dataPages() const { return dataPages_; }
    const std::vector<LongValueStore>& longValueStores() const { return encoder_.longValueStores(); }
    std::uint32_t rowCount() const { return rowCount_; }
    /// What the table definition records as the row count: the rows written unless told otherwise.
    std::uint32_t storedRowCount() const { return storedRowCount_.value_or(rowCount_); }
    void setStoredRowCount(std::optional<std::uint32_t> count) { storedRowCount_ = count; }
    /// The highest autonumber written, 0 when none (what the table definition records).
    std::uint32_t lastAutoNumber() const { return lastAutoNumber_; }

private:
    void flushPage();

    PageFile& file_;
    std::shared_ptr<const TableDefinition> definition_;
    RowEncoder encoder_;
    std::vector<std::uint32_t> definitionPages_;
    std::vector<std::uint32_t> dataPages_;
    std::optional<DataPage> page_;
    std::uint32_t reservedFirstDataPage_;
    std::uint32_t rowCount_ = 0;
    std::uint32_t lastAutoNumber_ = 0;
    std::optional<std::uint32_t> storedRowCount_;
};
