// The export's save dialog: made when an export needs it, kept for the next one, and never
// reading the files it lists. Qt's file dialogs remember their last folder in the user's Qt
// settings, shared by every Qt program; with /proc remembered, a dialog made at start-up used to
// read /proc/kmsg on the GUI thread, which waits for the next kernel message: the program never
// showed its window.

#include "AppTestSupport.h"

#include "Chranene.h"
#include "DataSet.h"
#include "TZobrazeniDat.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

namespace {

const char* const RunOption = "--program-run";

/// A settings folder (XDG_CONFIG_HOME) with the Qt settings of the file dialogs.
QString writeSettingsFolder(const QString& settingsFolder, const QByteArray& fileDialogGroup)
{
    const QString path = settingsFolder + QStringLiteral("/QtProject.conf");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("[FileDialog]\n" + fileDialogGroup) <= 0)
        return {};
    return path;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// Waits, processing events, until the dialog's file list holds at least `rows` entries of path.
int waitForListing(QFileDialog& dialog, const QString& path, int rows, int limitMs)
{
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (!model)
        return -1;
    QElapsedTimer clock;
    clock.start();
    const QModelIndex folder = model->index(path);
    while (model->rowCount(folder) < rows && clock.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Whatever else arrived meanwhile is taken in too.
    QCoreApplication::processEvents();
    return model->rowCount(folder);
}

/// Goes to /proc in a save dialog as a user would and prints what the dialog's list made of it.
void reportListing(QFileDialog& dialog)
{
    // Qt lists the remembered folder as the dialog is made, whichever folder it then opens in.
    dialog.setDirectory(QStringLiteral("/proc"));
    const int rows = waitForListing(dialog, QStringLiteral("/proc"), 20, 10000);
    // The list shows folders and the dialog's file types only; kmsg's icon and type are asked of
    // the provider the listing used.
    const QFileInfo kmsg(QStringLiteral("/proc/kmsg"));
    const QAbstractFileIconProvider* icons = dialog.iconProvider();
    const bool iconShown = icons && !icons->icon(kmsg).isNull();
    std::printf("DIALOG\t%s\t%d\t%s\t%d\n", qPrintable(dialog.objectName()), rows,
                icons ? qPrintable(icons->type(kmsg)) : "", int(iconShown));
    std::fflush(stdout);
}

/// The child's side: the program's start-up as main() does it, the window shown, then the export
/// as a user starts it from the data browser, and a report saved as PDF from its preview. Prints
/// what it saw; a hang shows as no end.
int runProgram(int& argc, char** argv, const QString& folder)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Aplikace app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Slovak, QLocale::Slovakia));
    THlavni hlavni(folder);
    Hlavni = &hlavni;
    SpustChranene([&] { hlavni.FormCreate(); });
    if (hlavni.UkonceniPozadovane())
        return 1;
    hlavni.show();
    QCoreApplication::processEvents();
    std::printf("SHOWN\t%d\n", int(hlavni.findChildren<QFileDialog*>().size()));
    std::fflush(stdout);
    // Time for anything start-up may have set going.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);

    // Every modal window as it comes: a save dialog is reported and cancelled, the report's
    // preview is asked to save a PDF once and closed afterwards.
    bool pdfAsked = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            reportListing(*dialog);
            dialog->reject();
        } else if (modal->objectName() == QStringLiteral("Tp07_Nahled") && !pdfAsked) {
            pdfAsked = true;
            if (auto* save = modal->findChild<QAction*>(QStringLiteral("Akce_UlozitPdf")))
                QTimer::singleShot(0, save, &QAction::trigger);
        } else {
            modal->close();
        }
    });
    poll.start();

    {
        TZobrazeniDat okno(hlavni, &hlavni);
        okno.show();
        okno.Akce_Export->trigger();
        okno.close();
    }
    hlavni.Akce_Sestava01->trigger();
    std::printf("END\n");
    std::fflush(stdout);
    return 0;
}

} // namespace

class TestSaveDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void rememberedProcFolder_data();
    void rememberedProcFolder();
    void madeOnFirstExportAndKept();
};

void TestSaveDialog::initTestCase()
{
    initAppTest();
}

void TestSaveDialog::rememberedProcFolder_data()
{
    QTest::addColumn<QByteArray>("fileDialogGroup");
    QTest::addColumn<bool>("settingsKept");
    // The detail view asks every entry for its type, the other thing Qt told from its contents.
    QTest::newRow("folder /proc") << QByteArray("lastVisited=file:///proc\nviewMode=Detail\n") << false;
    // Qt writes folders there; a hand-edited file is gone to as the dialog is made.
    QTest::newRow("a file remembered")
        << QByteArray("lastVisited=file:///proc/kmsg\nshortcuts=file:///proc/kmsg, file:///proc\n"
                      "history=file:///proc/kmsg\nviewMode=Detail\n")
        << true;
}

// The real program in a child process with /proc remembered: it shows its window, and the save
// dialogs of the export and of a report's preview open, list /proc (kmsg included, with a type
// told by its name) and close.
void TestSaveDialog::rememberedProcFolder()
{
    QFETCH(QByteArray, fileDialogGroup);
    QFETCH(bool, settingsKept);
    if (!QFileInfo(QStringLiteral("/proc/kmsg")).exists())
        QSKIP("This system has no /proc/kmsg.");
    QTemporaryDir settings;
    const QString settingsFile = writeSettingsFolder(settings.path(), fileDialogGroup);
    QVERIFY(!settingsFile.isEmpty());
    const QByteArray settingsBefore = readAll(settingsFile);
    ProgramFolder folder;
    QCOMPARE(QProcess::execute(QStringLiteral(KONTROLNIK_BIN_DIR "/mdbgen"),
                               {QStringLiteral("--demo"), folder.databasePath(), QStringLiteral("--rows"),
                                QStringLiteral("30")}),
             0);
    QVERIFY(copyPrintModule(folder.path()));

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), settings.path());
    process.setProcessEnvironment(environment);
    process.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(RunOption), folder.path()});
    QVERIFY(process.waitForStarted());
    const bool ended = process.waitForFinished(60000);
    if (!ended) {
        process.kill();
        process.waitForFinished();
    }
    const QString output = QString::fromUtf8(process.readAllStandardOutput());
    QVERIFY2(ended, qPrintable(QStringLiteral("no end within 60 s; the program printed:\n") + output));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);

    const QStringList lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY2(lines.size() == 4, qPrintable(output));
    // No file dialog exists once the window shows.
    QCOMPARE(lines[0], QStringLiteral("SHOWN\t0"));
    // The export's dialog, then the report preview's.
    const QStringList names{QStringLiteral("SaveDialog1"), QStringLiteral("Tp07_UlozitDialog")};
    for (int i = 0; i < 2; ++i) {
        const QStringList dialog = lines[1 + i].split(QLatin1Char('\t'));
        QCOMPARE(dialog.size(), 5);
        QCOMPARE(dialog[0], QStringLiteral("DIALOG"));
        QCOMPARE(dialog[1], names[i]);
        QVERIFY2(dialog[2].toInt() >= 20, qPrintable(lines[1 + i]));
        QVERIFY2(!dialog[3].isEmpty(), qPrintable(lines[1 + i]));
        QCOMPARE(dialog[4], QStringLiteral("1"));
    }
    QCOMPARE(lines[3], QStringLiteral("END"));
    // A dialog kept from the settings leaves them as they were.
    QCOMPARE(readAll(settingsFile) == settingsBefore, settingsKept);
}

// The dialog does not exist until the first export and is the same one afterwards, starting on
// the format and in the folder confirmed last.
void TestSaveDialog::madeOnFirstExportAndKept()
{
    ProgramFolder folder("app_prehled");
    QTemporaryDir target;
    THlavni hlavni(folder.path());
    hlavni.FormCreate();
    QVERIFY(!hlavni.SaveDialog1);
    QVERIFY(hlavni.findChildren<QFileDialog*>().isEmpty());

    DataSet dataSet;
    dataSet.setConnection(&hlavni.ADOConnection1);
    dataSet.setCommandText(QStringLiteral("SELECT * FROM TerminyMereni"));
    dataSet.open();

    QString firstFilter, secondFilter, secondFolder;
    QFileDialog* first = nullptr;
    {
        ModalDriver driver([&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            first = dialog;
            firstFilter = dialog->selectedNameFilter();
            dialog->setDirectory(target.path());
            auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            combo->setCurrentIndex(1);
            emit combo->activated(1);
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("prvy"));
            dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))
                ->button(QDialogButtonBox::Save)
                ->click();
            if (dialog->isVisible())
                dialog->reject();
        });
        hlavni.ExportujData(dataSet, QStringLiteral("OmnoraExportDat"));
        QVERIFY(driver.handled());
    }
    QVERIFY(QFileInfo::exists(target.filePath(QStringLiteral("prvy.csv"))));
    {
        ModalDriver driver([&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            secondFilter = dialog->selectedNameFilter();
            secondFolder = dialog->directory().absolutePath();
            dialog->reject();
        });
        hlavni.ExportujData(dataSet, QStringLiteral("OmnoraExportDat"));
        QVERIFY(driver.handled());
    }
    QVERIFY(first);
    QCOMPARE(hlavni.SaveDialog1, first);
    QCOMPARE(hlavni.SaveDialog1->objectName(), QStringLiteral("SaveDialog1"));
    QCOMPARE(firstFilter, QStringLiteral("Dokument XML (*.xml)"));
    QCOMPARE(secondFilter, QStringLiteral("Database CSV (*.csv)"));
    QCOMPARE(secondFolder, QDir(target.path()).absolutePath());
}

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], RunOption) == 0)
        return runProgram(argc, argv, QString::fromLocal8Bit(argv[2]));
    // The user's own Qt settings stay out of this process.
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
    Aplikace app(argc, argv);
    TestSaveDialog test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestSaveDialog.moc"
