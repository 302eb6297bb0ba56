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
