/*
 * Turns rows of cells into data pages, written one at a time. Each addRow call encodes its cells,
 * puts the bytes on the open page and starts another page when they don't fit. The definition's
 * page numbers are settled in the constructor, because every data page is created with the first
 * of them. After the last row finish must run, or the rows on the open page never reach the file.
 */
#include "TableWriter.h"

#include "MdbgenError.h"
#include "PageFile.h"

#include <limits>

using namespace Qt::StringLiterals;

TableWriter::TableWriter(PageFile& file, std::shared_ptr<const TableDefinition> definition,
                         std::uint32_t reservedDefinitionPage, std::uint32_t reservedFirstDataPage)
    : file_(file), definition_(std::move(definition)), encoder_(*definition_, file),
      reservedFirstDataPage_(reservedFirstDataPage)
{
    const int pages = definition_->pageCount();
    if (reservedDefinitionPage != 0 && pages == 1) {
        definitionPages_.push_back(reservedDefinitionPage);
        return;
    }
    for (int i = 0; i < pages; ++i)
        definitionPages_.push_back(file_.allocate());
}

void TableWriter::addRow(std::span<const Cell> cells)
{
    std::span<const std::uint8_t> row;
    try {
        if (rowCount_ == std::numeric_limits<std::uint32_t>::max())
            throw MdbgenError(u"too many rows"_s);
        // Encoding comes before any page is touched, so a row that throws here changes neither the
        // open page nor the row count.
        row = encoder_.encode(cells);
    } catch (const RowEncoder::ColumnError& e) {
        throw MdbgenError(u"table \"%1\", row %2, column \"%3\": %4"_s.arg(
            definition_->name(), QString::number(rowCount_ + 1), e.column(), e.message()));
    } catch (const MdbgenError& e) {
        throw MdbgenError(u"table \"%1\", row %2: %3"_s.arg(definition_->name(),
                                                            QString::number(rowCount_ + 1), e.message()));
    }

    const int size = static_cast<int>(row.size());
    if (!page_ || !page_->fits(size)) {
        flushPage();
        std::uint32_t number = reservedFirstDataPage_;
        // The reserved number serves one page only: zeroing it sends the next page to allocate.
        if (number != 0)
            reservedFirstDataPage_ = 0;
        else
            number = file_.allocate();
        page_.emplace(number, definitionPages_.front());
    }
    page_->addRow(row);
    ++rowCount_;

    // Cells without an integer, or with one of zero or below, leave the mark alone; 5, 3, 9 in
    // turn leave 9.
    if (const int column = definition_->autoNumberColumn(); column >= 0) {
        if (const auto* v = std::get_if<std::int64_t>(&cells[static_cast<std::size_t>(column)]); v && *v > 0)
            lastAutoNumber_ = std::max(lastAutoNumber_, static_cast<std::uint32_t>(*v));
    }
}

void TableWriter::flushPage()
{
    if (page_) {
        file_.write(page_->number(), page_->bytes());
        dataPages_.push_back(page_->number());
        page_.reset();
    }
}

void TableWriter::finish()
{
    flushPage();
    encoder_.flush();
}
