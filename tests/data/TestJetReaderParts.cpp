// The building blocks of the Jet reader, each on a table of small cases: text decoding, the
// number and GUID encodings, the RC4 stream, the SQL rebuilt from MSysQueries rows, and an
// encoded (RC4 per page) database read back like its plain original.

#include "FieldType.h"
#include "JetBytes.h"
#include "JetFile.h"
#include "JetQuerySql.h"
#include "JetRc4.h"
#include "JetTextDecoder.h"
#include "JetValueReader.h"
#include "PageReader.h"
#include "TestJetReaderSupport.h"
#include "TextBuffer.h"

#include <QTemporaryDir>
#include <QTest>

#include <cstring>

// QFETCH and addColumn() pass test data through Qt's meta-type system, which has to know the row
// vector before querySql_data() uses it. The macro must stand outside any namespace.
Q_DECLARE_METATYPE(std::vector<JetQueryRow>)

namespace {

// fromHex() skips characters that aren't hex digits, so a space may separate groups, as in
// "fffe41000d010c0100 42".
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text));
}

// The pointer borrows the array's memory: it is valid only while that array lives and isn't
// changed, so a temporary may be passed only within one full expression.
const std::uint8_t* bytes(const QByteArray& data)
{
    return reinterpret_cast<const std::uint8_t*>(data.constData());
}

// Parameters come in the order in which the cases need them, not in the order of the fields:
// expression and flag stand before name2. Check the position when adding a case, since name1,
// expression and name2 are all strings and a swap still compiles.
JetQueryRow queryRow(int attribute, const QString& name1 = {}, const QString& expression = {}, int flag = 0,
                     const QString& name2 = {}, const QByteArray& order = {})
{
    JetQueryRow row;
    row.attribute = attribute;
    row.name1 = name1;
    row.name2 = name2;
    row.expression = expression;
    row.flag = flag;
    row.order = order;
    return row;
}

} // namespace

// The slots share no state: there are no members, and the two tests that need files make their own
// temporary directory. They can therefore be run singly or in any order.
class TestJetReaderParts : public QObject
{
    Q_OBJECT

private slots:
    void unicodeText_data();
    void unicodeText();
    void eightBitText_data();
    void eightBitText();
    void numeric_data();
    void numeric();
    void guid();
    void rc4KnownAnswer();
    void querySql_data();
    void querySql();
    void identifier_data();
    void identifier();
    void encodedDatabaseReadsLikePlain();
    void pageCacheGrowsForOutOfOrderReads();
};

// Text without a marker is two bytes per character, low byte first. The marker ff fe starts
// compressed text with one byte per character, in which a zero byte switches to two-byte
// characters and the next zero byte in switching position switches back.
void TestJetReaderParts::unicodeText_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("UCS-2") << hex("41004200") << QStringLiteral("AB");
    QTest::newRow("UCS-2 with diacritics") << hex("0d016100") << QStringLiteral("ča");
    QTest::newRow("odd trailing byte is dropped") << hex("410042") << QStringLiteral("A");
    // The bytes are the units D83D and DE00, low byte first. Together they are one character
    // outside the 16-bit range, and both have to come through unchanged.
    QTest::newRow("surrogate pair") << hex("3dd800de") << QString::fromUtf8("\xF0\x9F\x98\x80");
    QTest::newRow("compressed") << hex("fffe414243") << QStringLiteral("ABC");
    QTest::newRow("compressed Latin-1 letters") << hex("fffe4de46ce9") << QStringLiteral("Mälé");
    // Traced: 41 is "A", 00 switches to two bytes, 0d 01 is "č", 0c 01 is "Č", 00 switches back
    // and 42 is "B".
    QTest::newRow("compressed, then two-byte, then compressed")
        << hex("fffe41000d010c0100 42") << QStringLiteral("AčČB");
    QTest::newRow("compression marker only") << hex("fffe") << QString();
    // After "A" the 00 switches to two-byte characters, but one byte is left; it is dropped, not
    // read as a one-byte "A".
    QTest::newRow("cut-off two-byte character") << hex("fffe410041") << QStringLiteral("A");
    // One byte is too short for the marker and for a two-byte character, so nothing is left to
    // decode.
    QTest::newRow("a single byte") << hex("ff") << QString();
    // Runs of one-byte characters are widened sixteen at a time.
    const QByteArray alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    QTest::newRow("compressed run of sixteen")
        << "\xff\xfe" + alphabet.left(16) << QString::fromLatin1(alphabet.left(16));
    // 26 letters are one block of sixteen and a rest of ten, so both ways of widening have to join
    // without a gap or a repeat.
    QTest::newRow("compressed run beyond sixteen") << "\xff\xfe" + alphabet << QString::fromLatin1(alphabet);
    // Bytes from 0x80 up must be widened as unsigned: e4 has to become U+00E4, whereas sign
    // extension would give U+FFE4. With 19 of them, three fall outside the block of sixteen.
    QTest::newRow("compressed Latin-1 run beyond sixteen")
        << "\xff\xfe" + QByteArray(19, '\xe4') << QString(19, QChar(0xE4));
    // Seven and eleven characters are less than one block, so widening sixteen at a time would
    // read past the end of the input.
    QTest::newRow("compressed run of seven")
        << "\xff\xfe" + alphabet.left(7) << QString::fromLatin1(alphabet.left(7));
    QTest::newRow("compressed run of eleven")
        << "\xff\xfe" + alphabet.left(11) << QString::fromLatin1(alphabet.left(11));
    // The switching zero comes after ten letters, and the three letters after the switch back are
    // again less than a block.
    QTest::newRow("short run after two-byte characters")
        << "\xff\xfe" + alphabet.left(10) + hex("000d010c0100") + alphabet.left(3)
        << QString::fromLatin1(alphabet.left(10)) + QStringLiteral("čČ") +
               QString::fromLatin1(alphabet.left(3));
    // The zero is the sixth byte of the run, so a block taken from its start contains it and the
    // two-byte characters. Widening that block whole would put U+0000 and wrong letters in the
    // text. The 26 letters afterwards are enough for a full block again.
    QTest::newRow("two-byte characters within sixteen bytes")
        << "\xff\xfe" + alphabet.left(5) + hex("000d010c0100") + alphabet
        << QString::fromLatin1(alphabet.left(5)) + QStringLiteral("čČ") + QString::fromLatin1(alphabet);
    // Here the zero is the very first byte after a full block, where the decoder must look for a
    // switch again before it goes on.
    QTest::newRow("two-byte characters after sixteen bytes")
        << "\xff\xfe" + alphabet.left(16) + hex("000d0100") + alphabet.left(3)
        << QString::fromLatin1(alphabet.left(16)) + QStringLiteral("č") +
               QString::fromLatin1(alphabet.left(3));
}

// Runs each case through three ways of decoding: a returned string, a string that is written over,
// and a buffer that is appended to. They must give the same text for the same bytes.
void TestJetReaderParts::unicodeText()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, text);
    const JetTextDecoder decoder(false, 1252);
    const std::size_t size = static_cast<std::size_t>(stored.size());
    QCOMPARE(decoder.decode(bytes(stored), size), text);
    // Into memory that held a longer text, and at the end of a record's buffer.
    QString reused(40, QLatin1Char('x'));
    // The longest expected text has 33 characters, so with 40 in the string beforehand any that
    // weren't cut off would show up as trailing "x".
    decoder.decode(bytes(stored), size, reused);
    QCOMPARE(reused, text);
    TextBuffer buffer;
    buffer.append(u"<");
    decoder.decode(bytes(stored), size, buffer);
    // The "<" in front must still be there: decoding into a TextBuffer adds to what it holds and
    // doesn't replace it.
    QCOMPARE(buffer.view(0, buffer.size()), QLatin1Char('<') + text);
}

void TestJetReaderParts::eightBitText_data()
{
    QTest::addColumn<int>("codePage");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("text");
    // The same three bytes are decoded with 1250 and 1252, so a decoder that ignores the code page
    // fails one of the two rows: e8 is "č" in the first and "è" in the second.
    QTest::newRow("1250 Central European") << 1250 << hex("9ae8f9") << QStringLiteral("ščů");
    QTest::newRow("1252 Western") << 1252 << hex("9ae8f9") << QStringLiteral("šèù");
    QTest::newRow("1251 Cyrillic") << 1251 << hex("c0e1e2") << QStringLiteral("Абв");
    QTest::newRow("unknown code page reads as 1252") << 0 << hex("e4") << QStringLiteral("ä");
    QTest::newRow("byte undefined in 1252 keeps its value") << 1252 << hex("81") << QString(QChar(0x81));
    QTest::newRow("936 Chinese (two-byte)") << 936 << hex("c4e3bac3") << QString::fromUtf8("你好");
    // c4 opens a two-byte character whose second byte is missing. It becomes one U+FFFD, and the
    // "A" before it is kept.
    QTest::newRow("936 with a cut-off character")
        << 936 << hex("41c4") << QStringLiteral("A") + QChar(0xFFFD);
}

void TestJetReaderParts::eightBitText()
{
    QFETCH(int, codePage);
    QFETCH(QByteArray, stored);
    QFETCH(QString, text);
    // true selects text in a code page, where unicodeText() passes false. The test table holds the
    // code page as int, hence the cast to the 16-bit type.
    const JetTextDecoder decoder(true, static_cast<std::uint16_t>(codePage));
    QCOMPARE(decoder.decode(bytes(stored), static_cast<std::size_t>(stored.size())), text);
}

void TestJetReaderParts::numeric_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("scale");
    QTest::addColumn<double>("value");
    // Sign byte, then four little-endian 32-bit words, the most significant first.
    QTest::newRow("zero") << hex("00"
                                 "00000000"
                                 "00000000"
                                 "00000000"
                                 "00000000")
                          << 0 << 0.0;
    // 39 30 00 00, low byte first, is 0x3039 = 12345; scale 2 moves the decimal point two places
    // and gives 123.45.
    QTest::newRow("12345 scale 2") << hex("00"
                                          "00000000"
                                          "00000000"
                                          "00000000"
                                          "39300000")
                                   << 2 << 123.45;
    // The digits are the same as above and the sign sits alone in the first byte, so the number
    // isn't stored as a two's complement.
    QTest::newRow("negative") << hex("80"
                                     "00000000"
                                     "00000000"
                                     "00000000"
                                     "39300000")
                              << 2 << -123.45;
    // The 1 is in the third word as stored, which is the second counted from the least significant
    // end, so it weighs 2^32. Reading the words in the opposite order would give 2^64.
    QTest::newRow("2^32 in the second word") << hex("00"
                                                    "00000000"
                                                    "00000000"
                                                    "01000000"
                                                    "00000000")
                                             << 0 << 4294967296.0;
    QTest::newRow("2^96 in the first word") << hex("00"
                                                   "01000000"
                                                   "00000000"
                                                   "00000000"
                                                   "00000000")
                                            << 0 << 79228162514264337593543950336.0;
    // The smallest step at this scale: the integer 1 with 28 decimals is 1e-28, far too small for
    // a fixed absolute tolerance to tell from zero.
    QTest::newRow("28 digits of scale") << hex("00"
                                               "00000000"
                                               "00000000"
                                               "00000000"
                                               "01000000")
                                        << 28 << 1e-28;
}

void TestJetReaderParts::numeric()
{
    QFETCH(QByteArray, stored);
    QFETCH(int, scale);
    QFETCH(double, value);
    // QCOMPARE compares doubles with a relative tolerance of about one part in 10^12, so rounding
    // from applying the scale does no harm. For the zero case that tolerance shrinks to nothing,
    // and the result has to be exactly 0.
    QCOMPARE(JetValueReader::numericValue(bytes(stored), scale), value);
}

void TestJetReaderParts::guid()
{
    // The first three groups are little-endian, the last two in stored order.
    const QByteArray stored = hex("33221100"
                                  "5544"
                                  "7766"
                                  "8899"
                                  "aabbccddeeff");
    // 33 22 11 00 reads as 00112233 and 55 44 as 4455, while 88 99 stays 8899. The expected text
    // has braces and upper-case digits. No length is passed, so the caller has to supply all 16
    // bytes.
    QCOMPARE(JetValueReader::guidText(bytes(stored)),
             QStringLiteral("{00112233-4455-6677-8899-AABBCCDDEEFF}"));
}

void TestJetReaderParts::rc4KnownAnswer()
{
    // The published test vector: key "Key", plaintext "Plaintext".
    QByteArray data("Plaintext");
    // The length 3 leaves out the terminating zero of the literal; with it the key, and so the
    // whole stream, would be different.
    JetRc4 rc4(reinterpret_cast<const std::uint8_t*>("Key"), 3);
    rc4.apply(reinterpret_cast<std::uint8_t*>(data.data()), static_cast<std::size_t>(data.size()));
    QCOMPARE(data.toHex(), QByteArray("bbf316e8d940af0ad3"));
    // Applying the same stream again restores the plaintext.
    JetRc4::apply(0x12345678u, reinterpret_cast<std::uint8_t*>(data.data()),
                  static_cast<std::size_t>(data.size()));
    // Each static call starts a new stream from the number, so the second call produces the same
    // bytes as the first and XOR cancels them. An object such as rc4 above goes on where its last
    // call stopped and couldn't be used like this.
    JetRc4::apply(0x12345678u, reinterpret_cast<std::uint8_t*>(data.data()),
                  static_cast<std::size_t>(data.size()));
    // The text that comes back is the encrypted one from the first step, since that is what data
    // held before the two calls.
    QCOMPARE(data.toHex(), QByteArray("bbf316e8d940af0ad3"));
}

// In these cases attribute 5 names a table, 6 a column, 7 a join, 8 the WHERE, 9 the GROUP BY, 10
// the HAVING and 11 an ORDER BY key, while 3 carries options in its flag. The expected SQL is
// compared character by character, spaces included.
void TestJetReaderParts::querySql_data()
{
    QTest::addColumn<std::vector<JetQueryRow>>("rows");
    QTest::addColumn<QString>("sql");
    QTest::newRow("all columns of one table")
        << std::vector<JetQueryRow>{queryRow(0), queryRow(3, {}, {}, 1),
                                    queryRow(5, QStringLiteral("Nastavenie"))}
        << QStringLiteral("SELECT * FROM Nastavenie");
    QTest::newRow("no column rows means all columns")
        << std::vector<JetQueryRow>{queryRow(5, QStringLiteral("Nastavenie"))}
        << QStringLiteral("SELECT * FROM Nastavenie");
    // A table's alias comes from name2 but a column's from name1. Names and aliases are put in
    // brackets where needed, "Order" because it is a keyword; an expression is used as it stands,
    // with the brackets it already has.
    QTest::newRow("names that need brackets, aliases")
        << std::vector<JetQueryRow>{queryRow(5, QStringLiteral("Termíny merania"), {}, 0,
                                             QStringLiteral("T")),
                                    queryRow(6, QStringLiteral("Kedy"), QStringLiteral("T.[Dátum revízie]")),
                                    queryRow(6, QStringLiteral("Order"), QStringLiteral("T.Id"))}
        << QStringLiteral("SELECT T.[Dátum revízie] AS Kedy, T.Id AS [Order] FROM [Termíny merania] AS T");
    // The "D" in name1 makes a key descending; Budova has none and gets no direction.
    QTest::newRow("WHERE and ORDER BY with descending key")
        << std::vector<JetQueryRow>{queryRow(3, {}, {}, 1), queryRow(5, QStringLiteral("TerminyMereni")),
                                    queryRow(8, {}, QStringLiteral("CelkoveHodnoceni = False")),
                                    queryRow(11, {}, QStringLiteral("Budova")),
                                    queryRow(11, QStringLiteral("D"), QStringLiteral("Mistnost"))}
        << QStringLiteral(
               "SELECT * FROM TerminyMereni WHERE CelkoveHodnoceni = False ORDER BY Budova, Mistnost DESC");
    // The three flag bits together give DISTINCT, TOP and PERCENT, and the count for TOP is taken
    // as text from name1.
    QTest::newRow("DISTINCT and TOP PERCENT")
        << std::vector<JetQueryRow>{queryRow(3, QStringLiteral("5"), {}, 0x02 | 0x10 | 0x20),
                                    queryRow(5, QStringLiteral("T")), queryRow(6, {}, QStringLiteral("A"))}
        << QStringLiteral("SELECT DISTINCT TOP 5 PERCENT A FROM T");
    // Flag 2 gives a LEFT JOIN with name1 on the left and name2 on the right. Both tables also
    // have rows of their own, yet once joined they must not be listed a second time in FROM.
    QTest::newRow("left join") << std::vector<JetQueryRow>{queryRow(5, QStringLiteral("A")),
                                                           queryRow(5, QStringLiteral("B")),
                                                           queryRow(6, {}, QStringLiteral("A.x")),
                                                           queryRow(7, QStringLiteral("A"),
                                                                    QStringLiteral("A.id = B.id"), 2,
                                                                    QStringLiteral("B"))}
                               << QStringLiteral("SELECT A.x FROM A LEFT JOIN B ON A.id = B.id");
    QTest::newRow("GROUP BY and HAVING")
        << std::vector<JetQueryRow>{queryRow(5, QStringLiteral("T")),
                                    queryRow(6, QStringLiteral("N"), QStringLiteral("Count(*)")),
                                    queryRow(6, {}, QStringLiteral("Budova")),
                                    queryRow(9, {}, QStringLiteral("Budova")),
                                    queryRow(10, {}, QStringLiteral("Count(*) > 1"))}
        << QStringLiteral("SELECT Count(*) AS N, Budova FROM T GROUP BY Budova HAVING Count(*) > 1");
    // B comes first in the vector but has the higher key, so A must be written first. The explicit
    // length 1 makes the key a single byte.
    QTest::newRow("rows ordered by their sort key")
        << std::vector<JetQueryRow>{queryRow(5, QStringLiteral("T")),
                                    queryRow(6, {}, QStringLiteral("B"), 0, {}, QByteArray("\x02", 1)),
                                    queryRow(6, {}, QStringLiteral("A"), 0, {}, QByteArray("\x01", 1))}
        << QStringLiteral("SELECT A, B FROM T");
}

void TestJetReaderParts::querySql()
{
    QFETCH(std::vector<JetQueryRow>, rows);
    QFETCH(QString, sql);
    QCOMPARE(JetQuerySql::build(rows), sql);
}

void TestJetReaderParts::identifier_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("sql");
    QTest::newRow("plain") << QStringLiteral("TerminyMereni") << QStringLiteral("TerminyMereni");
    QTest::newRow("letters with diacritics") << QStringLiteral("Miestnosť") << QStringLiteral("Miestnosť");
    QTest::newRow("space") << QStringLiteral("Order Details") << QStringLiteral("[Order Details]");
    // Keywords are recognised in any letter case, and the brackets leave the spelling of the name
    // as it was.
    QTest::newRow("keyword") << QStringLiteral("order") << QStringLiteral("[order]");
    QTest::newRow("leading digit") << QStringLiteral("1Stav") << QStringLiteral("[1Stav]");
    QTest::newRow("punctuation") << QStringLiteral("a-b") << QStringLiteral("[a-b]");
}

void TestJetReaderParts::identifier()
{
    QFETCH(QString, name);
    QFETCH(QString, sql);
    QCOMPARE(JetQuerySql::identifier(name), sql);
}

void TestJetReaderParts::encodedDatabaseReadsLikePlain()
{
    const QString plain = JetTest::realFile(QStringLiteral("jackcess_testV2000.mdb"));
    QByteArray encoded = JetTest::readFile(plain);
    // The encoding below works on whole pages of 4096 bytes, and there has to be at least one
    // after the header page, or nothing would be encoded.
    QVERIFY(encoded.size() % 4096 == 0 && encoded.size() > 4096);
    auto* data = reinterpret_cast<std::uint8_t*>(encoded.data());

    // Set the database key inside the masked part of the header, then encode every other page
    // with that key XOR its page number.
    const std::uint32_t key = 0x5EC2E7A1;
    const std::uint8_t headerKey[4] = {0xC7, 0xDA, 0x39, 0x6B};
    JetRc4 unmask(headerKey, 4);
    // The masked part is the 128 bytes from 0x18 to 0x97. The key field at 0x3E lies inside it, so
    // it can be set only after unmasking.
    unmask.apply(data + 0x18, 128);
    // The plain file must not have a key yet. Unmasking with a wrong key or range would very
    // likely show here as well.
    QCOMPARE(JetBytes::u32(data + 0x3E), 0u);
    // The key is written low byte first: a1 e7 c2 5e.
    for (int i = 0; i < 4; ++i)
        data[0x3E + i] = static_cast<std::uint8_t>(key >> (8 * i));
    // A second object is needed because the first has moved 128 bytes along its stream. Masking
    // must start from the beginning again to give the bytes a reader will unmask.
    JetRc4 mask(headerKey, 4);
    mask.apply(data + 0x18, 128);
    // Page 0 stays as it is, since it holds the header from which the key is read. The page number
    // in the key gives every page its own stream, so pages can be decoded one by one: page 1 uses
    // 0x5EC2E7A0.
    for (std::uint32_t page = 1; page < static_cast<std::uint32_t>(encoded.size() / 4096); ++page)
        JetRc4::apply(key ^ page, data + static_cast<std::size_t>(page) * 4096, 4096);

    // Declared before the JetFile objects, so that they are destroyed first and the directory is
    // removed last.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("encoded.mdb"));
    JetTest::writeFile(path, encoded);

    const std::unique_ptr<JetFile> original = JetFile::open(plain);
    const std::unique_ptr<JetFile> copy = JetFile::open(path);
    QCOMPARE(copy->objects().size(), original->objects().size());
    int tables = 0;
    for (const JetObject& object : original->objects()) {
        if (object.kind != JetObject::Kind::Table)
            continue;
        ++tables;
        JetTable* a = original->table(object.name);
        JetTable* b = copy->table(object.name);
        QVERIFY(a && b);
        QVERIFY2(JetTest::readAll(*a) == JetTest::readAll(*b), qPrintable(object.name));
        // The check reads the index and the free-page map through the same decoding.
        QCOMPARE(b->check().indexEntries, a->check().indexEntries);
        QVERIFY(!b->check().damaged());
    }
    // Makes sure that the loop really compared tables; two empty lists would also have been equal.
    QVERIFY(tables >= 4);
}

void TestJetReaderParts::pageCacheGrowsForOutOfOrderReads()
{
    // Every page starts with its own number and is filled with a byte of it.
    constexpr std::uint32_t PageCount = 3001; // the last group of pages is short
    QByteArray file(int(PageCount) * 4096, '\0');
    for (std::uint32_t page = 0; page < PageCount; ++page) {
        char* at = file.data() + std::size_t(page) * 4096;
        // The fill has to come before the number is copied in, or it would wipe the number out.
        // Pages 0 and 251 have the same fill byte and are told apart by that number.
        std::memset(at, int(page % 251), 4096);
        std::memcpy(at, &page, sizeof page);
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("pages.bin"));
    JetTest::writeFile(path, file);

    PageReader pages(path);
    pages.setLayout(4096, 0);
    // Looks at both ends of the page, so a page that was only partly loaded, or put together from
    // two pages, is noticed.
    const auto check = [&](std::uint32_t number) {
        const PageReader::Page page = pages.page(number);
        return page->size() == 4096 && JetBytes::u32(page->data()) == number &&
               (*page)[4095] == std::uint8_t(number % 251);
    };
    const auto pass = [&](std::uint32_t step) {
        // step is prime to PageCount: every page once, in storage order for step 1.
        for (std::uint32_t i = 0; i < PageCount; ++i) {
            // With step 7919 the order begins 0, 1917, 833, 2750, 1666, so neighbouring reads lie
            // far apart in the file.
            const std::uint32_t number = std::uint32_t((std::uint64_t(i) * step) % PageCount);
            if (!check(number))
                return false;
        }
        return true;
    };

    // Without out-of-order reading said, nothing makes the cache grow.
    QVERIFY(pass(1));
    // Two passes in jumping order read every page again after the cache has seen it, and still it
    // must stay small: the order of reads alone doesn't count.
    QVERIFY(pass(7919));
    QVERIFY(pass(7919));
    QVERIFY(!pages.largeCache());

    // Rows read out of storage order: the cache grows and every page still reads right.
    pages.beginOutOfOrderReads();
    // Two readings are announced at once, and each needs its own endOutOfOrderReads() further
    // down.
    pages.beginOutOfOrderReads();
    QVERIFY(pass(7919));
    QVERIFY(pages.largeCache());
    // Repeated once the cache is large, in jumping order and then in storage order, so pages
    // served from it are checked too.
    QVERIFY(pass(7919));
    QVERIFY(pass(1));

    // The last reading ends while a page of the large cache is held: the cache shrinks, and the
    // held page stays readable.
    const PageReader::Page held = pages.page(17);
    // This ends one of the two readings. The other still runs, so the cache must stay large until
    // the second call.
    pages.endOutOfOrderReads();
    QVERIFY(pages.largeCache());
    pages.endOutOfOrderReads();
    QVERIFY(!pages.largeCache());
    // held still owns its page although the cache has let go of it; code that keeps a Page may
    // rely on this.
    QCOMPARE(JetBytes::u32(held->data()), 17u);
    QCOMPARE((*held)[4095], std::uint8_t(17));
    QVERIFY(pass(1));
    // After shrinking, jumping reads are no longer announced, so they must not make the cache grow
    // again.
    QVERIFY(pass(7919));
    QVERIFY(!pages.largeCache());
}

// The macro defines main(), as the one for TestJetReaderFixtures does, so the two tests have to be
// built as separate programs.
QTEST_GUILESS_MAIN(TestJetReaderParts)
#include "TestJetReaderParts.moc"
