/*
 * Opens libspng at run time and gathers the functions the PNG writer calls into one table. The
 * first request loads the library and looks up each function by name; later requests get the same
 * outcome, success or failure, without another try. The table is handed out only when every lookup
 * succeeded.
 */
#include "display/png_library.h"

#include <dlfcn.h>

#define KELVO_STRINGIFY_(x) #x
#define KELVO_STRINGIFY(x) KELVO_STRINGIFY_(x)
// The second macro level lets the version macro expand before it is turned into text; a major
// version of 1 would give libspng.so.1.
#define KELVO_SPNG_SONAME "libspng.so." KELVO_STRINGIFY(SPNG_VERSION_MAJOR)

namespace platform::display {
namespace {

struct Loaded {
    PngLibrary functions{};
    std::string error;
    bool ok = false;
};

template <typename Function>
bool Resolve(void* handle, const char* name, Function& function, std::string& error) {
    function = reinterpret_cast<Function>(dlsym(handle, name));
    if (function == nullptr) error = std::string(KELVO_SPNG_SONAME " has no ") + name;
    return function != nullptr;
}

Loaded Load() {
    Loaded loaded;
    // Kept for the rest of the process.
    void* handle = dlopen(KELVO_SPNG_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = dlerror();
        loaded.error = reason != nullptr ? reason : KELVO_SPNG_SONAME " cannot be loaded";
        return loaded;
    }
    PngLibrary& f = loaded.functions;
    std::string& e = loaded.error;
    // The chain stops at the first missing function, so the error names that one and the pointers
    // after it stay null.
    loaded.ok = Resolve(handle, "spng_ctx_new", f.ctx_new, e) && Resolve(handle, "spng_ctx_free", f.ctx_free, e) &&
                Resolve(handle, "spng_set_png_file", f.set_png_file, e) &&
                Resolve(handle, "spng_set_ihdr", f.set_ihdr, e) && Resolve(handle, "spng_set_plte", f.set_plte, e) &&
                Resolve(handle, "spng_set_option", f.set_option, e) &&
                Resolve(handle, "spng_encode_image", f.encode_image, e) &&
                Resolve(handle, "spng_encode_row", f.encode_row, e) && Resolve(handle, "spng_strerror", f.strerror, e);
    return loaded;
}

}  // namespace

const PngLibrary* LoadPngLibrary(std::string* error) {
    // Initialising a local static runs once even when several threads arrive together.
    static const Loaded loaded = Load();
    if (!loaded.ok && error != nullptr) *error = loaded.error;
    return loaded.ok ? &loaded.functions : nullptr;
}

}  // namespace platform::display
