#pragma once

#include "TZobrazeniDat.h"
#include "TestHost.h"

#include <QList>
#include <QObject>
#include <QString>
#include <memory>

/// A test database of tests/fixtures, written by mdbgen at build time.
QString fixture(const char* name);

/// What every browser test shares: the Slovak locale, the application title and the program's
/// Tahoma face, and a browser window opened on a fixture through a recording host.
class BrowserTest : public QObject
{
public:
    /// The program's environment; call from initTestCase.
    static void pripravProstredi();

protected:
    /// Opens the browser on a fixture and shows it (and activates it, for shortcuts); an error
    /// reported while it is created is closed and kept in m_chybaPriOtevreni.
    bool otevri(const char* name, bool activate = true);
    /// Closes and frees the window, then the host; call from cleanup.
    void zavri();

    /// The four navigation commands' enabled states: first, previous, next, last.
    QList<bool> navigationStates() const;
    /// Whether the table grid's record indicator marks the row.
    bool indicatorOn(int row) const;

    std::unique_ptr<TestHost> m_host;
    std::unique_ptr<TZobrazeniDat> m_okno;
    QString m_chybaPriOtevreni;
};
