// The files kelvo-decode makes, made so that none is ever half-written under
// its final name, written through a link or put over something that is not a
// regular file. A new file is made unnamed in its folder (O_TMPFILE) and given
// its name only when complete; where the file system cannot make unnamed
// files, it is created exclusively under an unguessable name,
// ".NAME.kelvo-PID-XXXXXXXXXXXX.tmp", and renamed. Folders are held open and
// reached from each other by descriptor, never through a link. Errors are errno
// values, for the caller's message.
#pragma once

#include <fcntl.h>
#include <sys/types.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kelvo {

// A descriptor that closes itself.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(other.Release()) {}
    Fd& operator=(Fd&& other) noexcept;
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd();

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int Release();

private:
    int fd_ = -1;
};

// A folder held open (AT_FDCWD for the current one, which the process holds anyway).
class Folder {
public:
    // The folder at a path as the user gave it. Nullopt, with `error` set, when
    // it cannot be opened.
    static std::optional<Folder> Open(const std::string& path, int* error);
    static Folder Current() { return Folder(); }

    // The folder `name` inside the open folder `parent`, made when it is
    // missing (when `make`). A link there is never followed: ELOOP; a file
    // that is no folder: ENOTDIR.
    static std::optional<Folder> Sub(int parent, const std::string& name, bool make, int* error);

    int fd() const { return fd_ ? fd_.get() : AT_FDCWD; }

private:
    Folder() = default;
    explicit Folder(Fd fd) : fd_(std::move(fd)) {}
    Fd fd_;
};

// What a name in a folder is, the name itself and never what a link names.
enum class Existing { none, regular, link, other };
Existing Inspect(int folder, const std::string& name, int* error);

// Whether the regular file of that name begins with a GIF signature.
bool BeginsAsGif(int folder, const std::string& name);

// Splits a path into its folder ("" for the current one) and its last name.
std::pair<std::string, std::string> SplitPath(const std::string& path);

// A file being written, which gets its name only once it is complete; one that
// is never placed leaves nothing behind.
class NewFile {
public:
    // `unnamed` false makes the named form even where unnamed files can be made.
    static std::optional<NewFile> Create(int folder, const std::string& name, mode_t mode, int* error,
                                         bool unnamed = true);
    NewFile(NewFile&& other) noexcept;
    NewFile& operator=(NewFile&&) = delete;
    ~NewFile();

    std::FILE* stream() const { return stream_; }

    enum class Placed { placed, existed, failed };
    // Writes out what is buffered and gives the file its name: over a file
    // that is there when `replace`, else not (existed). Without a failure the
    // file is then closed.
    Placed Place(bool replace, int* error);

private:
    NewFile() = default;
    bool Close(int* error);
    void Discard();

    int folder_ = -1;
    std::string name_;
    std::string temporary_;  // the named form's name while it is written
    std::FILE* stream_ = nullptr;
};

// A file that no name reaches, for scratch data of this run only: unnamed, or
// created exclusively and unlinked at once. Read and write.
Fd CreateScratch(int folder, int* error);

// The name a file of this program bears while it is written: ".NAME.kelvo-PID-XXXXXXXXXXXX.tmp",
// the X random.
std::string TemporaryName(const std::string& name, pid_t owner);

// Removes what runs of this program left in the folder when they were killed,
// as long as the process that left it is gone, and gives the names removed.
// With `report` empty: the temporaries of pictures, named as TemporaryName
// makes them or as earlier versions did (".NAME.png.PID.tmp", ".NAME.ppm.PID.tmp");
// `only` limits it to those of one process. With a report's name: that
// report's temporaries (TemporaryName's, and the earlier ".REPORT.PID.tmp") and
// the spool folders of earlier versions (".REPORT.PID.tmp.spool-XXXXXX").
std::vector<std::string> RemoveDebris(int folder, const std::string& report, std::optional<pid_t> only = std::nullopt);

}  // namespace kelvo
