// Text from the database is shown exactly as stored: markup and entities as written, never
// interpreted; a long value never covers another text; a note of any length whole.

#include "AppTestSupport.h"

#include "DataSet.h"
#include "DataSetModel.h"
#include "ProhlizecHost.h"
#include "TZobrazeniDat.h"
#include "ValueLabel.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>

namespace {

const QString Markup = QStringLiteral("Kováč & syn <b>s.r.o.</b>");
const QString Entities = QStringLiteral("&lt;30.1.2024&gt;");
const QString MakerMarkup =
    QStringLiteral("&lt;Novák&gt; <a href=\"https://example.sk\">revízie</a> <img src=\"x.png\">");
const QString LongName =
    QStringLiteral("Predlžovací kábel 5 m s ochranným kontaktom, IP44, gumený H07RN-F 3G1,5 – "
                   "dielňa <u>údržby</u> & sklad");
/// The note of the first record of app_znacky: 70,200 characters.
const QString LongNote = QStringLiteral("Poznámka <i>č.</i> & ďalej; ").repeated(2600);

/// What a tooltip shows: Qt takes a text that looks like rich text as rich text.
QString shownByToolTip(const QString& toolTip)
{
    if (!Qt::mightBeRichText(toolTip))
        return toolTip;
    QTextDocument document;
    document.setHtml(toolTip);
    QString shown = document.toPlainText();
    // A table (a long value's) stands on a line of its own.
    if (toolTip.startsWith(u"<table"_qs) && shown.startsWith(u'\n') && shown.endsWith(u'\n'))
        shown = shown.mid(1).chopped(1);
    return shown;
}

/// A value label drawn beside the same text drawn by a plain-text QLabel of the same size.
bool drawnAsPlainText(QLabel* label)
{
    QLabel reference;
    reference.setTextFormat(Qt::PlainText);
    reference.setText(label->text());
    reference.setFont(label->font());
    reference.setAlignment(label->alignment());
    // The value label is drawn on the window's white body.
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, Qt::white);
    reference.setPalette(palette);
    reference.setAutoFillBackground(true);
    reference.resize(label->size());
    return label->grab().toImage().convertToFormat(QImage::Format_RGB32) ==
           reference.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestDatabaseText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initAppTest(); }
    void overviewShowsMarkupAsWritten();
    void longValuesNeverCoverOtherTexts_data();
    void longValuesNeverCoverOtherTexts();
    void browserShowsValuesWhole();
    void reportsFromAFolderNamedInCyrillic();
};

void TestDatabaseText::overviewShowsMarkupAsWritten()
{
    ProgramFolder folder("app_znacky");
    QVERIFY(folder.ok);
    THlavni window(folder.path());
    window.FormCreate();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const std::pair<QLabel*, QString> values[] = {{window.La_Majitel, Markup},
                                                  {window.La_PosledniAktualizace, Entities},
                                                  {window.La_RevizeVyhotovil, MakerMarkup}};
    for (const auto& [label, stored] : values) {
        QCOMPARE(label->text(), stored);
        QCOMPARE(label->textFormat(), Qt::PlainText);
        auto* value = qobject_cast<ValueLabel*>(label);
        QVERIFY(value);
        QCOMPARE(value->shownText(), stored);
        QVERIFY2(drawnAsPlainText(label), qPrintable(label->objectName()));
        QCOMPARE(shownByToolTip(label->toolTip()), label->toolTip().isEmpty() ? QString() : stored);
    }
}

void TestDatabaseText::longValuesNeverCoverOtherTexts_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<bool>("shortened");
    QTest::newRow("markup, grown within the row") << QStringLiteral("app_znacky") << false;
    // 163, 88 and 133 characters: owner, export date, maker.
    QTest::newRow("long values") << QStringLiteral("app_dlhe") << true;
}

// Each value stays in the free width of its row: it overlaps no caption, line, mark or other
// value, and stays inside the window; what does not fit ends in "…" and the tooltip shows it whole.
void TestDatabaseText::longValuesNeverCoverOtherTexts()
{
    QFETCH(QString, fixture);
    QFETCH(bool, shortened);
    ProgramFolder folder(qPrintable(fixture));
    QVERIFY(folder.ok);
    Database database;
    database.open(folder.databasePath());
    DataSet settings;
    settings.setConnection(&database);
    settings.setCommandText(QStringLiteral("SELECT * FROM IniTable"));
    settings.open();
    QHash<QString, QString> stored;
    for (settings.first(); !settings.eof(); settings.next())
        stored.insert(settings.textByName(QStringLiteral("Klic")),
                      settings.textByName(QStringLiteral("Hodnota")));

    THlavni window(folder.path());
    window.FormCreate();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const std::pair<QLabel*, QString> values[] = {
        {window.La_Majitel, stored.value(QStringLiteral("Firma"))},
        {window.La_PosledniAktualizace, stored.value(QStringLiteral("DatumExportuDB"))},
        {window.La_RevizeVyhotovil, stored.value(QStringLiteral("Nazev"))}};
    const QList<QWidget*> others = window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (const auto& [label, value] : values) {
        const QRect r = label->geometry();
        QVERIFY2(window.rect().contains(r), qPrintable(label->objectName()));
        for (QWidget* other : others) {
            if (other != label && other->isVisible())
                QVERIFY2(!r.intersects(other->geometry()),
                         qPrintable(label->objectName() + u" covers "_qs + other->objectName()));
        }
        QCOMPARE(label->text(), value);
        const QString shown = qobject_cast<ValueLabel*>(label)->shownText();
        if (shortened) {
            QVERIFY2(shown.endsWith(QChar(0x2026)) && value.startsWith(shown.chopped(1)), qPrintable(shown));
            QCOMPARE(shownByToolTip(label->toolTip()), value);
        } else {
            QCOMPARE(shown, value);
        }
        // Grown only as far as the text needs.
        const int needed = label->fontMetrics().horizontalAdvance(value) + 2;
        const QRect designed = label->property("navrhovaGeometrie").toRect();
        QVERIFY(r.width() <= std::max(needed, designed.width()));
        QCOMPARE(r.width() >= needed, !shortened);
    }
}

// A note of 70,200 characters whole in the form's edit, the record listing and the table; markup
// as written in edits and cells; a value too wide for its cell whole in the cell's tooltip.
void TestDatabaseText::browserShowsValuesWhole()
{
    ProgramFolder folder("app_znacky");
    QVERIFY(folder.ok);
    THlavni window(folder.path());
    window.FormCreate();
    TZobrazeniDat browser(window, &window);
    browser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&browser));

    QCOMPARE(browser.Ed_Nazev->text(), Markup);
    QCOMPARE(browser.Ed_Typ->text(), QStringLiteral("&lt;Novák&gt;"));
    QCOMPARE(browser.Ed_Poznamka->text().size(), LongNote.size());
    QCOMPARE(browser.Ed_Poznamka->text(), LongNote);
    QCOMPARE(shownByToolTip(browser.Ed_Poznamka->toolTip()).size(), 2001); // the first 2,000 and "…"

    const QString listing = browser.TextVypisuZaznamu();
    QVERIFY(listing.contains(QStringLiteral("\r\nPoznámka: ") + LongNote + QStringLiteral("\r\n")));
    QString windowText;
    ModalDriver driver([&](QWidget* w) {
        if (auto* memo = w->findChild<QPlainTextEdit*>())
            windowText = memo->toPlainText();
        w->close();
    });
    browser.Akce_VypisZaznamu->trigger();
    QVERIFY(driver.handled());
    QVERIFY(windowText.contains(QStringLiteral("\nPoznámka: ") + LongNote + QStringLiteral("\n")));

    browser.Akce_Prepinac->trigger();
    auto* grid = browser.findChild<QTableView*>(QStringLiteral("DBGrid1"));
    QVERIFY(grid);
    auto* model = grid->model();
    int nazev = -1, poznamka = -1;
    for (int c = 0; c < model->columnCount(); ++c) {
        const QString title = model->headerData(c, Qt::Horizontal).toString();
        if (title == u"Nazev"_qs)
            nazev = c;
        if (title == u"Poznamka"_qs)
            poznamka = c;
    }
    QVERIFY(nazev >= 0 && poznamka >= 0);
    QCOMPARE(model->index(0, nazev).data().toString(), Markup);
    QCOMPARE(model->index(0, poznamka).data().toString(), LongNote);

    // The long name's cell, narrower than its text, says it all in its tooltip.
    QCoreApplication::processEvents();
    const QRect cell = grid->visualRect(model->index(1, nazev));
    QVERIFY(!cell.isEmpty());
    QVERIFY(grid->fontMetrics().horizontalAdvance(LongName) > cell.width());
    QHelpEvent help(QEvent::ToolTip, cell.center(), grid->viewport()->mapToGlobal(cell.center()));
    QCoreApplication::sendEvent(grid->viewport(), &help);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(shownByToolTip(QToolTip::text()), LongName);
    QToolTip::hideText();
}

// A program folder whose name Windows-1250 cannot write: the reports and the browser's table print
// find their templates, and a report saved as PDF from its preview shows the stored values as
// written.
void TestDatabaseText::reportsFromAFolderNamedInCyrillic()
{
    QTemporaryDir base;
    const QString folder = base.filePath(u"Программа Ревизии"_qs) + u'/';
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(
        QFile::copy(QStringLiteral(KONTROLNIK_FIXTURE_DIR "/app_znacky.mdb"), folder + u"Kontrolnik.mdb"_qs));
    QVERIFY(copyPrintModule(folder));
    const QString pdf = folder + u"Отчёт.pdf"_qs;

    THlavni window(folder);
    window.FormCreate();
    QStringList seen; // every modal window, by its object name (a message box by its text)
    // The preview is asked to save a PDF once, and closed only after the save dialog. Under load the
    // poll can see the preview again before the save command has opened its dialog, or after a
    // close that waits for the preview's work aside to end: each counts once.
    enum class Preview { SavePdf, Saving, Close, Closing } preview = Preview::SavePdf;
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            seen << box->text();
            box->close();
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            seen << dialog->objectName();
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(pdf);
            dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))
                ->button(QDialogButtonBox::Save)
                ->click();
            preview = Preview::Close;
        } else if (modal->objectName() == u"Tp07_Nahled"_qs && preview == Preview::SavePdf) {
            seen << modal->objectName();
            preview = Preview::Saving;
            QTimer::singleShot(0, modal->findChild<QAction*>(QStringLiteral("Akce_UlozitPdf")),
                               &QAction::trigger);
        } else if (modal->objectName() == u"Tp07_Nahled"_qs && preview == Preview::Close) {
            seen << modal->objectName();
            preview = Preview::Closing;
            modal->close();
        } else if (modal->objectName() == u"Tp07_Nahled"_qs && preview == Preview::Closing) {
            modal->close();
        }
    });
    poll.start();

    window.Akce_Sestava01->trigger();
    QCOMPARE(seen, (QStringList{u"Tp07_Nahled"_qs, u"Tp07_UlozitDialog"_qs, u"Tp07_Nahled"_qs}));
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    QVERIFY(pdftotext.waitForFinished(60000));
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified();
    for (const QString& expected : {u"Celkový prehľad spotrebičov"_qs, u"Majiteľ spotrebičov: "_qs + Markup,
                                    u"Dátum exportu databázy: "_qs + Entities, Markup, u"&lt;Novák&gt;"_qs})
        QVERIFY2(text.contains(expected), qPrintable(expected + u"\n---\n"_qs + text.left(600)));

    // The browser's table print: its template in Ses of the same folder.
    seen.clear();
    preview = Preview::Close;
    {
        TZobrazeniDat browser(window, &window);
        browser.Akce_TiskTabulky->trigger();
    }
    QCOMPARE(seen, QStringList{u"Tp07_Nahled"_qs});
}

QTEST_MAIN(TestDatabaseText)
#include "TestDatabaseText.moc"
