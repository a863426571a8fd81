/*
 * Shares one byte budget between forked processes and reads, guesses and prints such sizes. The
 * numbers live in one anonymous shared mapping, so the budget has to be created before the fork
 * for parent and workers to see the same slots. Reserve queues a place by ticket and polls until
 * it is first in line and its bytes fit, and Release empties the slot, from the worker itself or
 * from another process on its behalf. No running sum is kept: what is held is added up from the
 * slots at each look, so clearing one slot is all it takes to give memory back.
 */
#include "tools/collection/memory_budget.h"

#include <pthread.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>

namespace kelvo::collection {

// The layout of the mapping itself. The mutex guards nextTicket and the decision to admit a place;
// total and places are set in Create and only read afterwards.
struct MemoryBudget::Shared {
    struct Slot {
        std::atomic<uint64_t> reserved{0};
        std::atomic<uint64_t> ticket{0};  // while waiting: its turn; 0 otherwise
    };
    pthread_mutex_t mutex;
    uint64_t total = 0;
    // The last turn handed out. It is raised before use, so the first ticket is 1 and 0 stays free
    // to mean "not waiting".
    uint64_t nextTicket = 0;
    size_t places = 0;
    Slot slots[1];  // places + 1 of them, 0 unused
};

namespace {

static_assert(std::atomic<uint64_t>::is_always_lock_free, "the slots are shared between processes");

// A robust mutex: one whose holder died is taken over as it stands, which
// is sound since the slots are each written in one store.
class Lock {
public:
    explicit Lock(pthread_mutex_t* mutex) : mutex_(mutex) {
        // EOWNERDEAD still means the lock was obtained. Unless the mutex is marked consistent
        // before it is unlocked, every later attempt to lock it fails.
        if (pthread_mutex_lock(mutex_) == EOWNERDEAD) pthread_mutex_consistent(mutex_);
    }
    ~Lock() { pthread_mutex_unlock(mutex_); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    pthread_mutex_t* mutex_;
};

}  // namespace

std::unique_ptr<MemoryBudget> MemoryBudget::Create(uint64_t bytes, size_t places, int* error) {
    // Shared already contains slot 0, so adding `places` more makes indexes 1 to `places` valid: 8
    // places give 9 slots.
    const size_t size = sizeof(Shared) + places * sizeof(Shared::Slot);
    void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        *error = errno;
        return nullptr;
    }
    auto* shared = new (memory) Shared;
    // The constructor of Shared reaches only slot 0; the slots behind it are constructed here one
    // by one.
    for (size_t i = 1; i <= places; ++i) new (&shared->slots[i]) Shared::Slot;
    shared->total = bytes;
    shared->places = places;
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST);
    *error = pthread_mutex_init(&shared->mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
    if (*error != 0) {
        munmap(memory, size);
        return nullptr;
    }
    return std::unique_ptr<MemoryBudget>(new MemoryBudget(shared, size));
}

MemoryBudget::~MemoryBudget() {
    // This is the one mutex all the processes use, so the destructor may run only when none of
    // them will lock it again. The munmap drops just this process's view.
    pthread_mutex_destroy(&shared_->mutex);
    munmap(shared_, mapped_);
}

uint64_t MemoryBudget::total() const { return shared_->total; }

bool MemoryBudget::Reserve(uint32_t place, uint64_t bytes) {
    // Refused before a ticket is drawn, since a request that can never fit would block everyone
    // queued behind it.
    if (bytes > shared_->total || place == 0 || place > shared_->places) return false;
    Shared::Slot& mine = shared_->slots[place];
    {
        Lock lock(&shared_->mutex);
        // Drawing the number and publishing it under one lock keeps tickets distinct and in order
        // of arrival.
        mine.ticket.store(++shared_->nextTicket);
    }
    // Waiting is rare and short-lived next to a decode: a look every
    // millisecond or two costs nothing and needs no wake-up that a worker
    // killed meanwhile could fail to give.
    for (long pause = 100'000;; pause = std::min(pause * 2, 2'000'000L)) {
        {
            Lock lock(&shared_->mutex);
            // The sum includes this place's own slot, so a place must release its old bytes before
            // it reserves again. With a total of 100 and 60 held, ticket 1 asking for 50 waits;
            // ticket 2 asking for 30 would fit but waits too, because 1 is lower.
            uint64_t held = 0;
            bool first = true;
            const uint64_t turn = mine.ticket.load();
            for (size_t i = 1; i <= shared_->places; ++i) {
                held += shared_->slots[i].reserved.load();
                const uint64_t other = shared_->slots[i].ticket.load();
                if (other != 0 && other < turn) first = false;
            }
            if (first && held + bytes <= shared_->total) {
                // Bytes first, then the ticket: a worker killed between the two stores leaves its
                // bytes counted, and Release clears both.
                mine.reserved.store(bytes);
                mine.ticket.store(0);
                return true;
            }
        }
        // Sleeps with the mutex free, so others can release meanwhile. The pause is in nanoseconds
        // and doubles from 0.1 ms through 1.6 ms to the 2 ms cap.
        const timespec wait{0, pause};
        nanosleep(&wait, nullptr);
    }
}

void MemoryBudget::Release(uint32_t place) {
    if (place == 0 || place > shared_->places) return;
    Lock lock(&shared_->mutex);
    // Clearing the ticket matters as well: one left by a worker killed while waiting would keep
    // all later tickets from being first. Releasing twice does no harm.
    shared_->slots[place].reserved.store(0);
    shared_->slots[place].ticket.store(0);
}

bool MemoryBudget::Waiting(uint32_t place) const {
    // Reads without the lock, so the answer is a snapshot that may be out of date at once.
    return place != 0 && place <= shared_->places && shared_->slots[place].ticket.load() != 0;
}

uint64_t DefaultMemoryBudget() {
    uint64_t available = 0;
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    uint64_t kilobytes = 0;
    std::string unit;
    while (meminfo >> key >> kilobytes >> unit) {
        if (key == "MemAvailable:") {
            available = kilobytes * 1024;
            break;
        }
    }
    if (available == 0) {
        const long pages = sysconf(_SC_AVPHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
        if (pages > 0 && pageSize > 0) available = static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
    }
    // Under a memory limit of the cgroup (a container, a batch job's share),
    // what is left of it.
    uint64_t limit = 0, current = 0;
    std::ifstream max("/sys/fs/cgroup/memory.max"), now("/sys/fs/cgroup/memory.current");
    // Without a limit memory.max holds the word "max", which fails to read as a number and leaves
    // the system's figure in place.
    if (max >> limit && now >> current && limit > current && (available == 0 || limit - current < available))
        available = limit - current;
    if (available == 0) available = uint64_t{1} << 30;
    // Half of what was found, but at least 64 MiB: 100 MiB available gives 64, not 50. With
    // nothing found, the 1 GiB assumed above gives 512 MiB.
    return std::max<uint64_t>(available / 2, uint64_t{64} << 20);
}

std::optional<uint64_t> ParseSize(const std::string& text) {
    char* end = nullptr;
    errno = 0;
    const double number = std::strtod(text.c_str(), &end);
    // Written as !(number > 0) so that NaN is refused along with zero.
    if (text.empty() || end == text.c_str() || errno != 0 || !(number > 0) || text[0] == '-' || text[0] == '+')
        return std::nullopt;
    std::string unit(end);
    double scale = 1;
    if (!unit.empty()) {
        static const char kUnits[] = "KMGT";
        const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(unit[0])));
        const char* at = std::strchr(kUnits, letter);
        if (letter == 'B' && unit.size() == 1) {
            unit.clear();
        } else if (at == nullptr || letter == 0) {
            return std::nullopt;
        } else {
            // K, M, G and T sit at 0 to 3, giving 2^10 to 2^40. For "1.5GiB" the G gives 2^30,
            // "iB" is left and accepted, and the result is 1610612736.
            scale = std::ldexp(1.0, 10 * static_cast<int>(at - kUnits + 1));
            unit.erase(0, 1);
            if (unit != "" && unit != "B" && unit != "iB") return std::nullopt;
        }
    }
    const double bytes = std::floor(number * scale);
    // The upper bound keeps the cast within uint64_t and refuses infinity; a fraction below one
    // byte, as in "0.5", is refused as well.
    if (!(bytes >= 1) || bytes > 9.0e18) return std::nullopt;
    return static_cast<uint64_t>(bytes);
}

std::string SizeText(uint64_t bytes) {
    static const char* kUnits[] = {"bytes", "KiB", "MiB", "GiB", "TiB"};
    double value = static_cast<double>(bytes);
    int unit = 0;
    // Stops at TiB, the last name in the table, so larger values just show more digits. 1536
    // becomes "1.5 KiB"; from 10 upwards the decimal is dropped.
    while (value >= 1024 && unit < 4) {
        value /= 1024;
        ++unit;
    }
    char text[48];
    if (unit == 0) std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
    else std::snprintf(text, sizeof text, value < 10 ? "%.1f %s" : "%.0f %s", value, kUnits[unit]);
    return text;
}

}  // namespace kelvo::collection
