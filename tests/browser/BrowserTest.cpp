/*
 * Builds the shared environment of the browser tests and keeps one window at a time: a host on a
 * fixture database first, then the window that refers to it, shown and waited for. Teardown goes
 * the other way round, and the two queries read the window that otevri() opened.
 */
#include "BrowserTest.h"

#include "DBGrid.h"
#include "ModalCapture.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QTest>

QString fixture(const char* name)
{
    return QStringLiteral(KONTROLNIK_FIXTURE_DIR "/") + QLatin1String(name) + QStringLiteral(".mdb");
}

void BrowserTest::pripravProstredi()
{
    QLocale::setDefault(QLocale(QLocale::Slovak, QLocale::Slovakia));
    QApplication::setApplicationName(QStringLiteral("Omnira - kontrolník"));
    // The program makes the free Tahoma face known the same way.
    for (const char* pismo : {"tahoma.ttf", "tahomabd.ttf"}) {
        const QString cesta = QStringLiteral("/usr/share/wine/fonts/") + QLatin1String(pismo);
        if (QFileInfo::exists(cesta))
            QFontDatabase::addApplicationFont(cesta);
    }
}

bool BrowserTest::otevri(const char* name, bool activate)
{
    m_host = std::make_unique<TestHost>(fixture(name));
    {
        // The capture has to exist before the window is built: an error box raised in the
        // constructor waits in its own event loop until the capture's timer closes it.
        ModalCapture chyba;
        m_okno = std::make_unique<TZobrazeniDat>(*m_host);
        if (chyba.seen())
            m_chybaPriOtevreni = chyba.text;
    }
    m_okno->show();
    if (!QTest::qWaitForWindowExposed(m_okno.get()))
        return false;
    if (activate) {
        m_okno->activateWindow();
        return QTest::qWaitForWindowActive(m_okno.get());
    }
    return true;
}

void BrowserTest::zavri()
{
    // The window was built on a reference to the host, so it has to go first.
    m_okno.reset();
    m_host.reset();
    m_chybaPriOtevreni.clear();
}

QList<bool> BrowserTest::navigationStates() const
{
    return {m_okno->Akce_NaZacatek->isEnabled(), m_okno->Akce_Vzad->isEnabled(),
            m_okno->Akce_Vpred->isEnabled(), m_okno->Akce_NaKonec->isEnabled()};
}

bool BrowserTest::indicatorOn(int row) const
{
    return !m_okno->DBGrid1->model()->headerData(row, Qt::Vertical, Qt::DecorationRole).isNull();
}
