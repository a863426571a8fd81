// A scratch directory tree for the kernel tests, removed afterwards, with
// helpers that build files, FIFOs and links in it and spell its paths the way
// the program does (C:\...). The process's current directory is restored too.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace kelvo::test {

class KernelTree : public ::testing::Test {
protected:
    void SetUp() override {
        original_ = std::filesystem::current_path();
        std::string pattern = (std::filesystem::temp_directory_path() / "kelvo-kernel-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        // The canonical form, since the current directory is reported that way.
        root_ = std::filesystem::canonical(pattern);
    }

    void TearDown() override {
        std::filesystem::current_path(original_);
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    std::filesystem::path Host(const std::string& relative) const { return root_ / relative; }

    // "C:\tmp\kelvo-kernel-abc\relative", with backslashes throughout.
    std::string Dos(const std::string& relative = "") const {
        std::string text = "C:" + (relative.empty() ? root_ : root_ / relative).string();
        for (char& c : text) {
            if (c == '/') c = '\\';
        }
        return text;
    }

    // The root's current-directory text: no drive, no leading backslash.
    std::string DirText(const std::string& relative = "") const { return Dos(relative).substr(3); }

    void MakeFile(const std::string& relative, const std::string& content = "") const {
        std::ofstream(Host(relative), std::ios::binary) << content;
    }
    void MakeDir(const std::string& relative) const { std::filesystem::create_directories(Host(relative)); }
    void MakeFifo(const std::string& relative) const { ASSERT_EQ(::mkfifo(Host(relative).c_str(), 0600), 0); }
    void MakeLink(const std::string& target, const std::string& relative) const {
        std::filesystem::create_symlink(target, Host(relative));
    }

private:
    std::filesystem::path original_;
    std::filesystem::path root_;
};

}  // namespace kelvo::test
