// What fuzzing found, kept: every file under regressions/ goes once more through the fuzz
// target's walk and through the real program's start-up, and each fix has a test of its own that
// shows the fault in an ordinary build too.

#include "DatabaseWalk.h"
#include "ProgramRun.h"
#include "RobustTestSupport.h"

#include "DataError.h"
#include "DataSet.h"
#include "Database.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <optional>

namespace {

const QString RegressionDir = QStringLiteral(KONTROLNIK_SOURCE_DIR "/tests/robustness/regressions");

QByteArray doubleBytes(double value)
{
    QByteArray bytes(sizeof value, '\0');
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes; // little-endian on every machine the program runs on, as in the file
}

} // namespace

class TestFuzzFindings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void replay_data();
    void replay();
    void wholeNumberOutOfRange_data();
    void wholeNumberOutOfRange();

private:
    QTemporaryDir m_dir;
};

void TestFuzzFindings::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Slovak, QLocale::Slovakia));
    QVERIFY(m_dir.isValid());
}

void TestFuzzFindings::replay_data()
{
    QTest::addColumn<QString>("file");
    const QStringList files = QDir(RegressionDir).entryList(QDir::Files, QDir::Name);
    QVERIFY2(!files.isEmpty(), qPrintable(RegressionDir));
    for (const QString& name : files)
        QTest::newRow(qPrintable(name)) << QDir(RegressionDir).filePath(name);
}

void TestFuzzFindings::replay()
{
    QFETCH(QString, file);
    const QString folder = m_dir.filePath(QFileInfo(file).fileName());
    QVERIFY(QDir().mkpath(folder));
    const QString database = folder + QStringLiteral("/Kontrolnik.mdb");
    QFile::remove(database);
    QVERIFY(QFile::copy(file, database));
    QVERIFY(ageFile(database));
    const Fingerprint before = Fingerprint::of(database);

    walkDatabase(database);

    QProcess program;
    program.start(QCoreApplication::applicationFilePath(), programRunArguments(folder));
    QVERIFY(program.waitForFinished(10000));
    const QByteArray output = program.readAllStandardOutput();
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    const RunReport report = RunReport::parse(output);
    QVERIFY2(!report.end.isEmpty(), output.constData());
    for (const RunReport::Entry& entry : report.boxes)
        QVERIFY2(kindOf(entry.box) != BoxKind::Unknown, qPrintable(entry.box.text));
    QCOMPARE(Fingerprint::of(database), before);
}

// A damaged file can hold a double or a date of any size; as a whole number it is an error, not
// the undefined conversion fuzzing found (a date of about 10^87 days read as an integer).
void TestFuzzFindings::wholeNumberOutOfRange_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("field");
    QTest::addColumn<std::optional<qint64>>("expected");

    using Whole = std::optional<qint64>;
    QTest::newRow("half rounds away from zero") << 1 << u"Hodnota"_qs << Whole(43);
    QTest::newRow("negative half rounds away from zero") << 2 << u"Hodnota"_qs << Whole(-3);
    QTest::newRow("large but whole") << 3 << u"Hodnota"_qs << Whole(9'000'000'000'000'000);
    QTest::newRow("double of 10^87") << 4 << u"Hodnota"_qs << Whole();
    QTest::newRow("double of -10^300") << 5 << u"Hodnota"_qs << Whole();
    QTest::newRow("double just past 2^63") << 6 << u"Hodnota"_qs << Whole();
    QTest::newRow("date as its day") << 1 << u"Datum"_qs << Whole(45322);
    QTest::newRow("date before the epoch") << 2 << u"Datum"_qs << Whole(-1);
    QTest::newRow("time of day dropped") << 3 << u"Datum"_qs << Whole(45322);
    QTest::newRow("date of 10^87 days") << 4 << u"Datum"_qs << Whole();
}

void TestFuzzFindings::wholeNumberOutOfRange()
{
    QFETCH(int, id);
    QFETCH(QString, field);
    QFETCH(std::optional<qint64>, expected);

    // The generator writes only real dates: the last one's bytes become a date no calendar has.
    QByteArray bytes = readWholeFile(QStringLiteral(KONTROLNIK_FIXTURE_DIR "/robust_numbers.mdb"));
    const QByteArray lastDay = doubleBytes(2958465.0); // 9999-12-31
    const qsizetype at = bytes.indexOf(lastDay);
    QVERIFY(at > 0);
    QCOMPARE(bytes.indexOf(lastDay, at + 1), qsizetype(-1));
    bytes.replace(at, lastDay.size(), doubleBytes(1.0e87));
    const QString path = m_dir.filePath(QStringLiteral("numbers.mdb"));
    QVERIFY(writeWholeFile(path, bytes));

    Database database;
    database.open(path);
    DataSet dataSet;
    dataSet.setConnection(&database);
    dataSet.setCommandText(QStringLiteral("SELECT * FROM Cisla WHERE Id = %1").arg(id));
    dataSet.open();
    QCOMPARE(dataSet.recordCount(), 1);
    std::optional<qint64> actual;
    QString error;
    try {
        actual = dataSet.intByName(field);
    } catch (const DataError& e) {
        error = e.message();
    }
    QCOMPARE(actual, expected);
    if (!expected)
        QCOMPARE(error, QStringLiteral("Hodnota poľa „%1“ je mimo rozsahu celého čísla.").arg(field));
}

int main(int argc, char** argv)
{
    const int status = runProgramIfAsked(argc, argv);
    if (status >= 0)
        return status;
    QCoreApplication app(argc, argv);
    TestFuzzFindings test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestFuzzFindings.moc"
