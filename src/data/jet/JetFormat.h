#pragma once

// Where things are in the two on-disk layouts: Jet 3 (Access 97, 2 KiB pages, 8-bit text) and
// Jet 4 (Access 2000-2003 and the ACE versions after it, 4 KiB pages, UCS-2 text).

struct JetFormat
{
    bool jet3 = false;
    int pageSize = 4096;

    int dataRowCountOffset = 12; ///< data page: u16 row count, the offset table follows

    int tdefRowCountOffset = 16; ///< u32 rows the table definition claims
    int tdefVarColumnCountOffset = 43;
    int tdefColumnCountOffset = 45;
    int tdefRealIndexCountOffset = 51;
    int tdefUsageMapOffset = 55; ///< row pointer of the owned-pages map
    int tdefColumnsStart = 63;   ///< real-index entries, then the column descriptors
    int realIndexEntrySize = 12;
    /// After the column names: one block per real index, with its root page and its flags.
    int realIndexBlockSize = 52;
    int realIndexRootOffset = 38;
    int realIndexFlagsOffset = 46;

    int dataFreeSpaceOffset = 2; ///< data page: u16 bytes between the offset table and the rows

    /// Index pages (0x03 nodes, 0x04 leaves): the neighbours on the same level, then a bitmask
    /// whose set bits mark where each entry ends; the entries start after the mask.
    int indexPrevPageOffset = 12;
    int indexNextPageOffset = 16;
    int indexMaskStart = 0x1B;
    int indexEntriesStart = 0x1E0;

    int columnEntrySize = 25;
    int columnNumberOffset = 5;
    int columnVarIndexOffset = 7;
    int columnPrecisionOffset = 11;
    int columnScaleOffset = 12;
    int columnFlagsOffset = 15;
    int columnFixedOffsetOffset = 21;
    int columnSizeOffset = 23;
    int columnNameLengthSize = 2;

    int rowColumnCountSize = 2;    ///< the leading column count of a row
    int headerEncryptedSize = 128; ///< bytes of page 0 from 0x18 that are RC4-masked

    static const JetFormat& jet3Format();
    static const JetFormat& jet4Format();
};
