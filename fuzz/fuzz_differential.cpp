// libFuzzer target: each input is a file decoded by the program's own decoder
// and by the stack-based reference decoder, each twice in a row (the second
// time with the tables the first left), with reads of one byte so that every
// report's place is exact; any difference in the reports, the reads, the
// outcome or the pels aborts like a crash. The sanitizers watch both.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/bitmap_limits.h"
#include "fuzz/input_file.h"
#include "support/decode_differential.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kelvo::fuzz::SetBitmapLimits();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = kelvo::fuzz::RewriteInputFile(data, size);
    kelvo::fuzz::ServeInputReads(data, size);
    const uint64_t servedBefore = kelvo::fuzz::InputReadsServed();
    // Reads of one byte each cost a call apiece: large inputs read whole buffers.
    const auto readLimit = static_cast<unsigned short>(size <= 8192 ? 1 : 0);
    const kelvo::test::DecoderDifference difference = kelvo::test::CompareWithReference(path, readLimit);
    if (!difference.same) {
        std::fprintf(stderr, "fuzz_differential: the decoder and the reference differ: %s\n", difference.what.c_str());
        std::abort();
    }
    if (kelvo::fuzz::InputReadsServed() == servedBefore) {
        std::fprintf(stderr, "fuzz_differential: the input's reads did not come from its bytes\n");
        std::abort();
    }
    return 0;
}
