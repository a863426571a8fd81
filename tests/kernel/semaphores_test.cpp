// RAM semaphores: the hand-over between two threads that the program's
// window and decoder threads make, and the wait's time limits.
#include <atomic>
#include <cstdint>
#include <thread>

#include <gtest/gtest.h>

#include "platform/kernel.h"

namespace kelvo::test {
namespace {

TEST(Semaphores, SetAndClearAreSeenByAnImmediateWait) {
    ULONG word = 0;
    EXPECT_EQ(DosSemWait(&word, SEM_IMMEDIATE_RETURN), NO_ERROR);
    ASSERT_EQ(DosSemSet(&word), NO_ERROR);
    EXPECT_NE(word, 0u);
    EXPECT_EQ(DosSemWait(&word, SEM_IMMEDIATE_RETURN), ERROR_SEM_TIMEOUT);
    EXPECT_EQ(DosSemWait(&word, 20), ERROR_SEM_TIMEOUT);
    ASSERT_EQ(DosSemClear(&word), NO_ERROR);
    EXPECT_EQ(word, 0u);
    EXPECT_EQ(DosSemWait(&word, SEM_INDEFINITE_WAIT), NO_ERROR);
    EXPECT_EQ(DosSemWait(&word, 20), NO_ERROR);
}

TEST(Semaphores, BadHandlesFail) {
    alignas(4) unsigned char bytes[8] = {};
    for (HSEM bad : {HSEM{nullptr}, HSEM{bytes + 1}}) {
        EXPECT_EQ(DosSemSet(bad), ERROR_INVALID_HANDLE);
        EXPECT_EQ(DosSemClear(bad), ERROR_INVALID_HANDLE);
        EXPECT_EQ(DosSemWait(bad, SEM_INDEFINITE_WAIT), ERROR_INVALID_HANDLE);
    }
}

// The decoder-style thread waits on the trigger, reads what the other thread
// wrote before clearing it, and answers through a second semaphore. The data
// are plain variables: only the semaphores order them, which
// ThreadSanitizer checks.
TEST(Semaphores, HandOverBetweenThreadsOrdersPlainData) {
    struct Shared {
        ULONG trigger = 1;
        ULONG done = 1;
        int request = 0;
        int answer = 0;
    } shared;
    constexpr int kRounds = 200;

    std::thread worker([&shared] {
        for (int i = 0; i < kRounds; ++i) {
            ASSERT_EQ(DosSemWait(&shared.trigger, SEM_INDEFINITE_WAIT), NO_ERROR);
            DosSemSet(&shared.trigger);
            shared.answer = shared.request * 2;
            DosSemClear(&shared.done);
        }
    });
    for (int i = 0; i < kRounds; ++i) {
        DosSemSet(&shared.done);
        shared.request = i;
        DosSemClear(&shared.trigger);
        ASSERT_EQ(DosSemWait(&shared.done, SEM_INDEFINITE_WAIT), NO_ERROR);
        ASSERT_EQ(shared.answer, i * 2);
    }
    worker.join();
}

TEST(Semaphores, TimedWaitEndsWhenAnotherThreadClears) {
    ULONG word = 1;
    int payload = 0;
    std::atomic<bool> waiting{false};
    std::thread waiter([&] {
        waiting = true;
        EXPECT_EQ(DosSemWait(&word, 60000), NO_ERROR);
        EXPECT_EQ(payload, 42);
    });
    while (!waiting) std::this_thread::yield();
    payload = 42;
    DosSemClear(&word);
    waiter.join();
}

}  // namespace
}  // namespace kelvo::test
