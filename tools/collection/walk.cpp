#include "tools/collection/walk.h"

#include <dirent.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <utility>

#include "tools/collection/selection.h"

namespace kelvo::collection {
namespace {

struct FolderId {
    dev_t device;
    ino_t inode;
    friend bool operator==(const FolderId&, const FolderId&) = default;
};

std::string Join(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string RealPath(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : std::string();
}

bool Inside(const std::string& path, const std::string& root) {
    return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                            (root == "/" || path[root.size()] == '/'));
}

class Walker {
public:
    Walker(Walk& walk, std::string realRoot, std::string under)
        : walk_(walk), realRoot_(std::move(realRoot)), under_(std::move(under)) {}

    void Folder(const std::string& source, const std::string& relative, FolderId id) {
        ancestors_.push_back(id);
        std::vector<std::string> names;
        if (DIR* dir = opendir(source.c_str())) {
            while (dirent* entry = readdir(dir)) {
                if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0) names.emplace_back(entry->d_name);
            }
            closedir(dir);
        } else {
            walk_.errors.push_back(source + ": " + strerror(errno));
        }
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) Entry(Join(source, name), relative.empty() ? name : relative + "/" + name, name);
        ancestors_.pop_back();
    }

private:
    void Entry(const std::string& source, const std::string& relative, const std::string& name) {
        struct stat info;
        if (lstat(source.c_str(), &info) != 0) {
            walk_.errors.push_back(source + ": " + strerror(errno));
            return;
        }
        if (S_ISLNK(info.st_mode)) {
            // A link counts as what it names, as long as that lies in the tree.
            const std::string target = RealPath(source);
            if (target.empty() || !Inside(target, realRoot_) || stat(source.c_str(), &info) != 0) return;
        }
        if (S_ISDIR(info.st_mode)) {
            const FolderId id{info.st_dev, info.st_ino};
            if (std::find(ancestors_.begin(), ancestors_.end(), id) != ancestors_.end()) return;  // a loop
            Folder(source, relative, id);
        } else if (S_ISREG(info.st_mode) && HasGifExtension(name)) {
            walk_.pictures.push_back(
                {source, relative, under_, {}, static_cast<uint64_t>(info.st_size), info.st_dev, info.st_ino});
        }
    }

    Walk& walk_;
    std::string realRoot_;
    std::string under_;
    std::vector<FolderId> ancestors_;
};

std::string BaseName(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool HasGifExtension(const std::string& name) {
    return name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".gif") == 0;
}

std::string Place(const Picture& picture) {
    return picture.under.empty() ? picture.relative : picture.under + "/" + picture.relative;
}

std::string FolderName(const std::string& path) {
    const std::string name = BaseName(path);
    return name == "." || name == ".." || name == "/" ? std::string() : name;
}

Walk FindPictures(const std::vector<Input>& inputs) {
    Walk walk;
    for (const Input& input : inputs) {
        const std::string& path = input.path;
        struct stat info;
        if (stat(path.c_str(), &info) != 0) {
            walk.errors.push_back(path + ": " + strerror(errno));
        } else if (S_ISDIR(info.st_mode)) {
            Walker(walk, RealPath(path), input.listed ? ListedPlace(path) : FolderName(path))
                .Folder(path, "", FolderId{info.st_dev, info.st_ino});
        } else {
            const std::string relative = input.listed ? ListedPlace(path) : BaseName(path);
            walk.pictures.push_back(
                {path, relative.empty() ? BaseName(path) : relative, {}, {}, static_cast<uint64_t>(info.st_size), info.st_dev, info.st_ino});
        }
    }
    // Each picture's place, computed once for the sort.
    std::vector<std::pair<std::string, size_t>> order;
    order.reserve(walk.pictures.size());
    for (size_t i = 0; i < walk.pictures.size(); ++i) order.emplace_back(Place(walk.pictures[i]), i);
    std::sort(order.begin(), order.end(), [&](const auto& a, const auto& b) {
        return std::tie(a.first, walk.pictures[a.second].source) < std::tie(b.first, walk.pictures[b.second].source);
    });
    std::vector<Picture> sorted;
    sorted.reserve(order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        Picture& picture = walk.pictures[order[i].second];
        if (i > 0 && order[i].first == order[i - 1].first && picture.source == sorted.back().source) continue;
        sorted.push_back(std::move(picture));
    }
    walk.pictures = std::move(sorted);
    return walk;
}

}  // namespace kelvo::collection
