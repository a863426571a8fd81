// Thread start and cooperative suspension: a started thread runs its start
// function with its argument, a suspended one never runs program code again,
// and the process still exits normally with suspended threads in it.
#include <atomic>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include "platform/host/kernel.h"
#include "platform/kernel.h"

namespace kelvo::test {
namespace {

using platform::host::QueryThreadStatus;
using platform::host::ThreadStatus;

// 10240 bytes, as the program hands over; the platform does not run on it.
alignas(16) unsigned char gStack[10240];

ThreadStatus AwaitStatusOtherThan(TID tid, ThreadStatus status) {
    ThreadStatus now;
    while ((now = QueryThreadStatus(tid)) == status) std::this_thread::yield();
    return now;
}

TID Start(void (*start)(void*), void* argument) {
    const int tid = _beginthread(start, gStack, sizeof gStack, argument);
    EXPECT_GE(tid, 2);
    EXPECT_LT(tid, 0xFFFF);
    return static_cast<TID>(tid);
}

// Spins on platform calls until suspended; `progress` counts the calls that
// came back to it.
struct Looper {
    std::atomic<bool> started{false};
    std::atomic<long> progress{0};
    ULONG word = 0;
};

void LoopOnPlatformCalls(void* argument) {
    auto* looper = static_cast<Looper*>(argument);
    looper->started = true;
    for (;;) {
        DosSemSet(&looper->word);
        looper->progress.fetch_add(1);
    }
}

// Parks on a set semaphore as the decoder does between files; `returned`
// records a wait that came back to it.
struct Parker {
    ULONG trigger = 1;
    std::atomic<bool> returned{false};
};

void WaitOnTrigger(void* argument) {
    auto* parker = static_cast<Parker*>(argument);
    DosSemWait(&parker->trigger, SEM_INDEFINITE_WAIT);
    parker->returned = true;
}

TEST(Threads, StartRunsTheFunctionWithItsArgument) {
    struct Run {
        ULONG done = 1;
        int seen = 0;
    } run;
    const TID tid = Start(
        [](void* argument) {
            auto* r = static_cast<Run*>(argument);
            r->seen = 7;
            DosSemClear(&r->done);
        },
        &run);
    ASSERT_EQ(DosSemWait(&run.done, SEM_INDEFINITE_WAIT), NO_ERROR);
    EXPECT_EQ(run.seen, 7);
    EXPECT_EQ(AwaitStatusOtherThan(tid, ThreadStatus::running), ThreadStatus::finished);
    EXPECT_EQ(platform::host::LiveThreadCount(), 0u);

    const TID second = Start([](void*) {}, nullptr);
    EXPECT_NE(second, tid);
    EXPECT_EQ(AwaitStatusOtherThan(second, ThreadStatus::running), ThreadStatus::finished);
}

TEST(Threads, FailureSwitchAndNullStartGiveMinusOne) {
    platform::host::SetThreadStartsFail(true);
    EXPECT_EQ(_beginthread([](void*) {}, gStack, sizeof gStack, nullptr), -1);
    platform::host::SetThreadStartsFail(false);
    EXPECT_EQ(_beginthread(nullptr, gStack, sizeof gStack, nullptr), -1);
    EXPECT_EQ(platform::host::LiveThreadCount(), 0u);
}

TEST(Threads, ThreadLoopingOnPlatformCallsStopsForGood) {
    Looper looper;
    const TID tid = Start(LoopOnPlatformCalls, &looper);
    while (!looper.started) std::this_thread::yield();

    ASSERT_EQ(DosSuspendThread(tid), NO_ERROR);
    EXPECT_EQ(QueryThreadStatus(tid), ThreadStatus::stopped);
    const long frozen = looper.progress.load();
    // It holds no platform lock: the calling thread goes on using the platform.
    SEL sel = 0;
    ASSERT_EQ(DosAllocSeg(16, &sel, 0), NO_ERROR);
    EXPECT_EQ(DosFreeSeg(sel), NO_ERROR);
    EXPECT_EQ(looper.progress.load(), frozen);
    EXPECT_EQ(platform::host::LiveThreadCount(), 1u);
    EXPECT_EQ(DosSuspendThread(tid), NO_ERROR) << "suspending twice is harmless";
}

TEST(Threads, ThreadParkedInSemWaitCountsAsStoppedAndNeverReturns) {
    Parker parker;
    const TID tid = Start(WaitOnTrigger, &parker);
    ASSERT_EQ(AwaitStatusOtherThan(tid, ThreadStatus::running), ThreadStatus::waiting);

    ASSERT_EQ(DosSuspendThread(tid), NO_ERROR);
    DosSemClear(&parker.trigger);
    EXPECT_EQ(AwaitStatusOtherThan(tid, ThreadStatus::waiting), ThreadStatus::stopped);
    EXPECT_FALSE(parker.returned);
}

TEST(Threads, SuspendingRefusesItselfTheFirstThreadAndUnknownIds) {
    EXPECT_EQ(DosSuspendThread(0), ERROR_INVALID_THREADID);
    EXPECT_EQ(DosSuspendThread(1), ERROR_INVALID_THREADID);
    EXPECT_EQ(DosSuspendThread(0xFFF0), ERROR_INVALID_THREADID);
    EXPECT_EQ(QueryThreadStatus(0xFFF0), ThreadStatus::unknown);

    struct Self {
        ULONG done = 1;
        USHORT rc = 0;
        TID tid = 0;
        ULONG go = 1;
    } self;
    self.tid = Start(
        [](void* argument) {
            auto* s = static_cast<Self*>(argument);
            DosSemWait(&s->go, SEM_INDEFINITE_WAIT);
            s->rc = DosSuspendThread(s->tid);
            DosSemClear(&s->done);
        },
        &self);
    DosSemClear(&self.go);
    ASSERT_EQ(DosSemWait(&self.done, SEM_INDEFINITE_WAIT), NO_ERROR);
    EXPECT_EQ(self.rc, ERROR_INVALID_THREADID);

    // Once finished, suspending it is a no-op that succeeds.
    EXPECT_EQ(AwaitStatusOtherThan(self.tid, ThreadStatus::running), ThreadStatus::finished);
    EXPECT_EQ(DosSuspendThread(self.tid), NO_ERROR);
}

TEST(Threads, ProcessExitsNormallyWithSuspendedAndParkedThreads) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            static Looper looper;
            static Parker suspendedParker;
            static Parker idleParker;
            const TID looping = Start(LoopOnPlatformCalls, &looper);
            const TID waiting = Start(WaitOnTrigger, &suspendedParker);
            Start(WaitOnTrigger, &idleParker);
            while (!looper.started) std::this_thread::yield();
            AwaitStatusOtherThan(waiting, ThreadStatus::running);
            DosSuspendThread(looping);
            DosSuspendThread(waiting);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace kelvo::test
