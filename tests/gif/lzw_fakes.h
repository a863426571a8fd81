#pragma once

#include <vector>

#include "platform.h"

namespace kelvo::test {

struct RecordedLine {
    SHORT sLineWidth;
    std::vector<BYTE> pels;  // the whole band width, added bytes included
};

extern std::vector<RecordedLine> g_lines;
extern int g_copies;

}  // namespace kelvo::test
