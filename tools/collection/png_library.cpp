/*
 * Loads libpng with dlopen and hands out a table of its functions. The first LoadPngLibrary call
 * runs Load, and the outcome, good or bad, stays in a function-local static: later calls return
 * the same table or repeat the same reason without another attempt. Load resolves the functions
 * one after another, and one missing symbol makes the whole library count as not loaded.
 */
#include "tools/collection/png_library.h"

#include <dlfcn.h>

#define KELVO_STRINGIFY(x) #x
// The second macro layer makes the version macros expand before # turns them into text: 16 for
// both gives libpng16.so.16.
#define KELVO_SONAME(dll, so) "libpng" KELVO_STRINGIFY(dll) ".so." KELVO_STRINGIFY(so)

namespace kelvo::collection {
namespace {

struct Loaded {
    PngLibrary functions{};
    std::string error;
    bool ok = false;
};

template <typename Function>
bool Resolve(void* handle, const char* name, Function& function, std::string& error) {
    function = reinterpret_cast<Function>(dlsym(handle, name));
    if (function == nullptr) error = std::string(KELVO_SONAME(PNG_LIBPNG_VER_DLLNUM, PNG_LIBPNG_VER_SONUM)) + " has no " + name;
    return function != nullptr;
}

Loaded Load() {
    Loaded loaded;
    // Kept for the rest of the process.
    void* handle = dlopen(KELVO_SONAME(PNG_LIBPNG_VER_DLLNUM, PNG_LIBPNG_VER_SONUM), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        // dlerror may return null, from which a std::string must not be built.
        const char* reason = dlerror();
        loaded.error = reason != nullptr ? reason : "libpng cannot be loaded";
        return loaded;
    }
    PngLibrary& f = loaded.functions;
    std::string& e = loaded.error;
    // The && chain stops at the first missing symbol, so the error names that one.
    loaded.ok = Resolve(handle, "png_create_write_struct", f.create_write_struct, e) &&
                Resolve(handle, "png_create_info_struct", f.create_info_struct, e) &&
                Resolve(handle, "png_destroy_write_struct", f.destroy_write_struct, e) &&
                Resolve(handle, "png_get_error_ptr", f.get_error_ptr, e) &&
                Resolve(handle, "png_init_io", f.init_io, e) &&
                Resolve(handle, "png_set_compression_level", f.set_compression_level, e) &&
                Resolve(handle, "png_set_IHDR", f.set_IHDR, e) && Resolve(handle, "png_set_PLTE", f.set_PLTE, e) &&
                Resolve(handle, "png_set_filter", f.set_filter, e) &&
                Resolve(handle, "png_write_info", f.write_info, e) &&
                Resolve(handle, "png_write_row", f.write_row, e) && Resolve(handle, "png_write_end", f.write_end, e);
    return loaded;
}

}  // namespace

const PngLibrary* LoadPngLibrary(std::string* error) {
    static const Loaded loaded = Load();
    if (!loaded.ok && error != nullptr) *error = loaded.error;
    return loaded.ok ? &loaded.functions : nullptr;
}

}  // namespace kelvo::collection
