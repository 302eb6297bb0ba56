// Opening an address on the desktop (help pages, the about box's home page) where no browser can
// be started: the user is told the address, which is also put on the clipboard. The desktop's
// opener xdg-open is played by scripts on PATH.

#include "Dialogy.h"
#include "ModalDriver.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

class TestOtvarac : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_path = qgetenv("PATH"); }
    void cleanup() { qputenv("PATH", m_path); }
    void bezPrehliadaca_data();
    void bezPrehliadaca();

private:
    QByteArray m_path;
};

void TestOtvarac::bezPrehliadaca_data()
{
    QTest::addColumn<QString>("skript"); // xdg-open's body; empty: no xdg-open on PATH
    QTest::addColumn<bool>("prijate");
    QTest::addColumn<bool>("sprava");
    // xdg-open's status 3: "a required tool could not be found", its answer without a browser.
    QTest::newRow("no browser") << u"exit 3"_qs << true << true;
    QTest::newRow("the handler failed") << u"exit 4"_qs << true << true;
    QTest::newRow("opened") << u"exit 0"_qs << true << false;
    QTest::newRow("no xdg-open") << QString() << false << true;
}

void TestOtvarac::bezPrehliadaca()
{
    QFETCH(QString, skript);
    QFETCH(bool, prijate);
    QFETCH(bool, sprava);
    QTemporaryDir bin;
    const QString hotovo = bin.filePath(QStringLiteral("hotovo"));
    if (!skript.isEmpty()) {
        QFile xdgOpen(bin.filePath(QStringLiteral("xdg-open")));
        QVERIFY(xdgOpen.open(QIODevice::WriteOnly));
        xdgOpen.write(QStringLiteral("#!/bin/sh\necho \"$1\" > '%1'\n%2\n").arg(hotovo, skript).toUtf8());
        xdgOpen.close();
        QVERIFY(xdgOpen.setPermissions(xdgOpen.permissions() | QFile::ExeOwner));
    }
    qputenv("PATH", QFile::encodeName(bin.path()));
    QGuiApplication::clipboard()->clear();

    const QString adresa =
        QStringLiteral("https://www.kontrolnik.example/help/kontrolnik/index.php?STRANA=page0200");
    QString videne;
    ModalDriver driver([&](QWidget* okno) {
        if (auto* box = qobject_cast<QMessageBox*>(okno))
            videne = box->text();
        okno->close();
    });
    QCOMPARE(OtevriDokument(adresa, QString()), prijate);
    if (!skript.isEmpty()) {
        // The script's shell creates the file before it writes the address: wait for the address.
        const auto predane = [&hotovo] {
            QFile subor(hotovo);
            return subor.open(QIODevice::ReadOnly) ? subor.readAll().trimmed() : QByteArray();
        };
        QTRY_COMPARE(predane(), adresa.toUtf8());
    }
    if (sprava) {
        QTRY_VERIFY(driver.handled());
        QCOMPARE(videne,
                 QStringLiteral("Adresu sa nepodarilo otvoriť: nedal sa spustiť webový prehliadač ani iný "
                                "program, ktorý ju otvára.\nOtvorte ju, prosím, ručne:\n\n") +
                     adresa + QStringLiteral("\n\nAdresa je skopírovaná do schránky."));
        QCOMPARE(QGuiApplication::clipboard()->text(), adresa);
    } else {
        QTest::qWait(300);
        QVERIFY(!driver.handled());
    }
}

QTEST_MAIN(TestOtvarac)
#include "TestOtvarac.moc"
