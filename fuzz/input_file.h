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

// The input file's path (the same for every input).
const std::string& InputFilePath();

// In a target linked with the wrapped reads (input_reads.cpp): the bytes that
// reads of the input file deliver from now on, which must stay valid while it
// is read; and how many reads have been served from them so far.
void ServeInputReads(const uint8_t* data, size_t size);
uint64_t InputReadsServed();

}  // namespace kelvo::fuzz
