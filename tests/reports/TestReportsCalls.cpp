// The application's calls into the print module, from a program folder set up per case: the
// checks before loading, loading by full path, the messages, what reaches the module, unloading,
// and the overview reports of the main window from the action to the printed page.

#include "DataError.h"
#include "Dialogy.h"
#include "EDLLLoadError.h"
#include "Prehledy.h"
#include "PrintTestSupport.h"
#include "Tisk.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <dlfcn.h>
#include <stdexcept>

using namespace printtest;
using namespace Qt::StringLiterals;

namespace {

// What ProgramFolder::put places under a module's name. Missing places nothing, while NotLibrary
// and Directory put something there that cannot be loaded.
enum class Library { Missing, Real, Spy, Empty, NotLibrary, Directory };

// Set as the application's display name in initTestCase, and expected as the title of those
// message boxes that are not headed "Upozornenie".
const QString AppTitle = u"Omnira - kontrolník"_s;

QString testLibrary(const char* name)
{
    // The slash is joined to the folder at compile time, so TEST_MODULE_DIR has to be a string
    // literal.
    return QStringLiteral(TEST_MODULE_DIR "/") + QString::fromLatin1(name);
}

/// A program folder of its own for one case: which module files and templates it holds.
class ProgramFolder
{
public:
    ProgramFolder() { QVERIFY(m_dir.isValid()); }

    // The path ends in a slash, so names are appended to it directly. The application's functions
    // are handed the folder in this same form.
    QString path() const { return m_dir.path() + u'/'; }

    // Spy and Empty are copied under the requested name, whereas Real takes the file of that same
    // name from binDir(). QFile::copy does not overwrite, so a name can be filled once per folder.
    bool put(const QString& fileName, Library kind)
    {
        const QString target = path() + fileName;
        switch (kind) {
        case Library::Missing:
            return true;
        case Library::Real:
            return QFile::copy(binDir() + fileName, target);
        case Library::Spy:
            return QFile::copy(testLibrary("tp07_test_spy.so"), target);
        case Library::Empty:
            return QFile::copy(testLibrary("tp07_test_empty.so"), target);
        case Library::NotLibrary: {
            // The text makes the file exist and be readable, so the case gets past a check for
            // presence and fails at loading.
            QFile file(target);
            return file.open(QIODevice::WriteOnly) && file.write("Toto nie je knižnica.\n") > 0;
        }
        case Library::Directory:
            return QDir().mkpath(target);
        }
        return false;
    }

    // The folder keeps its name from binDir(), so "Ses" and "Ses_SK" can be supplied separately.
    // The first copy that fails ends the work with false.
    bool putTemplates(const QString& folder)
    {
        if (!QDir().mkpath(path() + folder))
            return false;
        const QDir source(binDir() + folder);
        for (const QString& name : source.entryList({u"*.fr3"_s}, QDir::Files)) {
            if (!QFile::copy(source.filePath(name), path() + folder + u'/' + name))
                return false;
        }
        return true;
    }

    bool unloaded(const QString& fileName) const
    {
        // RTLD_NOLOAD gives a handle only if the library is already in the process and does not
        // load it. Such a handle counts as one more reference, so it is closed again; otherwise
        // the check itself would keep the module loaded.
        void* still = dlopen(QFile::encodeName(path() + fileName).constData(), RTLD_NOW | RTLD_NOLOAD);
        if (still)
            dlclose(still);
        return still == nullptr;
    }

private:
    QTemporaryDir m_dir;
};

// A copy of what a message box showed, so that it can be compared after the box has been closed.
struct Box
{
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

/// Answers every message box while it lives, keeping what they said.
class Boxes
{
public:
    // A modal message box holds up the caller in its own event loop, where timers still fire. That
    // is why a timer answers it, and why a Boxes object must exist before the call that may show
    // one. Other modal windows are passed over.
    Boxes()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                box && box->isVisible()) {
                // The texts are taken before the click, because the click ends the box. The box is
                // expected to have an Ok button.
                seen.push_back({box->windowTitle(), box->text(), box->icon()});
                box->button(QMessageBox::Ok)->click();
            }
        });
        m_timer.start();
    }

    std::vector<Box> seen;

private:
    QTimer m_timer;
};

/// Steps that save the preview's report as a PDF in a folder of its own and close the preview;
/// *written receives the file's path.
std::vector<ModalSteps::Step> saveAndClose(const QString& directory, QString* written, QString* previewTitle)
{
    // The preview is met twice: first to start saving, then, once the file dialog is done, to be
    // closed. The steps write through the two pointers later, so both strings must outlive them.
    return {
        {named(u"Tp07_Nahled"_s),
         [previewTitle](QWidget* preview) {
             *previewTitle = preview->windowTitle();
             // Triggered directly, the action would open the file dialog while this step is still
             // running. The zero timer lets the step return first, so the next step can deal with
             // the dialog.
             QTimer::singleShot(0, preview,
                                [preview] { preview->findChild<QAction*>(u"Akce_UlozitPdf"_s)->trigger(); });
         }},
        saveInFileDialog(directory, u"zostava.pdf"_s, written),
        {named(u"Tp07_Nahled"_s),
         [](QWidget* preview) { preview->findChild<QAction*>(u"Akce_Zavrit"_s)->trigger(); }},
    };
}

// Reading also removes the file, so the next call sees just the lines written since. No file gives
// an empty list, which is how a case shows that the spy was not called. The line break at the end
// of the file adds no empty entry.
QStringList spyLines(const QString& file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(in.readAll()).split(u'\n', Qt::SkipEmptyParts);
    in.close();
    QFile::remove(file);
    return lines;
}

// Matches the spy's own hex for texts with content. An empty text gives an empty string here,
// while the spy writes "null" for the null pointer it receives, so those cases spell out "null"
// themselves.
QString hex(const QString& text)
{
    return QString::fromLatin1(text.toUtf8().toHex());
}

// The seven appliances in the order of QueryAll, which the grouped reports print as well. It also
// serves as the full list of names when a case checks which ones are absent.
const QStringList AllInOrder = {u"Počítač"_s,      u"Vŕtačka príklepová"_s, u"Rýchlovarná kanvica"_s,
                                u"Kopírka"_s,      u"Predlžovací kábel"_s,  u"Zváračka"_s,
                                u"Uhlová brúska"_s};

} // namespace

// Lets the two enums travel through the test data tables as column types.
Q_DECLARE_METATYPE(Library)
Q_DECLARE_METATYPE(QMessageBox::Icon)

class TestReportsCalls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A fixed default locale keeps locale-dependent text the same on differently configured
        // machines.
        QLocale::setDefault(QLocale(QLocale::Slovak, QLocale::Slovakia));
        QApplication::setApplicationDisplayName(AppTitle);
        QVERIFY(m_scratch.isValid());
        m_spyFile = m_scratch.filePath(u"spy.txt"_s);
        // The spy is loaded into this same process, so it finds the variable with getenv.
        qputenv("TP07_SPY_FILE", QFile::encodeName(m_spyFile));
    }

    // Runs after each data row, also after a failed one, so the throwing set up by moduleRaises
    // cannot reach later cases.
    void cleanup() { qunsetenv("TP07_SPY_THROW"); }

    // An empty boxText means that no message box may appear; the title and icon are then not
    // compared.
    void versionQuery_data()
    {
        QTest::addColumn<Library>("module");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("boxTitle");
        QTest::addColumn<QString>("boxText");
        QTest::addColumn<QMessageBox::Icon>("icon");

        // Adjacent literals are joined into one, so the prefix and the suffix apply to the version
        // text too. The macro has to be a string literal.
        QTest::newRow("the module") << Library::Real << u"" TP07_EXPECTED_VERSION ""_s << QString()
                                    << QString() << QMessageBox::NoIcon;
        QTest::newRow("no module") << Library::Missing << QString() << u"Upozornenie"_s
                                   << u"Nebol nájdený modul tlače."_s << QMessageBox::Warning;
        // Something of the right name is present, yet the answer is the same as for no module: a
        // folder does not count as one.
        QTest::newRow("a folder named as the module")
            << Library::Directory << QString() << u"Upozornenie"_s << u"Nebol nájdený modul tlače."_s
            << QMessageBox::Warning;
        // A module that cannot be loaded ends in a message box here, whereas the report calls
        // raise EDLLLoadError for it.
        QTest::newRow("a file that is not a library") << Library::NotLibrary << QString() << AppTitle
                                                      << u"Nelze načíst DLL!"_s << QMessageBox::Information;
        QTest::newRow("a library without the entry point")
            << Library::Empty << QString() << AppTitle << u"Knižnica neobsahuje požadovanú procedúru!"_s
            << QMessageBox::Information;
    }

    void versionQuery()
    {
        QFETCH(Library, module);
        QFETCH(QString, boxText);
        ProgramFolder folder;
        QVERIFY(folder.put(u"TP07_SLOV.so"_s, module));
        Boxes boxes;
        const QString version = VerzeTiskovehoModulu(folder.path());
        QTEST(version, "version");
        if (boxText.isEmpty()) {
            QCOMPARE(boxes.seen.size(), std::size_t(0));
        } else {
            QCOMPARE(boxes.seen.size(), std::size_t(1));
            QTEST(boxes.seen[0].title, "boxTitle");
            QCOMPARE(boxes.seen[0].text, boxText);
            QTEST(boxes.seen[0].icon, "icon");
        }
        // Checked in each row: whether the query succeeds or fails after loading, the library must
        // not stay in the process.
        QVERIFY(folder.unloaded(u"TP07_SLOV.so"_s));
    }

    void reportFailures_data()
    {
        QTest::addColumn<bool>("extended");
        QTest::addColumn<Library>("module");
        QTest::addColumn<bool>("templatePresent");
        QTest::addColumn<QString>("boxTitle");
        QTest::addColumn<QString>("boxText"); // %1: the template's path
        QTest::addColumn<QMessageBox::Icon>("icon");
        QTest::addColumn<QString>("error"); // EDLLLoadError's message

        // The two calls word the same failure differently: the standard one in Slovak, the
        // extended one in Czech. The %1 is filled in by reportFailures, since each row has a
        // folder of its own.
        const QString sk = u"Zostavu nie je možné spustiť, nebol nájdený súbor predlohy \"%1\"."_s;
        const QString cz = u"Sestavu nelze spustit, nebyl nalezen soubor předlohy \"%1\"."_s;
        const QString noModule = u"Nebol nájdený modul tlače."_s;
        const QString noEntry = u"Knižnica neobsahuje požadovanú procedúru!"_s;
        // Both calls go through the same five cases, which makes ten rows.
        for (const bool extended : {false, true}) {
            const char* call = extended ? "extended" : "standard";
            QTest::addRow("%s: no module", call) << extended << Library::Missing << true << u"Upozornenie"_s
                                                 << noModule << QMessageBox::Warning << QString();
            // With both missing, a single box about the module must appear, so the module is
            // checked before the template.
            QTest::addRow("%s: neither module nor template, only the module is named", call)
                << extended << Library::Missing << false << u"Upozornenie"_s << noModule
                << QMessageBox::Warning << QString();
            QTest::addRow("%s: no template", call)
                << extended << Library::Real << false << u"Upozornenie"_s << (extended ? cz : sk)
                << QMessageBox::Information << QString();
            // The one case without a box: the failure comes as an exception, so boxText is empty
            // and error is set.
            QTest::addRow("%s: not a library", call)
                << extended << Library::NotLibrary << true << QString() << QString() << QMessageBox::NoIcon
                << u"Nie je možné načítať DLL!"_s;
            QTest::addRow("%s: no entry point", call) << extended << Library::Empty << true << AppTitle
                                                      << noEntry << QMessageBox::Information << QString();
        }
    }

    void reportFailures()
    {
        QFETCH(bool, extended);
        QFETCH(Library, module);
        QFETCH(bool, templatePresent);
        QFETCH(QString, boxText);
        QFETCH(QString, error);
        ProgramFolder folder;
        QVERIFY(folder.put(u"TP07_SLOV.so"_s, module));
        if (templatePresent)
            QVERIFY(folder.putTemplates(u"Ses_SK"_s));
        // Built whether or not the templates were copied, because the message about a missing
        // template must name exactly this path.
        const QString templatePath = folder.path() + u"Ses_SK/Sestava02.fr3"_s;
        OpenData data(fixture("print_basic"), QueryAll);

        Boxes boxes;
        // Stays empty when nothing is raised, so one comparison covers both the rows that expect
        // an error and those that do not.
        QString raised;
        try {
            if (extended)
                SpustSestavuRozsirenou(folder.path(), templatePath, u"T"_s, QString(), 2, data.dataSet);
            else
                SpustSestavuStandard(folder.path(), templatePath, u"T"_s, QString(), data.dataSet);
        } catch (const EDLLLoadError& e) {
            raised = e.message();
        }
        QCOMPARE(raised, error);
        if (boxText.isEmpty()) {
            QCOMPARE(boxes.seen.size(), std::size_t(0));
        } else {
            QCOMPARE(boxes.seen.size(), std::size_t(1));
            QTEST(boxes.seen[0].title, "boxTitle");
            // Only the template messages contain %1; the other texts come out of arg unchanged.
            QCOMPARE(boxes.seen[0].text, boxText.arg(templatePath));
            QTEST(boxes.seen[0].icon, "icon");
        }
        // The data set belongs to the caller, so a failed report must leave it open.
        QVERIFY(data.dataSet.isOpen());
        QVERIFY(folder.unloaded(u"TP07_SLOV.so"_s));
    }

    // Exactly what reaches the module: the application, UTF-8 texts, a null pointer for an empty
    // text, the variant, the constant 1 and the caller's open data set.
    void reportArguments_data()
    {
        // The standard call takes no variant, so the 0 in its rows is a filler that reaches
        // neither the call nor the expected line.
        QTest::addColumn<bool>("extended");
        QTest::addColumn<int>("variant");
        QTest::addColumn<QString>("parameters");
        QTest::addColumn<QString>("parametersHex");

        // "ľ", "š" and "Ж" are C4 BE, C5 A1 and D0 96 in UTF-8 (Windows-1250 has no "Ж").
        QTest::newRow("standard, empty parameters") << false << 0 << QString() << u"null"_s;
        // The bar between name and value is the byte 7c; the letters after it follow as c4be, c5a1
        // and d096.
        QTest::newRow("standard, parameters") << false << 0 << u"MajitelSpotrebicu|ľšЖ"_s
                                              << u"4d616a6974656c53706f747265626963757cc4bec5a1d096"_s;
        QTest::newRow("extended, variant 2") << true << 2 << u"ľ"_s << u"c4be"_s;
        // A variant other than the usual 2 shows that the caller's number is passed on rather than
        // a fixed one.
        QTest::newRow("extended, another variant") << true << 5 << QString() << u"null"_s;
    }

    void reportArguments()
    {
        QFETCH(bool, extended);
        QFETCH(int, variant);
        QFETCH(QString, parameters);
        ProgramFolder folder;
        QVERIFY(folder.put(u"TP07_SLOV.so"_s, Library::Spy));
        QVERIFY(folder.putTemplates(u"Ses_SK"_s));
        const QString templatePath = folder.path() + u"Ses_SK/Sestava01.fr3"_s;
        OpenData data(fixture("print_basic"), QueryAll);
        // A position other than the first, so that the 3 in the spy's line proves the current
        // record is handed over. The same value is checked after the call, which must not move it.
        data.dataSet.setRecNo(3);
        const QString title = u"Prehľad"_s;

        if (extended)
            SpustSestavuRozsirenou(folder.path(), templatePath, title, parameters, variant, data.dataSet);
        else
            SpustSestavuStandard(folder.path(), templatePath, title, parameters, data.dataSet);

        // The title's bytes are written out instead of computed with hex(), so they also check the
        // conversion: "Preh" is 50726568, "ľ" is c4be and "ad" is 6164.
        QStringList expected = {extended ? u"SestavaRozsirena"_s : u"SestavaStandard"_s, u"app"_s,
                                hex(templatePath), u"50726568c4be6164"_s};
        QFETCH(QString, parametersHex);
        expected << parametersHex;
        if (extended)
            expected << QString::number(variant);
        // The constant 1, seven records, current record 3, then the names. For the first row the
        // line therefore ends "null|1|7|3|Počítač|" and so on.
        expected << u"1"_s << u"7"_s << u"3"_s << AllInOrder;
        // Comparing with a list of one line also shows that the direct calls use no other
        // recording entry point, such as PripravNahled.
        QCOMPARE(spyLines(m_spyFile), QStringList{expected.join(u'|')});
        QCOMPARE(data.dataSet.recNo(), 3);
        QVERIFY(folder.unloaded(u"TP07_SLOV.so"_s));
    }

    // A module that raises out of its entry point: the error goes on to the caller, and the
    // module is unloaded all the same.
    void moduleRaises()
    {
        ProgramFolder folder;
        QVERIFY(folder.put(u"TP07_SLOV.so"_s, Library::Spy));
        QVERIFY(folder.put(u"TP07.so"_s, Library::Spy));
        QVERIFY(folder.putTemplates(u"Ses_SK"_s));
        OpenData data(fixture("print_basic"), QueryAll);
        // The spy throws before it writes, so this case leaves no lines for the next reader of the
        // spy file.
        qputenv("TP07_SPY_THROW", "1");

        // The report calls use TP07_SLOV.so and the search uses TP07.so, which is why the folder
        // holds the spy under both names and both are checked after each call.
        const std::vector<std::function<void()>> calls = {
            [&] {
                SpustSestavuStandard(folder.path(), folder.path() + u"Ses_SK/Sestava02.fr3"_s, u"T"_s,
                                     QString(), data.dataSet);
            },
            [&] {
                SpustSestavuRozsirenou(folder.path(), folder.path() + u"Ses_SK/Sestava01.fr3"_s, u"T"_s,
                                       QString(), 2, data.dataSet);
            },
            [&] { Hledat(folder.path(), data.dataSet); },
        };
        for (const auto& call : calls) {
            // A call that raises nothing leaves this empty and fails the comparison below.
            QString raised;
            try {
                call();
            } catch (const std::runtime_error& e) {
                raised = QString::fromUtf8(e.what());
            }
            QCOMPARE(raised, u"Modul zlyhal."_s);
            QVERIFY(folder.unloaded(u"TP07_SLOV.so"_s));
            QVERIFY(folder.unloaded(u"TP07.so"_s));
        }
    }

    // An absent module and an unloadable one give the same error here, without the separate
    // warning that the report calls show. Only the lacking entry point is reported in a box.
    void searchFailures_data()
    {
        QTest::addColumn<Library>("searchModule");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("boxText");

        QTest::newRow("no TP07.so beside TP07_SLOV.so")
            << Library::Missing << u"Nemôže načítať DLL!"_s << QString();
        QTest::newRow("TP07.so is not a library")
            << Library::NotLibrary << u"Nemôže načítať DLL!"_s << QString();
        QTest::newRow("TP07.so without the entry point")
            << Library::Empty << QString() << u"Knižnica neobsahuje požadovanú procedúru!"_s;
    }

    void searchFailures()
    {
        QFETCH(Library, searchModule);
        QFETCH(QString, error);
        QFETCH(QString, boxText);
        ProgramFolder folder;
        // The Slovak module is present and works, so the failures show that the search does not
        // fall back on it.
        QVERIFY(folder.put(u"TP07_SLOV.so"_s, Library::Real));
        QVERIFY(folder.put(u"TP07.so"_s, searchModule));
        OpenData data(fixture("print_basic"), QueryAll);
        // A position other than the first, so that a reset to the start would be noticed as well
        // as a move.
        data.dataSet.setRecNo(4);

        Boxes boxes;
        QString raised;
        try {
            Hledat(folder.path(), data.dataSet);
        } catch (const EDLLLoadError& e) {
            raised = e.message();
        }
        QCOMPARE(raised, error);
        if (boxText.isEmpty()) {
            QCOMPARE(boxes.seen.size(), std::size_t(0));
        } else {
            QCOMPARE(boxes.seen.size(), std::size_t(1));
            QCOMPARE(boxes.seen[0].title, AppTitle);
            QCOMPARE(boxes.seen[0].text, boxText);
            QCOMPARE(boxes.seen[0].icon, QMessageBox::Information);
        }
        QCOMPARE(data.dataSet.recNo(), 4);
        QVERIFY(folder.unloaded(u"TP07.so"_s));

        // The reports still work with the Slovak module alone.
        QCOMPARE(VerzeTiskovehoModulu(folder.path()), u"" TP07_EXPECTED_VERSION ""_s);
    }

    // The search of the real module moves the data set, whose views follow its notification.
    void searchMovesTheRecord()
    {
        ProgramFolder folder;
        QVERIFY(folder.put(u"TP07.so"_s, Library::Real));
        OpenData data(fixture("print_basic"), QueryAll);
        // Connected before the search, as it records only the signals sent from then on.
        QSignalSpy moved(&data.dataSet, &DataSet::dataChange);
        // The second click closes the dialog, so both are deferred until the step has returned.
        // The text has no accents and no capital, yet must find "Zváračka", the sixth record.
        ModalSteps steps({{named(u"Tp07_Hledani"_s), [](QWidget* dialog) {
                               dialog->findChild<QLineEdit*>(u"Ed_HledanyText"_s)->setText(u"zvaracka"_s);
                               QTimer::singleShot(0, dialog, [dialog] {
                                   dialog->findChild<QPushButton*>(u"Tl_OdZacatku"_s)->click();
                                   dialog->findChild<QPushButton*>(u"Tl_Zavrit"_s)->click();
                               });
                           }}});
        Hledat(folder.path(), data.dataSet);
        QVERIFY(steps.allDone());
        QCOMPARE(data.dataSet.recNo(), 6);
        // The number of notifications is left open; what matters is that views were told at least
        // once.
        QVERIFY(moved.count() >= 1);
        QVERIFY(folder.unloaded(u"TP07.so"_s));
    }

    // The browser's table print: the Czech template from the folder Ses, without header values.
    void tablePrint()
    {
        ProgramFolder folder;
        QVERIFY(folder.put(u"TP07_SLOV.so"_s, Library::Real));
        QVERIFY(folder.putTemplates(u"Ses"_s));
        OpenData data(fixture("print_basic"), u"SELECT * FROM TerminyMereni"_s);
        QString pdf, previewTitle;
        ModalSteps steps(saveAndClose(m_scratch.filePath(u"tabulka"_s), &pdf, &previewTitle));
        SpustSestavuStandard(folder.path(), folder.path() + u"Ses/Sestava02.fr3"_s, u"Přehled spotřebičů"_s,
                             QString(), data.dataSet);
        QVERIFY(steps.allDone());
        // The preview's prefix is Slovak whatever the language of the report's title, which is
        // passed on as given.
        QCOMPARE(previewTitle, u"Náhľad zostavy - Přehled spotřebičů"_s);
        // Runs of spaces and line breaks become single spaces, so the page's layout does not
        // affect the text searches.
        const QString text = pdfText(pdf).simplified();
        QVERIFY(text.startsWith(u"Přehled spotřebičů"_s));
        for (const QString& word : {u"Název"_s, u"Výrobce"_s, u"Hmotná"_s, u"Hodnocení"_s, u"Zváračka"_s})
            QVERIFY2(text.contains(word), qPrintable(word));
        // The call passed no parameters, so the header line for the export date must be left out.
        QVERIFY(!text.contains(u"Dátum exportu databázy"_s));
        QVERIFY(text.contains(u"Počet záznamov: 7"_s));
        QVERIFY(folder.unloaded(u"TP07_SLOV.so"_s));
    }

    // With the template only in Ses_SK, the table print names the path in Ses.
    void tablePrintTemplateOnlyInSesSk()
    {
        ProgramFolder folder;
        QVERIFY(folder.put(u"TP07_SLOV.so"_s, Library::Real));
        QVERIFY(folder.putTemplates(u"Ses_SK"_s));
        OpenData data(fixture("print_basic"), u"SELECT * FROM TerminyMereni"_s);
        Boxes boxes;
        // The message must quote this path as passed, so the templates in Ses_SK are not used as a
        // substitute.
        const QString path = folder.path() + u"Ses/Sestava02.fr3"_s;
        SpustSestavuStandard(folder.path(), path, u"Přehled spotřebičů"_s, QString(), data.dataSet);
        QCOMPARE(boxes.seen.size(), std::size_t(1));
        QCOMPARE(boxes.seen[0].text,
                 u"Zostavu nie je možné spustiť, nebol nájdený súbor predlohy \""_s + path + u"\"."_s);
        QVERIFY(path.contains(u"/Ses/"_s));
    }

    // An invalid picked date means that the report must not ask for one. The names in printed are
    // both the ones expected, in that order, and the only appliances allowed on the page.
    void overviewReports_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("picked"); // what the user picks, for reports 3 and 6
        QTest::addColumn<QStringList>("printed");
        QTest::addColumn<bool>("grouped");

        // Next inspections: Brúska 2023-11-20, Zváračka 2024-02-29, Vŕtačka 2024-03-01,
        // Kanvica 2024-05-10, Predlžovací 2024-06-30, Počítač 2025-01-15, Kopírka none. Reports
        // with a date limit list them in the order the file stores them.
        const QDate jan31(2024, 1, 31);
        QTest::newRow("1: all, grouped") << 1 << jan31 << QDate() << AllInOrder << true;
        // 31 January plus a month is cut to the last day of February, the 29th in 2024. The limit
        // itself is excluded, so Zváračka, due that day, is left out and only Brúska of November
        // 2023 remains.
        QTest::newRow("2: a month from 31 January is 29 February, left out")
            << 2 << jan31 << QDate() << QStringList{u"Uhlová brúska"_s} << false;
        // The limit is 1 March: Zváračka on 29 February falls before it, and Vŕtačka, due on the
        // limit itself, does not.
        QTest::newRow("2: a month from 1 February")
            << 2 << QDate(2024, 2, 1) << QDate() << QStringList{u"Uhlová brúska"_s, u"Zváračka"_s} << false;
        // One day past Vŕtačka's date of 1 March, so it is now included, and it comes first
        // because the stored order is kept.
        QTest::newRow("3: picked date")
            << 3 << jan31 << QDate(2024, 3, 2)
            << QStringList{u"Vŕtačka príklepová"_s, u"Uhlová brúska"_s, u"Zváračka"_s} << false;
        QTest::newRow("4: all with the note, grouped") << 4 << jan31 << QDate() << AllInOrder << true;
        // The limit is 30 May, which takes in Kanvica on 10 May but not Predlžovací on 30 June.
        QTest::newRow("5: a month on, with the note")
            << 5 << QDate(2024, 4, 30) << QDate()
            << QStringList{u"Vŕtačka príklepová"_s, u"Rýchlovarná kanvica"_s, u"Uhlová brúska"_s,
                           u"Zváračka"_s}
            << false;
        // The limit lies beyond every stored date, so six appliances are printed. Kopírka has no
        // date and is left out however late the limit is.
        QTest::newRow("6: picked date, with the note")
            << 6 << jan31 << QDate(2030, 1, 1)
            << QStringList{u"Vŕtačka príklepová"_s, u"Rýchlovarná kanvica"_s,
                           u"Uhlová brúska"_s,      u"Počítač"_s,
                           u"Predlžovací kábel"_s,  u"Zváračka"_s}
            << false;
    }

    // From the action to the printed page, through the real module: the report's title, its
    // header values from the overview's labels, its records, and the scratch data set closed.
    void overviewReports()
    {
        QFETCH(int, number);
        QFETCH(QDate, today);
        QFETCH(QDate, picked);
        QFETCH(QStringList, printed);
        QFETCH(bool, grouped);
        // The program's clock stands at today; the module prints its date from it.
        const PinnedClock clock(QDateTime(today, QTime(12, 0), Qt::UTC));
        ProgramFolder folder;
        QVERIFY(folder.put(u"TP07_SLOV.so"_s, Library::Real));
        QVERIFY(folder.putTemplates(u"Ses_SK"_s));
        Database database;
        database.open(fixture("print_basic"));
        DataSet funkce;
        funkce.setConnection(&database);

        // The reports are numbered from 1, the table is indexed from 0.
        const PrehledovaSestava& report = PrehledoveSestavy()[std::size_t(number - 1)];
        const PozadavekPrehledu request{u"Akce_Sestava0%1"_s.arg(number),
                                        QString::fromUtf8(report.titulek),
                                        u"12.01.2024 09:30"_s,
                                        u"Nemocnica Šaľa"_s,
                                        u"ELEKTRO Žilina s.r.o."_s,
                                        today};
        int pickerCalls = 0;
        QDate offered;
        QString pickerCaption;
        // The date comes in holding the proposal and goes out holding the choice, so the proposal
        // is saved before it is overwritten. Returning true accepts the choice.
        const auto picker = [&](QDate& date, const QString& caption) {
            ++pickerCalls;
            offered = date;
            pickerCaption = caption;
            date = picked;
            return true;
        };
        QString pdf, previewTitle;
        // The counter gives each row a folder of its own, so the PDF of an earlier row is not in
        // the way. The steps must be ready before SpustPrehled, which does not return until the
        // preview is closed.
        ModalSteps steps(
            saveAndClose(m_scratch.filePath(u"prehlad%1"_s.arg(++m_saves)), &pdf, &previewTitle));
        SpustPrehled(folder.path(), funkce, request, picker);
        QVERIFY(steps.allDone());
        QVERIFY(!funkce.isOpen());
        QVERIFY(folder.unloaded(u"TP07_SLOV.so"_s));
        // Reports 3 and 6 must ask exactly once and propose today's date; the others must not ask
        // at all.
        if (picked.isValid()) {
            QCOMPARE(pickerCalls, 1);
            QCOMPARE(offered, today);
            QCOMPARE(pickerCaption, u"Datum"_s);
        } else {
            QCOMPARE(pickerCalls, 0);
        }

        QCOMPARE(previewTitle, u"Náhľad zostavy - "_s + request.titulekAkce);
        const QString text = pdfText(pdf).simplified();
        QString missing;
        QVERIFY2(
            inOrder(text,
                    {request.titulekAkce, u"Dátum exportu databázy: 12.01.2024 09:30"_s,
                     u"Majiteľ spotrebičov: Nemocnica Šaľa"_s, u"Revíziu vykonal: ELEKTRO Žilina s.r.o."_s},
                    &missing),
            qPrintable(missing));
        QVERIFY2(inOrder(text, printed, &missing), qPrintable(missing));
        // The ordered search above does not notice extra names, so each appliance is checked here
        // for being present or absent as expected.
        for (const QString& name : AllInOrder)
            QCOMPARE(text.contains(name), printed.contains(name));
        QVERIFY(text.contains(u"Počet záznamov: %1"_s.arg(printed.size())));
        // The building heading belongs to the grouped reports, 1 and 4.
        QCOMPARE(text.contains(u"Budova: Administratíva"_s), grouped);
        // The note appears in reports 4 to 6, which otherwise correspond to 1 to 3.
        QCOMPARE(text.contains(u"Poznámka"_s), number >= 4);
        QVERIFY(text.contains(u"Vytlačené: "_s + today.toString(u"d.M.yyyy"_s)));
    }

    // What each action hands the module, byte for byte.
    void overviewArguments_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("templateFile");
        QTest::addColumn<QString>("variant");

        QTest::newRow("1") << 1 << u"SestavaRozsirena"_s << u"Sestava01.fr3"_s << u"2"_s;
        QTest::newRow("2") << 2 << u"SestavaStandard"_s << u"Sestava02.fr3"_s << QString();
        QTest::newRow("3") << 3 << u"SestavaStandard"_s << u"Sestava02.fr3"_s << QString();
        QTest::newRow("4") << 4 << u"SestavaRozsirena"_s << u"Sestava04.fr3"_s << u"2"_s;
        QTest::newRow("5") << 5 << u"SestavaStandard"_s << u"Sestava05.fr3"_s << QString();
        QTest::newRow("6") << 6 << u"SestavaStandard"_s << u"Sestava05.fr3"_s << QString();
    }

    void overviewArguments()
    {
        QFETCH(int, number);
        QFETCH(QString, entry);
        QFETCH(QString, templateFile);
        QFETCH(QString, variant);
        ProgramFolder folder;
        QVERIFY(folder.put(u"TP07_SLOV.so"_s, Library::Spy));
        QVERIFY(folder.putTemplates(u"Ses_SK"_s));
        Database database;
        database.open(fixture("print_basic"));
        DataSet funkce;
        funkce.setConnection(&database);
        const QString title = QString::fromUtf8(PrehledoveSestavy()[std::size_t(number - 1)].titulek);
        // An empty owner: "MajitelSpotrebicu" is followed by two bars.
        SpustPrehled(folder.path(), funkce,
                     {u"Akce_Sestava0%1"_s.arg(number), title, u"1.2.2024"_s, QString(),
                      u"Revízia|Ing. Ďurica"_s, QDate(2024, 1, 31)},
                     [](QDate& date, const QString&) {
                         date = QDate(2024, 3, 2);
                         return true;
                     });
        // Names and values alternate, separated by bars. The bar inside the last value is passed
        // on as it stands, without escaping.
        QStringList expected = {
            entry, u"app"_s, hex(folder.path() + u"Ses_SK/"_s + templateFile), hex(title),
            hex(u"DatumExportuDatabaze|1.2.2024|MajitelSpotrebicu||ReviziProvedl|Revízia|Ing. Ďurica"_s)};
        // The variant stands before the constant 1, as in the spy's line for SestavaRozsirena.
        if (!variant.isEmpty())
            expected << variant;
        expected << u"1"_s;
        // The module opens the preview of the same report first (while the records are sorted),
        // then shows the report in it.
        const QStringList lines = spyLines(m_spyFile);
        QCOMPARE(lines.size(), 2);
        // Preparing the preview takes the same template, title and parameters as the report that
        // follows, but no application, variant or data set.
        QCOMPARE(lines[0],
                 QStringList({u"PripravNahled"_s, expected[2], expected[3], expected[4]}).join(u'|'));
        // Only the start is compared, because the data set's description after it differs between
        // reports. The closing bar makes the constant match as a whole field.
        QVERIFY2(lines[1].startsWith(expected.join(u'|') + u'|'), qPrintable(lines[1]));
        QVERIFY(!funkce.isOpen());
    }

    // Cancelling the date picker ends the command: no message, no report, and the scratch data
    // set as it was.
    void cancelledDatePicker()
    {
        // These are the two reports that ask for a date.
        for (const int number : {3, 6}) {
            ProgramFolder folder;
            QVERIFY(folder.put(u"TP07_SLOV.so"_s, Library::Spy));
            QVERIFY(folder.putTemplates(u"Ses_SK"_s));
            OpenData data(fixture("print_basic"), u"SELECT * FROM IniTable"_s);
            // Another table and a position other than the first make any reopening or rewinding of
            // the data set visible.
            data.dataSet.setRecNo(2);
            Boxes boxes;
            SpustPrehled(folder.path(), data.dataSet,
                         {u"Akce_Sestava0%1"_s.arg(number), u"T"_s, QString(), QString(), QString(),
                          QDate(2024, 1, 31)},
                         [](QDate& date, const QString&) {
                             // The date is changed although the answer is no, so the case also
                             // shows that a cancelled choice is ignored.
                             date = QDate(2020, 1, 1);
                             return false;
                         });
            QVERIFY(boxes.seen.empty());
            // Not even the preview was prepared, so the date is asked for before the module is
            // used.
            QVERIFY(spyLines(m_spyFile).isEmpty());
            QVERIFY(data.dataSet.isOpen());
            QCOMPARE(data.dataSet.commandText(), u"SELECT * FROM IniTable"_s);
            QCOMPARE(data.dataSet.recNo(), 2);
        }
    }

    // The print module missing: the query has run, the warning is shown and the scratch data set
    // is closed again.
    void overviewWithoutModule()
    {
        ProgramFolder folder;
        QVERIFY(folder.putTemplates(u"Ses_SK"_s));
        OpenData data(fixture("print_basic"), u"SELECT * FROM IniTable"_s);
        Boxes boxes;
        // Report 2 does not ask for a date, so an empty picker is enough.
        SpustPrehled(folder.path(), data.dataSet,
                     {u"Akce_Sestava02"_s, u"T"_s, QString(), QString(), QString(), QDate(2024, 1, 31)}, {});
        QCOMPARE(boxes.seen.size(), std::size_t(1));
        QCOMPARE(boxes.seen[0].text, u"Nebol nájdený modul tlače."_s);
        // The command text survives closing, so it shows the query that ran. Its limit is 31
        // January plus a month, cut to 29 February, compared with a strict less-than.
        QCOMPARE(data.dataSet.commandText(),
                 u"SELECT * FROM TerminyMereni WHERE TerminPristiRev < #2024-02-29#"_s);
        QVERIFY(!data.dataSet.isOpen());
    }

    // A module that cannot be loaded ends the command with its error; the scratch data set is
    // closed all the same.
    void overviewModuleNotLoadable()
    {
        ProgramFolder folder;
        QVERIFY(folder.put(u"TP07_SLOV.so"_s, Library::NotLibrary));
        QVERIFY(folder.putTemplates(u"Ses_SK"_s));
        Database database;
        database.open(fixture("print_basic"));
        DataSet funkce;
        funkce.setConnection(&database);
        QString raised;
        try {
            // Report 1 has no date limit, so no picker is supplied.
            SpustPrehled(folder.path(), funkce,
                         {u"Akce_Sestava01"_s, u"T"_s, QString(), QString(), QString(), QDate(2024, 1, 31)},
                         {});
        } catch (const EDLLLoadError& e) {
            raised = e.message();
        }
        QCOMPARE(raised, u"Nie je možné načítať DLL!"_s);
        QVERIFY(!funkce.isOpen());
    }

    // A query that fails raises the data layer's error, no report is shown (the module only
    // readied one while the query ran) and the busy cursor is gone.
    void overviewQueryFails()
    {
        ProgramFolder folder;
        QVERIFY(folder.put(u"TP07_SLOV.so"_s, Library::Spy));
        QVERIFY(folder.putTemplates(u"Ses_SK"_s));
        Database database;
        // A database on which the report's query fails, while opening it still succeeds.
        database.open(fixture("print_nocolumn"));
        DataSet funkce;
        funkce.setConnection(&database);
        bool failed = false;
        try {
            SpustPrehled(folder.path(), funkce,
                         {u"Akce_Sestava02"_s, u"T"_s, QString(), QString(), QString(), QDate(2024, 1, 31)},
                         {});
        } catch (const DataError&) {
            failed = true;
        }
        QVERIFY(failed);
        QVERIFY(!funkce.isOpen());
        const QStringList lines = spyLines(m_spyFile);
        // The single line is the preview's preparation; a report would have added a second one, as
        // in overviewArguments.
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].startsWith(u"PripravNahled|"_s), qPrintable(lines[0]));
        // Qt returns null here when no override cursor is set, so a busy cursor left behind by the
        // failed query would show.
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // An action name outside the six reports raises std::invalid_argument. The program folder is
    // left empty, so the refusal does not depend on a module or template, and the data set is not
    // left open.
    void notAReportAction()
    {
        ProgramFolder folder;
        Database database;
        database.open(fixture("print_basic"));
        DataSet funkce;
        funkce.setConnection(&database);
        QVERIFY_THROWS_EXCEPTION(
            std::invalid_argument,
            SpustPrehled(folder.path(), funkce,
                         {u"Akce_Sestava07"_s, u"T"_s, QString(), QString(), QString(), QDate(2024, 1, 31)},
                         {}));
        QVERIFY(!funkce.isOpen());
    }

private:
    // Holds the spy's output and the saved PDFs for the whole run, and is deleted with the test
    // object.
    QTemporaryDir m_scratch;
    QString m_spyFile;
    // Kept in the class, so the numbering goes on from one data row to the next.
    int m_saves = 0;
};

// The class is declared in a .cpp file, so its generated meta-object code has to be included
// below.
QTEST_MAIN(TestReportsCalls)
#include "TestReportsCalls.moc"
