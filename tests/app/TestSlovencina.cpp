// The program speaks Slovak on a system in another language: run with LANG=C, it shows Qt's own
// dialogs, the formats of dates and the reasons the system gives for a failure in Slovak.

#include "Aplikace.h"
#include "Dialogy.h"
#include "ExportFile.h"
#include "ModalDriver.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

namespace {

// Takes a copy, since remove() changes the string in place. Qt marks the shortcut letter of a
// label with "&", which would otherwise get into the comparison.
QString bezMnemotechniky(QString text)
{
    return text.remove(QLatin1Char('&'));
}

// Push buttons only, so check boxes and tool buttons are left out. The sorting makes the result
// independent of the order of the buttons; it goes by character code, which puts "Áno" after "Nie"
// and "Zrušiť".
QStringList textyTlacitok(const QWidget* okno)
{
    QStringList texty;
    for (const QAbstractButton* tlacitko : okno->findChildren<QAbstractButton*>())
        if (qobject_cast<const QPushButton*>(tlacitko))
            texty << bezMnemotechniky(tlacitko->text());
    texty.sort();
    return texty;
}

} // namespace

class TestSlovencina : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void formaty();
    void tlacidlaSprav_data();
    void tlacidlaSprav();
    void suborovyDialog();
    void tlacovyDialog();
    void chybaSystemu_data();
    void chybaSystemu();
};

// When this fails, Qt Test does not run the other tests. An unset LANG fails as well, because
// qgetenv then returns an empty array.
void TestSlovencina::initTestCase()
{
    // What the test is about: the process itself runs in another language.
    QCOMPARE(qgetenv("LANG"), QByteArray("C"));
}

void TestSlovencina::formaty()
{
    QCOMPARE(QLocale().name(), QStringLiteral("sk_SK"));
    // The file dialog's columns ask the system's locale, not the program's default.
    QCOMPARE(QLocale::system().name(), QStringLiteral("sk_SK"));
    QCOMPARE(QLocale::system().toString(QDate(2026, 1, 16), QLocale::ShortFormat),
             QStringLiteral("16. 1. 2026"));
    // The thousands are separated by a no-break space (U+00A0), not an ordinary one, and the
    // decimals by a comma.
    QCOMPARE(QLocale::system().toString(1234.5, 'f', 1), QStringLiteral("1\u00A0234,5"));
}

void TestSlovencina::tlacidlaSprav_data()
{
    // 0 chooses ZobrazInfo; other values are passed to PolozDotaz as the kind of question. The
    // expected labels have to be in the order textyTlacitok sorts them.
    QTest::addColumn<int>("druh");
    QTest::addColumn<QStringList>("tlacidla");
    QTest::newRow("Yes/No") << 1 << QStringList{u"Nie"_qs, u"Áno"_qs};
    QTest::newRow("Yes/No/Cancel") << 3 << QStringList{u"Nie"_qs, u"Zrušiť"_qs, u"Áno"_qs};
    QTest::newRow("information") << 0 << QStringList{u"OK"_qs};
}

void TestSlovencina::tlacidlaSprav()
{
    QFETCH(int, druh);
    QFETCH(QStringList, tlacidla);
    QStringList videne;
    // Both calls below wait until their window is closed, so the driver has to exist before them;
    // it reads the buttons and closes the window.
    ModalDriver driver([&](QWidget* okno) {
        videne = textyTlacitok(okno);
        okno->close();
    });
    if (druh == 0)
        ZobrazInfo(QStringLiteral("Text"));
    else
        PolozDotaz(QString(), QStringLiteral("Otázka"), std::uint8_t(druh));
    // Checked first, so a window that never came is not reported as wrong labels.
    QVERIFY(driver.handled());
    QCOMPARE(videne, tlacidla);
}

// The export's save dialog (Qt's own, as the export command uses it).
void TestSlovencina::suborovyDialog()
{
    // A folder of its own, so the listing below has exactly one row.
    QTemporaryDir slozka;
    QFile subor(slozka.filePath(QStringLiteral("zaloha.xml")));
    QVERIFY(subor.open(QIODevice::WriteOnly));
    subor.write(QByteArray(2048, 'x'));
    subor.close();
    // setFileTime needs an open file. Append keeps the 2048 bytes, and the time is set after the
    // writing because a write would change it again.
    QVERIFY(subor.open(QIODevice::Append));
    QVERIFY(
        subor.setFileTime(QDateTime(QDate(2026, 1, 16), QTime(10, 31)), QFileDevice::FileModificationTime));
    subor.close();

    QFileDialog dialog;
    // Only Qt's own dialog has the child widgets and the file model that are looked up below by
    // type and object name.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDirectory(slozka.path());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* model = dialog.findChild<QFileSystemModel*>();
    QVERIFY(model);
    const QModelIndex koren = model->index(slozka.path());
    // The model reads the folder in the background, so the row count is retried until the file
    // appears.
    QTRY_COMPARE(model->rowCount(koren), 1);

    QCOMPARE(dialog.windowTitle(), QStringLiteral("Uložiť ako"));
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("fileNameLabel"))->text(),
             QStringLiteral("&Názov súboru:"));
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"))->text(), QStringLiteral("Hľadať v:"));
    auto* tlacidla = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QCOMPARE(bezMnemotechniky(tlacidla->button(QDialogButtonBox::Save)->text()), QStringLiteral("Uložiť"));
    QCOMPARE(tlacidla->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Zrušiť"));
    QStringList stlpce;
    for (int i = 0; i < model->columnCount(); ++i)
        stlpce << model->headerData(i, Qt::Horizontal).toString();
    QCOMPARE(stlpce, (QStringList{u"Názov"_qs, u"Veľkosť"_qs, u"Typ"_qs, u"Dátum úpravy"_qs}));
    const QModelIndex riadok = model->index(0, 0, koren);
    QCOMPARE(riadok.siblingAtColumn(3).data().toString(), QStringLiteral("16. 1. 2026 10:31"));
    // 2048 bytes are 2 KiB, shown with a decimal comma.
    QCOMPARE(riadok.siblingAtColumn(1).data().toString(), QStringLiteral("2,00 KiB"));
    dialog.reject();
}

void TestSlovencina::tlacovyDialog()
{
    QPrinter tlaciaren;
    QPrintDialog dialog(&tlaciaren);
    // Shown without exec(), so the test goes on while the dialog is open and needs no ModalDriver.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Tlačiť"));
    const QStringList tlacidla = textyTlacitok(&dialog);
    QVERIFY2(tlacidla.contains(QStringLiteral("Tlačiť")) && tlacidla.contains(QStringLiteral("Zrušiť")),
             qPrintable(tlacidla.join(u'|')));
    // The parts Qt's Slovak catalog lacks.
    QStringList texty;
    for (const QAbstractButton* b : dialog.findChildren<QAbstractButton*>())
        texty << b->text();
    for (const QLabel* l : dialog.findChildren<QLabel*>())
        texty << l->text();
    // contains() compares whole entries, so only a label or button that has exactly this text
    // fails the test.
    for (const QString& anglicky : {u"Double Sided Printing"_qs, u"Pages"_qs, u"Page Set:"_qs, u"Cancel"_qs})
        QVERIFY2(!texty.contains(anglicky), qPrintable(anglicky));
    dialog.reject();
}

void TestSlovencina::chybaSystemu_data()
{
    QTest::addColumn<QString>("cesta");
    QTest::addColumn<QString>("dovod");
    QTest::newRow("a folder that does not exist")
        << u"/nonexistent-folder/export.xml"_qs << u"Neexistuje taký súbor alebo priečinok"_qs;
    // The file /etc/hostname stands in the place of a folder, so the row needs it to exist as an
    // ordinary file.
    QTest::newRow("a file for a folder")
        << u"/etc/hostname/export.xml"_qs << u"Súčasť cesty nie je priečinok"_qs;
    QTest::newRow("a folder for the file") << u"/tmp"_qs << u"Je to priečinok"_qs;
}

void TestSlovencina::chybaSystemu()
{
    QFETCH(QString, cesta);
    QFETCH(QString, dovod);
    ExportFile subor(cesta);
    QVERIFY(!subor.open());
    // The message joins the path and the system's reason. arg() with two values fills both places
    // in one pass, so a "%" in the path would not be taken for a placeholder.
    QCOMPARE(subor.errorString(), QStringLiteral("Súbor „%1“ sa nepodarilo vytvoriť: %2").arg(cesta, dovod));
}

int main(int argc, char* argv[])
{
    // A main of its own instead of QTEST_MAIN, which would create a plain QApplication: the tests
    // need Aplikace, and it has to exist before widgets are made.
    Aplikace app(argc, argv);
    TestSlovencina test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestSlovencina.moc"
