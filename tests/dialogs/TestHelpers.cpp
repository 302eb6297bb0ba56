/*
 * Checks the helpers that need no window: repeating and aligning text, building an SQL date
 * literal, the short version text, and handing a document to the desktop. For the table-driven
 * tests, a slot ending in _data adds rows and the slot of the same name runs once per row,
 * fetching columns by name. The tests that call OtevriDokument first install their own opener
 * through NastavOtviracDokumentu, so nothing is launched. They put the previous opener back before
 * checking results, because the opener, like the default locale and the current directory, is
 * shared by the whole process.
 */
#include "Dialogy.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

class TestHelpers : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the other slots. Slovak dates are written day first, so a date helper that
    // followed the default locale would not give the year-first text that sqlDate expects.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Slovak, QLocale::Slovakia)); }

    void repeatCharacter_data()
    {
        QTest::addColumn<QChar>("character");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("expected");

        QTest::newRow("zero gives empty") << QChar(u'-') << 0 << QString();
        QTest::newRow("negative gives empty") << QChar(u'-') << -3 << QString();
        QTest::newRow("one") << QChar(u'=') << 1 << QStringLiteral("=");
        QTest::newRow("61 underline") << QChar(u'-') << 61 << QString(61, u'-');
        // The letter is one QChar but two bytes in UTF-8, so three repeats must have size 3, not
        // 6.
        QTest::newRow("accented character") << QChar(u'ž') << 3 << QStringLiteral("žžž");
    }

    void repeatCharacter()
    {
        QFETCH(QChar, character);
        QFETCH(int, count);
        QFETCH(QString, expected);
        const QString result = OpakujZnak(character, count);
        QCOMPARE(result, expected);
        // A negative count is clamped to 0 here, so the row with -3 expects size 0. The cast gives
        // both sides the same type, which QCOMPARE requires.
        QCOMPARE(result.size(), qsizetype(std::max(count, 0)));
    }

    void alignText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<QString>("expected");

        // Cutting and empty results must not depend on the alignment, so these six cases are
        // repeated for 0 (left), 1 (centre) and 2 (right). The number in the row name keeps the
        // names distinct.
        for (int a = 0; a <= 2; ++a) {
            QTest::addRow("longer text is cut on the right (alignment %d)", a)
                << QStringLiteral("255") << 2 << a << QStringLiteral("25");
            QTest::addRow("exact width is unchanged (alignment %d)", a)
                << QStringLiteral("Názov") << 5 << a << QStringLiteral("Názov");
            QTest::addRow("empty text gives spaces (alignment %d)", a)
                << QString() << 4 << a << QStringLiteral("    ");
            QTest::addRow("negative width gives empty (alignment %d)", a)
                << QStringLiteral("abc") << -1 << a << QString();
            QTest::addRow("negative width, empty text (alignment %d)", a)
                << QString() << -5 << a << QString();
            QTest::addRow("zero width gives empty (alignment %d)", a)
                << QStringLiteral("abc") << 0 << a << QString();
        }
        QTest::newRow("left pads on the right")
            << QStringLiteral("Typ") << 6 << 0 << QStringLiteral("Typ   ");
        QTest::newRow("right pads on the left")
            << QStringLiteral("Typ") << 6 << 2 << QStringLiteral("   Typ");
        // Width 5 minus 2 characters leaves a pad of 3: one space goes left and two go right. With
        // a pad of 1, as in the row for width 3, the left side gets none.
        QTest::newRow("centre, odd pad: extra space right")
            << QStringLiteral("ab") << 5 << 1 << QStringLiteral(" ab  ");
        QTest::newRow("centre, even pad") << QStringLiteral("ab") << 6 << 1 << QStringLiteral("  ab  ");
        QTest::newRow("centre, pad of one goes right")
            << QStringLiteral("ab") << 3 << 1 << QStringLiteral("ab ");
        // Three letters take six bytes in UTF-8. Counting bytes would cut this text at width 5;
        // counting characters leaves 5 - 3 = 2 spaces to add.
        QTest::newRow("counts characters, not bytes")
            << QStringLiteral("čšž") << 5 << 2 << QStringLiteral("  čšž");
        QTest::newRow("field name padded to 15")
            << QStringLiteral("Meno:") << 15 << 0 << QStringLiteral("Meno:          ");
        // Values outside 0 to 2 are accepted and treated as left alignment, both for padding and
        // for cutting.
        QTest::newRow("other alignment pads like left")
            << QStringLiteral("ab") << 4 << 7 << QStringLiteral("ab  ");
        QTest::newRow("other alignment still cuts")
            << QStringLiteral("abcdef") << 4 << 7 << QStringLiteral("abcd");
    }

    void alignText()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(int, alignment);
        QFETCH(QString, expected);
        const QString result = ZarovnejText(text, width, static_cast<std::uint8_t>(alignment));
        QCOMPARE(result, expected);
        // For a width of zero or more the result has exactly that many characters. A negative
        // width gives an empty text, whose size 0 could not equal the width, so it is left out.
        if (width >= 0)
            QCOMPARE(result.size(), qsizetype(width));
    }

    void sqlDate_data()
    {
        QTest::addColumn<QDateTime>("value");
        QTest::addColumn<QString>("expected");

        QTest::newRow("time of day dropped")
            << QDateTime(QDate(2023, 3, 5), QTime(14, 30)) << QStringLiteral("#2023-03-05#");
        QTest::newRow("last second of a day")
            << QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59)) << QStringLiteral("#2023-12-31#");
        // A null QTime with a valid date makes QDateTime use midnight, so this value is valid and
        // still yields a date.
        QTest::newRow("leading zeros")
            << QDateTime(QDate(2024, 2, 9), QTime()) << QStringLiteral("#2024-02-09#");
        QTest::newRow("Access day zero")
            << QDateTime(QDate(1899, 12, 30), QTime()) << QStringLiteral("#1899-12-30#");
        QTest::newRow("four-digit year")
            << QDateTime(QDate(101, 1, 1), QTime()) << QStringLiteral("#0101-01-01#");
        QTest::newRow("last Access day")
            << QDateTime(QDate(9999, 12, 31), QTime()) << QStringLiteral("#9999-12-31#");
        // An invalid value leaves the two # delimiters with nothing between them, so a caller gets
        // neither an empty string nor a made-up date.
        QTest::newRow("invalid date") << QDateTime() << QStringLiteral("##");
    }

    void sqlDate()
    {
        QFETCH(QDateTime, value);
        QFETCH(QString, expected);
        QCOMPARE(DatumSQL(value), expected);
        // The bare date must give the same literal as the date with a time. In the last row
        // value.date() is an invalid QDate, so that input is covered for both argument types.
        QCOMPARE(DatumSQL(value.date()), expected);
    }

    void sqlDateIgnoresTheLocale()
    {
        // Day 25 cannot pass for a month, so a swapped order would be visible, and month 2 shows
        // whether the leading zero is kept.
        const QDate date(2023, 2, 25);
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QString german = DatumSQL(date);
        // The Slovak default returns before the first comparison, because a failing QCOMPARE
        // leaves the function and later tests would otherwise run with the German locale.
        QLocale::setDefault(QLocale(QLocale::Slovak, QLocale::Slovakia));
        QCOMPARE(german, QStringLiteral("#2023-02-25#"));
        QCOMPARE(DatumSQL(date), QStringLiteral("#2023-02-25#"));
    }

    void programVersion()
    {
        // The program's version is 1.0.0.0; only major and minor are shown.
        QCOMPARE(VerzeProgramu(), QStringLiteral("1.0"));
    }

    void openDocumentHandsOverOneWholeUrl_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("parameters");
        QTest::addColumn<QUrl>("expected");

        QTest::newRow("help page")
            << QStringLiteral("https://www.kontrolnik.example/help/kontrolnik/index.php") << QString()
            << QUrl(QStringLiteral("https://www.kontrolnik.example/help/kontrolnik/index.php"));
        QTest::newRow("help page with a query")
            << QStringLiteral("https://h.example/help/kontrolnik/index.php?STRANA=page0200") << QString()
            << QUrl(QStringLiteral("https://h.example/help/kontrolnik/index.php?STRANA=page0200"));
        // The space must be encoded as %20 within a single URL, not taken as a separator between
        // an address and its arguments.
        QTest::newRow("address with a space stays one address")
            << QStringLiteral("http://h.example/moje dokumenty/a b.pdf") << QString()
            << QUrl(QStringLiteral("http://h.example/moje%20dokumenty/a%20b.pdf"));
        QTest::newRow("parameters are not added")
            << QStringLiteral("http://h.example/") << QStringLiteral("-x y")
            << QUrl(QStringLiteral("http://h.example/"));
        // A plain path has no scheme and must arrive as a file URL with its spaces and accents
        // intact.
        QTest::newRow("absolute path with spaces")
            << QStringLiteral("/tmp/Revízie 2023/zoznam spotrebičov.pdf") << QString()
            << QUrl::fromLocalFile(QStringLiteral("/tmp/Revízie 2023/zoznam spotrebičov.pdf"));
    }

    void openDocumentHandsOverOneWholeUrl()
    {
        QFETCH(QString, document);
        QFETCH(QString, parameters);
        QFETCH(QUrl, expected);

        // Collecting the URLs in a vector, rather than keeping the last one, reveals a document
        // that was split and handed over in several calls.
        std::vector<QUrl> opened;
        const OtviracDokumentu previous = NastavOtviracDokumentu([&](const QUrl& url) {
            opened.push_back(url);
            return true;
        });
        const bool accepted = OtevriDokument(document, parameters);
        // The lambda refers to the local vector, so it must be uninstalled before this function
        // ends, including when a check below fails.
        NastavOtviracDokumentu(previous);

        QVERIFY(accepted);
        QCOMPARE(opened.size(), size_t(1));
        QCOMPARE(opened.front(), expected);
    }

    void openDocumentRelativeToWorkingDirectory()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile file(dir.filePath(QStringLiteral("návod k obsluhe.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const QString before = QDir::currentPath();
        // The document is passed below by bare file name, so it can be found only through the
        // current directory.
        QVERIFY(QDir::setCurrent(dir.path()));

        QUrl opened;
        const OtviracDokumentu previous = NastavOtviracDokumentu([&](const QUrl& url) {
            opened = url;
            return true;
        });
        const bool accepted = OtevriDokument(QStringLiteral("návod k obsluhe.txt"), QString());
        NastavOtviracDokumentu(previous);
        // Leaves the temporary directory before QTemporaryDir removes it at the end of the test,
        // and keeps later tests from starting in a deleted directory.
        QDir::setCurrent(before);

        QVERIFY(accepted);
        QVERIFY(opened.isLocalFile());
        QCOMPARE(opened.toLocalFile(), file.fileName());
    }

    void openDocumentReportsRefusal()
    {
        // Counts both calls made below. The refused path adds 1 and the empty document adds 0,
        // even though it comes with parameters, so the total must be 1.
        int calls = 0;
        const OtviracDokumentu previous = NastavOtviracDokumentu([&](const QUrl&) {
            ++calls;
            return false;
        });
        const bool refused = OtevriDokument(QStringLiteral("/nikde/nie/je.pdf"), QString());
        const bool empty = OtevriDokument(QString(), QStringLiteral("x"));
        NastavOtviracDokumentu(previous);

        QVERIFY(!refused);
        QCOMPARE(calls, 1);
        // An empty document is not handed to the desktop at all.
        QVERIFY(!empty);
    }

    // Depends on the earlier tests having put the opener back: an empty previous value means that
    // the desktop's own opener is in force. Setting nullptr returns to that state and hands back
    // the callable that was installed.
    void openerCanBeRestored()
    {
        auto first = [](const QUrl&) { return true; };
        const OtviracDokumentu original = NastavOtviracDokumentu(first);
        QVERIFY(!original); // the desktop's own opener is the default
        const OtviracDokumentu replaced = NastavOtviracDokumentu(nullptr);
        QVERIFY(replaced);
        QVERIFY(replaced(QUrl(QStringLiteral("http://h.example/"))));
    }
};

// Creates no GUI application, so a test added to this class must not open widgets.
QTEST_GUILESS_MAIN(TestHelpers)
#include "TestHelpers.moc"
