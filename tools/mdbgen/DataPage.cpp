/*
 * Fills a page from both ends: row bytes grow down from the end while their two-byte offsets grow
 * up from the header. The free space and row count reach the header only when bytes() is called.
 */
#include "DataPage.h"

#include "LittleEndian.h"

#include <algorithm>
#include <cassert>

DataPage::DataPage(std::uint32_t number, std::uint32_t owner) : number_(number)
{
    page_[0] = 0x01;
    page_[1] = 0x01;
    le::put32(page_.data() + 4, owner);
}

int DataPage::addRow(std::span<const std::uint8_t> row)
{
    assert(fits(static_cast<int>(row.size())));
    top_ -= static_cast<int>(row.size());
    std::copy(row.begin(), row.end(), page_.begin() + top_);
    le::put16(page_.data() + HeaderSize + 2 * rows_, static_cast<std::uint16_t>(top_));
    return rows_++;
}

const Page& DataPage::bytes()
{
    le::put16(page_.data() + 2, static_cast<std::uint16_t>(freeSpace()));
    le::put16(page_.data() + 12, static_cast<std::uint16_t>(rows_));
    return page_;
}
