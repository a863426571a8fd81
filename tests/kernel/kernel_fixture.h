// A scratch directory tree for the kernel tests, removed afterwards, with
// helpers that build files, FIFOs and links in it and spell its paths the way
// the program does (C:\...). The process's current directory is restored too.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace kelvo::test {

class KernelTree : public ::testing::Test {
protected:
    void SetUp() override { original_ = std::filesystem::current_path(); }
    void TearDown() override { std::filesystem::current_path(original_); }

    std::filesystem::path Host(const std::string& relative) const { return root_.path() / relative; }

    // "C:\tmp\kelvo-test-abc\relative", with backslashes throughout.
    std::string PathUnderC(const std::string& relative = "") const { return root_.PathUnderC(relative); }

    // The root's current-directory text: no drive, no leading backslash.
    std::string DirText(const std::string& relative = "") const { return PathUnderC(relative).substr(3); }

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
    TempDir root_;
};

}  // namespace kelvo::test
