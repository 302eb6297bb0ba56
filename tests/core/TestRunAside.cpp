// Work run aside while the window's events go on: what the window system asks meanwhile.

#include "RunAside.h"

#include <QApplication>
#include <QDialog>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <atomic>
#include <stdexcept>

class TestRunAside : public QObject
{
    Q_OBJECT
private slots:
    void workAndErrorsComeBack();
    void meanwhileRunsHereWhileTheWorkRuns();
    void closeAskedMeanwhileWaitsForTheWork_data();
    void closeAskedMeanwhileWaitsForTheWork();
};

void TestRunAside::workAndErrorsComeBack()
{
    int result = 0;
    runAside([&] { result = 42; });
    QCOMPARE(result, 42);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, runAside([] { throw std::runtime_error("read failed"); }));
}

// What the command does meanwhile runs on its own thread while the work runs on the other: the
// work here waits for it. Its error comes once the work is done, after the work's own.
void TestRunAside::meanwhileRunsHereWhileTheWorkRuns()
{
    QSemaphore meanwhileRan;
    bool workSawIt = false;
    bool meanwhileOnThisThread = false;
    std::atomic<bool> workDone = false;
    runAside(
        [&] {
            workSawIt = meanwhileRan.tryAcquire(1, 10000);
            workDone = true;
        },
        [&] {
            meanwhileOnThisThread = QThread::currentThread() == qApp->thread();
            meanwhileRan.release();
        });
    QVERIFY(workSawIt);
    QVERIFY(meanwhileOnThisThread);

    workDone = false;
    try {
        runAside([&] { workDone = true; }, [] { throw std::logic_error("module failed"); });
        QFAIL("the error of what ran meanwhile was lost");
    } catch (const std::logic_error&) {
        QVERIFY(workDone); // the work was waited for
    }
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, runAside([] { throw std::runtime_error("read failed"); },
                                                          [] { throw std::logic_error("module failed"); }));
}

void TestRunAside::closeAskedMeanwhileWaitsForTheWork_data()
{
    QTest::addColumn<bool>("dialog");
    QTest::newRow("the last window") << false;
    QTest::newRow("a modal dialog over it") << true;
}

// The window system's close button works while a command's work runs aside (no user input is
// taken then, but a close request is no input event): it must not close the window, quit the
// program or end a dialog under the command that is still running; the close follows the work.
void TestRunAside::closeAskedMeanwhileWaitsForTheWork()
{
    QFETCH(bool, dialog);
    QWidget main;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QDialog modal(&main);
    QWidget* target = &main;
    if (dialog) {
        modal.setModal(true);
        modal.show();
        QVERIFY(QTest::qWaitForWindowExposed(&modal));
        target = &modal;
    }
    bool quitAsked = false;
    const auto quitWatch = connect(qApp, &QGuiApplication::lastWindowClosed, this, [&] { quitAsked = true; });

    QSemaphore closeAsked;
    std::atomic<bool> workDone = false;
    bool visibleAfterAsking = false;
    QTimer::singleShot(0, target, [&] {
        target->windowHandle()->close(); // as the title bar's close button does
        visibleAfterAsking = target->isVisible();
        closeAsked.release();
    });
    runAside([&] {
        closeAsked.acquire();
        QThread::msleep(50); // the wait's loop turns meanwhile
        workDone = true;
    });
    QVERIFY(workDone);
    QVERIFY2(visibleAfterAsking, "the window closed while the work ran");
    QVERIFY(target->isVisible());
    QVERIFY(!quitAsked);
    if (dialog)
        QCOMPARE(modal.result(), int(QDialog::Rejected)); // still running, not ended

    // Once the work is done, the window closes as it was asked to.
    QTRY_VERIFY(!target->isVisible());
    disconnect(quitWatch);
}

QTEST_MAIN(TestRunAside)
#include "TestRunAside.moc"
