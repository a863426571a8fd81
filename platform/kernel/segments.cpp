// Memory segments: zero-filled allocations of up to 64 KB behind 16-bit
// selectors. Selectors cycle through the whole range before one comes back,
// so a freed selector fails rather than reaching a newer segment.
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <new>

#include "common/no_destructor.h"
#include "kernel/error.h"
#include "kernel/cycling_id_table.h"
#include "kernel/suspension.h"
#include "platform/host/kernel.h"
#include "platform/kernel.h"

namespace platform::kernel {
namespace {

// A table maps selectors to heap blocks that it owns, and one mutex guards it. Allocation creates
// the block first and then registers it, freeing takes it out of the table, and translation looks
// up its address. The exported calls add a suspension point and convert errors to codes.
constexpr std::size_t kMaxSegments = 4096;

struct SegmentTable {
    std::mutex mutex;
    CyclingIdTable<SEL, std::unique_ptr<std::byte[]>> segments{1, 0xFFFF, kMaxSegments};
};

SegmentTable& Segments() {
    static NoDestructor<SegmentTable> table;
    return *table;
}

// Sizes run from 1 to 65535, and no allocation flags are accepted. Running out of memory and
// running out of table entries both give notEnoughMemory, so callers cannot tell them apart.
Result<SEL> Allocate(USHORT size, USHORT flags) {
    if (size == 0 || flags != 0) return Error::invalidParameter;
    std::unique_ptr<std::byte[]> data;
    try {
        // make_unique value-initializes the array, which is what zero-fills the segment; a plain
        // new std::byte[size] would not.
        data = std::make_unique<std::byte[]>(size);
    } catch (const std::bad_alloc&) {
        return Error::notEnoughMemory;
    }
    SegmentTable& table = Segments();
    std::lock_guard lock(table.mutex);
    std::optional<SEL> sel = table.segments.Insert(std::move(data));
    if (!sel) return Error::notEnoughMemory;
    return *sel;
}

Status Free(SEL sel) {
    // Receives ownership from the table, so the memory is released after the mutex.
    std::optional<std::unique_ptr<std::byte[]>> data;
    {
        SegmentTable& table = Segments();
        std::lock_guard lock(table.mutex);
        data = table.segments.Remove(sel);
    }
    if (!data) return Error::invalidHandle;
    return std::nullopt;
}

// The mutex covers the lookup, not later use of the address. The table remains the owner, so the
// pointer is valid only until the selector is freed, and callers must keep a free from overlapping
// their accesses. An unknown selector gives null.
void* PointerOf(SEL sel) {
    SegmentTable& table = Segments();
    std::lock_guard lock(table.mutex);
    std::unique_ptr<std::byte[]>* data = table.segments.Find(sel);
    return data == nullptr ? nullptr : data->get();
}

}  // namespace
}  // namespace platform::kernel

std::size_t platform::host::SegmentCount() {
    kernel::SegmentTable& table = kernel::Segments();
    std::lock_guard lock(table.mutex);
    return table.segments.Size();
}

// The output selector is written only on success; after a failure it keeps its previous value,
// unlike the handle in DosOpen.
USHORT DosAllocSeg(USHORT usSize, PSEL psel, USHORT fsAlloc) {
    platform::kernel::SuspensionPoint();
    if (psel == nullptr) return ERROR_INVALID_PARAMETER;
    platform::kernel::Result<SEL> sel = platform::kernel::Allocate(usSize, fsAlloc);
    if (!sel.ok()) return platform::kernel::ToCode(sel.error());
    *psel = *sel;
    return NO_ERROR;
}

USHORT DosFreeSeg(SEL sel) {
    platform::kernel::SuspensionPoint();
    return platform::kernel::ToCode(platform::kernel::Free(sel));
}

PVOID DosSelToPointer(SEL sel) {
    platform::kernel::SuspensionPoint();
    return platform::kernel::PointerOf(sel);
}
