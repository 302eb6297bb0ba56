#include "DirectFile.h"
#include "ExportTestSupport.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

// DirectFile, the device an export's temporary file is written through: every byte reaches the
// file in order, whatever the sizes of the writes, where the file system takes direct writes,
// where a direct write is refused, and where the disk is full.
class TestDirectFile : public QObject
{
    Q_OBJECT

private slots:
    void everyByteInOrder_data();
    void everyByteInOrder();
    void fullDevice();
};

namespace {

int openFile(const QString& path)
{
    return ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
}

} // namespace

void TestDirectFile::everyByteInOrder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<qsizetype>("before"); // bytes in the file before the device writes
    QTest::addColumn<QList<qsizetype>>("sizes");

    const qsizetype block = DirectFile::BlockSize;
    const QList<qsizetype> sizes = {1, 4095, 4097, block - 4097, block + 1, 3 * block + 123, 10, 0, block};
    // The build folder is on the disk; /dev/shm is memory.
    for (const QString& folder : {QStringLiteral("."), QStringLiteral("/dev/shm")}) {
        QTest::addRow("%s: mixed sizes", qPrintable(folder)) << folder << qsizetype(0) << sizes;
        QTest::addRow("%s: whole blocks", qPrintable(folder))
            << folder << qsizetype(0) << QList<qsizetype>{block, block};
        QTest::addRow("%s: nothing", qPrintable(folder)) << folder << qsizetype(0) << QList<qsizetype>{};
        // A file position that direct writes cannot take: written through the page cache.
        QTest::addRow("%s: after a byte", qPrintable(folder)) << folder << qsizetype(1) << sizes;
    }
}

void TestDirectFile::everyByteInOrder()
{
    QFETCH(QString, folder);
    QFETCH(qsizetype, before);
    QFETCH(QList<qsizetype>, sizes);
    QTemporaryDir dir(folder + QStringLiteral("/direct-XXXXXX"));
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("file"));
    const int descriptor = openFile(path);
    QVERIFY(descriptor >= 0);
    const QByteArray head(before, 'h');
    QCOMPARE(::write(descriptor, head.constData(), std::size_t(head.size())), ssize_t(head.size()));

    qsizetype total = 0;
    for (const qsizetype size : sizes)
        total += size;
    QByteArray bytes(total, Qt::Uninitialized);
    QRandomGenerator random(20261215);
    for (char& b : bytes)
        b = char(random.bounded(256));
    {
        DirectFile file(descriptor);
        qsizetype at = 0;
        for (const qsizetype size : sizes) {
            QCOMPARE(file.write(bytes.constData() + at, size), qint64(size));
            at += size;
        }
        QVERIFY2(file.finish(), qPrintable(file.errorString()));
    }
    QCOMPARE(::close(descriptor), 0);
    QCOMPARE(readFile(path), head + bytes);
}

void TestDirectFile::fullDevice()
{
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    TinyTmpfs tmpfs(scratch.path(), 64);
    if (!tmpfs.isMounted())
        QSKIP(qPrintable(tmpfs.error()));
    const int descriptor = openFile(scratch.filePath(QStringLiteral("full")));
    QVERIFY(descriptor >= 0);
    const QByteArray chunk(100000, 'x');
    {
        DirectFile file(descriptor);
        // The failure shows in a later write or at the end, and nothing is written after it.
        bool refused = false;
        for (int i = 0; i < 200 && !refused; ++i)
            refused = file.write(chunk) < 0;
        QVERIFY(!file.finish());
        QVERIFY2(file.errorString() == qt_error_string(ENOSPC), qPrintable(file.errorString()));
        QVERIFY(file.write(chunk) < 0);
    }
    ::close(descriptor);
}

QTEST_GUILESS_MAIN(TestDirectFile)
#include "TestDirectFile.moc"
