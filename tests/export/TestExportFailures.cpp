#include "ChybaSystemu.h"
#include "Export1.h"
#include "ExportError.h"
#include "ExportTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <locale.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// Every writer when the file cannot be written: the error names the file and carries the
// system's text, the file that was there stays as it was, no temporary file is left, and the
// data set, its views and the cursor are as they were.
class TestExportFailures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void unwritableTarget_data();
    void unwritableTarget();
    void fullDevice_data();
    void fullDevice();

private:
    /// Runs one writer; the message it reported (XML: the box shown, the others: the error thrown).
    QString runExport(const QString& format, DataSet& dataSet, const QString& file);

    QTemporaryDir m_dir;
    QString m_demo;
};

namespace {

enum class Target {
    Directory,
    MissingFolder,
    ReadOnlyFolder,
    ReadOnlyFolderNewFile,
    FullDisk,
    NameTooLong,
    PathTooLong
};

// The reason in Slovak whatever language the C library speaks.
QString systemText(int error)
{
    return TextChybySystemu(error);
}

/// Whether the message gives the reason for the error number. Its words may come from the C
/// library, in the language of the locale the test runs in (Slovak wherever sk_SK is generated,
/// English where it is not), or from Qt, whose own texts for the common errors are the English
/// ones: any of them will do, as long as the reason is there.
bool givesReason(const QString& message, int error)
{
    QStringList reasons{systemText(error)};
    if (const locale_t c = ::newlocale(LC_ALL_MASK, "C", locale_t(nullptr))) {
        reasons << QString::fromLocal8Bit(::strerror_l(error, c));
        ::freelocale(c);
    }
    for (const QString& reason : reasons) {
        if (message.contains(reason))
            return true;
    }
    return false;
}

} // namespace

Q_DECLARE_METATYPE(Target)

void TestExportFailures::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Slovak, QLocale::Slovakia));
    QVERIFY(m_dir.isValid());
    // A few hundred realistic records: more than the tiny file system below can hold.
    m_demo = m_dir.filePath(QStringLiteral("demo.mdb"));
    QProcess mdbgen;
    mdbgen.start(QStringLiteral(KONTROLNIK_BIN_DIR "/mdbgen"),
                 {QStringLiteral("--demo"), m_demo, QStringLiteral("--rows"), QStringLiteral("300"),
                  QStringLiteral("--today"), QStringLiteral("2024-03-05")});
    QVERIFY(mdbgen.waitForFinished(60000));
    QVERIFY2(mdbgen.exitCode() == 0, mdbgen.readAllStandardError().constData());
}

QString TestExportFailures::runExport(const QString& format, DataSet& dataSet, const QString& file)
{
    if (format != u"xml") {
        try {
            if (format == u"csv")
                ExportDoCSV(dataSet, true, false, '|', file);
            else if (format == u"ics")
                ExportDoICS(dataSet, file, QDateTime(QDate(2024, 3, 5), QTime(8, 0), Qt::UTC), u"test"_s);
            else
                ExportDoXLSX(dataSet, file);
        } catch (const ExportError& e) {
            return e.message();
        }
        return {};
    }
    ModalDriver driver;
    driver.answerMessageBox();
    ExportDoXML(dataSet, file, QStringLiteral("data"), nullptr);
    if (driver.messages.isEmpty() && driver.unexpected.isEmpty())
        return {};
    const QString message = driver.messages.value(0);
    const QString prefix = QStringLiteral("XML dokument se nepodařilo vytvořit: \n");
    if (!driver.unexpected.isEmpty() || driver.messages.size() > 1 || !message.startsWith(prefix))
        return QStringLiteral("unexpected boxes: ") + driver.messages.join(u'|');
    return message.mid(prefix.size());
}

void TestExportFailures::unwritableTarget_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<Target>("target");

    for (const QString& format :
         {QStringLiteral("csv"), QStringLiteral("xml"), QStringLiteral("ics"), QStringLiteral("xlsx")}) {
        const QByteArray f = format.toLatin1();
        QTest::newRow(f + ": folder in place of the file") << format << Target::Directory;
        QTest::newRow(f + ": folder that does not exist") << format << Target::MissingFolder;
        QTest::newRow(f + ": read-only folder") << format << Target::ReadOnlyFolder;
        QTest::newRow(f + ": read-only folder, new file") << format << Target::ReadOnlyFolderNewFile;
        QTest::newRow(f + ": full disk") << format << Target::FullDisk;
        QTest::newRow(f + ": file name too long") << format << Target::NameTooLong;
        QTest::newRow(f + ": path too long") << format << Target::PathTooLong;
    }
}

void TestExportFailures::unwritableTarget()
{
    QFETCH(QString, format);
    QFETCH(Target, target);

    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    QString folder = scratch.path();
    QString file = scratch.filePath(QStringLiteral("export.") + format);
    const QByteArray previous = "the previous export\r\n";
    std::unique_ptr<TinyTmpfs> tmpfs;
    int expectedError = 0;

    switch (target) {
    case Target::Directory:
        QVERIFY(QDir(folder).mkdir(QFileInfo(file).fileName()));
        QVERIFY(writeFile(file + QStringLiteral("/inside.txt"), previous));
        expectedError = EISDIR;
        break;
    case Target::MissingFolder:
        file = scratch.filePath(QStringLiteral("missing/export.") + format);
        expectedError = ENOENT;
        break;
    case Target::ReadOnlyFolder:
    case Target::ReadOnlyFolderNewFile:
        if (::geteuid() == 0) {
            // Root writes into any folder whatever its permissions; a read-only file system
            // stops it.
            tmpfs = std::make_unique<TinyTmpfs>(folder, 64);
            if (!tmpfs->isMounted())
                QSKIP(qPrintable(QStringLiteral("cannot mount a tmpfs: ") + tmpfs->error()));
            QVERIFY(writeFile(file, previous));
            QVERIFY(tmpfs->makeReadOnly());
            expectedError = EROFS;
        } else {
            QVERIFY(writeFile(file, previous));
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
            expectedError = EACCES;
        }
        if (target == Target::ReadOnlyFolderNewFile)
            file = scratch.filePath(QStringLiteral("new.") + format);
        break;
    case Target::FullDisk:
        tmpfs = std::make_unique<TinyTmpfs>(folder, 16);
        if (!tmpfs->isMounted())
            QSKIP(qPrintable(QStringLiteral("cannot mount a tmpfs: ") + tmpfs->error()));
        QVERIFY(writeFile(file, previous));
        expectedError = ENOSPC;
        break;
    case Target::NameTooLong:
        // One name over the 255 bytes a Linux file system allows.
        file = scratch.filePath(QString(300, u'n') + QStringLiteral(".") + format);
        expectedError = ENAMETOOLONG;
        break;
    case Target::PathTooLong: {
        // Short names, but more than PATH_MAX (4096) bytes together.
        QString path = folder;
        while (path.size() < 4200)
            path += QStringLiteral("/folder-of-a-long-path");
        file = path + QStringLiteral("/export.") + format;
        expectedError = ENAMETOOLONG;
        break;
    }
    }
    const QStringList entriesBefore = folderEntries(folder);

    OpenTable table(QStringLiteral("TerminyMereni"), m_demo);
    DataSet& dataSet = table.dataSet();
    dataSet.setRecNo(5);
    QSignalSpy changes(&dataSet, &DataSet::dataChange);

    const QString message = runExport(format, dataSet, file);

    QVERIFY2(message.contains(QDir::toNativeSeparators(file)), qPrintable(message));
    QVERIFY2(givesReason(message, expectedError), qPrintable(message));
    QCOMPARE(folderEntries(folder), entriesBefore);
    if (target == Target::Directory)
        QCOMPARE(readFile(file + QStringLiteral("/inside.txt")), previous);
    else if (target != Target::MissingFolder && target != Target::ReadOnlyFolderNewFile &&
             target != Target::NameTooLong && target != Target::PathTooLong)
        QCOMPARE(readFile(file), previous);
    QCOMPARE(dataSet.recNo(), 5);
    QVERIFY(!dataSet.controlsDisabled());
    // Only a walk that began notifies the views, once, on its end; a name the file system refuses
    // is found out only once the data was written, as a full disk is.
    QCOMPARE(changes.count(), target == Target::FullDisk || target == Target::NameTooLong ? 1 : 0);
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // Nothing of the failure stays behind: the same data set exports whole to a writable file.
    QTemporaryDir good;
    const QString goodFile = good.filePath(QStringLiteral("export.") + format);
    QCOMPARE(runExport(format, dataSet, goodFile), QString());
    const QByteArray written = readFile(goodFile);
    if (format == u"xlsx") {
        QVERIFY(written.startsWith("PK\x03\x04"));
    } else if (format == u"ics") {
        QVERIFY(written.endsWith("END:VCALENDAR\r\n"));
    } else {
        const QString lastId =
            dataSet.textAt(dataSet.recordCount() - 1, dataSet.fieldIndex(QStringLiteral("Id")));
        QVERIFY(!lastId.isEmpty());
        QVERIFY(written.contains(lastId.toLatin1()));
    }
    QCOMPARE(folderEntries(good.path()), QStringList{QStringLiteral("export.") + format});
    QCOMPARE(dataSet.recNo(), 5);
}

void TestExportFailures::fullDevice_data()
{
    QTest::addColumn<QString>("format");
    for (const char* format : {"csv", "xml", "ics", "xlsx"})
        QTest::newRow(format) << QString::fromLatin1(format);
}

void TestExportFailures::fullDevice()
{
    QFETCH(QString, format);

    // A device is written in place, never replaced by a file: a node like /dev/full made in a
    // scratch folder shows both the error and that the node is still a device afterwards.
    QTemporaryDir scratch;
    const QString device = scratch.filePath(QStringLiteral("full"));
    const QByteArray nativeDevice = QFile::encodeName(device);
    if (::mknod(nativeDevice.constData(), S_IFCHR | 0666, makedev(1, 7)) != 0)
        QSKIP(qPrintable(QStringLiteral("cannot make a device node: ") + systemText(errno)));

    OpenTable table(QStringLiteral("TerminyMereni"), m_demo);
    DataSet& dataSet = table.dataSet();
    dataSet.setRecNo(7);

    const QString message = runExport(format, dataSet, device);

    QVERIFY2(givesReason(message, ENOSPC), qPrintable(message));
    struct stat info;
    QCOMPARE(::stat(nativeDevice.constData(), &info), 0);
    QVERIFY(S_ISCHR(info.st_mode));
    QCOMPARE(folderEntries(scratch.path()), QStringList{QStringLiteral("full")});
    QCOMPARE(dataSet.recNo(), 7);
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

QTEST_MAIN(TestExportFailures)
#include "TestExportFailures.moc"
