/*
 * Processes events on the first step, then by default at steps 17, 33 and so on, if 25 ms have
 * passed.
 */
#include "EventPump.h"

#include <QCoreApplication>

void EventPump::step()
{
    const bool first = !m_sinceLastRun.isValid();
    if (!first && (++m_steps % m_clockEvery != 0 || m_sinceLastRun.elapsed() < IntervalMs))
        return;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_sinceLastRun.start();
}
