#include "ExportFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

// A large export goes to the disk while it is written (the system is asked to start writing the
// bytes as they come): the file that replaces the target is still exactly what was written, an
// export dropped part-way still leaves the old target, and neither waits for anything but the
// disk.
class TestExportFile : public QObject
{
    Q_OBJECT

private slots:
    void largeFileWrittenInSteps_data()
    {
        QTest::addColumn<bool>("committed");
        QTest::newRow("committed") << true;
        QTest::newRow("dropped part-way") << false;
    }

    void largeFileWrittenInSteps()
    {
        QFETCH(bool, committed);
        QTemporaryDir folder;
        const QString target = folder.filePath(QStringLiteral("export.xml"));
        {
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("the export before");
        }

        QByteArray block(1 << 20, Qt::Uninitialized);
        QRandomGenerator random(16);
        QCryptographicHash written(QCryptographicHash::Sha256);
        {
            ExportFile file(target);
            QVERIFY2(file.open(), qPrintable(file.errorString()));
            // Pauses longer than the writing behind waits between its looks at the file, so that
            // it asks for ranges while the file grows.
            for (int i = 0; i < 24; ++i) {
                random.fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
                QCOMPARE(file.device().write(block), qint64(block.size()));
                written.addData(block);
                if (i % 4 == 3)
                    QThread::msleep(30);
            }
            if (committed)
                QVERIFY2(file.commit(), qPrintable(file.errorString()));
        }

        QFile result(target);
        QVERIFY(result.open(QIODevice::ReadOnly));
        if (committed) {
            QCOMPARE(result.size(), qint64(24) << 20);
            QCryptographicHash read(QCryptographicHash::Sha256);
            QVERIFY(read.addData(&result));
            QCOMPARE(read.result().toHex(), written.result().toHex());
        } else {
            QCOMPARE(result.readAll(), QByteArray("the export before"));
        }
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("export.xml")});
    }
};

QTEST_GUILESS_MAIN(TestExportFile)
#include "TestExportFile.moc"
