// For tests that need the file system's permissions to refuse something: root
// reads and enters every directory whatever its mode, so a test run as root
// acts as the ordinary user "nobody" while this object lives. Only the
// effective ids change (for every thread of the process), and they are
// restored when it goes. The tree the test works in is handed over to that
// user first.
#pragma once

#include <sys/prctl.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace kelvo::test {

class OrdinaryUser {
public:
    static constexpr uid_t kNobody = 65534;

    explicit OrdinaryUser(const std::filesystem::path& tree) {
        if (::geteuid() != 0) {
            acting_ = true;
            return;
        }
        std::error_code error;
        if (::lchown(tree.c_str(), kNobody, kNobody) != 0) return;
        for (auto it = std::filesystem::recursive_directory_iterator(tree, error);
             !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
            if (::lchown(it->path().c_str(), kNobody, kNobody) != 0) return;
        }
        if (error || ::setegid(kNobody) != 0) return;
        if (::seteuid(kNobody) != 0) {
            // Back to root's group; a failure leaves nothing better to do.
            if (::setegid(0) != 0) {}
            return;
        }
        switched_ = true;
        acting_ = true;
        // A change of ids makes the process undumpable, which would keep the
        // leak checker from inspecting its threads at exit.
        (void)::prctl(PR_SET_DUMPABLE, 1);
    }
    ~OrdinaryUser() {
        if (!switched_) return;
        // Root again, user first so that the group may change; a failure
        // leaves nothing better to do.
        if (::seteuid(0) == 0 && ::setegid(0) != 0) {}
        (void)::prctl(PR_SET_DUMPABLE, 1);
    }
    OrdinaryUser(const OrdinaryUser&) = delete;
    OrdinaryUser& operator=(const OrdinaryUser&) = delete;

    // Whether the process now acts as a user whom a directory's mode binds.
    bool acting() const { return acting_; }

private:
    bool switched_ = false;
    bool acting_ = false;
};

}  // namespace kelvo::test
