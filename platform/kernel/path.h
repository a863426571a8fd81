// Names as the program writes them ("C:\GIFS\CAT.GIF", "GIFS", "..") and as
// the host knows them ("/GIFS/CAT.GIF"). Drive C: is the root of the file
// system and the only drive; the process's current directory is C:'s.
#pragma once

#include <string>
#include <string_view>

#include "kernel/error.h"
#include "platform/types.h"

namespace platform::kernel {

inline constexpr USHORT kDriveC = 3;
inline constexpr ULONG kDriveMap = 1u << (kDriveC - 1);

// Longest name accepted from the program, in bytes; longer ones are
// invalidName before anything is copied.
inline constexpr std::size_t kMaxPathBytes = 4095;

// Longest current directory text (without drive and terminator): a path with
// its drive fits the 260 bytes of the system's paths.
inline constexpr std::size_t kMaxDirectoryTextBytes = 255;

// The host folder that C:\ stands for: "/" unless a test has put it in a
// folder of its own (host/kernel.h). Never ends in a slash but as "/".
std::string DriveRoot();
void SetDriveRoot(std::string hostFolder);

// Drive 0 is the current drive; anything but C: is invalidDrive.
Status CheckDrive(USHORT drive);

// A name is one name. The program separates components with backslashes,
// while a host name may hold any byte but '/' and NUL, backslashes included;
// so a backslash inside a host name reaches the program as '/', which no host
// name can hold, and the program's backslashes are the host's slashes. The
// swap is its own inverse and maps both ways: a name the kernel hands out
// (a search entry, the current directory) names exactly that entry again.
void SwapSeparators(std::string& text);

// Maps a program name to a host path. "C:\a\b" and "\a\b" are absolute,
// "C:" alone is the current directory, anything else is relative to the
// current directory: "C:x" too, which is the entry of that name (host names
// may hold colons). Bytes are kept as they are but for the separator swap. A
// null or empty name is invalidName, another drive (such as "D:" or "D:\x")
// invalidDrive.
Result<std::string> MapPath(PCSZ name);

// The current directory text for a host directory below the drive root: the
// root gives "", "/a/b" gives "a\b".
std::string ToDriveRelative(std::string_view hostDirectory);

// A search pattern split into the directory to read and the last component
// to match against its names.
struct SearchPath {
    std::string directory;
    std::string pattern;
};
Result<SearchPath> MapSearchPath(PCSZ pattern);

}  // namespace platform::kernel
