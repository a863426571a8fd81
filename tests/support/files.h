// Whole files in and out, for fixtures and for what a test reads back: the
// bytes exactly as they are, nothing translated.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace kelvo::test {

// Writes the bytes to a file, created or emptied; false if that fails.
bool SaveBytes(const std::string& path, std::span<const uint8_t> bytes);

// The file's bytes; empty when it cannot be read.
std::vector<uint8_t> ReadBytes(const std::filesystem::path& path);
std::string ReadFile(const std::filesystem::path& path);

}  // namespace kelvo::test
