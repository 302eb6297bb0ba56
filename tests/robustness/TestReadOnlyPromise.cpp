// The program only ever reads its database: through start-up, the data browser and the maker's
// details the file keeps its bytes and its modification time, nothing is added to its folder,
// and it opens whether the file or the folder is read-only or another program holds the file
// open and locked (as the program that exports it does while it runs).

#include "ProgramRun.h"
#include "RobustTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

const char* const HoldOption = "--hold";

/// The other program's side: opens the file for writing, locks it whole both ways Linux knows,
/// says so and keeps it until its input closes.
int holdFile(const char* path)
{
    int fd = ::open(path, O_RDWR);
    if (fd < 0)
        fd = ::open(path, O_RDONLY);
    if (fd < 0) {
        std::fprintf(stderr, "cannot open %s: %s\n", path, std::strerror(errno));
        return 1;
    }
    struct flock lock
    {
    };
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::flock(fd, LOCK_EX) != 0 || ::fcntl(fd, F_SETLK, &lock) != 0) {
        std::fprintf(stderr, "cannot lock %s: %s\n", path, std::strerror(errno));
        return 1;
    }
    std::printf("held\n");
    std::fflush(stdout);
    char buffer[64];
    while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
    ::close(fd);
    return 0;
}

QString databaseIn(const QString& folder)
{
    return folder + QStringLiteral("/Kontrolnik.mdb");
}

} // namespace

class TestReadOnlyPromise : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fileStaysAsItWas_data();
    void fileStaysAsItWas();

private:
    QTemporaryDir m_dir;
    QByteArray m_demo;
};

void TestReadOnlyPromise::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString path = m_dir.filePath(QStringLiteral("demo.mdb"));
    const QString error = writeDemo(path, 40, 3);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    m_demo = readWholeFile(path);
}

void TestReadOnlyPromise::fileStaysAsItWas_data()
{
    QTest::addColumn<bool>("readOnlyFile");
    QTest::addColumn<bool>("readOnlyFolder");
    QTest::addColumn<bool>("heldOpen");

    QTest::newRow("writable") << false << false << false;
    QTest::newRow("file read-only") << true << false << false;
    QTest::newRow("folder read-only") << false << true << false;
    QTest::newRow("file and folder read-only") << true << true << false;
    QTest::newRow("held open and locked by another process") << false << false << true;
    QTest::newRow("read-only and held open") << true << true << true;
}

void TestReadOnlyPromise::fileStaysAsItWas()
{
    QFETCH(bool, readOnlyFile);
    QFETCH(bool, readOnlyFolder);
    QFETCH(bool, heldOpen);

    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString folder = scratch.path();
    const QString database = databaseIn(folder);
    QVERIFY(writeWholeFile(database, m_demo));
    QVERIFY(ageFile(database));

    QProcess holder;
    if (heldOpen) {
        holder.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(HoldOption), database});
        QVERIFY(holder.waitForReadyRead(10000));
        QCOMPARE(holder.readLine().trimmed(), QByteArray("held"));
    }
    if (readOnlyFile)
        QVERIFY(QFile::setPermissions(database, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    if (readOnlyFolder)
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    const Fingerprint before = Fingerprint::of(database);
    const QStringList entries =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    QProcess program;
    program.start(QCoreApplication::applicationFilePath(), programRunArguments(folder));
    const bool finished = program.waitForFinished(30000);
    if (!finished)
        program.kill();
    const QByteArray output = program.readAllStandardOutput();
    if (heldOpen) {
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(10000));
        QCOMPARE(holder.exitCode(), 0);
    }
    const Fingerprint after = Fingerprint::of(database);
    const QStringList entriesAfter =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QVERIFY(finished);
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    // Started normally, opened the browser and the details without a single message.
    const RunReport report = RunReport::parse(output);
    QVERIFY2(report.boxes.empty(), output.constData());
    QCOMPARE(report.end, QStringLiteral("ready"));
    QCOMPARE(report.otherWindows.size(), 1);
    QVERIFY2(after == before, qPrintable(before.describe() + QStringLiteral(" -> ") + after.describe()));
    // No lock file or anything else next to it.
    QCOMPARE(entriesAfter, entries);
}

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], HoldOption) == 0)
        return holdFile(argv[2]);
    const int status = runProgramIfAsked(argc, argv);
    if (status >= 0)
        return status;
    QCoreApplication app(argc, argv);
    TestReadOnlyPromise test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestReadOnlyPromise.moc"
