// The connection: opening a file read-only, failing clearly on what is not a Jet database,
// listing tables, and never changing the file.

#include "DataSet.h"
#include "Database.h"
#include "TestQueryFixture.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Opens generated databases through Database and checks what it reports after an open, a failed
// open, a second open and a close. Each test makes its own Database, so no connection carries
// over; only the default locale, set once in initTestCase, is common to them. Failures are caught
// by testfixture::errorOf, which turns a thrown DataError into its message, so an empty string
// means that nothing was thrown. The last test hashes a copy with digest before and after reading
// it through a DataSet.
QString fixturePath(const QString& name)
{
    return QStringLiteral(KONTROLNIK_FIXTURE_DIR "/%1.mdb").arg(name);
}

// A file that cannot be opened gives an empty array; a real SHA-256 result is 32 bytes long even
// for an empty file, so the two cannot be confused.
QByteArray digest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}

} // namespace

class TestQueryConnection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Slovak, QLocale::Slovakia)); }

    void opensAndLists()
    {
        Database db;
        QVERIFY(!db.isOpen());
        db.open(fixturePath(u"query_terminy"_s));
        QVERIFY(db.isOpen());
        QCOMPARE(db.path(), fixturePath(u"query_terminy"_s));
        QCOMPARE(db.tableNames(), QStringList({u"TerminyMereni"_s, u"IniTable"_s}));

        // Opening another file replaces the first.
        db.open(fixturePath(u"query_order"_s));
        QCOMPARE(db.tableNames(), QStringList({u"Zoznam"_s, u"Prazdna"_s, u"Texty"_s}));

        db.close();
        QVERIFY(!db.isOpen());
        QCOMPARE(db.path(), QString());
        // Closing twice must be harmless, while listing tables on a closed connection must throw a
        // DataError and not return an empty list.
        db.close();
        QVERIFY(!testfixture::errorOf([&] { db.tableNames(); }).isEmpty());
    }

    void savedQueriesAreListed()
    {
        Database db;
        db.open(fixturePath(u"query_saved"_s));
        const QStringList names = db.tableNames();
        for (const QString& name : {u"Nastavenie"_s, u"Zariadenia"_s, u"IniTable"_s, u"TerminyMereni"_s,
                                    u"Vyber"_s, u"Suhrn"_s, u"Zoskupenie"_s, u"Kruh1"_s, u"Kruh2"_s})
            QVERIFY2(names.contains(name), qPrintable(name));
        // The nine names were all found above, so a size of nine rules out extra entries without
        // fixing the order.
        QCOMPARE(names.size(), 9);
        for (const QString& name : names)
            QVERIFY2(!name.startsWith(u"MSys"_s), qPrintable(name));
    }

    void notADatabase_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("directory");
        // A null array means that nothing is written, so the path does not exist; QByteArray("")
        // below is empty but not null and creates a file of zero bytes.
        QTest::newRow("missing file") << QByteArray() << false;
        QTest::newRow("a folder of that name") << QByteArray() << true;
        QTest::newRow("empty file") << QByteArray("") << false;
        QTest::newRow("text") << QByteArray("Standard Jet DB, but not really\n") << false;
        QByteArray page(4096 * 3, '\x5a');
        QTest::newRow("random-looking pages") << page << false;
    }
    void notADatabase()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, directory);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"Kontrolnik.mdb"_s);
        if (directory) {
            QVERIFY(QDir(dir.path()).mkdir(u"Kontrolnik.mdb"_s));
        } else if (!content.isNull()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        // A good file is opened first, so the failed open must also leave that earlier connection
        // closed.
        Database db;
        db.open(fixturePath(u"query_terminy"_s));
        const QString error = testfixture::errorOf([&] { db.open(path); });
        QVERIFY(!error.isEmpty());
        QVERIFY(!db.isOpen());
    }

    // Reading changes neither the bytes nor the time of the file, and a read-only file opens.
    void fileStaysUntouched()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"Kontrolnik.mdb"_s);
        QVERIFY(QFile::copy(fixturePath(u"query_terminy"_s), path));
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        const QByteArray before = digest(path);
        const QDateTime modified = QFileInfo(path).lastModified();
        {
            // The block ends before the comparison, so ds and then db are destroyed first, and
            // anything written while closing would change the digest too.
            Database db;
            db.open(path);
            DataSet ds;
            ds.setConnection(&db);
            for (
                const QString& sql :
                {u"SELECT * FROM TerminyMereni ORDER BY Budova"_s,
                 u"SELECT Count(TerminPristiRev) AS Celkem FROM TerminyMereni WHERE TerminPristiRev < #2024-03-05#"_s,
                 u"SELECT * FROM IniTable"_s}) {
                ds.close();
                ds.setCommandText(sql);
                ds.open();
                for (ds.first(); !ds.eof(); ds.next()) {
                    for (int i = 0; i < ds.fieldCount(); ++i)
                        ds.text(i);
                }
            }
        }
        QCOMPARE(digest(path), before);
        QCOMPARE(QFileInfo(path).lastModified(), modified);
    }
};

QTEST_GUILESS_MAIN(TestQueryConnection)
#include "TestQueryConnection.moc"
