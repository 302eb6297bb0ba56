#pragma once

#include <cstdint>

class PageReader;
struct JetFormat;

/// What page 0 of a Jet file says: the layout, the code page of 8-bit text and the key of an
/// encoded database.
struct JetHeader
{
    const JetFormat* format = nullptr;
    int version = 0; ///< 0 Jet 3, 1 Jet 4, 2 and above the ACE versions
    std::uint16_t codePage = 1252;
    std::uint32_t encodingKey = 0;

    /// Recognises the file and sets the reader's page layout. Throws DataError when the file is
    /// empty, is not a Jet database, has a version we cannot read or is too short to hold a
    /// catalog.
    static JetHeader read(PageReader& reader);
};
