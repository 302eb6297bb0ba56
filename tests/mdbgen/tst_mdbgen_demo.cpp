// The demo database: the columns and settings the viewer relies on, realistic Slovak content
// and the promised spread of due dates and failures, readable by mdbtools and mdb-reader, the
// same for the same options.

#include "ReaderTools.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Passed as --rows and used as the divisor of the shares, so the limits below hold for this many
// rows.
constexpr int Rows = 3000;
// The same day as the --today option in initTestCase(); the two have to be changed together.
const QDate Today(2026, 12, 15);

QByteArray fileBytes(const QString& path)
{
    // An unreadable file gives an empty array, so two missing files would compare equal.
    // sameOptionsSameFile() checks its path first for that reason.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QDate dateOf(const QJsonValue& v)
{
    // Uses only the date part: "2026-12-15T00:00:00" is cut to "2026-12-15". A JSON null gives an
    // empty text and so an invalid date.
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

} // namespace

// Checks one generated demo database from several sides. initTestCase() creates it and reads it
// with mdb-reader into file, appliances, rows and info, which the other tests only read. Tests of
// other options generate further databases beside it through demo(). Cell values are found by
// position, with column() translating a name into an index of the row arrays.
class TestMdbgenDemo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void columnsAndTypes();
    void settings();
    void dueDatesAndFailures();
    void realisticTexts();
    void readByMdbtools();
    void sameOptionsSameFile();
    void accessLayout();
    void defaults();
    void emptyDemo();

private:
    // Returns the path of the new database, or an empty string when mdbgen fails. It does not fail
    // the test itself, so callers check the result.
    QString demo(const QString& name, const QStringList& options);
    int column(const QString& name) const;

    // Holds the shared database and those the tests add, so each needs its own file name.
    QTemporaryDir dir;
    QString file;
    // The dump of the table TerminyMereni, with its columns and rows; column() works only once
    // this is filled.
    QJsonObject appliances;
    // Each row is an array of values in the order of the columns.
    QJsonArray rows;
    // A second dump, made with --info, which supplies the column sizes and the creation date.
    QJsonObject info;
};

QString TestMdbgenDemo::demo(const QString& name, const QStringList& options)
{
    const QString out = QDir(dir.path()).filePath(name);
    const auto r = readertools::mdbgen(QStringList{u"--demo"_s, out} + options);
    if (r.exitCode != 0)
        return {};
    return out;
}

int TestMdbgenDemo::column(const QString& name) const
{
    // The position in this list is also the position of the value in each row. A name that is not
    // there gives -1.
    const QJsonArray columns = appliances.value(u"columns"_s).toArray();
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (columns[i].toObject().value(u"name"_s).toString() == name)
            return static_cast<int>(i);
    }
    return -1;
}

void TestMdbgenDemo::initTestCase()
{
    QVERIFY(dir.isValid());
    // Seed and date are fixed so that the counts checked later come out the same in each run.
    file = demo(u"Kontrolnik.mdb"_s,
                {u"--rows"_s, QString::number(Rows), u"--seed"_s, u"7"_s, u"--today"_s, u"2026-12-15"_s});
    QVERIFY(!file.isEmpty());
    // A missing key gives an empty object rather than an error, so a wrong or missing table shows
    // up as a wrong row count below.
    appliances = readertools::dump(file).value(u"tables"_s).toObject().value(u"TerminyMereni"_s).toObject();
    rows = appliances.value(u"rows"_s).toArray();
    QCOMPARE(rows.size(), Rows);
    info = readertools::dump(file, {u"--info"_s});
}

void TestMdbgenDemo::columnsAndTypes()
{
    // What the viewer and the other tests rely on: name, mdb-reader's type, size in bytes.
    const QList<std::tuple<QString, QString, int>> required{
        {u"Id"_s, u"long"_s, 4},
        {u"Spotrebic_id"_s, u"long"_s, 4},
        {u"Nazev"_s, u"text"_s, 200},
        {u"Typ"_s, u"text"_s, 100},
        {u"Vyrobce"_s, u"text"_s, 100},
        {u"KodRFID"_s, u"text"_s, 60},
        {u"CarovyKod"_s, u"text"_s, 60},
        {u"InventarniCislo"_s, u"text"_s, 60},
        {u"VyrobniCislo"_s, u"text"_s, 60},
        {u"Budova"_s, u"text"_s, 100},
        {u"Mistnost"_s, u"text"_s, 100},
        {u"HmotnaOdpoved"_s, u"text"_s, 100},
        {u"RokVyroby"_s, u"integer"_s, 2},
        {u"Poznamka"_s, u"memo"_s, 0},
        {u"DatumRevize"_s, u"datetime"_s, 8},
        {u"TerminPristiRev"_s, u"datetime"_s, 8},
        {u"CelkoveHodnoceni"_s, u"boolean"_s, 0},
    };
    const QJsonArray columns =
        info.value(u"tables"_s).toObject().value(u"TerminyMereni"_s).toObject().value(u"columns"_s).toArray();
    for (const auto& [name, type, size] : required) {
        // The index comes from the plain dump but is used on the columns of the --info dump, so
        // both have to list them in the same order.
        const int c = column(name);
        QVERIFY2(c >= 0, qPrintable(name));
        const QJsonObject def = columns[c].toObject();
        QCOMPARE(def.value(u"type"_s).toString(), type);
        QCOMPARE(def.value(u"size"_s).toInt(), size);
        // Id must be the only one of these columns that numbers itself.
        QCOMPARE(def.value(u"autoLong"_s).toBool(), name == u"Id"_s);
    }
    // Every kind of column appears.
    QSet<QString> types;
    for (const QJsonValue& c : columns)
        types.insert(c.toObject().value(u"type"_s).toString());
    // The sets have to be equal, so a type that is missing and a type not listed here both fail.
    QCOMPARE(types, (QSet<QString>{u"long"_s, u"text"_s, u"integer"_s, u"byte"_s, u"datetime"_s, u"double"_s,
                                   u"float"_s, u"boolean"_s, u"currency"_s, u"memo"_s}));
}

void TestMdbgenDemo::settings()
{
    const QJsonArray settings = readertools::dump(file, {u"--table"_s, u"IniTable"_s})
                                    .value(u"tables"_s)
                                    .toObject()
                                    .value(u"IniTable"_s)
                                    .toObject()
                                    .value(u"rows"_s)
                                    .toArray();
    // Keeps all values of a key, so that a key stored twice is seen as two entries instead of the
    // later one hiding the first.
    QMap<QString, QStringList> values;
    for (const QJsonValue& r : settings)
        values[r.toArray()[0].toString()].append(r.toArray()[1].toString());
    for (const QString& key :
         {u"DatumExportuDB"_s, u"Firma"_s, u"Nazev"_s, u"Ulice"_s, u"Mesto"_s, u"PSC"_s, u"Stat"_s, u"IC"_s,
          u"DIC"_s, u"Tel"_s, u"Fax"_s, u"Email"_s, u"WWW"_s, u"Osoba"_s, u"Rezerva1"_s}) {
        // Exactly one entry is required; it also makes front() on the next line valid.
        QCOMPARE(values.value(key).size(), 1);
        QVERIFY2(!values.value(key).front().trimmed().isEmpty(), qPrintable(key));
    }
    // The date must be the --today value written as day.month.year. The time is checked for its
    // form alone.
    QVERIFY(QRegularExpression(u"^15\\.12\\.2026 [0-2]\\d:[0-5]\\d$"_s)
                .match(values.value(u"DatumExportuDB"_s).front())
                .hasMatch());
    QVERIFY(values.value(u"Firma"_s).front() != values.value(u"Nazev"_s).front());
    // The creation date has to follow --today as well. Taken from the clock, it would make files
    // generated from the same options differ.
    const QString created = info.value(u"creationDate"_s).toString();
    QVERIFY2(created.startsWith(u"2026-12-15T"_s), qPrintable(created));
}

void TestMdbgenDemo::dueDatesAndFailures()
{
    const int next = column(u"TerminPristiRev"_s);
    const int last = column(u"DatumRevize"_s);
    const int ok = column(u"CelkoveHodnoceni"_s);
    const int year = column(u"RokVyroby"_s);
    int overdue = 0, dueSoon = 0, none = 0, failing = 0, noYear = 0;
    for (const QJsonValue& v : rows) {
        const QJsonArray r = v.toArray();
        QVERIFY(!r[last].isNull());
        // No inspection may lie in the future of the database's own day.
        QVERIFY2(dateOf(r[last]) <= Today, qPrintable(r[last].toString()));
        // A row without a next date counts only here, neither as overdue nor as due soon.
        if (r[next].isNull()) {
            ++none;
        } else {
            const QDate due = dateOf(r[next]);
            QVERIFY(dateOf(r[last]) < due);
            // A comparison adds 1 when true and 0 when false.
            overdue += due < Today;
            // Runs from 2026-12-15 up to and including 2027-01-14. An appliance due today is due
            // soon, not overdue, so no row is counted in both.
            dueSoon += due >= Today && due < Today.addMonths(1);
        }
        failing += !r[ok].toBool();
        noYear += r[year].isNull();
    }
    auto share = [](int n) { return double(n) / Rows; };
    // The limits are wide, so that changes to the generated content do not break the test: of 3000
    // rows, about 210 to 390 may be overdue, 90 to 225 due soon and 135 to 285 failing.
    QVERIFY2(share(overdue) > 0.07 && share(overdue) < 0.13, qPrintable(QString::number(overdue)));
    QVERIFY2(share(dueSoon) > 0.03 && share(dueSoon) < 0.075, qPrintable(QString::number(dueSoon)));
    QVERIFY2(none > 0 && share(none) < 0.05, qPrintable(QString::number(none)));
    QVERIFY2(share(failing) > 0.045 && share(failing) < 0.095, qPrintable(QString::number(failing)));
    // Rows without a year must exist, but stay below a tenth, here 300.
    QVERIFY(noYear > 0 && share(noYear) < 0.1);
}

void TestMdbgenDemo::realisticTexts()
{
    const int note = column(u"Poznamka"_s);
    const int building = column(u"Budova"_s);
    const int room = column(u"Mistnost"_s);
    const int name = column(u"Nazev"_s);
    int multiLine = 0, pipe = 0, less = 0, ampersand = 0, empty = 0;
    QSet<QString> buildings, places, diacritics;
    const QRegularExpression slovak(u"[áäčďéíĺľňóôŕšťúýžÁČĎÉÍĽŇÓŠŤÚÝŽ]"_s);
    for (const QJsonValue& v : rows) {
        const QJsonArray r = v.toArray();
        // A null note gives an empty string, so it adds to empty and to none of the text counters.
        const QString n = r[note].toString();
        empty += r[note].isNull();
        multiLine += n.contains(u"\r\n"_s);
        pipe += n.contains(u'|');
        less += n.contains(u'<');
        ampersand += n.contains(u'&');
        buildings.insert(r[building].toString());
        // The building is part of the key, since rooms in two buildings may share a name.
        places.insert(r[building].toString() + u'/' + r[room].toString());
        // Collects distinct names, so one accented name repeated in many rows counts once.
        if (slovak.match(r[name].toString()).hasMatch())
            diacritics.insert(r[name].toString());
    }
    QVERIFY(multiLine > 0 && pipe > 0 && less > 0 && ampersand > 0);
    // More than 600 of the 3000 notes have to be null.
    QVERIFY(empty > Rows / 5);
    QVERIFY(diacritics.size() >= 5);
    // Grouping by building and then room is meaningful: few buildings, each room holds many.
    QVERIFY(buildings.size() >= 3 && buildings.size() <= 10);
    QVERIFY(places.size() > buildings.size());
    // Fewer than 150 rooms for 3000 rows, which means more than 20 appliances to a room on
    // average.
    QVERIFY(places.size() * 20 < Rows);
}

void TestMdbgenDemo::readByMdbtools()
{
    QCOMPARE(readertools::run(u"mdb-count"_s, {file, u"TerminyMereni"_s}).out.trimmed(),
             QByteArray::number(Rows));
    // At least the fifteen keys that settings() looks up.
    QCOMPARE(readertools::run(u"mdb-count"_s, {file, u"IniTable"_s}).out.trimmed().toInt() >= 15, true);
    const auto exported = readertools::exportRows(file, u"TerminyMereni"_s);
    // Checked before the loop, which reads exported[i] without testing the index.
    QCOMPARE(exported.size(), std::size_t{Rows});
    const int id = column(u"Spotrebic_id"_s);
    const int note = column(u"Poznamka"_s);
    QSet<int> ids;
    for (int i = 0; i < Rows; ++i) {
        const QJsonArray r = rows[i].toArray();
        // Column 0 is Id, which runs from 1 without gaps in the order the rows are exported.
        QCOMPARE(exported[static_cast<std::size_t>(i)][0], QString::number(i + 1));
        QCOMPARE(exported[static_cast<std::size_t>(i)][id], QString::number(r[id].toInt()));
        // Null notes are left out. For the others the text from mdb-reader gets the \r and \n
        // escapes that mdb-export writes, and only then are both sides cut to 20 characters;
        // cutting first would shift the ends apart.
        if (!r[note].isNull())
            QCOMPARE(exported[static_cast<std::size_t>(i)][note].left(20),
                     r[note].toString().replace(u"\r"_s, u"\\r"_s).replace(u"\n"_s, u"\\n"_s).left(20));
        ids.insert(r[id].toInt());
    }
    // A repeated Spotrebic_id would make the set smaller than the row count.
    QCOMPARE(ids.size(), Rows);
}

void TestMdbgenDemo::sameOptionsSameFile()
{
    const QStringList options{u"--rows"_s, QString::number(Rows), u"--seed"_s,
                              u"7"_s,      u"--today"_s,          u"2026-12-15"_s};
    // Written under another name, so the comparison also shows that the file name does not get
    // into the contents.
    const QString again = demo(u"again.mdb"_s, options);
    QVERIFY(!again.isEmpty());
    QCOMPARE(fileBytes(again), fileBytes(file));

    QStringList otherSeed = options;
    // Entry 3 is the value after --seed and entry 5 the one after --today; a change in the order
    // of options has to be followed here.
    otherSeed[3] = u"8"_s;
    QVERIFY(fileBytes(demo(u"seed8.mdb"_s, otherSeed)) != fileBytes(file));
    QStringList otherDay = options;
    otherDay[5] = u"2026-12-16"_s;
    QVERIFY(fileBytes(demo(u"day16.mdb"_s, otherDay)) != fileBytes(file));
}

void TestMdbgenDemo::accessLayout()
{
    // Text without Unicode compression takes more room for the same rows, which both readers
    // get back as they are in the compact file.
    const QString access = demo(u"access.mdb"_s, {u"--rows"_s, QString::number(Rows), u"--seed"_s, u"7"_s,
                                                  u"--today"_s, u"2026-12-15"_s, u"--layout"_s, u"access"_s});
    QVERIFY(!access.isEmpty());
    // Asks for a file more than a tenth larger. The size is multiplied before the integer
    // division, so nothing is lost by rounding early.
    QVERIFY2(QFileInfo(access).size() > QFileInfo(file).size() * 11 / 10,
             qPrintable(u"%1 against %2 bytes"_s.arg(QFileInfo(access).size()).arg(QFileInfo(file).size())));
    const QJsonObject tables = readertools::dump(access).value(u"tables"_s).toObject();
    QCOMPARE(tables.value(u"TerminyMereni"_s).toObject().value(u"rows"_s).toArray(), rows);
    QCOMPARE(tables.value(u"IniTable"_s).toObject(), readertools::dump(file, {u"--table"_s, u"IniTable"_s})
                                                         .value(u"tables"_s)
                                                         .toObject()
                                                         .value(u"IniTable"_s));
    // The same comparison through mdbtools, as the dumps above cover only mdb-reader.
    QCOMPARE(readertools::exportRows(access, u"TerminyMereni"_s),
             readertools::exportRows(file, u"TerminyMereni"_s));

    // Calls mdbgen() directly because demo() would hide the exit code. An unknown layout name has
    // to end with 2.
    QCOMPARE(
        readertools::mdbgen({u"--demo"_s, QDir(dir.path()).filePath(u"bad.mdb"_s), u"--layout"_s, u"roomy"_s})
            .exitCode,
        2);
}

void TestMdbgenDemo::defaults()
{
    // The day is taken before and after the run, since midnight may pass while mdbgen works.
    const QDate before = QDate::currentDate();
    const QString plain = demo(u"plain.mdb"_s, {});
    const QDate after = QDate::currentDate();
    QVERIFY(!plain.isEmpty());
    // Without --rows the table gets 500 rows.
    QCOMPARE(readertools::run(u"mdb-count"_s, {plain, u"TerminyMereni"_s}).out.trimmed(), QByteArray("500"));
    const QJsonArray settings = readertools::dump(plain, {u"--table"_s, u"IniTable"_s})
                                    .value(u"tables"_s)
                                    .toObject()
                                    .value(u"IniTable"_s)
                                    .toObject()
                                    .value(u"rows"_s)
                                    .toArray();
    // Relies on the export date being the first row of IniTable; ten characters cover dd.MM.yyyy
    // and leave out the time.
    const QString exported = settings[0].toArray()[1].toString().left(10);
    QVERIFY2(exported == before.toString(u"dd.MM.yyyy"_s) || exported == after.toString(u"dd.MM.yyyy"_s),
             qPrintable(exported));
    // Seed 1 is the default.
    const QString seeded =
        demo(u"seed1.mdb"_s, {u"--seed"_s, u"1"_s, u"--today"_s, before.toString(Qt::ISODate)});
    // If the day changed during the run, the first database may carry either date, so the bytes
    // are compared only when the day is certain.
    if (before == after)
        QCOMPARE(fileBytes(seeded), fileBytes(plain));
}

void TestMdbgenDemo::emptyDemo()
{
    // With no rows the database must still be created and contain the table, readable by both
    // readers.
    const QString empty = demo(u"empty.mdb"_s, {u"--rows"_s, u"0"_s, u"--today"_s, u"2026-12-15"_s});
    QVERIFY(!empty.isEmpty());
    QCOMPARE(readertools::run(u"mdb-count"_s, {empty, u"TerminyMereni"_s}).out.trimmed(), QByteArray("0"));
    QCOMPARE(readertools::dump(empty)
                 .value(u"tables"_s)
                 .toObject()
                 .value(u"TerminyMereni"_s)
                 .toObject()
                 .value(u"rowCount"_s)
                 .toInt(),
             0);
}

// These tests use no windows, so an application object without GUI is enough and no display is
// needed.
QTEST_GUILESS_MAIN(TestMdbgenDemo)
#include "tst_mdbgen_demo.moc"
