// kelvo-decode INPUT.gif OUTPUT.ppm: decodes one file with the program's own
// header reader and decoder thread and writes the master bitmap as binary PPM.
// Each report is printed as TITLE<TAB>TEXT the moment it is raised, and
// answered OK; none is kept. Exit status: 0 written, 1 refused, 2 usage, 3
// accepted but no master bitmap could be made. The input is named as the
// program names it, and reports show that name: an absolute path as "C:\"
// followed by its folders with backslashes, a relative one with backslashes,
// and a backslash inside a file name as '/', so that a name such as
// x\..\secret.gif opens that one file and no other.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/decode_runner.h"

namespace {

// A report line stays one line whatever the texts hold (a file name may hold
// a tab or a newline): backslash, tab, newline and carriage return are
// written as \\, \t, \n and \r.
void PutEscaped(const std::string& text) {
    for (const char c : text) {
        switch (c) {
        case '\\':
            std::fputs("\\\\", stdout);
            break;
        case '\t':
            std::fputs("\\t", stdout);
            break;
        case '\n':
            std::fputs("\\n", stdout);
            break;
        case '\r':
            std::fputs("\\r", stdout);
            break;
        default:
            std::putchar(c);
        }
    }
}

void PrintReport(const std::string& title, const std::string& text) {
    PutEscaped(title);
    std::putchar('\t');
    PutEscaped(text);
    std::putchar('\n');
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: kelvo-decode INPUT.gif OUTPUT.ppm\n");
        return 2;
    }
    const kelvo::DecodedFile decoded = kelvo::DecodeGifFile(argv[1], true, PrintReport);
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
    std::fprintf(out, "P6\n%d %d\n255\n", decoded.width, decoded.height);
    std::vector<unsigned char> row(static_cast<size_t>(decoded.width) * 3);
    for (int y = 0; y < decoded.height; ++y) {
        for (int x = 0; x < decoded.width; ++x) {
            const uint32_t pel = decoded.pels[static_cast<size_t>(y) * static_cast<size_t>(decoded.width) +
                                              static_cast<size_t>(x)];
            row[3 * static_cast<size_t>(x)] = static_cast<unsigned char>(pel >> 16);
            row[3 * static_cast<size_t>(x) + 1] = static_cast<unsigned char>(pel >> 8);
            row[3 * static_cast<size_t>(x) + 2] = static_cast<unsigned char>(pel);
        }
        std::fwrite(row.data(), 1, row.size(), out);
    }
    return std::fclose(out) == 0 ? 0 : 2;
}
