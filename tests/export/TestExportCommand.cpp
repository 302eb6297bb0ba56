/*
 * Scripts whole runs of ExportCommand::run and compares what the user would see and find on disk
 * with literal texts, literal bytes or a reference export. A test opens a fixture table, queues
 * its handlers on a ModalDriver in the order in which the windows should come up, and only then
 * calls run. Afterwards it checks that no handler is left over, that no unexpected window
 * appeared, and then the messages, the folder's entries and the remembered type. The choose helper
 * plays the user in the file dialog for the tests that save a file.
 */
#include "Clock.h"
#include "Export1.h"
#include "ExportCommand.h"
#include "ExportError.h"
#include "ExportTestSupport.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

// The export command driven through the real file dialog and message boxes.
class TestExportCommand : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls a slot named with the _data suffix before its partner and runs the partner
    // once per row. The column names and types given there must match the QFETCH lines, or the
    // fetch fails at run time.
    void fixExtension_data();
    void fixExtension();
    void preconditions_data();
    void preconditions();
    void dialogSetUp();
    void exportsChosenFile_data();
    void exportsChosenFile();
    void overwriteQuestion_data();
    void overwriteQuestion();
    void writerErrors_data();
    void writerErrors();
    void newFormats_data();
    void newFormats();
    void remembersConfirmedType();
    void missingFolderGivesDialogBack();
    void longExportConfirmed_data();
    void longExportConfirmed();

private:
    // Only dialogSetUp points a dialog at this folder. The tests that write files make folders of
    // their own, because they compare complete listings and a leftover from another test would
    // break them.
    QTemporaryDir m_dir;
};

namespace {

const QString DefaultName = QStringLiteral("OmnoraExportDat");
// The two formats of old first, in their order; the calendar and the spreadsheet after them.
const QStringList Filters{QStringLiteral("Dokument XML (*.xml)"), QStringLiteral("Database CSV (*.csv)"),
                          QStringLiteral("Kalendár iCalendar (*.ics)"),
                          QStringLiteral("Zošit Excel (*.xlsx)")};
// Must match the command's question character for character: overwriteQuestion and writerErrors
// compare the whole text.
const QString OverwriteText =
    QStringLiteral("Súbor s týmto menom na určenej ceste už existuje. Chcete súbor prepísať?");

/// The worked example of the delimited writer as the command writes it: header, "|", no
/// trailing separator.
const QByteArray PrikladCsv = QByteArray("Id|Nazev|Poznamka|CelkoveHodnoceni\r\n"
                                         "1|V\xE0ta\xE8ka|K\xE1"
                                         "bel_po\x9A"
                                         "koden\xFD|True\r\n"
                                         "2|Lampa|riadok1riadok2|False\r\n");

/// Does what a user does in the dialog: picks the file type, types the name, saves.
std::function<void(QFileDialog&)> choose(const QString& folder, const QString& name, int type)
{
    // The captures are copies because the returned function runs later, inside the dialog, when
    // the arguments of choose may be gone.
    return [folder, name, type](QFileDialog& dialog) {
        dialog.setDirectory(folder);
        auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        QPushButton* save = buttons ? buttons->button(QDialogButtonBox::Save) : nullptr;
        // A widget that cannot be found ends the dialog instead of leaving it open, so run returns
        // and the caller's checks report the failure.
        if (!combo || !edit || !save) {
            dialog.reject();
            return;
        }
        // File types count from 1 and combo entries from 0: type 2, CSV, is entry 1.
        combo->setCurrentIndex(type - 1);
        // QComboBox emits activated only when a user picks an entry, not from setCurrentIndex, so
        // the signal is sent by hand to make the dialog react to the new filter.
        emit combo->activated(type - 1);
        edit->setText(name);
        save->click(); // disabled for a name the dialog refuses: the dialog then stays open
        // A dialog still open after the click would keep run waiting, so it is cancelled; the test
        // then fails on its own checks instead of hanging.
        if (dialog.isVisible())
            dialog.reject();
    };
}

} // namespace

void TestExportCommand::initTestCase()
{
    // Default-constructed locales are Slovak from here on, whatever the language of the machine
    // running the tests.
    QLocale::setDefault(QLocale(QLocale::Slovak, QLocale::Slovakia));
    QVERIFY(m_dir.isValid());
    // Checked before anything else so that a missing fixture is reported once, with its path: when
    // initTestCase fails, Qt Test runs none of the test functions.
    QVERIFY2(QFile::exists(exportCasesPath()), qPrintable(exportCasesPath()));
}

// The rule the rows pin down: the extension starts at the last dot of the file name, not of the
// path. If it equals the wanted one, ignoring ASCII case, the name stays exactly as typed;
// otherwise it is replaced, and a name without a dot gets the wanted extension appended.
void TestExportCommand::fixExtension_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("pripona");
    QTest::addColumn<QString>("fixed");

    const QString csv = QStringLiteral(".csv");
    const QString xml = QStringLiteral(".xml");
    QTest::newRow("no extension") << QStringLiteral("/home/u/report") << csv
                                  << QStringLiteral("/home/u/report.csv");
    QTest::newRow("other extension") << QStringLiteral("/home/u/report.xml") << csv
                                     << QStringLiteral("/home/u/report.csv");
    QTest::newRow("upper case kept") << QStringLiteral("/home/u/Report.CSV") << csv
                                     << QStringLiteral("/home/u/Report.CSV");
    QTest::newRow("mixed case kept") << QStringLiteral("/home/u/report.Xml") << xml
                                     << QStringLiteral("/home/u/report.Xml");
    // Only ".txt" goes. Cutting at the first dot would give "a.csv" and lose part of the user's
    // name.
    QTest::newRow("only the last dot counts")
        << QStringLiteral("/home/u/a.b.txt") << csv << QStringLiteral("/home/u/a.b.csv");
    QTest::newRow("trailing dot, csv")
        << QStringLiteral("/home/u/report.") << csv << QStringLiteral("/home/u/report.csv");
    QTest::newRow("trailing dot, xml")
        << QStringLiteral("/home/u/report.") << xml << QStringLiteral("/home/u/report.xml");
    // The only dot stands before the last slash, so the name has no extension and ".csv" is
    // appended. Searching the whole path for a dot would turn this into "/home/my.csv".
    QTest::newRow("dot in a folder") << QStringLiteral("/home/my.data/report") << csv
                                     << QStringLiteral("/home/my.data/report.csv");
    QTest::newRow("dot in a folder, extension kept")
        << QStringLiteral("/home/my.data/report.csv") << csv << QStringLiteral("/home/my.data/report.csv");
    QTest::newRow("longer extension")
        << QStringLiteral("/home/u/report.csvx") << csv << QStringLiteral("/home/u/report.csv");
    // "Ç" is a letter of its own and does not fold to "c", so ".ÇSV" counts as a different
    // extension and is replaced.
    QTest::newRow("only A-Z are folded")
        << QStringLiteral("/home/u/report.ÇSV") << csv << QStringLiteral("/home/u/report.csv");
    // A leading dot also starts an extension: all of ".xml" is replaced and no base name remains.
    QTest::newRow("name that is only an extension")
        << QStringLiteral("/home/u/.xml") << csv << QStringLiteral("/home/u/.csv");
    QTest::newRow("relative name") << QStringLiteral("report") << xml << QStringLiteral("report.xml");
    const QString xlsx = QStringLiteral(".xlsx");
    // ".xls" is a prefix of ".xlsx" but still a different extension, so a comparison by prefix
    // would wrongly keep it.
    QTest::newRow("spreadsheet, old extension replaced")
        << QStringLiteral("/home/u/report.xls") << xlsx << QStringLiteral("/home/u/report.xlsx");
    QTest::newRow("spreadsheet, upper case kept")
        << QStringLiteral("/home/u/Report.XLSX") << xlsx << QStringLiteral("/home/u/Report.XLSX");
    QTest::newRow("calendar, appended") << QStringLiteral("/home/u/revizie") << QStringLiteral(".ics")
                                        << QStringLiteral("/home/u/revizie.ics");
}

void TestExportCommand::fixExtension()
{
    QFETCH(QString, chosen);
    QFETCH(QString, pripona);
    QFETCH(QString, fixed);
    QCOMPARE(ExportCommand::fixExtension(chosen, pripona), fixed);
}

void TestExportCommand::preconditions_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("message");

    QTest::newRow("closed data set") << QString() << QStringLiteral("Databáza nie je aktívna ...");
    QTest::newRow("no records") << QStringLiteral("Prazdna")
                                << QStringLiteral("Databáza neobsahuje žiadny záznam ...");
}

// An empty table name stands for the closed data set: Priklad is opened and closed again before
// the run. Only a message box is queued, so a file dialog offered in spite of the failed
// precondition is not something the test has an answer for.
void TestExportCommand::preconditions()
{
    QFETCH(QString, table);
    QFETCH(QString, message);

    OpenTable open(table.isEmpty() ? QStringLiteral("Priklad") : table);
    if (table.isEmpty())
        open.dataSet().close();
    QFileDialog dialog;
    ModalDriver driver;
    driver.answerMessageBox();
    ExportCommand::run(dialog, open.dataSet(), DefaultName);

    QCOMPARE(driver.pending(), 0);
    QCOMPARE(driver.messages, QStringList{message});
    QCOMPARE(driver.titles, QStringList{QGuiApplication::applicationDisplayName()});
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join(u',')));
}

void TestExportCommand::dialogSetUp()
{
    OpenTable open(QStringLiteral("Priklad"));
    QFileDialog dialog;
    dialog.setDirectory(m_dir.path());
    // Taken before the run, so that the later comparison proves a cancelled dialog leaves the
    // folder as it was.
    const QStringList before = folderEntries(m_dir.path());
    bool inspected = false;
    ModalDriver driver;
    driver.onFileDialog([&](QFileDialog& shown) {
        inspected = true;
        // A failing QCOMPARE or QVERIFY returns from this lambda only, not from the test, and so
        // skips the reject at its end. The inspected flag shows the outer function that the
        // handler was entered at all.
        QCOMPARE(&shown, &dialog);
        QCOMPARE(shown.nameFilters(), Filters);
        QCOMPARE(shown.selectedNameFilter(), Filters.at(0));
        QCOMPARE(shown.acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(shown.fileMode(), QFileDialog::AnyFile);
        // The handlers look up child widgets by object name, which works only with Qt's own
        // dialog; a native one has no such children.
        QVERIFY(shown.testOption(QFileDialog::DontUseNativeDialog));
        // Qt's own overwrite question has to stay off, since it would ask about the name as typed,
        // while the command asks about the name after the extension is fixed.
        QVERIFY(shown.testOption(QFileDialog::DontConfirmOverwrite));
        // With no default suffix Qt adds nothing to the typed name, which leaves the extension to
        // the command alone.
        QCOMPARE(shown.defaultSuffix(), QString());
        QVERIFY(shown.isSizeGripEnabled());
        auto* edit = shown.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(edit);
        QCOMPARE(edit->text(), DefaultName);
        shown.reject();
    });
    ExportCommand::run(dialog, open.dataSet(), DefaultName);
    if (!inspected || driver.pending() != 0) // a failed check inside the handler left early
        dialog.reject();

    QVERIFY(inspected);
    QCOMPARE(driver.pending(), 0);
    QVERIFY(driver.unexpected.isEmpty());
    QCOMPARE(folderEntries(m_dir.path()), before);
    // A cancelled dialog remembers nothing, so the answer is still the first type, XML.
    QCOMPARE(ExportCommand::rememberedType(dialog), 1);
}

void TestExportCommand::exportsChosenFile_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("written");

    QTest::newRow("csv, name without extension")
        << QStringLiteral("report") << 2 << QStringLiteral("report.csv");
    QTest::newRow("csv, xml extension replaced")
        << QStringLiteral("report.xml") << 2 << QStringLiteral("report.csv");
    QTest::newRow("csv, upper case kept")
        << QStringLiteral("Report.CSV") << 2 << QStringLiteral("Report.CSV");
    QTest::newRow("csv, last dot counts") << QStringLiteral("a.b.txt") << 2 << QStringLiteral("a.b.csv");
    QTest::newRow("xml, name without extension")
        << QStringLiteral("report") << 1 << QStringLiteral("report.xml");
    QTest::newRow("xml, trailing dot") << QStringLiteral("report.") << 1 << QStringLiteral("report.xml");
}

void TestExportCommand::exportsChosenFile()
{
    QFETCH(QString, typed);
    QFETCH(int, type);
    QFETCH(QString, written);

    QTemporaryDir base;
    // A dot in the folder must not count as the file's extension.
    const QString folder = base.filePath(QStringLiteral("my.data"));
    // Also ensures the folder exists, which the command requires: a missing one brings the dialog
    // back, as missingFolderGivesDialogBack shows.
    QVERIFY(QDir().mkpath(folder));

    OpenTable open(QStringLiteral("Priklad"));
    QFileDialog dialog;
    ModalDriver driver;
    driver.onFileDialog(choose(folder, typed, type));
    const QString result = ExportCommand::run(dialog, open.dataSet(), DefaultName);

    QCOMPARE(driver.pending(), 0);
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.messages.join(u'|')));
    // The listing must hold exactly the one file, so a leftover temporary file or a second file
    // under the typed name fails here too.
    QCOMPARE(folderEntries(folder), QStringList{written});
    QCOMPARE(result, QDir(folder).filePath(written));
    const QByteArray bytes = readFile(QDir(folder).filePath(written));
    if (type == ExportCommand::TypCsv) {
        QCOMPARE(bytes, PrikladCsv);
    } else {
        // The reference goes into the parent folder, outside the one whose listing is compared.
        const QString reference = base.filePath(QStringLiteral("reference.xml"));
        ExportDoXML(open.dataSet(), reference, QStringLiteral("data"), nullptr);
        // Both files come from the same writer, so comparing them alone would pass if both were
        // wrong in the same way. The literal opening ties the result to fixed bytes.
        QVERIFY(bytes.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<data>\r\n  <zaznam>\r\n"));
        QCOMPARE(bytes, readFile(reference));
    }
    QCOMPARE(ExportCommand::rememberedType(dialog), type);
}

void TestExportCommand::overwriteQuestion_data()
{
    QTest::addColumn<QString>("existing");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("replaced");

    QTest::newRow("answered yes") << QStringLiteral("report.csv") << int(QMessageBox::Yes) << true;
    QTest::newRow("answered no") << QStringLiteral("report.csv") << int(QMessageBox::No) << false;
    // The question is about the name after the fix: "report" itself is another file.
    QTest::newRow("only the typed name exists") << QStringLiteral("report") << -1 << true;
}

void TestExportCommand::overwriteQuestion()
{
    QFETCH(QString, existing);
    QFETCH(int, answer);
    QFETCH(bool, replaced);

    QTemporaryDir folder;
    const QByteArray previous = "previous contents";
    QVERIFY(writeFile(folder.filePath(existing), previous));

    OpenTable open(QStringLiteral("Priklad"));
    QFileDialog dialog;
    ModalDriver driver;
    driver.onFileDialog(choose(folder.path(), QStringLiteral("report"), ExportCommand::TypCsv));
    // Icon and default button are read inside the handler while the box is open, and compared only
    // after run has returned, where a failed check can leave the test.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    // In the row with answer -1 no box handler is queued, so a question about the wrong name would
    // show up as unexpected.
    if (answer >= 0) {
        driver.onMessageBox([&](QMessageBox& box) {
            icon = box.icon();
            defaultButton = box.standardButton(box.defaultButton());
            box.button(QMessageBox::StandardButton(answer))->click();
        });
    }
    const QString result = ExportCommand::run(dialog, open.dataSet(), DefaultName);

    QCOMPARE(driver.pending(), 0);
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.messages.join(u'|')));
    // The file written, or nothing when nothing was.
    QCOMPARE(result, replaced ? folder.filePath(QStringLiteral("report.csv")) : QString());
    if (answer >= 0) {
        QCOMPARE(driver.messages, QStringList{OverwriteText});
        QCOMPARE(driver.titles, QStringList{QStringLiteral("Varovanie")});
        QCOMPARE(icon, QMessageBox::Warning);
        // With No as the default, pressing Enter without reading keeps the existing file.
        QCOMPARE(defaultButton, QMessageBox::No);
    } else {
        QVERIFY(driver.messages.isEmpty());
    }
    const QString report = folder.filePath(QStringLiteral("report.csv"));
    // Yes gives the complete new contents and No leaves the old bytes untouched. In the third row
    // report.csv is new, and the file "report" next to it is checked below to be unchanged.
    QCOMPARE(readFile(report), replaced ? PrikladCsv : previous);
    if (existing != u"report.csv")
        QCOMPARE(readFile(folder.filePath(existing)), previous);
}

void TestExportCommand::writerErrors_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("csv: passed on to the caller") << int(ExportCommand::TypCsv);
    QTest::newRow("xml: reported by the writer") << int(ExportCommand::TypXml);
    QTest::newRow("calendar: passed on to the caller") << int(ExportCommand::TypIcs);
    QTest::newRow("spreadsheet: passed on to the caller") << int(ExportCommand::TypXlsx);
}

void TestExportCommand::writerErrors()
{
    QFETCH(int, type);

    // A folder has the name the export would write.
    QTemporaryDir folder;
    // Typy() is indexed from 0 while types count from 1, hence the subtraction.
    const QString pripona = ExportCommand::Typy()[type - 1].Pripona;
    // The folder counts as an existing name, so the overwrite question comes first. After Yes the
    // writer cannot put a file in its place, which gives a failure without depending on
    // permissions or a full disk.
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("report") + pripona));

    OpenTable open(QStringLiteral("Priklad"));
    QFileDialog dialog;
    ModalDriver driver;
    driver.onFileDialog(choose(folder.path(), QStringLiteral("report"), type));
    // The order of the queue matters: this answers the overwrite question, and the handler added
    // for XML below answers the writer's own error message.
    driver.answerMessageBox(QMessageBox::Yes);
    if (type == ExportCommand::TypXml)
        driver.answerMessageBox();
    QString thrown;
    // A marker that run cannot plausibly return. For XML the result must become empty, which shows
    // that run returned normally and did not throw.
    QString result = QStringLiteral("(not returned)");
    try {
        result = ExportCommand::run(dialog, open.dataSet(), DefaultName);
    } catch (const ExportError& e) {
        thrown = e.message();
    }
    // A failed XML export reports itself and gives no file.
    if (type == ExportCommand::TypXml)
        QCOMPARE(result, QString());

    QCOMPARE(driver.pending(), 0);
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.messages.join(u'|')));
    // value(0) gives an empty string if no message was recorded, so the comparison fails cleanly
    // where at(0) would be out of range.
    QCOMPARE(driver.messages.value(0), OverwriteText);
    if (type != ExportCommand::TypXml) {
        QVERIFY2(thrown.contains(QStringLiteral("report") + pripona), qPrintable(thrown));
        QCOMPARE(driver.messages.size(), 1);
    } else {
        QVERIFY(thrown.isEmpty());
        QCOMPARE(driver.messages.size(), 2);
        QVERIFY(driver.messages.at(1).startsWith(QStringLiteral("XML dokument se nepodařilo vytvořit: \n")));
    }
    // The folder standing in the way survives, and the failed export leaves no temporary file
    // beside it.
    QCOMPARE(folderEntries(folder.path()), QStringList{QStringLiteral("report") + pripona});
}

void TestExportCommand::newFormats_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("begins");

    QTest::newRow("calendar, extension replaced")
        << int(ExportCommand::TypIcs) << QStringLiteral("revizie.txt") << QStringLiteral("revizie.ics")
        << QByteArray("BEGIN:VCALENDAR\r\nVERSION:2.0\r\n");
    // An xlsx workbook is a ZIP archive, and these four bytes are the signature at the start of
    // its first entry.
    QTest::newRow("spreadsheet, extension appended")
        << int(ExportCommand::TypXlsx) << QStringLiteral("zoznam") << QStringLiteral("zoznam.xlsx")
        << QByteArray("PK\x03\x04");
}

// The calendar and the spreadsheet chosen in the dialog: the extension fixed, the file written
// through a temporary file (nothing else is left in the folder), the type remembered.
void TestExportCommand::newFormats()
{
    QFETCH(int, type);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(QByteArray, begins);

    const QDateTime stamp(QDate(2024, 1, 31), QTime(9, 15), Qt::UTC);
    // A named local stays alive until the end of the test and so covers the run below; an unnamed
    // temporary would be destroyed at the end of its own statement.
    const PinnedClock clock(stamp);
    QTemporaryDir folder;
    OpenTable open(QStringLiteral("TerminyMereni"),
                   QStringLiteral(KONTROLNIK_FIXTURE_DIR "/features_terminy.mdb"));
    QFileDialog dialog;
    ModalDriver driver;
    driver.onFileDialog(choose(folder.path(), typed, type));
    ExportCommand::run(dialog, open.dataSet(), DefaultName);

    QCOMPARE(driver.pending(), 0);
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.messages.join(u'|')));
    // Has to come before the reference file is written below, because that one goes into the same
    // folder.
    QCOMPARE(folderEntries(folder.path()), QStringList{written});
    const QByteArray bytes = readFile(folder.filePath(written));
    QVERIFY2(bytes.startsWith(begins), bytes.left(40).constData());
    if (type == ExportCommand::TypIcs) {
        const QString reference = folder.filePath(QStringLiteral("reference"));
        // The same stamp and the same scope for the identifiers are passed as for the command's
        // own export; a difference in either could make the byte comparison fail for reasons that
        // have nothing to do with the dialog.
        ExportDoICS(open.dataSet(), reference, stamp, ExportCommand::uidScope(open.dataSet()));
        QCOMPARE(bytes, readFile(reference));
        // The pinned 31 January 2024, 9:15 UTC, in iCalendar's basic form; the Z marks UTC.
        // Checked literally, since the reference was given the same stamp.
        QVERIFY(bytes.contains("DTSTAMP:20240131T091500Z\r\n"));
    }
    QCOMPARE(ExportCommand::rememberedType(dialog), type);
}

// All three runs share one dialog object, the one rememberedType is asked about. A new dialog for
// each run would not show whether the choice carries over.
void TestExportCommand::remembersConfirmedType()
{
    OpenTable open(QStringLiteral("Priklad"));
    QFileDialog dialog;
    QTemporaryDir folder;
    QStringList startedOn;
    ModalDriver driver;
    // Called first in each handler, before the handler changes the filter, so it records what the
    // command itself had selected.
    const auto noteStart = [&](QFileDialog& shown) { startedOn.append(shown.selectedNameFilter()); };

    // Confirmed as CSV.
    driver.onFileDialog([&](QFileDialog& shown) {
        noteStart(shown);
        choose(folder.path(), QStringLiteral("prvy"), ExportCommand::TypCsv)(shown);
    });
    ExportCommand::run(dialog, open.dataSet(), DefaultName);
    // Switched to XML, then cancelled.
    driver.onFileDialog([&](QFileDialog& shown) {
        noteStart(shown);
        auto* combo = shown.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        combo->setCurrentIndex(0);
        emit combo->activated(0);
        shown.reject();
    });
    ExportCommand::run(dialog, open.dataSet(), DefaultName);
    // Starts on CSV again; the default name is proposed again.
    QString proposed;
    driver.onFileDialog([&](QFileDialog& shown) {
        noteStart(shown);
        proposed = shown.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
        shown.reject();
    });
    ExportCommand::run(dialog, open.dataSet(), DefaultName);

    QCOMPARE(driver.pending(), 0);
    QVERIFY(driver.unexpected.isEmpty());
    // The first run starts on XML, the second on CSV because the first was confirmed, and the
    // third on CSV again because the switch to XML was cancelled.
    QCOMPARE(startedOn, (QStringList{Filters.at(0), Filters.at(1), Filters.at(1)}));
    QCOMPARE(proposed, DefaultName);
    QCOMPARE(folderEntries(folder.path()), QStringList{QStringLiteral("prvy.csv")});
    QCOMPARE(ExportCommand::rememberedType(dialog), ExportCommand::TypCsv);
}

// The expected sequence is dialog, message box, dialog: the first save names a file in a folder
// that does not exist, the box says so, and the second dialog is cancelled.
void TestExportCommand::missingFolderGivesDialogBack()
{
    OpenTable open(QStringLiteral("Priklad"));
    QFileDialog dialog;
    QTemporaryDir folder;
    // An absolute path, so it decides the target although choose sets the dialog to the existing
    // parent folder.
    const QString missing = folder.filePath(QStringLiteral("chyba/report"));
    int shown = 0;
    ModalDriver driver;
    driver.onFileDialog([&](QFileDialog& d) {
        ++shown;
        choose(folder.path(), missing, ExportCommand::TypCsv)(d);
    });
    driver.answerMessageBox();
    driver.onFileDialog([&](QFileDialog& d) {
        ++shown;
        d.reject();
    });
    ExportCommand::run(dialog, open.dataSet(), DefaultName);

    QCOMPARE(driver.pending(), 0);
    QVERIFY(driver.unexpected.isEmpty());
    // Two showings prove that the command came back to the dialog after the message and did not
    // simply give up.
    QCOMPARE(shown, 2);
    QCOMPARE(driver.messages.size(), 1);
    QVERIFY2(
        driver.messages.at(0).contains(QDir::toNativeSeparators(folder.filePath(QStringLiteral("chyba")))),
        qPrintable(driver.messages.at(0)));
    // The missing folder must not be created on the user's behalf, so even "chyba" may not appear
    // here.
    QVERIFY(folderEntries(folder.path()).isEmpty());
    // Cancelled in the end: the type is not remembered.
    QCOMPARE(ExportCommand::rememberedType(dialog), 1);
}

void TestExportCommand::longExportConfirmed_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("csv") << int(ExportCommand::TypCsv);
    QTest::newRow("xml") << int(ExportCommand::TypXml);
}

// An export that takes longer than the threshold says where the file went; a quick one says
// nothing (the other tests run with the usual 3 seconds).
void TestExportCommand::longExportConfirmed()
{
    QFETCH(int, type);
    QTemporaryDir folder;
    OpenTable open(QStringLiteral("Priklad"));
    QFileDialog dialog;
    ModalDriver driver;
    driver.onFileDialog(choose(folder.path(), QStringLiteral("dlhy export"), type));
    driver.answerMessageBox();
    // confirmationThreshold returns a reference to a shared setting. It is put back right after
    // the run and before the checks, because a failing QCOMPARE leaves the function at once and
    // later exports would then keep the zero threshold.
    const std::int64_t usual = ExportCommand::confirmationThreshold();
    // With zero even the small Priklad export takes long enough to be confirmed, so the test needs
    // no real waiting.
    ExportCommand::confirmationThreshold() = 0;
    const QString result = ExportCommand::run(dialog, open.dataSet(), DefaultName);
    ExportCommand::confirmationThreshold() = usual;

    const QString file =
        folder.filePath(QStringLiteral("dlhy export") + ExportCommand::Typy()[type - 1].Pripona);
    QCOMPARE(result, file);
    QCOMPARE(driver.pending(), 0);
    // The message must name the file with its added extension, the same path that run returned,
    // not the name as typed.
    QCOMPARE(driver.messages,
             QStringList{QStringLiteral("Export je hotový, súbor je uložený ako „%1“.").arg(file)});
}

// The dialogs are widgets and need the QApplication that QTEST_MAIN creates when Qt Widgets is in
// use; the guiless variant provides only a QCoreApplication.
QTEST_MAIN(TestExportCommand)
#include "TestExportCommand.moc"
