// The files of the oracle tests, each written on demand by its encoder, for
// every test that runs over that corpus.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "support/encoders.h"

namespace kelvo::test {

struct CorpusCase {
    std::string name;  // a test name: letters and digits
    std::function<Encoded(const std::string& path)> write;
};

inline void PrintTo(const CorpusCase& c, std::ostream* out) { *out << c.name; }

std::vector<CorpusCase> OracleCorpus();

}  // namespace kelvo::test
