#pragma once

#include <QObject>
#include <QTimer>

/// Watches the program it is loaded into and reports on standard output what a user would have
/// seen: the text of every message box (answered at once), the overview's labels once the main
/// window is shown, and the about box with the print module's version. Then it closes the main
/// window, so the program ends by its own way out. Gives up after a minute.
class Sonda : public QObject
{
public:
    explicit Sonda(QObject* parent = nullptr);

private:
    void skontroluj();
    void vypis(const QString& riadok);

    QTimer m_casovac;
    int m_krok = 0;
    int m_kola = 0;
};
