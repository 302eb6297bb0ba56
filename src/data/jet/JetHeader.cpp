/*
 * Identifies a database from the first bytes of the file and prepares the PageReader for reading
 * by page. The plain signature and version are checked first, the version picks the layout, and
 * the layout says how many bytes to unmask. Only then can the code page and key be read and the
 * reader be given its page size. Each failed check throws a DataError naming the path.
 */
#include "JetHeader.h"

#include "DataError.h"
#include "JetBytes.h"
#include "JetFormat.h"
#include "JetRc4.h"
#include "PageReader.h"

#include <cstring>

namespace {

constexpr int VersionOffset = 0x14;
constexpr int MaskedStart = 0x18;
constexpr int CodePageOffset = 0x3C;
constexpr int EncodingKeyOffset = 0x3E;
constexpr std::uint8_t HeaderKey[4] = {0xC7, 0xDA, 0x39, 0x6B};
constexpr int LastKnownVersion = 6;

} // namespace

JetHeader JetHeader::read(PageReader& reader)
{
    const QString& path = reader.path();
    if (reader.fileSize() == 0)
        throw DataError(QStringLiteral("Súbor databázy „%1“ je prázdny.").arg(path));

    // 24 plain bytes plus 128, the larger of the two masked lengths; Jet 3 uses 126 of them.
    std::uint8_t start[MaskedStart + 128] = {};
    const std::size_t got = reader.readStart(start, sizeof start);
    // A file shorter than the buffer fails here before its bytes are compared. The 16 compared
    // bytes are the 15 characters of the name and its closing zero.
    const bool named = got == sizeof start && start[0] == 0 &&
                       (std::memcmp(start + 4, "Standard Jet DB\0", 16) == 0 ||
                        std::memcmp(start + 4, "Standard ACE DB\0", 16) == 0);
    if (!named)
        throw DataError(QStringLiteral("Súbor „%1“ nie je databáza Microsoft Access.").arg(path));

    JetHeader header;
    // The version lies below MaskedStart, so it is readable before the mask is removed.
    header.version = start[VersionOffset];
    if (header.version > LastKnownVersion)
        throw DataError(QStringLiteral("Súbor databázy „%1“ má neznámu verziu formátu (%2).")
                            .arg(path)
                            .arg(header.version));
    header.format = header.version == 0 ? &JetFormat::jet3Format() : &JetFormat::jet4Format();

    // Unmasking must come before the two reads below, whose offsets 0x3C and 0x3E lie inside the
    // masked range.
    JetRc4 mask(HeaderKey, sizeof HeaderKey);
    mask.apply(start + MaskedStart, static_cast<std::size_t>(header.format->headerEncryptedSize));
    header.codePage = JetBytes::u16(start + CodePageOffset);
    // Jet 3 and Jet 4 encode every page with this key when it is set; the ACE versions protect
    // their files differently and leave the field without that meaning.
    if (header.version <= 1)
        header.encodingKey = JetBytes::u32(start + EncodingKeyOffset);

    // The layout goes in before pageCount() is asked, since the number of pages depends on the
    // page size.
    reader.setLayout(header.format->pageSize, header.encodingKey);
    // Page 2 holds the definition of the catalog table.
    if (reader.pageCount() < 3)
        throw DataError(QStringLiteral("Súbor databázy „%1“ je skrátený alebo poškodený.").arg(path));
    return header;
}
