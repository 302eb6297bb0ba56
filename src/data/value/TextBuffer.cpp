#include "TextBuffer.h"

#include <algorithm>

void TextBuffer::grow(qsizetype length)
{
    // A record's texts settle on a size soon; only a long memo needs more again.
    const qsizetype capacity = std::max({qsizetype(256), m_capacity * 2, m_size + length});
    auto data = std::make_unique_for_overwrite<char16_t[]>(std::size_t(capacity));
    if (m_size > 0)
        std::memcpy(data.get(), m_data.get(), std::size_t(m_size) * sizeof(char16_t));
    m_data = std::move(data);
    m_capacity = capacity;
}
