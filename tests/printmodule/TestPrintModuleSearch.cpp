// The print module's search dialog (Hledat) over a test database, driven as a user would.

#include "PrintTestSupport.h"
#include "TiskovyModul.h"
#include "Tp07.h"
#include "Tp07DataSetAdapter.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace printtest;
using namespace Qt::StringLiterals;

namespace {

struct Search
{
    Search() = default;
    Search(const char* text, const char* column = "", bool matchCase = false, bool matchDiacritics = false,
           bool fromStart = true)
        : text(QString::fromUtf8(text)), column(QString::fromUtf8(column)), matchCase(matchCase),
          matchDiacritics(matchDiacritics), fromStart(fromStart)
    {}

    QString text;
    QString column; ///< empty: all columns
    bool matchCase = false;
    bool matchDiacritics = false;
    bool fromStart = true;
};

struct Outcome
{
    QString dialogTitle;
    QStringList buttons;
    QString result;  ///< the dialog's result line after the search
    QString boxText; ///< a message box the search showed
    QString boxTitle;
    Qt::TextFormat boxFormat = Qt::AutoText;
    bool closed = false;
};

/// Opens the module's search on the data set, runs one search and closes the dialog.
Outcome runSearch(const char* moduleFile, Tp07DataSet& data, const Search& search)
{
    Outcome out;
    ModalSteps steps({
        {named(QStringLiteral("Tp07_Hledani")),
         [&](QWidget* dialog) {
             out.dialogTitle = dialog->windowTitle();
             for (const char* name : {"Tl_OdZacatku", "Tl_Dalsi", "Tl_Zavrit"})
                 out.buttons << dialog->findChild<QPushButton*>(QString::fromLatin1(name))->text();
             dialog->findChild<QLineEdit*>(QStringLiteral("Ed_HledanyText"))->setText(search.text);
             auto* column = dialog->findChild<QComboBox*>(QStringLiteral("Cb_Sloupec"));
             if (!search.column.isEmpty())
                 column->setCurrentIndex(column->findText(search.column));
             dialog->findChild<QCheckBox*>(QStringLiteral("Chb_VelikostPismen"))
                 ->setChecked(search.matchCase);
             dialog->findChild<QCheckBox*>(QStringLiteral("Chb_Diakritika"))
                 ->setChecked(search.matchDiacritics);
             auto* button = dialog->findChild<QPushButton*>(search.fromStart ? QStringLiteral("Tl_OdZacatku")
                                                                             : QStringLiteral("Tl_Dalsi"));
             QTimer::singleShot(0, dialog, [&out, dialog, button] {
                 QTest::mouseClick(button, Qt::LeftButton);
                 out.result = dialog->findChild<QLabel*>(QStringLiteral("La_Vysledek"))->text();
                 dialog->findChild<QPushButton*>(QStringLiteral("Tl_Zavrit"))->click();
                 out.closed = true;
             });
         }},
        {[](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; },
         [&](QWidget* w) {
             auto* box = qobject_cast<QMessageBox*>(w);
             out.boxText = box->text();
             out.boxTitle = box->windowTitle();
             out.boxFormat = box->textFormat();
             box->button(QMessageBox::Ok)->click();
         }},
    });
    // Loaded as the application loads it, so on the program's Clock.
    const TiskovyModul module(binDir() + QString::fromLatin1(moduleFile));
    if (const auto hledat = module.entry<Tp07Hledat>("Hledat"))
        hledat(qApp, &data);
    return out;
}

} // namespace

Q_DECLARE_METATYPE(Search)

class TestPrintModuleSearch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Slovak, QLocale::Slovakia));
        QApplication::setApplicationDisplayName(QStringLiteral("Omnira - kontrolník"));
    }

    // Records in the data set's order: 1 Počítač, 2 Vŕtačka príklepová (Bosch), 3 Rýchlovarná
    // kanvica, 4 Kopírka, 5 Predlžovací kábel, 6 Zváračka, 7 Uhlová brúska (Bosch).
    void search_data()
    {
        QTest::addColumn<Search>("search");
        QTest::addColumn<int>("startAt");
        QTest::addColumn<int>("expected"); // -1: not found

        QTest::newRow("plain letters find the diacritics") << Search("vrtacka") << 5 << 2;
        QTest::newRow("from the first record") << Search("bosch") << 7 << 2;
        QTest::newRow("next passes the current record") << Search("bosch", "", false, false, false) << 2 << 7;
        QTest::newRow("next from before the first hit") << Search("bosch", "", false, false, false) << 1 << 2;
        QTest::newRow("next after the last hit") << Search("bosch", "", false, false, false) << 7 << -1;
        QTest::newRow("part of a value in another column") << Search("kancel") << 4 << 1;
        QTest::newRow("one column only, not there") << Search("kancel", "Nazev") << 4 << -1;
        QTest::newRow("one column only, there") << Search("kancel", "Mistnost") << 4 << 1;
        QTest::newRow("letter case kept, wrong case") << Search("vŕtačka", "", true) << 1 << -1;
        QTest::newRow("letter case kept, right case") << Search("Vŕtačka", "", true) << 1 << 2;
        QTest::newRow("diacritics kept, without them") << Search("kopirka", "", false, true) << 1 << -1;
        QTest::newRow("diacritics kept, with them") << Search("KOPÍRKA", "", false, true) << 1 << 4;
        QTest::newRow("nothing like it") << Search("chladnička") << 3 << -1;
    }

    void search()
    {
        QFETCH(Search, search);
        QFETCH(int, startAt);
        QFETCH(int, expected);
        OpenData data(fixture("print_basic"), QueryAll);
        data.dataSet.setRecNo(startAt);
        Tp07DataSetAdapter adapter(data.dataSet);
        QSignalSpy moved(&data.dataSet, &DataSet::dataChange);

        const Outcome out = runSearch("TP07_SLOV.so", adapter, search);
        QVERIFY(out.closed);
        if (expected > 0) {
            QCOMPARE(data.dataSet.recNo(), expected);
            QVERIFY(moved.count() >= 1);
            QCOMPARE(out.result, QStringLiteral("Nájdený záznam č. %1.").arg(expected));
            QVERIFY(out.boxText.isEmpty());
        } else {
            QCOMPARE(data.dataSet.recNo(), startAt);
            QCOMPARE(out.boxTitle, QStringLiteral("Tlačový modul"));
            QCOMPARE(out.boxText, QStringLiteral("Hľadaný text \"%1\" sa nenašiel.").arg(search.text));
            QVERIFY(out.result.isEmpty());
        }
    }

    void languages_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QString>("notFound");

        QTest::newRow("TP07.so, Czech")
            << "TP07.so" << u"Hledat"_s << QStringList{u"Hledat od začátku"_s, u"Hledat další"_s, u"Zavřít"_s}
            << "Hledaný text \"<b>xyz</b> &amp;\" nebyl nalezen.";
        QTest::newRow("TP07_SLOV.so, Slovak")
            << "TP07_SLOV.so" << u"Hľadať"_s
            << QStringList{u"Hľadať od začiatku"_s, u"Hľadať ďalej"_s, u"Zavrieť"_s}
            << "Hľadaný text \"<b>xyz</b> &amp;\" sa nenašiel.";
    }

    void languages()
    {
        QFETCH(QString, module);
        QFETCH(QString, title);
        QFETCH(QStringList, buttons);
        QFETCH(QString, notFound);
        OpenData data(fixture("print_basic"), QueryAll);
        Tp07DataSetAdapter adapter(data.dataSet);
        // What the user typed is repeated as typed, markup and all.
        const Outcome out = runSearch(module.toLatin1().constData(), adapter, Search("<b>xyz</b> &amp;"));
        QCOMPARE(out.dialogTitle, title);
        QCOMPARE(out.buttons, buttons);
        QCOMPARE(out.boxText, notFound);
        QCOMPARE(out.boxFormat, Qt::PlainText);
    }

    // A read error part way through the data is reported by the module, and the record stays.
    void readError()
    {
        OpenData data(fixture("print_basic"), QueryAll);
        data.dataSet.setRecNo(3);
        Tp07DataSetAdapter adapter(data.dataSet);
        WatchedDataSet failing(adapter, 30);
        const Outcome out = runSearch("TP07.so", failing, Search("chladnička"));
        QVERIFY(out.closed);
        QCOMPARE(out.boxText, QStringLiteral("Při čtení dat nastala chyba: Stránka 7 súboru je poškodená."));
        QCOMPARE(data.dataSet.recNo(), 3);
    }

    void longSearch_data()
    {
        QTest::addColumn<qint64>("readMs");
        QTest::addColumn<bool>("progressShown");

        QTest::newRow("quick: searched to the end without a progress box") << qint64(0) << false;
        QTest::newRow("slow: the progress box shows and stops the search") << qint64(1) << true;
    }

    // A search that takes long shows its progress and can be stopped; the record stays. How long
    // it takes is counted on the program's clock, on which each read takes readMs.
    void longSearch()
    {
        QFETCH(qint64, readMs);
        QFETCH(bool, progressShown);
        QTemporaryDir dir;
        const QString database = dir.filePath(u"long.mdb"_s);
        QCOMPARE(QProcess::execute(QStringLiteral(MDBGEN_EXECUTABLE),
                                   {u"--demo"_s, database, u"--rows"_s, u"3000"_s, u"--seed"_s, u"3"_s}),
                 0);
        OpenData data(database, u"SELECT * FROM TerminyMereni"_s);
        data.dataSet.setRecNo(10);
        Tp07DataSetAdapter adapter(data.dataSet);
        PinnedClock clock(QDateTime(QDate(2024, 3, 5), QTime(12, 0), Qt::UTC));
        WatchedDataSet watched(adapter);
        watched.setReadTime(&clock, readMs);
        const qint64 everything = qint64(adapter.recordCount()) * adapter.fieldCount();

        // Stopped the moment the progress box shows, as a user would.
        qint64 stoppedAt = -1;
        watched.setWatch([&](qint64 reads) {
            if (stoppedAt < 0) {
                if (auto* progress = qobject_cast<QProgressDialog*>(visibleWindow(u"Tp07_HledaniPrubeh"_s))) {
                    stoppedAt = reads;
                    progress->cancel();
                }
            }
        });
        const Outcome out = runSearch("TP07_SLOV.so", watched, Search("nikde nič také"));
        QVERIFY(out.closed);
        QCOMPARE(stoppedAt >= 0, progressShown);
        if (progressShown) {
            // Shown at the first look at the clock, a second into the search; the search stops at
            // the next look, 256 records later.
            const qint64 perRecord = adapter.fieldCount();
            QVERIFY2(stoppedAt > 0 && stoppedAt <= 256 * perRecord + 1,
                     qPrintable(QString::number(stoppedAt)));
            QVERIFY2(watched.reads() <= stoppedAt + 256 * perRecord,
                     qPrintable(QString::number(watched.reads())));
            QVERIFY(watched.reads() < everything);
            QCOMPARE(out.boxText, QString());
        } else {
            QCOMPARE(watched.reads(), everything);
            QCOMPARE(out.boxText, u"Hľadaný text \"nikde nič také\" sa nenašiel."_s);
        }
        QCOMPARE(data.dataSet.recNo(), 10);
    }

    // Searching an empty data set finds nothing and says so.
    void emptyDataSet()
    {
        OpenData data(fixture("print_basic"),
                      QStringLiteral("SELECT * FROM TerminyMereni WHERE TerminPristiRev < #1900-01-01#"));
        Tp07DataSetAdapter adapter(data.dataSet);
        const Outcome out = runSearch("TP07_SLOV.so", adapter, Search("a"));
        QCOMPARE(out.boxText, QStringLiteral("Hľadaný text \"a\" sa nenašiel."));
        QCOMPARE(data.dataSet.recNo(), -1);
    }
};

QTEST_MAIN(TestPrintModuleSearch)
#include "TestPrintModuleSearch.moc"
