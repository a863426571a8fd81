// An unnamed file (O_TMPFILE) is linked in through /proc/self/fd, which asks
// for no privilege that AT_EMPTY_PATH might; linking fails when the name is
// taken, so a file that must not replace another is placed in one step. One
// that replaces is linked under a temporary name first and renamed over.
#include "tools/output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string_view>
#include <utility>

namespace kelvo {
namespace {

// Enough tries to get past names that are taken, which only someone guessing
// at random names would cause.
constexpr int kNameTries = 64;
// Twelve letters out of 32 carry 60 random bits. OwnerOfTemporary finds the letters by this exact
// length, so a file named with another count is no longer recognised as debris.
constexpr size_t kRandomLetters = 12;
constexpr const char* kMark = ".kelvo-";

bool IsDigits(std::string_view text) {
    // The limit of ten digits, the length of INT_MAX, keeps std::stoll in ParsePid from throwing
    // on overflow, and refusing empty text keeps it from throwing for want of a digit.
    return !text.empty() && text.size() <= 10 && text.find_first_not_of("0123456789") == std::string_view::npos;
}

std::optional<pid_t> ParsePid(std::string_view digits) {
    if (!IsDigits(digits)) return std::nullopt;
    const long long value = std::stoll(std::string(digits));
    // Ten digits still reach 9999999999, so the range is checked before the cast. Zero is refused
    // because kill() takes it as the caller's own process group.
    if (value <= 0 || value > INT_MAX) return std::nullopt;
    return static_cast<pid_t>(value);
}

// The owner of ".X.kelvo-PID-XXXXXXXXXXXX.tmp", as TemporaryName makes it.
std::optional<pid_t> OwnerOfTemporary(std::string_view name) {
    constexpr std::string_view tail = ".tmp";
    // The shortest name is 2 + 7 + 2 + 12 + 4 = 27 characters: the dot and one of X, the mark, one
    // digit and the hyphen, the letters, the tail. The cuts below rely on it to stay inside the
    // name.
    if (name.size() < 2 + std::strlen(kMark) + 2 + kRandomLetters + tail.size() || name[0] != '.' ||
        !name.ends_with(tail))
        return std::nullopt;
    name.remove_suffix(tail.size());
    const std::string_view letters = name.substr(name.size() - kRandomLetters);
    if (letters.find_first_not_of("abcdefghijklmnopqrstuvwxyz234567") != std::string_view::npos) return std::nullopt;
    name.remove_suffix(kRandomLetters);
    if (name.back() != '-') return std::nullopt;
    name.remove_suffix(1);
    // The last mark counts, as X may contain one itself. ".a.png.kelvo-123-abcdefghijkl.tmp" is by
    // now ".a.png.kelvo-123": the mark is at 6 and the digits start at 13. A mark below 2 would
    // leave X empty.
    const size_t mark = name.rfind(kMark);
    if (mark == std::string_view::npos || mark < 2) return std::nullopt;
    return ParsePid(name.substr(mark + std::strlen(kMark)));
}

// The owner of ".PREFIX.PID.SUFFIX" when the name has that shape and PREFIX
// passes `prefixFits`.
std::optional<pid_t> OwnerOfEarlierForm(std::string_view name, std::string_view suffix,
                                        const std::function<bool(std::string_view)>& prefixFits) {
    if (name.size() < 2 || name[0] != '.' || !name.ends_with(suffix)) return std::nullopt;
    name.remove_prefix(1);
    name.remove_suffix(suffix.size());
    // ".a.png.123.tmp" is by now "a.png.123": the last dot parts the prefix "a.png" from the
    // digits "123", so the prefix may hold dots of its own.
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || !prefixFits(name.substr(0, dot))) return std::nullopt;
    return ParsePid(name.substr(dot + 1));
}

// Signal 0 delivers nothing and only asks whether the process exists. EPERM means it does, under
// another user, so only ESRCH counts as gone. A pid in use again by another process counts as
// alive, and its file stays.
bool OwnerGone(pid_t pid) { return pid != getpid() && kill(pid, 0) != 0 && errno == ESRCH; }

bool IsKind(int dir, const dirent* entry, mode_t kind) {
    // Some file systems leave the type unknown in the listing; only then is the entry itself
    // looked at. A link matches neither kind, whichever way is taken.
    if (entry->d_type != DT_UNKNOWN) return (entry->d_type == DT_REG && kind == S_IFREG) || (entry->d_type == DT_DIR && kind == S_IFDIR);
    struct stat info;
    return fstatat(dir, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && (info.st_mode & S_IFMT) == kind;
}

// An earlier version's spool folder holds only "worker-PID.jsonl" files; a
// folder that holds anything else is left alone.
bool RemoveEarlierSpool(int dir, const char* name) {
    const int fd = openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    // On success the stream owns the descriptor and closedir() closes it; on failure it is still
    // ours to close.
    DIR* spool = fdopendir(fd);
    if (spool == nullptr) {
        close(fd);
        return false;
    }
    bool onlySpools = true;
    while (const dirent* entry = readdir(spool)) {
        const std::string_view file = entry->d_name;
        if (file == "." || file == "..") continue;
        // 7 and 6 are the lengths of "worker-" and ".jsonl": "worker-12.jsonl" has 15 characters,
        // which leaves 2 for "12".
        const bool isSpool = file.starts_with("worker-") && file.ends_with(".jsonl") &&
                             IsDigits(file.substr(7, file.size() - 7 - 6)) && IsKind(fd, entry, S_IFREG);
        if (!isSpool || unlinkat(fd, entry->d_name, 0) != 0) onlySpools = false;
    }
    closedir(spool);
    // AT_REMOVEDIR refuses a folder that is not empty, so a file that arrived after the listing
    // keeps the folder in place.
    return onlySpools && unlinkat(dir, name, AT_REMOVEDIR) == 0;
}

void FillRandom(unsigned char* bytes, size_t count) {
    size_t got = 0;
    while (got < count) {
        // The kernel may give fewer bytes than asked for, or be interrupted by a signal; the loop
        // goes on from what it has.
        const ssize_t n = getrandom(bytes + got, count - got, 0);
        if (n > 0) {
            got += static_cast<size_t>(n);
        } else if (errno != EINTR) {
            // No kernel randomness: the names are then only unlikely, and still
            // created exclusively.
            static unsigned counter = 0;
            // The counter lives on between calls, so that the next try after a taken name gets
            // other letters.
            for (size_t i = got; i < count; ++i) bytes[i] = static_cast<unsigned char>(++counter * 131u + static_cast<unsigned>(getpid()));
            return;
        }
    }
}

// A link to the unnamed file open as `fd`; 0 or the errno.
int LinkUnnamed(int fd, int folder, const std::string& name) {
    char proc[48];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
    // The entry in /proc is itself a symbolic link; AT_SYMLINK_FOLLOW makes the new name one for
    // the open file behind it.
    if (linkat(AT_FDCWD, proc, folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    if (errno != ENOENT) return errno;
    // No /proc: the direct form, which some kernels allow only with privilege.
    return linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH) == 0 ? 0 : errno;
}

// Errors that mean the kernel or the file system has no O_TMPFILE, on which the callers turn to a
// named file. Any other error is reported at once.
bool NoUnnamedFiles(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

}  // namespace

Fd& Fd::operator=(Fd&& other) noexcept {
    // Without this test, moving an object onto itself would close its own descriptor.
    if (this != &other) {
        if (fd_ >= 0) close(fd_);
        fd_ = other.Release();
    }
    return *this;
}

Fd::~Fd() {
    if (fd_ >= 0) close(fd_);
}

// Hands the descriptor over without closing it; the -1 left behind keeps the destructor from
// closing what now belongs to the caller.
int Fd::Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

std::optional<Folder> Folder::Open(const std::string& path, int* error) {
    // An empty Folder answers fd() with AT_FDCWD, which is how the "" from SplitPath comes to mean
    // the current folder.
    if (path.empty()) return Folder();
    // O_PATH needs no read permission on the folder and still serves as the starting point of the
    // *at calls. Links in the user's own path are followed here, unlike in Sub.
    const int fd = open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        *error = errno;
        return std::nullopt;
    }
    return Folder(Fd(fd));
}

std::optional<Folder> Folder::Sub(int parent, const std::string& name, bool make, int* error) {
    // Only a single name is taken: a slash would let the kernel walk through further folders, and
    // ".." would leave the parent.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
        *error = EINVAL;
        return std::nullopt;
    }
    for (int attempt = 0;; ++attempt) {
        const int fd = openat(parent, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) return Folder(Fd(fd));
        int failure = errno;
        if (failure == ENOENT && make && attempt == 0) {
            // EEXIST means another process made it first; either way the second round opens what
            // is there, under the same checks. There is no third round, since only attempt 0 may
            // make the folder.
            if (mkdirat(parent, name.c_str(), 0777) == 0 || errno == EEXIST) continue;
            failure = errno;
        }
        if (failure == ENOTDIR || failure == ELOOP) {
            // O_PATH with O_NOFOLLOW takes a link itself: say which it was.
            struct stat info;
            failure = fstatat(parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode) ? ELOOP
                                                                                                                : ENOTDIR;
        }
        *error = failure;
        return std::nullopt;
    }
}

// The error tells two cases of `other` apart: nonzero when the name could not be examined, 0 when
// something is there that is neither file nor link, such as a folder. A missing name is an answer,
// not an error.
Existing Inspect(int folder, const std::string& name, int* error) {
    *error = 0;
    struct stat info;
    if (fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return Existing::none;
        *error = errno;
        return Existing::other;
    }
    if (S_ISREG(info.st_mode)) return Existing::regular;
    return S_ISLNK(info.st_mode) ? Existing::link : Existing::other;
}

bool BeginsAsGif(int folder, const std::string& name) {
    // Not blocking, should the regular file have become a FIFO meanwhile.
    const Fd fd(openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    char signature[6];
    // A file shorter than six bytes gives a short read and so counts as no GIF, as does one that
    // cannot be opened.
    if (!fd || pread(fd.get(), signature, sizeof signature, 0) != static_cast<ssize_t>(sizeof signature)) return false;
    return std::memcmp(signature, "GIF87a", 6) == 0 || std::memcmp(signature, "GIF89a", 6) == 0;
}

std::pair<std::string, std::string> SplitPath(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {"", path};
    // "out/a.gif" gives "out" and "a.gif"; "/a.gif" gives "/" and not "", which would mean the
    // current folder; "out/" gives an empty last name.
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

std::optional<NewFile> NewFile::Create(int folder, const std::string& name, mode_t mode, int* error, bool unnamed) {
    NewFile file;
    // Borrowed, not owned: the caller must keep the folder open as long as this object lives, for
    // Place and Discard work through it.
    file.folder_ = folder;
    file.name_ = name;
    int fd = -1;
    if (unnamed) {
        // O_EXCL must stay out of these flags: with O_TMPFILE it would forbid giving the file a
        // name later.
        fd = openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (fd < 0 && !NoUnnamedFiles(errno)) {
            *error = errno;
            return std::nullopt;
        }
    }
    for (int tries = 0; fd < 0; ++tries) {
        // A filled temporary_ is the sign of the named form: Place chooses its way by it, and
        // Discard unlinks that name.
        file.temporary_ = TemporaryName(name, getpid());
        fd = openat(folder, file.temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0 && (errno != EEXIST || tries == kNameTries)) {
            *error = errno;
            file.temporary_.clear();  // not ours
            return std::nullopt;
        }
    }
    // From here the stream owns the descriptor, and fclose() closes both.
    file.stream_ = fdopen(fd, "wb");
    if (file.stream_ == nullptr) {
        *error = errno;
        close(fd);
        return std::nullopt;  // the destructor removes a named temporary
    }
    return file;
}

// The source is left with no stream and no temporary name, so its destructor neither closes nor
// unlinks what has moved here.
NewFile::NewFile(NewFile&& other) noexcept
    : folder_(other.folder_),
      name_(std::move(other.name_)),
      temporary_(std::exchange(other.temporary_, {})),
      stream_(std::exchange(other.stream_, nullptr)) {}

NewFile::~NewFile() { Discard(); }

bool NewFile::Close(int* error) {
    // The stream is forgotten even when closing fails, since fclose() ends its life in either case
    // and a second call on it would be undefined. It must not be null on entry.
    std::FILE* stream = std::exchange(stream_, nullptr);
    if (std::fclose(stream) == 0) return true;
    *error = errno;
    return false;
}

// May be called repeatedly, as each step clears what it has dealt with. An unnamed file needs no
// unlinking: it vanishes with its last descriptor.
void NewFile::Discard() {
    if (stream_ != nullptr) std::fclose(std::exchange(stream_, nullptr));
    if (!temporary_.empty()) unlinkat(folder_, std::exchange(temporary_, {}).c_str(), 0);
}

NewFile::Placed NewFile::Place(bool replace, int* error) {
    if (std::fflush(stream_) != 0 || std::ferror(stream_)) {
        *error = errno != 0 ? errno : EIO;
        Discard();
        return Placed::failed;
    }
    // The errno arrives as an argument, read before Discard, whose own calls may change it.
    auto fail = [&](int failure) {
        *error = failure;
        Discard();
        return Placed::failed;
    };
    if (temporary_.empty()) {
        const int fd = fileno(stream_);
        int failure = LinkUnnamed(fd, folder_, name_);
        if (failure == 0) {
            if (Close(error)) return Placed::placed;
            // The final name is already given at this point, and Discard does not know of it
            // because temporary_ is empty, so it is taken back here.
            unlinkat(folder_, name_.c_str(), 0);
            return fail(*error);
        }
        if (failure != EEXIST) return fail(failure);
        if (!replace) {
            Discard();
            return Placed::existed;
        }
        // A link cannot replace an existing name, so the file first gets a temporary one and then
        // goes the way of the named form below.
        std::string temporary;
        for (int tries = 0; failure == EEXIST && tries < kNameTries; ++tries) {
            temporary = TemporaryName(name_, getpid());
            failure = LinkUnnamed(fd, folder_, temporary);
        }
        if (failure != 0) return fail(failure);
        // Set only once the link is made; otherwise a failure would have Discard unlink a file
        // that someone else owns.
        temporary_ = temporary;
    }
    // Closed before the name is given, so that a failed close leaves no file.
    if (!Close(error)) return fail(*error);
    // The rename swaps the name in one step, so others see either the old file or the whole new
    // one, and a link of that name is itself replaced. The other branch serves only the named
    // form, as an unnamed file that must not replace has returned by now.
    if (replace) {
        if (renameat(folder_, temporary_.c_str(), folder_, name_.c_str()) != 0) return fail(errno);
    } else if (renameat2(folder_, temporary_.c_str(), folder_, name_.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno == EEXIST) {
            Discard();
            return Placed::existed;
        }
        // A file system without the flag: a link fails as well when the name is taken.
        if (errno != EINVAL && errno != ENOSYS) return fail(errno);
        if (linkat(folder_, temporary_.c_str(), folder_, name_.c_str(), 0) != 0) {
            if (errno != EEXIST) return fail(errno);
            Discard();
            return Placed::existed;
        }
        // The link gave the file a second name, where a rename would have moved the first, so the
        // temporary one is dropped here.
        unlinkat(folder_, temporary_.c_str(), 0);
    }
    // The temporary name is gone; forgetting it keeps the destructor from unlinking anything.
    temporary_.clear();
    return Placed::placed;
}

Fd CreateScratch(int folder, int* error) {
    int fd = openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return Fd(fd);
    if (!NoUnnamedFiles(errno)) {
        *error = errno;
        return Fd();
    }
    for (int tries = 0; tries <= kNameTries; ++tries) {
        const std::string name = TemporaryName("scratch", getpid());
        fd = openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            // The open descriptor keeps the data alive without a name, and the space is freed when
            // the returned Fd closes, even if the process is killed.
            unlinkat(folder, name.c_str(), 0);
            return Fd(fd);
        }
        if (errno != EEXIST) break;
    }
    *error = errno;
    return Fd();
}

std::string TemporaryName(const std::string& name, pid_t owner) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz234567";
    unsigned char random[kRandomLetters];
    FillRandom(random, sizeof random);
    std::string letters;
    // 256 is a multiple of 32, so the remainder favours no letter.
    for (unsigned char byte : random) letters += kLetters[byte % 32];
    const std::string tail = kMark + std::to_string(owner) + "-" + letters + ".tmp";
    // A long name is cut so that the temporary's stays within a name's limit.
    const size_t room = NAME_MAX - 1 - tail.size();
    return "." + name.substr(0, room) + tail;
}

std::vector<std::string> RemoveDebris(int folder, const std::string& report, std::optional<pid_t> only) {
    std::vector<std::string> removed;
    // Opened anew because a Folder's O_PATH descriptor cannot be listed.
    const int fd = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return removed;
    DIR* dir = fdopendir(fd);
    if (dir == nullptr) {
        close(fd);
        return removed;
    }
    const auto isPicture = [](std::string_view prefix) {
        return prefix.size() > 4 && (prefix.ends_with(".png") || prefix.ends_with(".ppm"));
    };
    const auto isReport = [&report](std::string_view prefix) { return prefix == report; };
    // Names are copied and removed only after the listing, as an entry lasts only until the next
    // readdir() and the folder should not change while it is read.
    std::vector<std::string> files, spools;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name.size() < 2 || name[0] != '.') continue;
        std::optional<pid_t> owner = OwnerOfTemporary(name);
        bool spool = false;
        if (!owner && report.empty()) owner = OwnerOfEarlierForm(name, ".tmp", isPicture);
        if (!owner && !report.empty()) owner = OwnerOfEarlierForm(name, ".tmp", isReport);
        if (!owner && !report.empty()) {
            const size_t at = name.rfind(".tmp.spool-");
            // 17 is ".tmp.spool-" with its 11 characters and the six X. For the report "r.jsonl",
            // ".r.jsonl.77.tmp.spool-a1B2c3" has `at` = 11, and the first 15 characters,
            // ".r.jsonl.77.tmp", give the owner 77.
            if (at != std::string_view::npos && name.size() - at == 17) {
                owner = OwnerOfEarlierForm(name.substr(0, at + 4), ".tmp", isReport);
                spool = true;
            }
        }
        if (!owner || (only && *owner != *only) || !IsKind(fd, entry, spool ? S_IFDIR : S_IFREG)) continue;
        if (OwnerGone(*owner)) (spool ? spools : files).emplace_back(name);
    }
    for (const std::string& name : files)
        if (unlinkat(fd, name.c_str(), 0) == 0) removed.push_back(name);
    for (const std::string& name : spools)
        if (RemoveEarlierSpool(fd, name.c_str())) removed.push_back(name);
    // This closes fd as well, so it has to follow the removals, which work through it.
    closedir(dir);
    return removed;
}

}  // namespace kelvo
