// The main window's commands when the print module beside the program is missing or broken:
// each report and the about box say so in one message, and afterwards the program still works
// (the data browser opens on the same connection) and the database file is as it was.

#include "RobustTestSupport.h"

#include "Aplikace.h"
#include "DataSet.h"
#include "THlavni.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

enum class Module { Missing, NotLibrary, Folder, Empty };

const char* const ModuleName = "TP07_SLOV.so";

} // namespace

Q_DECLARE_METATYPE(Module)

class TestCommandFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void brokenPrintModule_data();
    void brokenPrintModule();

private:
    QTemporaryDir m_dir;
    QByteArray m_demo;
};

void TestCommandFaults::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Slovak, QLocale::Slovakia));
    QVERIFY(m_dir.isValid());
    const QString path = m_dir.filePath(QStringLiteral("demo.mdb"));
    const QString error = writeDemo(path, 30, 5);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    m_demo = readWholeFile(path);
}

void TestCommandFaults::brokenPrintModule_data()
{
    QTest::addColumn<Module>("module");
    QTest::addColumn<QString>("reportMessage");
    QTest::addColumn<QString>("aboutMessage");

    const QString notFound = QStringLiteral("Nebol nájdený modul tlače.");
    QTest::newRow("no module") << Module::Missing << notFound << notFound;
    QTest::newRow("a folder named as the module") << Module::Folder << notFound << notFound;
    QTest::newRow("a file that is not a library")
        << Module::NotLibrary << QStringLiteral("Nie je možné načítať DLL!")
        << QStringLiteral("Nelze načíst DLL!");
    QTest::newRow("an empty file") << Module::Empty << QStringLiteral("Nie je možné načítať DLL!")
                                   << QStringLiteral("Nelze načíst DLL!");
}

void TestCommandFaults::brokenPrintModule()
{
    QFETCH(Module, module);
    QFETCH(QString, reportMessage);
    QFETCH(QString, aboutMessage);
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString folder = scratch.path() + QLatin1Char('/');
    const QString database = folder + QStringLiteral("Kontrolnik.mdb");
    QVERIFY(writeWholeFile(database, m_demo));
    QVERIFY(ageFile(database));
    const QString modulePath = folder + QLatin1String(ModuleName);
    switch (module) {
    case Module::Missing:
        break;
    case Module::NotLibrary:
        QVERIFY(writeWholeFile(modulePath, "Toto nie je knižnica.\n"));
        break;
    case Module::Folder:
        QVERIFY(QDir().mkpath(modulePath));
        break;
    case Module::Empty:
        QVERIFY(writeWholeFile(modulePath, QByteArray()));
        break;
    }
    // The report templates as installed, so that only the module is at fault.
    for (const QString& templates : {QStringLiteral("Ses"), QStringLiteral("Ses_SK")}) {
        const QDir source(QStringLiteral(KONTROLNIK_BIN_DIR "/") + templates);
        QVERIFY(source.exists());
        QVERIFY(QDir().mkpath(folder + templates));
        for (const QString& name : source.entryList(QDir::Files))
            QVERIFY(QFile::copy(source.filePath(name), folder + templates + QLatin1Char('/') + name));
    }
    const Fingerprint before = Fingerprint::of(database);

    THlavni hlavni(folder);
    BoxRecorder recorder;
    hlavni.FormCreate();
    QVERIFY(recorder.boxes.empty());
    QVERIFY(!hlavni.UkonceniPozadovane());

    // Two reports ask for a date first (the recorder closes that window, as Cancel would) and
    // end there; the other four and the about box say what is wrong with the module, once each.
    for (QAction* action :
         {hlavni.Akce_Sestava01, hlavni.Akce_Sestava02, hlavni.Akce_Sestava03, hlavni.Akce_Sestava04,
          hlavni.Akce_Sestava05, hlavni.Akce_Sestava06, hlavni.Akce_OProgramu}) {
        action->trigger();
        QVERIFY(!hlavni.ADODataSet_Funkce->isOpen());
    }
    QStringList texts;
    for (const ShownBox& box : recorder.boxes)
        texts << box.text;
    QCOMPARE(texts, (QStringList{reportMessage, reportMessage, reportMessage, reportMessage, aboutMessage}));
    QCOMPARE(recorder.otherWindows.size(), 3); // two date windows and the about box itself

    // Still usable: the data browser opens on the same connection and shows every record.
    const int windowsBefore = recorder.otherWindows.size();
    const std::size_t boxesBefore = recorder.boxes.size();
    hlavni.Akce_ZobrazeniDat->trigger();
    QCOMPARE(recorder.otherWindows.size(), windowsBefore + 1);
    QCOMPARE(recorder.boxes.size(), boxesBefore);
    QVERIFY(hlavni.ADOConnection1.isOpen());

    hlavni.ADOConnection1.close();
    QCOMPARE(Fingerprint::of(database), before);
}

int main(int argc, char** argv)
{
    Aplikace app(argc, argv);
    TestCommandFaults test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestCommandFaults.moc"
