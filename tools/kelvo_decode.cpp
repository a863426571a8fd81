// kelvo-decode INPUT.gif OUTPUT.ppm: decodes one file with the program's own
// header reader and decoder thread and writes the master bitmap as binary PPM.
// Each report is printed as TITLE<TAB>TEXT the moment it is raised, and
// answered OK; none is kept. Exit status: 0 written, 1 refused, 2 usage (an
// output that is a GIF file, is named *.gif, or is there and is not a regular
// file, is refused before decoding), 3 accepted but no master bitmap could be
// made, 4 the output could not be written. The PPM is made unnamed and gets its
// name only when complete, so a failed run leaves none. Any other command line
// (options, folders, many files) is the collection form (tools/collection/).
// The input is named as the program names it, and reports show that name: an
// absolute path as "C:\" followed by its folders with backslashes, a relative
// one with backslashes, and a backslash inside a file name as '/', so that a
// name such as x\..\secret.gif opens that one file and no other.
#include <malloc.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "kelvo.h"
#include "platform/host/graphics.h"
#include "tools/collection/batch.h"
#include "tools/collection/record.h"
#include "tools/collection/walk.h"
#include "tools/decode_runner.h"
#include "tools/output_file.h"
#include "tools/ppm_writer.h"

namespace {

constexpr int kUsage = 2;
constexpr int kNotWritten = 4;

// A report line stays one line whatever the texts hold (a file name may hold
// a tab, a newline or an escape): the collection form's escaping.
void PrintReport(const std::string& title, const std::string& text) {
    std::fputs(kelvo::collection::EscapeLine(title).c_str(), stdout);
    std::putchar('\t');
    std::fputs(kelvo::collection::EscapeLine(text).c_str(), stdout);
    std::putchar('\n');
}

int Refuse(const std::string& output, const char* why, bool isGif = false) {
    kelvo::collection::Complain("will not write the picture to " + output + ": " + why +
                                (isGif ? " (for several files: kelvo-decode INPUT... --out DIR)" : ""));
    return kUsage;
}

int NotWritten(const std::string& output, int error) {
    kelvo::collection::Complain("cannot write " + output + ": " + std::strerror(error));
    return kNotWritten;
}

}  // namespace

int main(int argc, char* argv[]) {
    // One malloc arena: the decoder thread's few small blocks come from the
    // main thread's rather than from an arena of its own, mapped (64 MiB of
    // address space, four system calls) on its first allocation.
    mallopt(M_ARENA_MAX, 1);
    if (argc != 3 || argv[1][0] == '-' || argv[2][0] == '-') return kelvo::collection::RunBatch(argc, argv);

    // The output is looked at before anything is decoded: a second GIF file
    // named by mistake (kelvo-decode *.GIF) is never touched.
    const std::string output = argv[2];
    const auto [folderPath, name] = kelvo::SplitPath(output);
    if (name.empty()) return Refuse(output, "it names a folder");
    if (kelvo::collection::HasGifExtension(name)) return Refuse(output, "that is the name of a GIF file", true);
    int error = 0;
    const std::optional<kelvo::Folder> folder = kelvo::Folder::Open(folderPath, &error);
    if (!folder) return NotWritten(output, error);
    switch (kelvo::Inspect(folder->fd(), name, &error)) {
    case kelvo::Existing::none: break;
    case kelvo::Existing::regular:
        if (kelvo::BeginsAsGif(folder->fd(), name)) return Refuse(output, "it is a GIF file", true);
        break;
    case kelvo::Existing::link: return Refuse(output, "it is a symbolic link");
    case kelvo::Existing::other:
        if (error != 0) return NotWritten(output, error);
        return Refuse(output, "it is not a regular file");
    }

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

    std::optional<kelvo::NewFile> file = kelvo::NewFile::Create(folder->fd(), name, 0666, &error);
    if (!file) return NotWritten(output, error);
    std::FILE* out = file->stream();
    // Row by row, each made straight from the master's own pels into the
    // output: its line 0 is its bottom one, the PPM starts with the top one.
    bool written = false;
    errno = 0;
    platform::host::ReadBitmapRgbLines(
        hMasterBitmap, [&](int width, int height, const platform::host::RgbLineReader& read) {
            written = kelvo::WritePpm(out, width, height, [&](int y, unsigned char* row) { read(height - 1 - y, row); });
        });
    if (!written) return NotWritten(output, errno != 0 ? errno : EIO);
    if (file->Place(true, &error) != kelvo::NewFile::Placed::placed) return NotWritten(output, error);
    return 0;
}
