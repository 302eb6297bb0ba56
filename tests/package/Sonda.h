#pragma once

#include <QObject>
#include <QTimer>

class QWidget;

/// Watches the program it is loaded into and reports on standard output what a user would have
/// seen: the text of every message box (answered at once), the overview's labels once the main
/// window is shown, and the about box with the print module's version. Then it closes the main
/// window, so the program ends by its own way out. Gives up after a minute.
///
/// With KONTROLNIK_SONDA_CAKA set it waits instead, with another window active, until the main
/// window is brought forward (FORWARD), and closes it then.
class Sonda : public QObject
{
public:
    explicit Sonda(QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void skontroluj();
    void vypis(const QString& riadok);

    QTimer m_casovac;
    int m_krok = 0;
    int m_kola = 0;
    int m_kolaBezPrehladu = 0;
    QWidget* m_ine = nullptr;
};
