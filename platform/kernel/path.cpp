// Drive and path mapping between the program's drive-letter names and host
// paths: a drive prefix is checked and dropped, the separators are swapped
// (see SwapSeparators), and nothing else about a name changes (no case
// folding).
#include "kernel/path.h"

#include <cstring>
#include <mutex>
#include <optional>

#include "common/no_destructor.h"
#include "platform/host/kernel.h"

namespace platform::kernel {
namespace {

struct Root {
    std::mutex mutex;
    std::string folder = "/";
};

Root& root() {
    static NoDestructor<Root> instance;
    return *instance;
}

// "C:\..." or "C:" alone: a letter and a colon, then a backslash or nothing.
// Anything else that merely starts with a letter and a colon is a name.
bool HasDrivePrefix(std::string_view name) {
    return name.size() >= 2 && name[1] == ':' && (name.size() == 2 || name[2] == '\\');
}

// The part of a host path below drive C's root folder (the whole path when
// the root is "/"); nullopt when the path lies outside that folder.
std::optional<std::string_view> BelowDriveRoot(std::string_view hostPath) {
    const std::string drive = DriveRoot();
    if (drive == "/") return hostPath;
    if (hostPath.substr(0, drive.size()) != drive || (hostPath.size() > drive.size() && hostPath[drive.size()] != '/'))
        return std::nullopt;
    hostPath.remove_prefix(drive.size());
    return hostPath;
}

}  // namespace

void SwapSeparators(std::string& text) {
    for (char& c : text) {
        if (c == '\\')
            c = '/';
        else if (c == '/')
            c = '\\';
    }
}

std::string DriveRoot() {
    std::lock_guard lock(root().mutex);
    return root().folder;
}

void SetDriveRoot(std::string hostFolder) {
    while (hostFolder.size() > 1 && hostFolder.back() == '/') hostFolder.pop_back();
    std::lock_guard lock(root().mutex);
    root().folder = hostFolder.empty() ? "/" : std::move(hostFolder);
}

Status CheckDrive(USHORT drive) {
    if (drive == 0 || drive == kDriveC) return std::nullopt;
    return Error::invalidDrive;
}

Result<std::string> MapPath(PCSZ name) {
    if (name == nullptr) return Error::invalidName;
    const std::size_t length = ::strnlen(name, kMaxPathBytes + 1);
    if (length == 0 || length > kMaxPathBytes) return Error::invalidName;
    std::string_view rest(name, length);

    if (HasDrivePrefix(rest)) {
        const char letter = rest[0];
        if (letter != 'C' && letter != 'c') return Error::invalidDrive;
        rest.remove_prefix(2);
        if (rest.empty()) return std::string(".");
    }

    std::string host(rest);
    SwapSeparators(host);
    if (host.front() == '/') {
        const std::string drive = DriveRoot();
        if (drive != "/") host.insert(0, drive);
    }
    return host;
}

std::string ToDriveRelative(std::string_view hostDirectory) {
    // A folder outside the drive keeps its whole path.
    hostDirectory = BelowDriveRoot(hostDirectory).value_or(hostDirectory);
    while (!hostDirectory.empty() && hostDirectory.front() == '/') hostDirectory.remove_prefix(1);
    while (!hostDirectory.empty() && hostDirectory.back() == '/') hostDirectory.remove_suffix(1);
    std::string text(hostDirectory);
    SwapSeparators(text);
    return text;
}

Result<SearchPath> MapSearchPath(PCSZ pattern) {
    Result<std::string> host = MapPath(pattern);
    if (!host.ok()) return host.error();
    const std::string& path = *host;
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return SearchPath{".", path};
    return SearchPath{slash == 0 ? std::string("/") : path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace platform::kernel

namespace platform::host {

void MapDriveC(const std::string& hostFolder) { platform::kernel::SetDriveRoot(hostFolder); }

std::optional<std::string> ProgramPath(const std::string& hostPath) {
    using platform::kernel::SwapSeparators;
    if (hostPath.size() > platform::kernel::kMaxPathBytes) return std::nullopt;
    if (hostPath.empty() || hostPath.front() != '/') {
        std::string name = hostPath;
        SwapSeparators(name);
        // A first component such as "C:" would read as a drive.
        if (name.size() >= 2 && name[1] == ':') name.insert(0, ".\\");
        return name;
    }
    std::optional<std::string_view> rest = platform::kernel::BelowDriveRoot(hostPath);
    if (!rest) return std::nullopt;
    while (!rest->empty() && rest->front() == '/') rest->remove_prefix(1);
    std::string name(*rest);
    SwapSeparators(name);
    return "C:\\" + name;
}

}  // namespace platform::host
