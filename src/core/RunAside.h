#pragma once

#include <QEventLoop>
#include <QThread>
#include <exception>
#include <functional>
#include <memory>

/// Runs work on a worker thread while the calling thread runs its events without user input, and
/// returns when the work is done, rethrowing what it threw.
///
/// For work that may take seconds on a large file (a sort, a count, writing a file to disk) in a
/// command of the window: the windows go on painting, and no other command can start in the
/// middle of it. The work must not touch what the calling thread uses meanwhile; whatever it hands
/// over is the caller's once this returns (the thread has been joined).
inline void runAside(const std::function<void()>& work)
{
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
    wait.exec(QEventLoop::ExcludeUserInputEvents);
    worker->wait();
    if (error)
        std::rethrow_exception(error);
}
