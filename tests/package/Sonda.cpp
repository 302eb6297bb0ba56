/*
 * Drives a running Qt program from a 50 ms timer and prints a line for what it finds. Each round
 * handles an active modal window first and looks at the main window only when there is none. The
 * step counter m_krok goes 0 (wait for the main window), 1 (about box asked for), 2 (about box
 * seen), 3 (closing); the waiting mode goes from 2 through 4 to 3, and there the event filter, not
 * the timer, makes the last move.
 */
#include "Sonda.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QMessageBox>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

namespace {

const int Interval = 50;
const int NajviacKol = 60 * 1000 / Interval;

// Hidden windows are found too, so callers that need it on screen test isVisible() themselves.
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
    // Output to a pipe is buffered, and _Exit need not flush it; a reader waiting for READY needs
    // the line at once.
    std::fflush(stdout);
}

void Sonda::skontroluj()
{
    // 60 * 1000 / 50 gives 1200 rounds, so round 1201 ends the process with status 3, running no
    // destructors or exit handlers.
    if (++m_kola > NajviacKol) {
        vypis(QStringLiteral("TIMEOUT"));
        std::_Exit(3);
    }

    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal->isVisible()) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            // Line breaks become spaces so that a box stays one line of output. The step is
            // unchanged, so a box shown during step 1 is not taken for the about box.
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
        // The window shows before its figures, which follow once they are read; today's date
        // comes with them. A few seconds at most, so that an overview that fails is still seen.
        const auto* datum = hlavni->findChild<QLabel*>(QStringLiteral("La_Datum"));
        // 5000 / 50 is 100: the hundredth round with an empty date goes on regardless. A missing
        // label is not waited for.
        if (datum && datum->text().isEmpty() && ++m_kolaBezPrehladu < 5000 / Interval)
            return;
        vypis(QStringLiteral("TITLE: ") + hlavni->windowTitle());
        for (const QLabel* label : hlavni->findChildren<QLabel*>())
            if (label->objectName().startsWith(QLatin1String("La_")))
                vypis(label->objectName() + QLatin1Char('=') + label->text());
        m_krok = 1;
        // Triggered from the event loop, so this round returns first and is not held open by a
        // dialog running its own loop.
        if (auto* oProgramu = hlavni->findChild<QAction*>(QStringLiteral("Akce_OProgramu")))
            QTimer::singleShot(0, oProgramu, &QAction::trigger);
    } else if (m_krok == 2 && qEnvironmentVariableIsSet("KONTROLNIK_SONDA_CAKA")) {
        // Another window takes the activation; the main window's next activation can only come
        // from the program bringing it forward (a second start with the same file).
        m_krok = 4;
        m_ine = new QWidget;
        m_ine->setObjectName(QStringLiteral("SondaIne"));
        m_ine->show();
        m_ine->activateWindow();
        hlavni->installEventFilter(this);
        vypis(QStringLiteral("READY"));
    } else if (m_krok == 2) {
        m_krok = 3;
        m_casovac.stop();
        vypis(QStringLiteral("CLOSE"));
        hlavni->close();
    }
}

bool Sonda::eventFilter(QObject* watched, QEvent* event)
{
    // Moving to step 3 makes only the first activation count.
    if (m_krok == 4 && event->type() == QEvent::WindowActivate && watched == hlavneOkno()) {
        m_krok = 3;
        m_casovac.stop();
        vypis(QStringLiteral("FORWARD"));
        // Not while Qt hands the activation round the windows.
        QTimer::singleShot(0, this, [this] {
            delete m_ine;
            vypis(QStringLiteral("CLOSE"));
            hlavneOkno()->close();
        });
    }
    return QObject::eventFilter(watched, event);
}
