// libpng, loaded when the first PNG is to be written: a run that writes none
// (the one-file form, or PPM pictures) never loads it, nor zlib with it. Only
// png.h's declarations are used here; the functions come from the library
// of the same version (its soname), found as the dynamic loader finds any.
#pragma once

#include <png.h>

#include <string>

namespace kelvo::collection {

struct PngLibrary {
    decltype(&png_create_write_struct) create_write_struct;
    decltype(&png_create_info_struct) create_info_struct;
    decltype(&png_destroy_write_struct) destroy_write_struct;
    decltype(&png_get_error_ptr) get_error_ptr;
    decltype(&png_init_io) init_io;
    decltype(&png_set_compression_level) set_compression_level;
    decltype(&png_set_IHDR) set_IHDR;
    decltype(&png_set_PLTE) set_PLTE;
    decltype(&png_set_filter) set_filter;
    decltype(&png_write_info) write_info;
    decltype(&png_write_row) write_row;
    decltype(&png_write_end) write_end;
};

// The library, loaded on the first call and kept; nullptr, with the reason in
// *error, when it cannot be loaded or lacks a function.
const PngLibrary* LoadPngLibrary(std::string* error);

}  // namespace kelvo::collection
