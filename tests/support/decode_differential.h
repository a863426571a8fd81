// One file decoded by the program's decoder and by the stack-based reference,
// each with the tables its own earlier files left, and compared: the outcome,
// every report in order, every read of the file in order (with reads of one
// byte, so a report's place is exact to the byte) and the picture.
#pragma once

#include <string>

namespace kelvo::test {

struct DecoderDifference {
    bool same = true;
    std::string what;  // the first difference found, when not the same
};

// Runs the file through both decoders on the decoder thread, each twice in a
// row (the second time with the tables the first left), reads of at most
// `readLimit` bytes (0: whole buffers). Both start from cleared tables, or,
// without `clearTables`, from what their own earlier files left (the same,
// when every earlier file went through here too).
DecoderDifference CompareWithReference(const std::string& path, unsigned short readLimit = 1,
                                       bool clearTables = true);

}  // namespace kelvo::test
