#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace RunAsideDetail {

/// Holds back the window system's requests to close a window (its title bar's close button)
/// while it lives, and passes them on afterwards. They are no user input, so the wait would
/// otherwise deliver them: a window or dialog would close, or the program quit, under the command
/// that is still running.
class CloseRequestsHeld final : public QObject
{
public:
    CloseRequestsHeld()
    {
        QCoreApplication* application = QCoreApplication::instance();
        if (application && application->thread() == QThread::currentThread())
            application->installEventFilter(this);
    }
    ~CloseRequestsHeld() override
    {
        // At the next turn of the events: the command finishes what it started before a window
        // closes. (QWindow::close is asked for by name: this layer knows no windows.)
        for (QObject* window : m_asked)
            QTimer::singleShot(0, window, [window] { QMetaObject::invokeMethod(window, "close"); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Close || !event->spontaneous() || !watched->isWindowType())
            return false;
        if (std::find(m_asked.begin(), m_asked.end(), watched) == m_asked.end()) {
            m_asked.push_back(watched);
            // A window gone meanwhile takes its request with it.
            connect(watched, &QObject::destroyed, this, [this](QObject* gone) {
                m_asked.erase(std::remove(m_asked.begin(), m_asked.end(), gone), m_asked.end());
            });
        }
        event->ignore();
        return true;
    }

private:
    std::vector<QObject*> m_asked;
};

} // namespace RunAsideDetail

/// Runs work on a worker thread while the calling thread runs its events without user input, and
/// returns when the work is done, rethrowing what it threw.
///
/// For work that may take seconds on a large file (a sort, a count, writing a file to disk) in a
/// command of the window: the windows go on painting, and no other command can start in the
/// middle of it. The work must not touch what the calling thread uses meanwhile; whatever it hands
/// over is the caller's once this returns (the thread has been joined). A window the user asks to
/// close meanwhile closes once the command has finished.
///
/// `meanwhile`, where given, runs on the calling thread once the work has started, before the
/// events: work of the command that needs this thread and not the work's result (the windows do not
/// paint during it, so it should be short). What it throws comes after the work is done, unless
/// the work threw.
inline void runAside(const std::function<void()>& work, const std::function<void()>& meanwhile = {})
{
    const RunAsideDetail::CloseRequestsHeld closeRequests;
    std::exception_ptr error;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
    }));
    QEventLoop wait;
    // Queued to this thread: a worker that ends before exec() still ends the wait.
    QObject::connect(worker.get(), &QThread::finished, &wait, &QEventLoop::quit);
    worker->start();
    std::exception_ptr meanwhileError;
    if (meanwhile) {
        try {
            meanwhile();
        } catch (...) {
            meanwhileError = std::current_exception();
        }
    }
    wait.exec(QEventLoop::ExcludeUserInputEvents);
    worker->wait();
    if (error)
        std::rethrow_exception(error);
    if (meanwhileError)
        std::rethrow_exception(meanwhileError);
}
