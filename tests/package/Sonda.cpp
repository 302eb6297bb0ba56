#include "Sonda.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

namespace {

const int Interval = 50;
const int NajviacKol = 60 * 1000 / Interval;

QWidget* hlavneOkno()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("Hlavni"))
            return w;
    return nullptr;
}

} // namespace

Sonda::Sonda(QObject* parent) : QObject(parent)
{
    m_casovac.setInterval(Interval);
    connect(&m_casovac, &QTimer::timeout, this, &Sonda::skontroluj);
    m_casovac.start();
}

void Sonda::vypis(const QString& riadok)
{
    std::fputs(riadok.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void Sonda::skontroluj()
{
    if (++m_kola > NajviacKol) {
        vypis(QStringLiteral("TIMEOUT"));
        std::_Exit(3);
    }

    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal->isVisible()) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            vypis(QStringLiteral("BOX: ") + box->text().replace(QLatin1Char('\n'), QLatin1Char(' ')));
            box->done(0);
        } else if (m_krok == 1) {
            QStringList texty;
            for (const QLabel* label : modal->findChildren<QLabel*>())
                if (!label->text().isEmpty())
                    texty << label->text();
            vypis(QStringLiteral("ABOUT: ") + texty.join(QStringLiteral(" | ")));
            m_krok = 2;
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        } else {
            vypis(QStringLiteral("WINDOW: ") + modal->objectName());
            modal->close();
        }
        return;
    }

    QWidget* hlavni = hlavneOkno();
    if (!hlavni || !hlavni->isVisible())
        return;
    if (m_krok == 0) {
        for (const QLabel* label : hlavni->findChildren<QLabel*>())
            if (label->objectName().startsWith(QLatin1String("La_")))
                vypis(label->objectName() + QLatin1Char('=') + label->text());
        m_krok = 1;
        if (auto* oProgramu = hlavni->findChild<QAction*>(QStringLiteral("Akce_OProgramu")))
            QTimer::singleShot(0, oProgramu, &QAction::trigger);
    } else if (m_krok == 2) {
        m_krok = 3;
        m_casovac.stop();
        vypis(QStringLiteral("CLOSE"));
        hlavni->close();
    }
}
