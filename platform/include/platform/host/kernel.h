// Host hooks for tests (C++ only, not part of the program's API): how many
// kernel objects are live, a look at every DosRead, reads cut short, and a
// switch that makes _beginthread fail.
#ifndef KELVO_PLATFORM_HOST_KERNEL_H
#define KELVO_PLATFORM_HOST_KERNEL_H

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "platform/types.h"

namespace platform::host {

// Live objects of each kind, for leak checks.
std::size_t OpenFileCount();
std::size_t SegmentCount();
std::size_t OpenSearchCount();
// Threads started with _beginthread whose start function has not returned,
// stopped ones included.
std::size_t LiveThreadCount();

// What a thread started with _beginthread is doing: running, waiting in a
// wait that counts as stopped (a semaphore wait, say), parked for good after
// DosSuspendThread, or finished. unknown for an id never handed out. A thread
// in a DosSemWait whose semaphore has been cleared is running: it has been
// released and only has not been scheduled yet (unless it is suspended, and
// parks as it leaves the wait).
enum class ThreadStatus { unknown, running, waiting, stopped, finished };
ThreadStatus QueryThreadStatus(TID tid);

// Called after every DosRead on an open handle, on the reading thread, with
// the count asked for and the count delivered (0 for a failed read). An empty
// function removes the observer.
using ReadObserver = std::function<void(HFILE file, USHORT asked, USHORT delivered)>;
void SetReadObserver(ReadObserver observer);

// While not 0, every DosRead delivers at most this many bytes, however many
// are asked for and are there: the rest comes with the next reads, as from a
// pipe or a slow device. The observer still sees the count asked for.
void SetReadLimit(USHORT most);

// While set, every _beginthread fails and returns -1.
void SetThreadStartsFail(bool fail);

// Lets C:\ stand for a folder of the test's own instead of the file system's
// root, so that paths such as C:\PICTURES\GIF can be made in a temporary
// folder. The process's current directory is not changed.
void MapDriveC(const std::string& hostFolder);

// The program's name for a host path, which its kernel calls map back to
// exactly that path: an absolute path becomes "C:\..." (nullopt when it lies
// outside the folder that C:\ stands for), a relative one stays relative;
// slashes become backslashes and a backslash inside a name becomes '/'.
// nullopt for a path longer than the kernel takes; an empty one stays empty.
std::optional<std::string> ProgramPath(const std::string& hostPath);

}  // namespace platform::host

#endif
