// libFuzzer target: the bytes of a database file taken through what start-up and the data
// browser do with it. Any crash, hang or sanitizer report is a finding; DataError is the
// expected way for a damaged file to end.

#include "DataError.h"
#include "DataSet.h"
#include "Database.h"

#include <QCoreApplication>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

// Every query the program issues, with the date literals of one fixed day.
const char* const Queries[] = {
    "SELECT * FROM IniTable WHERE Klic = 'DatumExportuDB'",
    "SELECT * FROM IniTable WHERE Klic = 'Firma'",
    "SELECT * FROM IniTable WHERE Klic = 'Nazev'",
    "SELECT Count(Id) as Celkem FROM TerminyMereni",
    "SELECT Count(TerminPristiRev) as Celkem FROM TerminyMereni WHERE TerminPristiRev < #2024-01-31#",
    "SELECT Count(TerminPristiRev) as Celkem FROM TerminyMereni WHERE TerminPristiRev < #2024-02-29#",
    "SELECT Count(CelkoveHodnoceni) as Celkem FROM TerminyMereni WHERE CelkoveHodnoceni = False",
    "SELECT * FROM IniTable",
    "SELECT * FROM TerminyMereni ORDER BY Budova, Mistnost, Spotrebic_id",
    "SELECT * FROM TerminyMereni WHERE TerminPristiRev < #2024-02-29#",
    "SELECT * FROM TerminyMereni",
};

// Reads the values of the data set as the views and writers would, up to a bound that keeps one
// input fast, and moves through it as the browser's buttons do.
void readAll(DataSet& dataSet)
{
    const int rows = std::min(dataSet.recordCount(), 2000);
    for (int row = 0; row < rows; ++row)
        for (int field = 0; field < dataSet.fieldCount(); ++field) {
            (void)dataSet.textAt(row, field);
            (void)dataSet.displayTextAt(row, field);
        }
    dataSet.first();
    while (!dataSet.eof() && dataSet.recNo() < 50)
        dataSet.next();
    dataSet.last();
    dataSet.prior();
}

void run(const QString& path)
{
    Database database;
    try {
        database.open(path);
        (void)database.tableNames().contains(QStringLiteral("TerminyMereni"), Qt::CaseInsensitive);
    } catch (const DataError&) {
        return;
    }
    DataSet dataSet;
    dataSet.setConnection(&database);
    for (const char* sql : Queries) {
        try {
            dataSet.close();
            dataSet.setCommandText(QString::fromLatin1(sql));
            dataSet.open();
            (void)dataSet.textByName(QStringLiteral("Hodnota"));
        } catch (const DataError&) {
        }
        try {
            if (dataSet.isOpen())
                readAll(dataSet);
        } catch (const DataError&) {
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    QLocale::setDefault(QLocale(QLocale::Slovak, QLocale::Slovakia));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The reader takes a path: give it one to an anonymous in-memory file.
    const int fd = memfd_create("kontrolnik-fuzz", MFD_CLOEXEC);
    if (fd < 0)
        return 0;
    std::size_t written = 0;
    while (written < size) {
        const ssize_t n = write(fd, data + written, size - written);
        if (n <= 0)
            break;
        written += std::size_t(n);
    }
    run(QStringLiteral("/proc/self/fd/%1").arg(fd));
    close(fd);
    return 0;
}
