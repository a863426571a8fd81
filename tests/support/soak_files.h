// The soak run's files: small valid GIF87a files from giflib's encoder, each
// also cut short and damaged in a few places. Damage never yields a descriptor
// that could ask for a large bitmap, so the run stays small and quick.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace kelvo::test {

struct SoakFile {
    std::string name;  // says what was done to which file
    std::string path;
    bool valid = false;
};

// validCount files, then for each of them `cuts` truncated and `damages`
// damaged copies; the same files for the same seed.
std::vector<SoakFile> MakeSoakFiles(const TempDir& dir, int validCount, int cuts, int damages, uint32_t seed);

// The indices in an order drawn from the seed.
std::vector<size_t> ShuffledIndices(std::vector<size_t> indices, uint32_t seed);

// False when any image separator in the bytes, read as a descriptor, would
// give an image of more than maxPels pels within the platform's side limit:
// damaged data can send the decoder to such a byte.
bool DescriptorsStaySmall(const std::vector<uint8_t>& bytes, size_t maxPels);

}  // namespace kelvo::test
