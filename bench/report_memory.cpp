// kelvo-decode's peak resident size against the number of reports a file
// raises: files of one-pel images whose code size is refused, one report line
// each, from a thousand images to three million (33 MB). kelvo-decode prints
// every report as it is raised and keeps none, so the peak must stay flat.
// It prints the peak and the line count of each file, and exits 1 when a line
// is missing or the peak of the largest file is more than 4 MiB above that of
// the smallest.
//
//   kelvo-report-memory [--kelvo PATH] [--dir DIR]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_options.h"

namespace {

constexpr long kFlatKiB = 4 * 1024;

// A 1 x 1 screen with a two-colour map, then `images` images of one pel
// whose code-size byte is 1, then the trailer.
bool WriteManyRefusedImages(const std::string& path, long images) {
    std::ofstream out(path, std::ios::binary);
    const unsigned char header[] = {'G', 'I', 'F', '8', '7', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255};
    const unsigned char image[] = {',', 0, 0, 0, 0, 1, 0, 1, 0, 0, 1};
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    std::vector<char> block;
    for (int i = 0; i < 10000; ++i) block.insert(block.end(), image, image + sizeof image);
    for (long done = 0; done < images;) {
        const long n = std::min<long>(10000, images - done);
        out.write(block.data(), static_cast<std::streamsize>(n * static_cast<long>(sizeof image)));
        done += n;
    }
    out.put(';');
    return static_cast<bool>(out);
}

struct Run {
    bool ok = false;
    long lines = 0;
    long peakKiB = 0;
};

// Runs kelvo-decode from this small process (a child's maxrss counts what
// it was forked from) and counts the lines it prints.
Run Measure(const std::string& kelvo, const std::string& input, const std::string& output) {
    Run run;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return run;
    const pid_t pid = fork();
    if (pid < 0) return run;
    if (pid == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        execl(kelvo.c_str(), kelvo.c_str(), input.c_str(), output.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFds[1]);
    char buffer[65536];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        for (ssize_t i = 0; i < n; ++i) run.lines += buffer[i] == '\n';
    close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return run;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.peakKiB = usage.ru_maxrss;
    return run;
}

}  // namespace

int main(int argc, char* argv[]) {
    std::string kelvo = KELVO_DECODE_BINARY;
    std::string dir = "/dev/shm/kelvo-report-memory";
    kelvo::bench::Options options("kelvo-decode's peak memory against the number of reports.", "kelvo-report-memory");
    options.Text("--kelvo", kelvo, "the kelvo-decode to measure", "PATH");
    options.Text("--dir", dir, "where the files go (" + dir + ")", "DIR");
    if (const std::optional<int> status = options.Parse(argc, argv)) return *status;
    std::filesystem::create_directories(dir);

    bool good = true;
    long smallest = 0;
    std::printf("%12s %12s %14s\n", "reports", "lines", "peak (MiB)");
    for (const long images : {1000L, 300000L, 3000000L}) {
        const std::string input = dir + "/refused-" + std::to_string(images) + ".gif";
        if (!WriteManyRefusedImages(input, images)) {
            std::fprintf(stderr, "cannot write %s\n", input.c_str());
            return 2;
        }
        const Run run = Measure(kelvo, input, dir + "/out.ppm");
        std::filesystem::remove(input);
        std::printf("%12ld %12ld %14.1f\n", images, run.lines, static_cast<double>(run.peakKiB) / 1024.0);
        good = good && run.ok && run.lines == images;
        if (smallest == 0) smallest = run.peakKiB;
        if (run.peakKiB > smallest + kFlatKiB) good = false;
    }
    std::filesystem::remove(dir + "/out.ppm");
    if (!good) std::printf("a report line is missing, or the peak grows with the number of reports\n");
    return good ? 0 : 1;
}
