// The fuzz targets' input file: one in-memory file of the process, rewritten
// with every input and opened by the program through its /proc path, as a
// file the user picked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kelvo::fuzz {

// Writes the input into the file and returns the file's path; aborts when the
// file cannot be made or written.
const std::string& RewriteInputFile(const uint8_t* data, size_t size);

}  // namespace kelvo::fuzz
