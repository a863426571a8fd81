// A private temporary folder for the files a test writes; removed with
// everything in it when the object goes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace kelvo::test {

// A host path as the program names it: "C:" and the path with a backslash
// for each slash, so /tmp/A.GIF is C:\tmp\A.GIF; a relative one below C:
// without the drive.
std::string PathUnderC(const std::filesystem::path& hostPath);
std::string WithBackslashes(std::string path);

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Canonical, as the current directory reads once a test has gone there.
    const std::filesystem::path& path() const { return path_; }
    // The full path of a file of this name in the folder.
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    // The folder itself, or a file in it, as the program names it.
    std::string PathUnderC(const std::string& name = "") const;

    // Writes the file in the folder; a test that calls it fails when it cannot.
    void Write(const std::string& name, std::span<const uint8_t> bytes) const;

private:
    std::filesystem::path path_;
};

}  // namespace kelvo::test
