/*
 * Supplies the two page layouts as shared constant objects. Jet 4 is the plain set of defaults in
 * the struct, and Jet 3 starts from those defaults and overrides what differs. Each object is
 * built on the first call and lives until the program ends, so a JetHeader can keep a bare pointer
 * to it.
 */
#include "JetFormat.h"

const JetFormat& JetFormat::jet4Format()
{
    static const JetFormat format;
    return format;
}

const JetFormat& JetFormat::jet3Format()
{
    static const JetFormat format = [] {
        // Fields not assigned below keep the Jet 4 value: dataFreeSpaceOffset stays 2. A new field
        // that differs in Jet 3 needs its own line here.
        JetFormat f;
        f.jet3 = true;
        f.pageSize = 2048;
        f.dataRowCountOffset = 8;
        f.tdefRowCountOffset = 12;
        f.tdefVarColumnCountOffset = 23;
        f.tdefColumnCountOffset = 25;
        f.tdefRealIndexCountOffset = 31;
        f.tdefUsageMapOffset = 35;
        f.tdefColumnsStart = 43;
        f.realIndexEntrySize = 8;
        f.realIndexBlockSize = 39;
        f.realIndexRootOffset = 34;
        f.realIndexFlagsOffset = 38;
        f.indexPrevPageOffset = 8;
        f.indexNextPageOffset = 12;
        // The mask runs up to the entries: 0xF8 - 0x16 is 226 bytes, or 1808 bits, enough for the
        // 1800 bytes of entry area.
        f.indexMaskStart = 0x16;
        f.indexEntriesStart = 0xF8;
        f.columnEntrySize = 18;
        f.columnNumberOffset = 1;
        f.columnVarIndexOffset = 3;
        f.columnPrecisionOffset = 9;
        f.columnScaleOffset = 10;
        f.columnFlagsOffset = 13;
        f.columnFixedOffsetOffset = 14;
        f.columnSizeOffset = 16;
        f.columnNameLengthSize = 1;
        f.rowColumnCountSize = 1;
        f.headerEncryptedSize = 126;
        return f;
    }();
    return format;
}
