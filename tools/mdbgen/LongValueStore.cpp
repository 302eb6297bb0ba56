/*
 * Packs long values into data pages. Short values share the open page, which reaches the file only
 * when the next value does not fit or on flush(). Chains get pages of their own, written at once.
 * Call flush() after the last storeRow() and before the file is committed.
 */
#include "LongValueStore.h"

#include "LittleEndian.h"
#include "PageFile.h"

#include <algorithm>

std::uint32_t LongValueStore::newPage()
{
    const std::uint32_t number = file_.allocate();
    pages_.push_back(number);
    return number;
}

std::uint32_t LongValueStore::storeRow(std::span<const std::uint8_t> value)
{
    if (!current_ || !current_->fits(static_cast<int>(value.size()))) {
        flush();
        current_.emplace(newPage(), DataPage::LongValueOwner);
    }
    const int row = current_->addRow(value);
    return le::rowPointer(current_->number(), row);
}

std::uint32_t LongValueStore::storeChain(std::span<const std::uint8_t> value)
{
    const std::size_t chunks = (value.size() + ChainChunk - 1) / ChainChunk;
    std::vector<std::uint32_t> numbers;
    numbers.reserve(chunks);
    // Each row holds the number of the page after it, so the whole chain is allocated before
    // writing. 10000 bytes make three rows of 4072, 4072 and 1856 bytes.
    for (std::size_t i = 0; i < chunks; ++i)
        numbers.push_back(newPage());

    std::vector<std::uint8_t> row;
    for (std::size_t i = 0; i < chunks; ++i) {
        const auto chunk =
            value.subspan(i * ChainChunk, std::min<std::size_t>(ChainChunk, value.size() - i * ChainChunk));
        row.assign(4, 0);
        le::put32(row.data(), i + 1 < chunks ? le::rowPointer(numbers[i + 1], 0) : 0);
        row.insert(row.end(), chunk.begin(), chunk.end());
        DataPage page(numbers[i], DataPage::LongValueOwner);
        page.addRow(row);
        file_.write(page.number(), page.bytes());
    }
    return le::rowPointer(numbers.front(), 0);
}

void LongValueStore::flush()
{
    if (current_) {
        file_.write(current_->number(), current_->bytes());
        current_.reset();
    }
}
