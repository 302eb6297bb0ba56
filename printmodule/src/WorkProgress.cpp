#include "WorkProgress.h"

#include "Clock.h"

#include <QCoreApplication>
#include <limits>

namespace {

/// How long the work runs before what it has done is taken to tell how long it will take.
constexpr qint64 JudgedAfterMs = 50;

} // namespace

WorkProgress::WorkProgress(QWidget* parent, const char* objectName, const QString& label,
                           const QString& cancelText, int minimum, int maximum, int showAfterMs)
    : m_dialog(label, cancelText, minimum, maximum, parent), m_started(Clock::steadyMSecs()),
      m_showAfterMs(showAfterMs)
{
    m_dialog.setObjectName(QString::fromUtf8(objectName));
    m_dialog.setWindowModality(Qt::WindowModal);
    // Shown by takesLong() alone, never by the dialog's own timer.
    m_dialog.setMinimumDuration(std::numeric_limits<int>::max());
    m_dialog.setAutoClose(false);
    m_dialog.setAutoReset(false);
}

bool WorkProgress::takesLong(int value) const
{
    const qint64 elapsed = Clock::steadyMSecs() - m_started;
    const qint64 done = qint64(value) - m_dialog.minimum();
    const qint64 total = qint64(m_dialog.maximum()) - m_dialog.minimum();
    return elapsed >= m_showAfterMs ||
           (elapsed >= JudgedAfterMs && done > 0 && elapsed * total >= m_showAfterMs * done);
}

bool WorkProgress::step(int value)
{
    const bool showNow = !m_dialog.isVisible() && takesLong(value);
    if (!showNow && m_sinceEvents.isValid() && m_sinceEvents.elapsed() < IntervalMs)
        return !m_dialog.wasCanceled();
    if (showNow)
        m_dialog.show();
    m_dialog.setValue(value);
    // Until the box shows, no input reaches the windows: their commands must wait for the work.
    QCoreApplication::processEvents(m_dialog.isVisible() ? QEventLoop::AllEvents
                                                         : QEventLoop::ExcludeUserInputEvents);
    m_sinceEvents.start();
    return !m_dialog.wasCanceled();
}
