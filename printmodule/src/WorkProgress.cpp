#include "WorkProgress.h"

#include <QCoreApplication>

WorkProgress::WorkProgress(QWidget* parent, const char* objectName, const QString& label,
                           const QString& cancelText, int minimum, int maximum, int showAfterMs)
    : m_dialog(label, cancelText, minimum, maximum, parent)
{
    m_dialog.setObjectName(QString::fromUtf8(objectName));
    m_dialog.setWindowModality(Qt::WindowModal);
    m_dialog.setMinimumDuration(showAfterMs);
    m_dialog.setAutoClose(false);
    m_dialog.setAutoReset(false);
}

bool WorkProgress::step(int value)
{
    if (m_sinceEvents.isValid() && m_sinceEvents.elapsed() < IntervalMs)
        return !m_dialog.wasCanceled();
    // QProgressDialog runs the events itself only once it is shown.
    const bool shown = m_dialog.isVisible();
    m_dialog.setValue(value);
    if (!shown)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_sinceEvents.start();
    return !m_dialog.wasCanceled();
}
