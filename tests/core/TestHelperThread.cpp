#include "HelperThread.h"

#include <QTest>
#include <atomic>
#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;

class TestHelperThread : public QObject
{
    Q_OBJECT

private slots:
    void joinWaitsForTheWork();
    void joinedThreadTakesTheNextWork();
    void helpersNeverWaitForOneAnother();
    void childOfForkHasHelpers();
};

void TestHelperThread::joinWaitsForTheWork()
{
    std::atomic<bool> done = false;
    std::thread::id ranOn;
    HelperThread helper([&] {
        std::this_thread::sleep_for(30ms);
        ranOn = std::this_thread::get_id();
        done = true;
    });
    QVERIFY(helper.joinable());
    helper.join();
    QVERIFY(done);
    QVERIFY(!helper.joinable());
    QVERIFY(ranOn != std::this_thread::get_id());

    // A helper going out of scope is joined, as is one assigned over.
    done = false;
    {
        HelperThread scoped([&] {
            std::this_thread::sleep_for(30ms);
            done = true;
        });
    }
    QVERIFY(done);
    std::atomic<bool> overDone = false, newDone = false;
    HelperThread moved([&] {
        std::this_thread::sleep_for(30ms);
        overDone = true;
    });
    moved = HelperThread([&] { newDone = true; });
    QVERIFY(overDone);
    moved.join();
    QVERIFY(newDone);
}

void TestHelperThread::joinedThreadTakesTheNextWork()
{
    // What the helper is for: passes one after another on the threads of the first, none started.
    // (A thread's own variable tells them apart: a new thread may be given an ended one's id.)
    static thread_local int mark = 0;
    std::vector<int> first(3), next(3);
    {
        std::vector<HelperThread> helpers;
        for (std::size_t i = 0; i < first.size(); ++i)
            helpers.emplace_back([&first, i] { first[i] = mark = int(i) + 1; });
    }
    {
        std::vector<HelperThread> helpers;
        for (int& seen : next)
            helpers.emplace_back([&seen] { seen = mark; });
    }
    std::sort(next.begin(), next.end());
    QCOMPARE(next, first);
}

void TestHelperThread::helpersNeverWaitForOneAnother()
{
    // More helpers at once than are ever parked, each waiting for all the others to have started:
    // a helper that waited for a free thread would leave them all waiting (until the deadline).
    constexpr int Count = 24;
    for (int round = 0; round < 2; ++round) {
        std::atomic<int> started = 0;
        std::atomic<int> sawAll = 0;
        {
            std::vector<HelperThread> helpers;
            for (int i = 0; i < Count; ++i) {
                helpers.emplace_back([&] {
                    ++started;
                    const auto deadline = std::chrono::steady_clock::now() + 10s;
                    while (started.load() < Count && std::chrono::steady_clock::now() < deadline)
                        std::this_thread::yield();
                    if (started.load() == Count)
                        ++sawAll;
                });
            }
        }
        QCOMPARE(sawAll.load(), Count);
    }
}

void TestHelperThread::childOfForkHasHelpers()
{
    // The parent's parked threads are not in a child of fork(): the child starts its own.
    HelperThread([] {}).join();
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        std::atomic<bool> ran = false;
        HelperThread helper([&] { ran = true; });
        helper.join();
        ::_exit(ran ? 0 : 1);
    }
    int status = 0;
    pid_t waited = 0;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while ((waited = ::waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    if (waited == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        QFAIL("the child of fork() waits for a helper for ever");
    }
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
}

QTEST_GUILESS_MAIN(TestHelperThread)
#include "TestHelperThread.moc"
