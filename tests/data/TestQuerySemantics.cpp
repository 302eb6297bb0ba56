// Jet's meaning of the SQL subset: conditions, NULLs, letter case, literals, ordering, counts,
// projections and errors, on query_order (table Zoznam, rows numbered by Poradie).

#include "Database.h"
#include "FieldType.h"
#include "QuerySorter.h"
#include "RetainedColumn.h"
#include "Slices.h"
#include "TestQueryFixture.h"

#include <QCollator>
#include <QRandomGenerator>
#include <QTest>
#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;

// Sends SQL text through one Database, opened in initTestCase before the other tests run, and
// compares the results with rows, values and messages listed by hand. The helper poradie reduces a
// result to the whole numbers of its first field, so one list states both which rows came back and
// in what order. Three tests work below SQL: sortAgainstComparison checks QuerySorter against
// std::stable_sort, and the two keptColumn tests check that RetainedColumn gives back what was
// added. The last two tests use a Database of their own, so the shared one stays open.
class TestQuerySemantics : public QObject
{
    Q_OBJECT

private:
    // Tests run in the order they are declared, and those after errors() query this same
    // connection again, so a failed execute must leave it usable.
    Database m_db;

    // Field 0 must hold whole numbers without NULL, because numbers() uses std::get<qint64>, which
    // throws on anything else. SELECT * qualifies for Zoznam since Poradie is its first column.
    // The result that execute returns is a temporary living until the whole expression ends, by
    // which time the numbers have been copied out.
    QList<qint64> poradie(const QString& sql) { return testfixture::numbers(*m_db.execute(sql), 0); }

private slots:
    void initTestCase()
    {
        // The locale matters to later tests: the QCollator in sortAgainstComparison takes the
        // default locale, and projection() expects a date written the Slovak way.
        QLocale::setDefault(QLocale(QLocale::Slovak, QLocale::Slovakia));
        testfixture::open(m_db, QStringLiteral("query_order"));
    }

    void where_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QList<qint64>>("rows");
        using L = QList<qint64>;
        QTest::newRow("text equality ignores case") << "Meno = 'CHATA'" << L{1};
        QTest::newRow("capital in the file") << "Meno = 'cesta'" << L{9};
        QTest::newRow("accented capital") << "Meno = 'ČAJ'" << L{3, 5};
        // Row 8 equals 'b' and row 6 is NULL, so 9 of the 11 rows remain: NULL is neither equal
        // nor unequal to a text.
        QTest::newRow("<> skips NULL") << "Meno <> 'b'" << L{1, 2, 3, 4, 5, 7, 9, 10, 11};
        QTest::newRow("IS NULL") << "Meno IS NULL" << L{6};
        QTest::newRow("IS NOT NULL, empty text is not NULL")
            << "Meno IS NOT NULL" << L{1, 2, 3, 4, 5, 7, 8, 9, 10, 11};
        QTest::newRow("text order by collation") << "Meno < 'c'" << L{4, 7, 8, 10, 11};
        QTest::newRow("numbers") << "Cislo > 2" << L{1, 6, 8, 11};
        QTest::newRow("range with AND") << "Cislo >= -3 AND Cislo < 0.5" << L{4, 7, 9, 10};
        QTest::newRow("negative literal") << "Cislo = -3" << L{4, 7};
        QTest::newRow("exponent literal") << "Cislo >= 1E20" << L{8};
        QTest::newRow("dates before 1899-12-30 by time") << "Datum < #1899-12-30#" << L{2, 3, 5};
        // Jet stores a date as days from 1899-12-30 with the time of day as an unsigned fraction,
        // so on 1899-12-29 noon is -1.5 and 18:00 is -1.75. Row 2 holds that 18:00 and must count
        // as later than noon although its stored number is smaller.
        QTest::newRow("between the two 1899-12-29 times")
            << "Datum > #1899-12-29 12:00:00#" << L{1, 2, 6, 7, 8, 9, 10, 11};
        QTest::newRow("m/d/yyyy with a time") << "Datum < #12/30/1899 12:00:00#" << L{2, 3, 5, 6};
        QTest::newRow("12-hour time") << "Datum = #1/1/2024 12:00:00 PM#" << L{7};
        QTest::newRow("yyyy/m/d") << "Datum >= #2024/1/1#" << L{1, 7};
        // Row 7 is noon of this same day, as the 12-hour case shows, so a literal without a time,
        // which means midnight, finds row 1 alone.
        QTest::newRow("date literal is the start of its day") << "Datum = #2024-01-01#" << L{1};
        QTest::newRow("strictly before") << "Datum < #2000-02-29#" << L{2, 3, 5, 6, 9, 10};
        QTest::newRow("= True") << "Platny = True" << L{1, 3, 5, 7, 9, 11};
        QTest::newRow("= False") << "Platny = False" << L{2, 4, 6, 8, 10};
        QTest::newRow("True is -1") << "Platny = -1" << L{1, 3, 5, 7, 9, 11};
        QTest::newRow("bare Yes/No column") << "Platny" << L{1, 3, 5, 7, 9, 11};
        QTest::newRow("NOT of a Yes/No column") << "NOT Platny" << L{2, 4, 6, 8, 10};
        QTest::newRow("currency") << "Suma > 1" << L{1, 4, 6, 9, 10};
        QTest::newRow("currency exact") << "Suma = 0.0001" << L{8};
        // Cislo > 2 holds for rows 1, 6, 8 and 11, and its negation for six others. Row 3 is in
        // neither list: its Cislo is NULL, so the comparison is NULL and NOT leaves it NULL.
        QTest::newRow("NOT keeps NULL out") << "NOT (Cislo > 2)" << L{2, 4, 5, 7, 9, 10};
        QTest::newRow("OR") << "Cislo > 2 OR Meno = 'hrad'" << L{1, 2, 6, 8, 11};
        // Cislo > 2 AND Platny gives rows 1 and 11, then OR adds row 2. With the parentheses of
        // the next case row 2 drops out, because its Platny is False.
        QTest::newRow("AND binds tighter than OR") << "Meno = 'hrad' OR Cislo > 2 AND Platny" << L{1, 2, 11};
        QTest::newRow("parentheses") << "(Meno = 'hrad' OR Cislo > 2) AND Platny" << L{1, 11};
        // Row 11 has a Cislo above 2 but a NULL Suma, so the comparison is NULL and the row is
        // left out.
        QTest::newRow("column against column") << "Cislo > Suma" << L{1, 2, 5, 8};
        QTest::newRow("NULL literal matches nothing") << "Meno = Null" << L{};
        QTest::newRow("NOT of a NULL comparison matches nothing") << "NOT (Meno = Null)" << L{};
        QTest::newRow("LIKE prefix") << "Meno LIKE 'c%'" << L{1, 9};
        QTest::newRow("LIKE one character") << "Meno LIKE '_b%'" << L{4, 7, 10};
        QTest::newRow("NOT LIKE") << "Meno NOT LIKE '%a%'" << L{7, 8, 11};
        QTest::newRow("bracketed name, double-quoted text") << "[Meno] = \"hrad\"" << L{2};
        QTest::newRow("qualified name") << "Zoznam.Meno = 'hrad'" << L{2};
        QTest::newRow("keywords in any case") << "meno is not null and NOT platny" << L{2, 4, 8, 10};
    }
    void where()
    {
        QFETCH(QString, condition);
        QFETCH(QList<qint64>, rows);
        QCOMPARE(poradie(QStringLiteral("SELECT * FROM Zoznam WHERE ") + condition), rows);
    }

    void quotesAndWildcards_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QList<qint64>>("rows");
        using L = QList<qint64>;
        QTest::newRow("doubled single quote") << "Meno = 'O''Brien'" << L{1};
        // Under the C++ escapes the SQL literal is "Say ""hi""". Each doubled quote stands for
        // one, so the text looked for is Say "hi".
        QTest::newRow("doubled double quote") << "Meno = \"Say \"\"hi\"\"\"" << L{2};
        QTest::newRow("single quote inside double quotes") << "Meno = \"O'Brien\"" << L{1};
        QTest::newRow("bracketed percent sign") << "Meno LIKE '50[%]'" << L{3};
        QTest::newRow("bracketed underscore") << "Meno LIKE 'a[_]b'" << L{4};
        QTest::newRow("underscore is any character") << "Meno LIKE 'a_b'" << L{4, 5};
        // The set [[] holds just an opening bracket, and a closing bracket outside a set is plain
        // text, so the pattern matches exactly [x].
        QTest::newRow("bracket as text") << "Meno LIKE '[[]x]'" << L{6};
        QTest::newRow("set of characters") << "Meno LIKE '[ĎO]%'" << L{1, 7};
        // The capital O of row 1 falls within a-z because case is ignored, so that row is left
        // out. The accented Ď that starts row 7 counts as outside the range.
        QTest::newRow("negated set, letter case ignored") << "Meno LIKE '[!a-z]%'" << L{3, 6, 7};
        QTest::newRow("asterisk is not a wildcard") << "Meno LIKE 'O*'" << L{};
    }
    void quotesAndWildcards()
    {
        QFETCH(QString, condition);
        QFETCH(QList<qint64>, rows);
        QCOMPARE(poradie(QStringLiteral("SELECT Poradie FROM Texty WHERE ") + condition), rows);
    }

    void orderBy_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<QList<qint64>>("rows");
        using L = QList<qint64>;
        // NULL, then empty text; accents beside their base letters; Slovak č after c, ch after
        // h; "Čaj" and "čaj" differ only in case and keep their storage order.
        QTest::newRow("text") << "Meno" << L{6, 11, 4, 7, 10, 8, 9, 3, 5, 2, 1};
        QTest::newRow("text, ASC written") << "Meno ASC" << L{6, 11, 4, 7, 10, 8, 9, 3, 5, 2, 1};
        QTest::newRow("text descending, NULL last") << "Meno DESC" << L{1, 2, 3, 5, 9, 8, 10, 7, 4, 11, 6};
        QTest::newRow("numbers by value, ties stable") << "Cislo" << L{3, 4, 7, 10, 9, 5, 2, 6, 11, 1, 8};
        // This is not the ascending list reversed: rows 4 and 7 both hold -3, and equal keys keep
        // their storage order in either direction. The NULL of row 3 does move, from first to
        // last.
        QTest::newRow("numbers descending") << "Cislo DESC" << L{8, 1, 11, 6, 2, 5, 9, 10, 4, 7, 3};
        QTest::newRow("dates by time, also before 1899") << "Datum" << L{4, 3, 5, 2, 6, 10, 9, 11, 8, 1, 7};
        // True is -1 and False is 0, so ascending order puts the True rows first.
        QTest::newRow("Yes/No: True first") << "Platny" << L{1, 3, 5, 7, 9, 11, 2, 4, 6, 8, 10};
        QTest::newRow("currency") << "Suma" << L{3, 11, 2, 7, 5, 8, 1, 6, 9, 10, 4};
        // Descending Platny puts False (0) before True (-1): the even rows come first in Meno
        // order, led by the NULL of row 6, then the odd rows in Meno order.
        QTest::newRow("two keys, one descending")
            << "Platny DESC, Meno" << L{6, 4, 10, 8, 2, 11, 7, 9, 3, 5, 1};
        QTest::newRow("qualified") << "Zoznam.Cislo" << L{3, 4, 7, 10, 9, 5, 2, 6, 11, 1, 8};
        // More key combinations than 64 bits count: the keys folded so far are renumbered.
        QString manyKeys = QStringLiteral("Meno, Cislo DESC");
        // The loop brings the list to 2 + 5 * 5 = 27 keys. Rows 3 and 5 tie on Meno, and Cislo
        // DESC then puts row 5 ahead because row 3 is NULL there; sorting by Meno alone keeps 3
        // before 5. Later repeats of Meno and Cislo have no ties left to split and must change
        // nothing.
        for (int i = 0; i < 5; ++i)
            manyKeys += QStringLiteral(", Datum, Platny, Suma, Meno, Cislo DESC");
        QTest::newRow("many keys") << manyKeys << L{6, 11, 4, 7, 10, 8, 9, 5, 3, 2, 1};
    }
    void orderBy()
    {
        QFETCH(QString, order);
        QFETCH(QList<qint64>, rows);
        QCOMPARE(poradie(QStringLiteral("SELECT * FROM Zoznam ORDER BY ") + order), rows);
    }

    void sortedRowsKeepTheirValues_data()
    {
        QTest::addColumn<QString>("sql");
        // Sorting keeps the text keys it read; every field of a sorted row must still be that row's.
        QTest::newRow("text key") << "SELECT * FROM Zoznam ORDER BY Meno";
        QTest::newRow("text key descending") << "SELECT * FROM Zoznam ORDER BY Meno DESC";
        QTest::newRow("Yes/No then text") << "SELECT * FROM Zoznam ORDER BY Platny DESC, Meno";
        QTest::newRow("same key twice") << "SELECT * FROM Zoznam ORDER BY Meno, Meno DESC";
        QTest::newRow("key not first, fields picked")
            << "SELECT Cislo, Meno, Poradie FROM Zoznam ORDER BY Meno";
        QTest::newRow("filtered") << "SELECT * FROM Zoznam WHERE Platny = True ORDER BY Meno";
    }
    void sortedRowsKeepTheirValues()
    {
        QFETCH(QString, sql);
        const auto all = m_db.execute(QStringLiteral("SELECT * FROM Zoznam"));
        const auto sorted = m_db.execute(sql);
        // Fields are looked up by name because their positions differ between the two results: the
        // case with picked fields has Poradie at 2, while SELECT * has it at 0. An unknown name
        // gives -1, which the check below refuses for Poradie.
        const auto fieldOf = [](const ResultSet& result, const QString& name) {
            for (int f = 0; f < result.fieldCount(); ++f) {
                if (result.fields()[std::size_t(f)].name == name)
                    return f;
            }
            return -1;
        };
        const int sortedNumber = fieldOf(*sorted, QStringLiteral("Poradie"));
        const int allNumber = fieldOf(*all, QStringLiteral("Poradie"));
        QVERIFY(sortedNumber >= 0 && allNumber >= 0);
        // With a single row any order would be right, so the query must return at least two for
        // the case to mean something.
        QVERIFY(sorted->rowCount() > 1);
        for (int r = 0; r < sorted->rowCount(); ++r) {
            // Poradie numbers the rows, so it identifies the unsorted row that a sorted row came
            // from. Without a match source ends at rowCount(), and the check after the loop stops
            // the test before value() is called with that index.
            int source = 0;
            while (source < all->rowCount() &&
                   all->value(source, allNumber) != sorted->value(r, sortedNumber))
                ++source;
            QVERIFY(source < all->rowCount());
            for (int f = 0; f < sorted->fieldCount(); ++f) {
                const QString& name = sorted->fields()[std::size_t(f)].name;
                QVERIFY2(sorted->value(r, f) == all->value(source, fieldOf(*all, name)),
                         qPrintable(QStringLiteral("row %1 field %2").arg(r).arg(name)));
            }
        }
    }

    void whereAndOrder()
    {
        // Ordering all rows by Cislo DESC gives 8, 1, 11, 6, 2, 5, 9, 10, 4, 7, 3; keeping the
        // True rows, which are the odd ones, leaves the list below. The closing semicolon must be
        // accepted.
        QCOMPARE(poradie(QStringLiteral("SELECT * FROM Zoznam WHERE Platny = True ORDER BY Cislo DESC;")),
                 (QList<qint64>{1, 11, 5, 9, 7, 3}));
    }

    void counts_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<qint64>>("values");
        QTest::newRow("rows") << "SELECT Count(*) AS N FROM Zoznam" << QStringList{u"N"_s}
                              << QList<qint64>{11};
        QTest::newRow("NULL text skipped, empty text counted")
            << "SELECT Count(Meno) AS N FROM Zoznam" << QStringList{u"N"_s} << QList<qint64>{10};
        QTest::newRow("NULL currency skipped")
            << "SELECT Count(Suma) AS N FROM Zoznam" << QStringList{u"N"_s} << QList<qint64>{9};
        // Six rows are True, but row 3 among them has a NULL Cislo, so Count(Cislo) is 5 while
        // Count(*) is 6.
        QTest::newRow("with a condition")
            << "SELECT Count(Cislo) AS A, Count(*) AS B FROM Zoznam WHERE Platny"
            << QStringList{u"A"_s, u"B"_s} << QList<qint64>{5, 6};
        QTest::newRow("without alias") << "SELECT Count(Meno), Count(*) FROM Zoznam"
                                       << QStringList{u"Expr1000"_s, u"Expr1001"_s} << QList<qint64>{10, 11};
        // A count without groups returns one row even when there is nothing to count, and its
        // value is 0, not NULL.
        QTest::newRow("empty table gives one row") << "SELECT Count(*) AS N, Count(Cislo) AS M FROM Prazdna"
                                                   << QStringList{u"N"_s, u"M"_s} << QList<qint64>{0, 0};
        QTest::newRow("nothing matches") << "SELECT Count(Meno) AS N FROM Zoznam WHERE Cislo > 1E30"
                                         << QStringList{u"N"_s} << QList<qint64>{0};
    }
    void counts()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, names);
        QFETCH(QList<qint64>, values);
        auto result = m_db.execute(sql);
        QCOMPARE(result->rowCount(), 1);
        QCOMPARE(result->fieldCount(), names.size());
        for (int i = 0; i < result->fieldCount(); ++i) {
            QCOMPARE(result->fields()[std::size_t(i)].name, names.at(i));
            QCOMPARE(result->fields()[std::size_t(i)].type, FieldType::Integer);
            QCOMPARE(std::get<qint64>(result->value(0, i)), values.at(i));
        }
    }

    void projection()
    {
        // The star expands to all six columns although two fields were already picked, which makes
        // 2 + 6 = 8 fields, with Poradie twice under the same name. Index 5 used below is
        // therefore Datum, not Suma.
        auto result = m_db.execute(
            QStringLiteral("SELECT Meno AS Nazov, z.Poradie, * FROM Zoznam AS z WHERE Poradie = 2"));
        QStringList names;
        for (const FieldDef& f : result->fields())
            names.append(f.name);
        QCOMPARE(names, QStringList({u"Nazov"_s, u"Poradie"_s, u"Poradie"_s, u"Meno"_s, u"Cislo"_s,
                                     u"Datum"_s, u"Platny"_s, u"Suma"_s}));
        QCOMPARE(result->fields()[0].type, FieldType::WideString);
        QCOMPARE(result->fields()[0].size, 40);
        QCOMPARE(testfixture::texts(*result, 0), QStringList{u"hrad"_s});
        QCOMPARE(testfixture::numbers(*result, 1), QList<qint64>{2});
        QCOMPARE(testfixture::texts(*result, 5), QStringList{u"29. 12. 1899 18:00:00"_s});
    }

    void errors_data()
    {
        QTest::addColumn<QString>("sql");
        // The message must begin with this text, and each entry of mentions must occur somewhere
        // in it. Rewording one of the Slovak messages means changing this table as well.
        QTest::addColumn<QString>("start");
        QTest::addColumn<QStringList>("mentions");
        const QString syntax = QStringLiteral("Syntaktická chyba v SQL dotaze: ");
        const QString mismatch = QStringLiteral("Nezhoda typov údajov vo výraze kritérií.");
        QTest::newRow("missing table") << "SELECT * FROM Neexistuje"
                                       << "Tabuľka alebo dotaz „Neexistuje“" << QStringList{};
        QTest::newRow("missing column in WHERE") << "SELECT * FROM Zoznam WHERE Chyba = 1"
                                                 << "Stĺpec „Chyba“" << QStringList{u"„Zoznam“"_s};
        QTest::newRow("missing column in ORDER BY") << "SELECT * FROM Zoznam ORDER BY Meno, Chyba"
                                                    << "Stĺpec „Chyba“" << QStringList{u"„Zoznam“"_s};
        QTest::newRow("missing counted column") << "SELECT Count(Chyba) AS N FROM Zoznam"
                                                << "Stĺpec „Chyba“" << QStringList{u"„Zoznam“"_s};
        QTest::newRow("missing selected column") << "SELECT Meno, Chyba FROM Zoznam"
                                                 << "Stĺpec „Chyba“" << QStringList{u"„Zoznam“"_s};
        QTest::newRow("wrong qualifier") << "SELECT * FROM Zoznam WHERE Iny.Meno = 'a'"
                                         << "Stĺpec „Iny.Meno“" << QStringList{u"„Zoznam“"_s};
        QTest::newRow("misspelt keyword") << "SELEC * FROM Zoznam" << syntax << QStringList{u"SELEC"_s};
        QTest::newRow("no table") << "SELECT * FROM" << syntax << QStringList{u"na konci"_s};
        QTest::newRow("no condition") << "SELECT * FROM Zoznam WHERE" << syntax << QStringList{};
        QTest::newRow("unclosed text")
            << "SELECT * FROM Zoznam WHERE Meno = 'abc" << syntax << QStringList{u"neuzavretý"_s};
        // Month 13 must be refused as a syntax error, not carried over into the next year or
        // treated as a date that matches nothing.
        QTest::newRow("not a date") << "SELECT * FROM Zoznam WHERE Datum < #2024-13-01#" << syntax
                                    << QStringList{u"dátum"_s};
        QTest::newRow("ORDER without BY")
            << "SELECT * FROM Zoznam ORDER Meno" << syntax << QStringList{u"BY"_s};
        QTest::newRow("GROUP BY") << "SELECT Meno FROM Zoznam GROUP BY Meno" << syntax
                                  << QStringList{u"GROUP"_s};
        QTest::newRow("DISTINCT") << "SELECT DISTINCT Meno FROM Zoznam" << syntax
                                  << QStringList{u"DISTINCT"_s};
        QTest::newRow("trailing words")
            << "SELECT * FROM Zoznam WHERE Meno = 'a' navyse" << syntax << QStringList{u"navyse"_s};
        QTest::newRow("stray character")
            << "SELECT * FROM Zoznam WHERE Cislo = 1 ? 2" << syntax << QStringList{u"?"_s};
        QTest::newRow("text against number")
            << "SELECT * FROM Zoznam WHERE Meno = 5" << mismatch << QStringList{};
        QTest::newRow("number against text")
            << "SELECT * FROM Zoznam WHERE Cislo = 'x'" << mismatch << QStringList{};
        QTest::newRow("date against text")
            << "SELECT * FROM Zoznam WHERE Datum < '2024-01-01'" << mismatch << QStringList{};
        QTest::newRow("Yes/No against text")
            << "SELECT * FROM Zoznam WHERE Platny = 'True'" << mismatch << QStringList{};
        QTest::newRow("two columns") << "SELECT * FROM Zoznam WHERE Meno > Cislo" << mismatch
                                     << QStringList{};
        // Prazdna has no rows, so the mismatch has to come from the types of the column and the
        // literal; a check made only while comparing values would never run.
        QTest::newRow("on an empty table too")
            << "SELECT * FROM Prazdna WHERE Meno = 1" << mismatch << QStringList{};
        // Five thousand open levels must end in a message about nesting and not exhaust the call
        // stack. In contrast, longChains() below puts far more terms on one level and expects them
        // to work.
        QTest::newRow("nested without end")
            << QStringLiteral("SELECT * FROM Zoznam WHERE ") + QStringLiteral("NOT (").repeated(5000) +
                   QStringLiteral("Platny") + QStringLiteral(")").repeated(5000)
            << syntax << QStringList{u"vnorený"_s};
        QTest::newRow("column beside a count") << "SELECT Meno, Count(*) FROM Zoznam"
                                               << "Pokúsili ste sa" << QStringList{u"„Meno“"_s};
    }
    void errors()
    {
        QFETCH(QString, sql);
        QFETCH(QString, start);
        QFETCH(QStringList, mentions);
        // If nothing is thrown the message is empty and the startsWith check fails, because no
        // start text in the table is empty. Exceptions other than DataError are not caught by
        // errorOf.
        const QString error = testfixture::errorOf([&] { m_db.execute(sql); });
        QVERIFY2(error.startsWith(start), qPrintable(error));
        for (const QString& m : mentions)
            QVERIFY2(error.contains(m), qPrintable(error));
    }

    // A long chain of conditions is evaluated without recursing once per term.
    void longChains()
    {
        QStringList terms;
        // Every third term is Poradie = 2, and the others ask for numbers from 1001 up, which none
        // of the 11 rows has. Row 2 matches the very first term, while the other rows are refused
        // only once all 50000 terms are false.
        for (int i = 0; i < 50000; ++i)
            terms.append(QStringLiteral("Poradie = %1").arg(i % 3 == 0 ? 2 : 1000 + i));
        QCOMPARE(poradie(QStringLiteral("SELECT * FROM Zoznam WHERE ") + terms.join(QStringLiteral(" OR "))),
                 QList<qint64>{2});
        // Rows 2 to 11 pass each repeated term, so the last of the 50001 terms alone cuts the
        // result down to rows 2 and 3.
        QCOMPARE(poradie(QStringLiteral("SELECT * FROM Zoznam WHERE ") +
                         QStringLiteral("Poradie > 1 AND ").repeated(50000) + QStringLiteral("Poradie < 4")),
                 (QList<qint64>{2, 3}));
    }

    // Many rows against a plain comparison sort: the packed radix sort (digits that vary, digits
    // that do not), numbers too far apart for 32 bits, NULLs, duplicates and descending keys.
    void sortAgainstComparison_data()
    {
        QTest::addColumn<QString>(
            "kinds"); // per key: t text, i small whole number, w wide whole number, d real
        // One character for each key in kinds, so both strings must have the same length. D means
        // descending and anything else ascending: "-D-" with "dti" turns round only the text key.
        QTest::addColumn<QString>("descending");
        // As a table scan gives them, most texts share their characters with a few strings, the
        // others are copies of their own with the same letters.
        QTest::addColumn<bool>("shared");
        QTest::newRow("text, small number") << "ti"
                                            << "--" << false;
        QTest::newRow("wide number descending, text") << "wt"
                                                      << "D-" << false;
        QTest::newRow("real, text descending, number") << "dti"
                                                       << "-D-" << false;
        QTest::newRow("one key, many equal") << "t"
                                             << "D" << false;
        QTest::newRow("four texts") << "tttt"
                                    << "-D-D" << false;
        QTest::newRow("shared texts, number") << "tti"
                                              << "-D-" << true;
    }
    void sortAgainstComparison()
    {
        QFETCH(QString, kinds);
        QFETCH(QString, descending);
        QFETCH(bool, shared);
        // The seed is fixed, so each run sorts the same values and a failure can be repeated.
        // Adding or moving a call to random changes all the values after it.
        QRandomGenerator random(7);
        const std::size_t rows = 20000;
        // "Budova A" and "budova a" differ only in case, so with the same number appended they are
        // equal keys and must stay in the order of their rows.
        const QStringList words{u"Budova A"_s, u"budova a"_s, u"Čajovňa"_s, u"cesta"_s, u"Dom"_s,
                                u"dielňa"_s,   u"Šatňa"_s,    u"sklad"_s,   u""_s,      u"Ateliér"_s};
        // A single key draws from 10 texts, so more than a thousand of the 20000 rows share each
        // one and the result depends on ties keeping their order. With more keys the pool has 10 *
        // 30 = 300 texts.
        const int numbers = kinds.size() == 1 ? 1 : 30;
        QStringList pool;
        for (const QString& word : words) {
            for (int n = 0; n < numbers; ++n)
                pool << word + QString::number(n);
        }
        std::vector<std::vector<Value>> values(rows);
        for (auto& row : values) {
            for (const QChar kind : kinds) {
                if (random.bounded(13) == 0) {
                    row.emplace_back(std::monostate{});
                } else if (kind == u't') {
                    const QString& text = pool[random.bounded(qsizetype(pool.size()))];
                    // Copying a QString shares its characters, while building one from constData()
                    // and size() allocates new ones. With shared set, about three texts in four
                    // share with the pool; without it each row gets its own copy.
                    row.emplace_back(
                        shared && random.bounded(4) != 0 ? text : QString(text.constData(), text.size()));
                } else if (kind == u'i') {
                    row.emplace_back(qint64(random.bounded(5000)) - 2500);
                } else if (kind == u'w') {
                    // Shifting by 0 to 63 bits gives numbers of every length, from a single bit to
                    // the full width, so small values and very distant ones meet in one column.
                    row.emplace_back(qint64(random.generate64() >> random.bounded(64)) *
                                     (random.bounded(2) ? 1 : -1));
                } else {
                    // Eighths are exact in binary, so equal values are truly equal. The range is
                    // -100 to 149.875, and its 2000 possible values over 20000 rows make many
                    // ties.
                    row.emplace_back(double(random.bounded(2000)) / 8 - 100);
                }
            }
        }
        std::vector<QuerySorter::Key> keys;
        for (int k = 0; k < kinds.size(); ++k)
            keys.push_back({k, descending[k] == u'D'});
        // Sorts row indexes, not rows: the order of add() calls gives each row its index, and
        // sorting starts from 0, 1, 2 and so on. The slice setting lives outside the sorter, so it
        // is put back to 0 before returning and does not reach later sorts.
        const auto sortedBy = [&](std::size_t sliceRows) {
            // The passes of a large sort run in slices at once; here from a few rows.
            Slices::setLeastRows(sliceRows);
            QuerySorter sorter(keys);
            for (const auto& row : values)
                sorter.add(row);
            std::vector<quint32> sorted(rows);
            std::iota(sorted.begin(), sorted.end(), quint32(0));
            sorter.sort(sorted);
            Slices::setLeastRows(0);
            return sorted;
        };
        const std::vector<quint32> sorted = sortedBy(0);
        const std::vector<quint32> sliced = sortedBy(1000);

        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        const auto compare = [&](const Value& a, const Value& b) {
            // Puts NULL below every value and makes two NULLs equal: for a NULL a and a non-NULL b
            // this is 0 - 1 = -1. The std::get calls further on rely on both values being of one
            // kind, which holds because a key has the same kind in every row.
            if (isNull(a) || isNull(b))
                return int(!isNull(a)) - int(!isNull(b));
            if (const QString* text = std::get_if<QString>(&a))
                return collator.compare(*text, std::get<QString>(b));
            if (const qint64* n = std::get_if<qint64>(&a)) {
                const qint64 m = std::get<qint64>(b);
                // The numbers are compared and not subtracted, because the difference of two wide
                // ones may not fit in qint64.
                return *n < m ? -1 : int(*n > m);
            }
            const double x = std::get<double>(a);
            const double y = std::get<double>(b);
            return x < y ? -1 : int(x > y);
        };
        std::vector<quint32> expected(rows);
        std::iota(expected.begin(), expected.end(), quint32(0));
        std::stable_sort(expected.begin(), expected.end(), [&](quint32 a, quint32 b) {
            for (const QuerySorter::Key& key : keys) {
                const int c = compare(values[a][std::size_t(key.slot)], values[b][std::size_t(key.slot)]);
                // Descending turns round only the sign of a real difference. Rows equal in all
                // keys reach the final return false, so stable_sort leaves them in index order
                // whatever the direction.
                if (c != 0)
                    return key.descending ? c > 0 : c < 0;
            }
            return false;
        });
        // Stable ties leave exactly one correct order, so the index lists can be compared whole,
        // for the ordinary run and for the one with the lower slice limit.
        QVERIFY(sorted == expected);
        QVERIFY(sliced == expected);
    }

    // A kept text column holds 16-bit indexes until a value's index needs more; every row keeps
    // its value across the change and a reordering.
    void keptColumnPastSixteenBits()
    {
        const std::size_t rows = 140000;
        RetainedColumn column(0, 2000000);
        // Rows below 100000 share texts in pairs, for example rows 2 and 3 both give number 1,
        // which makes 50000 different texts. The later rows add 32000 more, one for each row that
        // is not NULL. The total of 82000 passes the 65536 values of a 16-bit index only in the
        // last part, after many rows have been stored.
        const auto textOf = [](std::size_t row) {
            return row % 5 == 0 ? Value{}
                                : Value{QStringLiteral("miestnosť %1").arg(row < 100000 ? row / 2 : row)};
        };
        for (std::size_t row = 0; row < rows; ++row)
            column.add(textOf(row));
        std::vector<quint32> order(rows);
        // 7919 is prime and does not divide 140000, so the products modulo rows hit each row
        // exactly once and order is a true permutation. For example, i = 18 gives 142542 - 140000
        // = 2542.
        for (std::size_t i = 0; i < rows; ++i)
            order[i] = quint32((i * 7919) % rows);
        column.reorder(order);
        column.finish();
        QVERIFY(column.keeping());
        for (std::size_t i = 0; i < rows; ++i) {
            // After the reordering, position i holds what was added as row order[i], so the
            // expected text is computed from that number and not from i.
            if (column.value(i) != textOf(order[i]))
                QFAIL(qPrintable(QStringLiteral("row %1").arg(i)));
        }
    }

    // Texts that share their characters with a few strings, as a table scan hands them out, and
    // copies of their own with the same letters keep their values.
    void keptColumnSharedTexts()
    {
        QStringList pool;
        for (int n = 0; n < 50; ++n)
            pool << QStringLiteral("budova %1").arg(n);
        QRandomGenerator random(3);
        std::vector<Value> values;
        RetainedColumn column(0, 10000);
        for (int row = 0; row < 10000; ++row) {
            const QString& text = pool[random.bounded(qsizetype(pool.size()))];
            // Every seventh row is NULL, and about three quarters of the others share their
            // characters with the pool. Equal letters at different addresses must still read back
            // as equal values, whichever form was added first.
            values.push_back(row % 7 == 0             ? Value{}
                             : random.bounded(4) != 0 ? Value{text}
                                                      : Value{QString(text.constData(), text.size())});
            column.add(values.back());
        }
        column.finish();
        QVERIFY(column.keeping());
        for (std::size_t row = 0; row < values.size(); ++row) {
            if (column.value(row) != values[row])
                QFAIL(qPrintable(QStringLiteral("row %1").arg(row)));
        }
    }

    void closedConnection()
    {
        Database db;
        QVERIFY(!db.isOpen());
        // A connection that was never opened must report an error; an empty result or list would
        // look like a database without data.
        QVERIFY(!testfixture::errorOf([&] { db.execute(QStringLiteral("SELECT * FROM Zoznam")); }).isEmpty());
        QVERIFY(!testfixture::errorOf([&] { db.tableNames(); }).isEmpty());
    }

    // A result keeps reading after its connection is closed: nothing dangles.
    void resultOutlivesConnection()
    {
        Database db;
        testfixture::open(db, QStringLiteral("query_order"));
        // Nothing is read from the result until the connection has been closed, so the text
        // compared below has to come from what the result itself holds or keeps alive.
        auto result = db.execute(QStringLiteral("SELECT Meno FROM Zoznam WHERE Poradie = 9"));
        db.close();
        QCOMPARE(testfixture::texts(*result, 0), QStringList{u"Cesta"_s});
    }
};

QTEST_GUILESS_MAIN(TestQuerySemantics)
#include "TestQuerySemantics.moc"
