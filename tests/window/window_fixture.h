// Shared pieces of the window system tests: a window procedure that logs
// every message it gets (with the thread it ran on) and may be given an
// answer, and a thread that runs a message loop for a window of its own.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "platform.h"
#include "platform/host/display.h"

namespace kelvo::test {

struct Seen {
    HWND hwnd;
    USHORT msg;
    MPARAM mp1;
    MPARAM mp2;
    std::thread::id thread;
};

using Handler = std::function<MRESULT(HWND, USHORT, MPARAM, MPARAM)>;

class Log {
public:
    void Add(const Seen& seen) {
        std::lock_guard lock(mutex_);
        seen_.push_back(seen);
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        seen_.clear();
    }
    std::vector<Seen> All() {
        std::lock_guard lock(mutex_);
        return seen_;
    }
    std::vector<USHORT> Messages(HWND hwnd) {
        std::vector<USHORT> messages;
        for (const Seen& s : All()) {
            if (s.hwnd == hwnd) messages.push_back(s.msg);
        }
        return messages;
    }

private:
    std::mutex mutex_;
    std::vector<Seen> seen_;
};

inline Log& TheLog() {
    static Log log;
    return log;
}

// Set before any window that uses it exists; messages it does not answer go
// to WinDefWindowProc.
inline Handler& TheHandler() {
    static Handler handler;
    return handler;
}

// Every case starts with an empty log and no handler: a handler left by the
// case before would answer for windows it never saw, with references into a
// case that has ended.
class FreshLogForEveryCase : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        TheHandler() = nullptr;
        TheLog().Clear();
    }
};
inline const bool kFreshLogForEveryCase = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshLogForEveryCase);
    return true;
}();

inline MRESULT LoggingProc(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    TheLog().Add(Seen{hwnd, msg, mp1, mp2, std::this_thread::get_id()});
    if (TheHandler()) return TheHandler()(hwnd, msg, mp1, mp2);
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

inline constexpr const char* kClass = "WINTEST";

// Connects the calling thread and gives it a queue and the test class.
struct Connection {
    // Windows on the desktop need a display: the headless one.
    Connection() {
        platform::host::SelectDisplay(platform::host::DisplayKind::Headless);
        hab = WinInitialize(0);
        hmq = WinCreateMsgQueue(hab, 0);
        EXPECT_NE(hab, 0u);
        EXPECT_NE(hmq, 0u);
        EXPECT_TRUE(WinRegisterClass(hab, kClass, LoggingProc, 0, 0));
    }
    ~Connection() {
        WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    HAB hab = 0;
    HMQ hmq = 0;
};

inline HWND MakeWindow(HWND parent = HWND_DESKTOP, USHORT id = 0, HWND owner = 0) {
    return WinCreateWindow(parent, kClass, "", 0, 0, 0, 10, 10, owner, HWND_TOP, id, nullptr, nullptr);
}

// A thread with its own queue and window, running WinGetMsg/WinDispatchMsg
// until WM_QUIT; `window` is known once the constructor returns.
class LoopThread {
public:
    LoopThread() {
        auto future = made_.get_future();
        thread_ = std::thread([this] {
            Connection connection;
            made_.set_value(MakeWindow());
            QMSG qmsg;
            while (WinGetMsg(connection.hab, &qmsg, 0, 0, 0)) WinDispatchMsg(connection.hab, &qmsg);
        });
        window = future.get();
        id = thread_.get_id();
    }
    ~LoopThread() {
        if (thread_.joinable()) Stop();
    }
    void Stop() {
        WinPostMsg(window, WM_QUIT, 0, 0);
        thread_.join();
    }

    HWND window = 0;
    std::thread::id id;

private:
    std::promise<HWND> made_;
    std::thread thread_;
};

}  // namespace kelvo::test
