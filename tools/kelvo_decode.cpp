// kelvo-decode INPUT.gif OUTPUT.ppm: decodes one file with the program's own
// header reader and decoder thread and writes the master bitmap as binary PPM.
// Each report is printed as TITLE<TAB>TEXT the moment it is raised, and
// answered OK; none is kept. Exit status: 0 written, 1 refused, 2 usage, 3
// accepted but no master bitmap could be made. Any other command line
// (options, folders, many files) is the collection form (tools/collection/).
// The input is named as the program names it, and reports show that name: an
// absolute path as "C:\" followed by its folders with backslashes, a relative
// one with backslashes, and a backslash inside a file name as '/', so that a
// name such as x\..\secret.gif opens that one file and no other.
#include <malloc.h>

#include <cstddef>
#include <cstdio>
#include <string>

#include "kelvo.h"
#include "platform/host/graphics.h"
#include "tools/collection/batch.h"
#include "tools/collection/record.h"
#include "tools/decode_runner.h"
#include "tools/ppm_writer.h"

namespace {

// A report line stays one line whatever the texts hold (a file name may hold
// a tab or a newline): the collection form's escaping, \\, \t, \n and \r.
void PrintReport(const std::string& title, const std::string& text) {
    std::fputs(kelvo::collection::EscapeLine(title).c_str(), stdout);
    std::putchar('\t');
    std::fputs(kelvo::collection::EscapeLine(text).c_str(), stdout);
    std::putchar('\n');
}

}  // namespace

int main(int argc, char* argv[]) {
    // One malloc arena: the decoder thread's few small blocks come from the
    // main thread's rather than from an arena of its own, mapped (64 MiB of
    // address space, four system calls) on its first allocation.
    mallopt(M_ARENA_MAX, 1);
    if (argc != 3 || argv[1][0] == '-' || argv[2][0] == '-') return kelvo::collection::RunBatch(argc, argv);
    // The master bitmap stays where the decoder left it; the PPM is written
    // straight from its pels.
    const kelvo::DecodedFile decoded = kelvo::DecodeGifFile(argv[1], false, PrintReport);
    std::fflush(stdout);

    switch (decoded.outcome) {
    case kelvo::DecodedFile::Outcome::refused:
        return 1;
    case kelvo::DecodedFile::Outcome::noBitmap:
        return 3;
    case kelvo::DecodedFile::Outcome::accepted:
        break;
    }

    std::FILE* out = std::fopen(argv[2], "wb");
    if (out == nullptr) {
        std::perror(argv[2]);
        return 2;
    }
    // Row by row, each made straight from the master's own pels into the
    // output: its line 0 is its bottom one, the PPM starts with the top one.
    bool written = false;
    platform::host::ReadBitmapRgbLines(
        hMasterBitmap, [&](int width, int height, const platform::host::RgbLineReader& read) {
            written = kelvo::WritePpm(out, width, height, [&](int y, unsigned char* row) { read(height - 1 - y, row); });
        });
    return std::fclose(out) == 0 && written ? 0 : 2;
}
