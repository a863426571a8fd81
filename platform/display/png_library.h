// libspng, loaded when the first PNG is to be written: only spng.h's
// declarations are used at build time; the functions come from the library
// of its soname, found as the dynamic loader finds any.
#pragma once

#include <spng.h>

#include <string>

namespace platform::display {

struct PngLibrary {
    decltype(&spng_ctx_new) ctx_new;
    decltype(&spng_ctx_free) ctx_free;
    decltype(&spng_set_png_file) set_png_file;
    decltype(&spng_set_ihdr) set_ihdr;
    decltype(&spng_set_plte) set_plte;
    decltype(&spng_set_option) set_option;
    decltype(&spng_encode_image) encode_image;
    decltype(&spng_encode_row) encode_row;
    decltype(&spng_strerror) strerror;
};

// The library, loaded on the first call and kept; nullptr, with the reason in
// *error, when it cannot be loaded or lacks a function.
const PngLibrary* LoadPngLibrary(std::string* error);

}  // namespace platform::display
