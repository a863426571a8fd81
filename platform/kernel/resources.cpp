// The module of the running program: its resources found by type and id, and
// its exported procedures by name or ordinal, in ProgramModule, the table the
// executable was linked with (the program's own, or an empty one in a process
// that runs the platform without the program). Tests may put another module
// in its place.
#include <atomic>
#include <cstring>

#include "kernel/suspension.h"
#include "platform/host/module.h"
#include "platform/resource.h"

namespace platform::kernel {
namespace {

std::atomic<const MODULEDEF*> installed{nullptr};

const MODULEDEF* Find(HMODULE hmod) {
    if (hmod != 0) return nullptr;
    if (const MODULEDEF* module = installed.load(std::memory_order_acquire)) return module;
    return &ProgramModule;
}

}  // namespace
}  // namespace platform::kernel

namespace platform::host {

void SetProgramModule(const MODULEDEF* module) {
    platform::kernel::installed.store(module, std::memory_order_release);
}

}  // namespace platform::host

extern "C" const void* DosGetResource(HMODULE hmod, USHORT idType, USHORT idName, PULONG pcbData) {
    platform::kernel::SuspensionPoint();
    const MODULEDEF* module = platform::kernel::Find(hmod);
    if (module == nullptr || module->pResources == nullptr) return nullptr;
    for (USHORT i = 0; i < module->cResources; ++i) {
        const RESOURCEDEF& resource = module->pResources[i];
        if (resource.idType != idType || resource.idName != idName) continue;
        if (pcbData != nullptr) *pcbData = resource.cbData;
        return resource.pData;
    }
    return nullptr;
}

extern "C" PFNWP DosGetProcAddr(HMODULE hmod, PCSZ pszName, USHORT usOrdinal) {
    platform::kernel::SuspensionPoint();
    const MODULEDEF* module = platform::kernel::Find(hmod);
    if (module == nullptr || module->pExports == nullptr) return nullptr;
    for (USHORT i = 0; i < module->cExports; ++i) {
        const EXPORTDEF& entry = module->pExports[i];
        if (pszName != nullptr ? (entry.pszName != nullptr && std::strcmp(entry.pszName, pszName) == 0)
                               : (usOrdinal != 0 && entry.usOrdinal == usOrdinal))
            return entry.pfn;
    }
    return nullptr;
}
