// Bad input to mdbgen: a one-line message naming the table, column, row or query at fault,
// exit status 2 and no output file.

#include "ReaderTools.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

/// A spec with one table "T" of the given columns and rows (JSON texts).
QByteArray table(const char* columns, const char* rows)
{
    // Both arguments are pasted in unescaped, so each must already be a complete JSON array.
    // Starting from a QByteArray makes each + join bytes and copies the texts, so the result does
    // not depend on how long the arguments live. For "[]" and "[]" it gives
    // {"tables":[{"name":"T","columns":[],"rows":[]}]}.
    return QByteArray(R"({"tables":[{"name":"T","columns":)") + columns + R"(,"rows":)" + rows + "}]}";
}

} // namespace

// Each test calls readertools::mdbgen and looks at the exit code, the error text and what is left
// on disk. A slot ending in _data fills the table that the slot of the same stem runs through, one
// call per row. The tests share one temporary folder, so their file names must not collide.
class TestMdbgenInput : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this slot first and skips the other tests when it fails, so they can rely on
    // the folder without checking it again.
    void initTestCase() { QVERIFY(dir.isValid()); }
    void badSpec_data();
    void badSpec();
    void badCommandLine_data();
    void badCommandLine();
    void failedRunKeepsExistingFile();
    void unwritableOutput();

private:
    // The folder is deleted with its contents when the test object is destroyed, so the tests do
    // not clean up after themselves.
    QTemporaryDir dir;
};

// Row tags become file names in badSpec(), so a new tag has to be unique, Latin-1 and free of
// slashes and wildcard characters. The order of the rows does not matter.
void TestMdbgenInput::badSpec_data()
{
    QTest::addColumn<QByteArray>("spec");
    QTest::addColumn<QStringList>("expected"); // fragments the message must contain

    QTest::newRow("malformed JSON") << QByteArray(R"({"tables": [{"name": "T",)")
                                    << QStringList{u"malformed JSON"_s, u"line 1"_s};
    // This is valid JSON, so the refusal has to come from a check of the top-level value and not
    // from the parser.
    QTest::newRow("not an object") << QByteArray("[1, 2]") << QStringList{u"JSON object"_s};
    QTest::newRow("unknown top-level key") << QByteArray(R"({"tabels": []})") << QStringList{u"\"tabels\""_s};
    // The name and type are valid, so the one thing to object to is the extra key. Ignoring it
    // silently would leave the user with a column that differs from the one asked for.
    QTest::newRow("unknown key in a column") << table(R"([{"name":"Id","type":"long","sise":4}])", "[]")
                                             << QStringList{u"table \"T\""_s, u"\"sise\""_s};
    QTest::newRow("unknown type") << table(R"([{"name":"Cena","type":"money"}])", "[]")
                                  << QStringList{u"table \"T\""_s, u"column \"Cena\""_s,
                                                 u"unknown type \"money\""_s};
    // 0 and 256 in this row and the next are the nearest values outside the range 1 to 255, so a
    // limit that is off by one shows up here.
    QTest::newRow("text size 0") << table(R"([{"name":"N","type":"text","size":0}])", "[]")
                                 << QStringList{u"column \"N\""_s, u"1 to 255"_s};
    QTest::newRow("text size 256") << table(R"([{"name":"N","type":"text","size":256}])", "[]")
                                   << QStringList{u"column \"N\""_s, u"1 to 255"_s};
    QTest::newRow("size on a number") << table(R"([{"name":"N","type":"long","size":4}])", "[]")
                                      << QStringList{u"column \"N\""_s, u"text columns only"_s};
    // Names are compared without regard to case but with regard to accents: "NÁZEV" is a different
    // name from "Nazev" and passes, while the third column "nazev" repeats the first. The message
    // has to name that third one.
    QTest::newRow("duplicate column, other letter case")
        << table(
               R"([{"name":"Nazev","type":"text"},{"name":"NÁZEV","type":"text"},{"name":"nazev","type":"text"}])",
               "[]")
        << QStringList{u"table \"T\""_s, u"column \"nazev\""_s, u"second column"_s};
    // The names differ in the case of Ú as well, so folding only ASCII letters would miss the
    // duplicate. The message quotes the second spelling, the one that caused the clash.
    QTest::newRow("duplicate table")
        << QByteArray(R"({"tables":[{"name":"Údaje","columns":[{"name":"a","type":"long"}]},)"
                      R"({"name":"ÚDAJE","columns":[{"name":"a","type":"long"}]}]})")
        << QStringList{u"table \"ÚDAJE\""_s, u"already exists"_s};
    // Tables and queries share one set of names. The query "t" also differs from the table "T" in
    // case, so this row covers both rules at once.
    QTest::newRow("query named like a table")
        << QByteArray(R"({"tables":[{"name":"T","columns":[{"name":"a","type":"long"}]}],)"
                      R"("queries":[{"name":"t","sql":"SELECT * FROM T"}]})")
        << QStringList{u"query \"t\""_s, u"already exists"_s};
    // The spec contains no other table, so the clash is with a name the generator takes for itself
    // before the first table of the spec.
    QTest::newRow("table named like a system table")
        << QByteArray(R"({"tables":[{"name":"MSysObjects","columns":[{"name":"a","type":"long"}]}]})")
        << QStringList{u"table \"MSysObjects\""_s, u"already exists"_s};
    QTest::newRow("name with a period") << table(R"([{"name":"Cena.s DPH","type":"currency"}])", "[]")
                                        << QStringList{u"column \"Cena.s DPH\""_s, u"\".\""_s};
    // The name has 72 characters. Some of them take two bytes in UTF-8, so the message has to
    // speak of characters and not bytes.
    QTest::newRow("name longer than 64")
        << table(
               R"([{"name":"Stĺpec s veľmi dlhým menom, ktorý by Access nikdy neprijal, lebo je dlhý","type":"long"}])",
               "[]")
        << QStringList{u"64 characters"_s};
    QTest::newRow("table without columns")
        << table("[]", "[]") << QStringList{u"table \"T\""_s, u"at least one column"_s};

    // The valid first row proves that rows are counted from 1 and that the message points at the
    // second. 256 is the first value that does not fit one unsigned byte.
    QTest::newRow("byte 256") << table(R"([{"name":"B","type":"byte"}])", "[[1],[256]]")
                              << QStringList{u"table \"T\", row 2, column \"B\""_s, u"256"_s, u"0 to 255"_s};
    QTest::newRow("byte -1") << table(R"([{"name":"B","type":"byte"}])", "[[-1]]")
                             << QStringList{u"row 1, column \"B\""_s, u"0 to 255"_s};
    QTest::newRow("integer 32768") << table(R"([{"name":"I","type":"integer"}])", "[[32768]]")
                                   << QStringList{u"column \"I\""_s, u"-32768 to 32767"_s};
    // 2147483648 is one more than the largest signed 32-bit value. A JSON number held as a double
    // still represents it exactly, so the check sees the value as it was written.
    QTest::newRow("long 2^31") << table(R"([{"name":"L","type":"long"}])", "[[2147483648]]")
                               << QStringList{u"column \"L\""_s, u"2147483647"_s};
    QTest::newRow("fraction in a long") << table(R"([{"name":"L","type":"long"}])", "[[1.5]]")
                                        << QStringList{u"column \"L\""_s, u"whole number"_s};
    // A quoted number is not converted, although its text would parse. The message shows the value
    // with its quotes, which tells the user that the type is what is wrong.
    QTest::newRow("string in a long") << table(R"([{"name":"L","type":"long"}])", R"([["12"]])")
                                      << QStringList{u"column \"L\""_s, u"whole number"_s, u"\"12\""_s};
    // A currency value holds four decimals, so 1.23456 would lose its last digit. It is refused
    // instead of being rounded.
    QTest::newRow("currency with five decimals")
        << table(R"([{"name":"C","type":"currency"}])", R"([["1.23456"]])")
        << QStringList{u"column \"C\""_s, u"four decimal places"_s};
    // A currency is a signed 64-bit count of ten-thousandths, which ends at 922337203685477.5807.
    // This amount is exactly one step more.
    QTest::newRow("currency too large")
        << table(R"([{"name":"C","type":"currency"}])", R"([["922337203685477.5808"]])")
        << QStringList{u"column \"C\""_s, u"does not fit a currency"_s};
    // 1e39 is an ordinary double but lies above the largest finite single, about 3.4e38. Without
    // the check the conversion could not keep the value.
    QTest::newRow("single too large") << table(R"([{"name":"S","type":"single"}])", "[[1e39]]")
                                      << QStringList{u"column \"S\""_s, u"does not fit a single"_s};
    QTest::newRow("date malformed") << table(R"([{"name":"D","type":"datetime"}])", R"([["1.12.2026"]])")
                                    << QStringList{u"column \"D\""_s, u"YYYY-MM-DD"_s};
    // The text has the right form, so matching the pattern is not enough: the calendar has to be
    // consulted as well.
    QTest::newRow("date that does not exist")
        << table(R"([{"name":"D","type":"datetime"}])", R"([["2026-02-30"]])")
        << QStringList{u"column \"D\""_s, u"\"2026-02-30\""_s};
    QTest::newRow("time that does not exist")
        << table(R"([{"name":"D","type":"datetime"}])", R"([["2026-01-01T24:00:00"]])")
        << QStringList{u"column \"D\""_s, u"YYYY-MM-DDTHH:MM:SS"_s};
    // A boolean has no bytes of its own in the row; its value is the column's bit in the null
    // mask. That leaves no way to store NULL beside true and false, so null has to be refused.
    QTest::newRow("boolean NULL") << table(R"([{"name":"OK","type":"boolean"}])", "[[true],[null]]")
                                  << QStringList{u"row 2, column \"OK\""_s, u"cannot be NULL"_s};
    QTest::newRow("boolean as number") << table(R"([{"name":"OK","type":"boolean"}])", "[[1]]")
                                       << QStringList{u"column \"OK\""_s, u"true or false"_s};
    // "abc" fills the size of 3 exactly and passes, and "abcd" is one character over. The error
    // must therefore name row 2 and give both numbers.
    QTest::newRow("text longer than its size")
        << table(R"([{"name":"N","type":"text","size":3}])", R"([["abc"],["abcd"]])")
        << QStringList{u"row 2, column \"N\""_s, u"4 characters"_s, u"size of 3"_s};
    QTest::newRow("number in a text") << table(R"([{"name":"N","type":"text"}])", "[[5]]")
                                      << QStringList{u"column \"N\""_s, u"expected a string"_s};
    // An object with "repeat" and "times" stands for a long text without spelling it out. With one
    // of the two keys absent there is no value to build.
    QTest::newRow("repeat without times")
        << table(R"([{"name":"N","type":"memo"}])", R"([[{"repeat":"ab"}]])")
        << QStringList{u"column \"N\""_s, u"\"repeat\""_s};
    QTest::newRow("repeat a negative number of times")
        << table(R"([{"name":"N","type":"memo"}])", R"([[{"repeat":"ab","times":-1}]])")
        << QStringList{u"column \"N\""_s, u"0 to 1000000"_s};
    // The limit applies to the expanded text: "ab" three times is 6 characters against a size of
    // 5, although the text to repeat would fit.
    QTest::newRow("repeated text longer than its size")
        << table(R"([{"name":"N","type":"text","size":5}])", R"([[{"repeat":"ab","times":3}]])")
        << QStringList{u"column \"N\""_s, u"6 characters"_s};
    QTest::newRow("too few values") << table(R"([{"name":"A","type":"long"},{"name":"B","type":"long"}])",
                                             "[[1,2],[3]]")
                                    << QStringList{u"table \"T\", row 2"_s, u"1 values for 2 columns"_s};
    // Each value is 255 times "č", whose UTF-8 form is C4 8D. It lies outside Latin-1, so it takes
    // two bytes in the file as well: 9 x 255 x 2 = 4590 bytes, more than the 4060 a row may have.
    // Each value alone is a legal text, so only the check on the whole row can refuse it. The
    // joined rows text is a temporary that lives until the whole statement ends, long enough for
    // table() to copy it.
    QTest::newRow("row too long")
        << table(
               R"([{"name":"A","type":"text"},{"name":"B","type":"text"},{"name":"C","type":"text"},{"name":"D","type":"text"},
                   {"name":"E","type":"text"},{"name":"F","type":"text"},{"name":"G","type":"text"},{"name":"H","type":"text"},
                   {"name":"I","type":"text"}])",
               "[[\"" + QByteArray(255, 'x').replace("x", "\xc4\x8d") + "\",\"" +
                   QByteArray(255, 'x').replace("x", "\xc4\x8d") + "\",\"" +
                   QByteArray(255, 'x').replace("x", "\xc4\x8d") + "\",\"" +
                   QByteArray(255, 'x').replace("x", "\xc4\x8d") + "\",\"" +
                   QByteArray(255, 'x').replace("x", "\xc4\x8d") + "\",\"" +
                   QByteArray(255, 'x').replace("x", "\xc4\x8d") + "\",\"" +
                   QByteArray(255, 'x').replace("x", "\xc4\x8d") + "\",\"" +
                   QByteArray(255, 'x').replace("x", "\xc4\x8d") + "\",\"" +
                   QByteArray(255, 'x').replace("x", "\xc4\x8d") + "\"]]")
        << QStringList{u"table \"T\", row 1"_s, u"at most 4060"_s};
    QTest::newRow("join in a query")
        << QByteArray(R"({"queries":[{"name":"Q","sql":"SELECT * FROM A INNER JOIN B ON A.x = B.x"}]})")
        << QStringList{u"query \"Q\""_s, u"JOIN"_s};
    // The query name has a letter outside ASCII, so this row also shows that names reach the error
    // output as UTF-8.
    QTest::newRow("not a select") << QByteArray(
                                         R"({"queries":[{"name":"Zmaž","sql":"DELETE FROM TerminyMereni"}]})")
                                  << QStringList{u"query \"Zmaž\""_s, u"only SELECT"_s};
    QTest::newRow("query without FROM") << QByteArray(R"({"queries":[{"name":"Q","sql":"SELECT 1"}]})")
                                        << QStringList{u"query \"Q\""_s, u"FROM"_s};
    QTest::newRow("stored row count below 0")
        << QByteArray(
               R"({"tables":[{"name":"T","columns":[{"name":"N","type":"long"}],"storedRowCount":-1}]})")
        << QStringList{u"table \"T\""_s, u"\"storedRowCount\""_s, u"-1"_s};
    // As with cell values, a number in quotes is not accepted as a number, and the message shows
    // it with its quotes.
    QTest::newRow("stored row count as text")
        << QByteArray(
               R"({"tables":[{"name":"T","columns":[{"name":"N","type":"long"}],"storedRowCount":"3"}]})")
        << QStringList{u"\"storedRowCount\""_s, u"\"3\""_s};
    // 4294967296 is 2^32, the first value that needs a 33rd bit. Cutting it to 32 bits would store
    // 0 without a word.
    QTest::newRow("catalog row count past 32 bits") << QByteArray(R"({"catalogStoredRowCount": 4294967296})")
                                                    << QStringList{u"\"catalogStoredRowCount\""_s};
    // In the raw string \n is two characters, which the JSON parser turns into a real line break.
    // The message has to turn it back into a backslash and an n, or it would take two lines and
    // fail the one-line check in badSpec().
    QTest::newRow("line break in the value is escaped")
        << table(R"([{"name":"N","type":"long"}])", R"([["a\nb"]])") << QStringList{u"\"a\\nb\""_s};
}

void TestMdbgenInput::badSpec()
{
    QFETCH(QByteArray, spec);
    QFETCH(QStringList, expected);

    // The tag "byte 256" gives byte_256.json and byte_256.mdb. Separate names per row keep a file
    // left by one row from deciding the result of another.
    const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_');
    const QString specPath = QDir(dir.path()).filePath(name + u".json"_s);
    const QString out = QDir(dir.path()).filePath(name + u".mdb"_s);
    QFile file(specPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(spec);
    // Closing writes out the buffered bytes, so mdbgen finds the complete spec.
    file.close();

    const auto r = readertools::mdbgen({u"--from"_s, specPath, out});
    // Status 2 means that the input was wrong. A place that cannot be written gives 1 instead, as
    // unwritableOutput() expects.
    QCOMPARE(r.exitCode, 2);
    const QString message = QString::fromUtf8(r.err);
    QVERIFY2(message.startsWith(u"mdbgen: "_s), qPrintable(message));
    // One line break, and it is the last character: the message is complete and stays on one line
    // even when it quotes a value from the spec.
    QVERIFY2(message.endsWith(u'\n') && message.count(u'\n') == 1, qPrintable(message));
    // The fragments are looked up one by one and in no order, so the wording around them may
    // change as long as the facts stay in.
    for (const QString& fragment : expected)
        QVERIFY2(message.contains(fragment), qPrintable(u"\"%1\" not in: %2"_s.arg(fragment, message)));
    QVERIFY(!QFile::exists(out));
    // The trailing * also finds files whose names merely start with the output name, such as a
    // temporary file beside it, and the filter includes hidden ones. The spec ends in .json and
    // does not match.
    QCOMPARE(QDir(dir.path()).entryList({name + u".mdb*"_s}, QDir::Files | QDir::Hidden), QStringList{});
}

// The arguments are written with plain file names here; badCommandLine() moves them into the
// temporary folder before the call.
void TestMdbgenInput::badCommandLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("nothing") << QStringList{};
    QTest::newRow("unknown command") << QStringList{u"--to"_s, u"x.mdb"_s};
    QTest::newRow("--from without output") << QStringList{u"--from"_s, u"spec.json"_s};
    // A spec that cannot be opened counts as bad input and gives 2, like a spec with wrong
    // contents.
    QTest::newRow("--from with a missing spec")
        << QStringList{u"--from"_s, u"does-not-exist.json"_s, u"out.mdb"_s};
    QTest::newRow("--demo without output") << QStringList{u"--demo"_s};
    // The number parses, so the refusal has to come from a check of its range.
    QTest::newRow("--rows too many") << QStringList{u"--demo"_s, u"out.mdb"_s, u"--rows"_s, u"1000001"_s};
    QTest::newRow("--rows negative") << QStringList{u"--demo"_s, u"out.mdb"_s, u"--rows"_s, u"-5"_s};
    QTest::newRow("--rows not a number") << QStringList{u"--demo"_s, u"out.mdb"_s, u"--rows"_s, u"sto"_s};
    QTest::newRow("--seed not a number") << QStringList{u"--demo"_s, u"out.mdb"_s, u"--seed"_s, u"x"_s};
    QTest::newRow("--today malformed")
        << QStringList{u"--demo"_s, u"out.mdb"_s, u"--today"_s, u"15.12.2026"_s};
    // The option is the last argument, so the parser must notice that the list has ended before it
    // takes a value.
    QTest::newRow("--today without value") << QStringList{u"--demo"_s, u"out.mdb"_s, u"--today"_s};
    QTest::newRow("unknown option") << QStringList{u"--demo"_s, u"out.mdb"_s, u"--riadky"_s, u"5"_s};
}

void TestMdbgenInput::badCommandLine()
{
    QFETCH(QStringList, args);
    // Relative names land in the temporary folder.
    QStringList absolute;
    // Arguments are told apart by their ending: "out.mdb" gets the folder in front, while "--rows"
    // and "sto" pass unchanged. Nothing creates does-not-exist.json there, so that row really
    // meets a missing file.
    for (const QString& a : args)
        absolute.append(a.endsWith(u".mdb"_s) || a.endsWith(u".json"_s) ? QDir(dir.path()).filePath(a) : a);
    const auto r = readertools::mdbgen(absolute);
    QCOMPARE(r.exitCode, 2);
    // Just the prefix is checked here, not the number of lines, so longer help may follow the
    // message.
    QVERIFY2(r.err.startsWith("mdbgen: "), r.err.constData());
    // The rows share the name out.mdb. If one of them created it, the rows after it would fail
    // here too.
    QVERIFY(!QFile::exists(QDir(dir.path()).filePath(u"out.mdb"_s)));
}

// A failed run must not destroy what was there: the previous database stays as it was.
void TestMdbgenInput::failedRunKeepsExistingFile()
{
    // The old file holds arbitrary bytes, not a database, because what counts is that they come
    // back unchanged.
    const QString out = QDir(dir.path()).filePath(u"existing.mdb"_s);
    QFile file(out);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("previous content");
    file.close();
    const QString spec = QDir(dir.path()).filePath(u"existing.json"_s);
    QFile specFile(spec);
    QVERIFY(specFile.open(QIODevice::WriteOnly));
    // The value that does not fit a byte is in the third row, after two good ones. A writer that
    // opened the final file before it had accepted the whole spec would already have damaged the
    // old contents.
    specFile.write(table(R"([{"name":"B","type":"byte"}])", "[[1],[2],[300]]"));
    specFile.close();

    QCOMPARE(readertools::mdbgen({u"--from"_s, spec, out}).exitCode, 2);
    // The same QFile can be opened again because it was closed above. Opening for reading goes
    // back to the disk and does not show what this object wrote earlier from memory.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("previous content"));
}

void TestMdbgenInput::unwritableOutput()
{
    // The folder in the path does not exist and mdbgen is not expected to create it. The arguments
    // themselves are correct, hence status 1 and not 2.
    const QString out = QDir(dir.path()).filePath(u"no-such-folder/out.mdb"_s);
    const auto r = readertools::mdbgen({u"--demo"_s, out, u"--rows"_s, u"5"_s});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains("no-such-folder"), r.err.constData());
    QCOMPARE(r.err.count('\n'), 1);
}

// The guiless main creates a QCoreApplication, so the test runs without a display. The moc include
// below is needed because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestMdbgenInput)
#include "tst_mdbgen_input.moc"
