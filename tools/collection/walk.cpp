/*
 * Turns the inputs into one sorted list of pictures and of entries that will not be decoded. Each
 * input is looked up first: a folder is walked recursively, anything else is added directly, and a
 * failed lookup becomes an entry as well as an error line. The walk and the direct route append to
 * the same list, which is sorted by place only when every input is done. Merging several names of
 * one file is a separate step for the caller, and it relies on that order to settle ties.
 */
#include "tools/collection/walk.h"

#include <dirent.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>
#include <memory>
#include <cstdint>
#include <utility>

#include "tools/collection/selection.h"

namespace kelvo::collection {
namespace {

// Device and inode together name a folder whatever path led to it, which is how a loop through
// links is recognised.
struct FolderId {
    dev_t device;
    ino_t inode;
    friend bool operator==(const FolderId&, const FolderId&) = default;
};

std::string Join(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// realpath allocates its result with malloc, hence the free as deleter. Failure gives an empty
// string, which the link check takes as outside the tree.
std::string RealPath(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : std::string();
}

// Compares whole path components: "/a/bc" is not inside "/a/b", because the character after the
// root must be a slash. The root "/" already ends in one and needs its own case. Both paths must
// be resolved beforehand, as ".." is not interpreted here.
bool Inside(const std::string& path, const std::string& root) {
    return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                            (root == "/" || path[root.size()] == '/'));
}

// What a file that is neither a folder nor a regular file is.
const char* SpecialKind(mode_t mode) {
    if (S_ISFIFO(mode)) return "fifo";
    if (S_ISSOCK(mode)) return "socket";
    if (S_ISCHR(mode)) return "character_device";
    if (S_ISBLK(mode)) return "block_device";
    return "file";
}

const char* SpecialName(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    return "not a regular file";
}

Picture Entry(const std::string& source, const std::string& relative, const std::string& under, const char* entry,
              const char* verdict, std::string why) {
    Picture picture;
    picture.source = source;
    picture.relative = relative;
    picture.under = under;
    // A non-empty entry is what makes Decoded() false; device and inode stay 0, so such pictures
    // must not be compared by them.
    picture.entry = entry;
    picture.verdict = verdict;
    picture.why = std::move(why);
    return picture;
}

// A file named as a picture, or the entry it is when it cannot be one.
void AddFile(Walk& walk, const std::string& source, const std::string& relative, const std::string& under,
             const struct stat& info, int links) {
    if (S_ISREG(info.st_mode)) {
        Picture picture;
        picture.source = source;
        picture.relative = relative;
        picture.under = under;
        picture.size = static_cast<uint64_t>(info.st_size);
        // Device and inode are the key by which KeepEachFileOnce recognises the same file under
        // another name.
        picture.device = info.st_dev;
        picture.inode = info.st_ino;
        picture.links = links;
        walk.pictures.push_back(std::move(picture));
    } else {
        walk.pictures.push_back(Entry(source, relative, under, SpecialKind(info.st_mode), "skipped",
                                      std::string(SpecialName(info.st_mode)) + ", which is never read"));
    }
}

class Walker {
public:
    Walker(Walk& walk, std::string realRoot, std::string under)
        : walk_(walk), realRoot_(std::move(realRoot)), under_(std::move(under)) {}

    void Folder(const std::string& source, const std::string& relative, FolderId id, int links = 0) {
        ancestors_.push_back(id);
        // All names are gathered and the folder closed before descending, so a deep tree does not
        // hold one open directory per level.
        std::vector<std::string> names;
        if (DIR* dir = opendir(source.c_str())) {
            // readdir returns null both at the end and on an error; only errno tells them apart,
            // so it is cleared before each call. Names read before an error are still walked.
            errno = 0;
            while (dirent* entry = readdir(dir)) {
                if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0) names.emplace_back(entry->d_name);
                errno = 0;
            }
            if (errno != 0) Unreadable(source, relative, "folder", errno);
            closedir(dir);
        } else {
            Unreadable(source, relative, "folder", errno);
        }
        std::sort(names.begin(), names.end());
        for (const std::string& name : names)
            Entry(Join(source, name), relative.empty() ? name : relative + "/" + name, name, links);
        // Only folders on the current path stay listed, so a folder reached a second time from
        // elsewhere is walked again.
        ancestors_.pop_back();
    }

private:
    void Unreadable(const std::string& source, const std::string& relative, const char* entry, int error) {
        // Each failure is recorded twice, as an error line and as an entry in the list.
        walk_.errors.push_back(source + ": " + strerror(error));
        walk_.pictures.push_back(collection::Entry(source, relative, under_, entry, "unreadable", strerror(error)));
    }

    void Skipped(const std::string& source, const std::string& relative, const char* entry, std::string why) {
        walk_.pictures.push_back(collection::Entry(source, relative, under_, entry, "skipped", std::move(why)));
    }

    void Entry(const std::string& source, const std::string& relative, const std::string& name, int links) {
        // Judged by the entry's own name, so a link counts as a picture by what it is called, not
        // by its target's name.
        const bool picture = HasGifExtension(name);
        struct stat info;
        if (lstat(source.c_str(), &info) != 0) {
            Unreadable(source, relative, picture ? "file" : "unknown", errno);
            return;
        }
        if (S_ISLNK(info.st_mode)) {
            // A link counts as what it names, as long as that lies in the tree.
            if (stat(source.c_str(), &info) != 0) {
                const int error = errno;
                // A dangling link without the extension is passed over without a record.
                if (picture)
                    walk_.pictures.push_back(collection::Entry(source, relative, under_, "symbolic_link", "unreadable",
                                                               std::string("a link to nothing: ") + strerror(error)));
                return;
            }
            const std::string target = RealPath(source);
            if (target.empty() || !Inside(target, realRoot_)) {
                if (picture || S_ISDIR(info.st_mode))
                    Skipped(source, relative, "symbolic_link", "a link out of the folder, which is never followed");
                return;
            }
            // The count is handed down through Folder, so a file below a linked folder carries
            // that link too.
            ++links;
        }
        if (S_ISDIR(info.st_mode)) {
            const FolderId id{info.st_dev, info.st_ino};
            // With a link a/b/up naming a, the identity of a is already among the ancestors, and
            // descending would never end.
            if (std::find(ancestors_.begin(), ancestors_.end(), id) != ancestors_.end()) {
                Skipped(source, relative, "symbolic_link", "a link to a folder the walk is inside, never followed round");
                return;
            }
            Folder(source, relative, id, links);
        } else if (picture) {
            AddFile(walk_, source, relative, under_, info, links);
        }
    }

    Walk& walk_;
    std::string realRoot_;
    std::string under_;
    std::vector<FolderId> ancestors_;
};

// Trailing slashes go first, so "a/b//" gives "b"; "/" alone gives an empty string.
std::string BaseName(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool HasGifExtension(const std::string& name) {
    // The length test also keeps the pointer within the string; a name that is only ".gif" does
    // not count.
    return name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".gif") == 0;
}

// Works in three passes: choose an owner for each file, copy the owners and the undecoded entries
// in order, then attach the other names. With one file at indices 0, 1 and 2 reached through 1, 0
// and 0 links, index 1 stays and lists the sources of 0 and 2.
void KeepEachFileOnce(std::vector<Picture>& pictures) {
    std::map<std::pair<uint64_t, uint64_t>, size_t> owner;
    for (size_t i = 0; i < pictures.size(); ++i) {
        const Picture& picture = pictures[i];
        if (!picture.Decoded()) continue;
        auto [at, fresh] = owner.emplace(std::pair{picture.device, picture.inode}, i);
        // Strictly fewer links are needed to take over, so on a tie the earlier name stays.
        if (!fresh && picture.links < pictures[at->second].links) at->second = i;
    }
    // Maps an index in the old list to its index in the shortened one.
    std::vector<size_t> keptAt(pictures.size(), SIZE_MAX);
    std::vector<Picture> kept;
    kept.reserve(owner.size());
    for (size_t i = 0; i < pictures.size(); ++i) {
        if (pictures[i].Decoded() && owner.at({pictures[i].device, pictures[i].inode}) != i) continue;
        keptAt[i] = kept.size();
        kept.push_back(pictures[i]);
    }
    // A separate pass, because an owner may stand after some of its other names and must be in the
    // kept list first.
    for (size_t i = 0; i < pictures.size(); ++i) {
        if (!pictures[i].Decoded()) continue;
        const size_t first = owner.at({pictures[i].device, pictures[i].inode});
        if (first != i) kept[keptAt[first]].otherNames.push_back(pictures[i].source);
    }
    pictures = std::move(kept);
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
        // Unlike the walk, this follows a link given as an input wherever it leads, and does not
        // count it.
        if (stat(path.c_str(), &info) != 0) {
            const int error = errno;
            walk.errors.push_back(path + ": " + strerror(error));
            const std::string relative = input.listed ? ListedPlace(path) : BaseName(path);
            // A listed name can reduce to an empty place, so its last component stands in.
            walk.pictures.push_back(
                Entry(path, relative.empty() ? BaseName(path) : relative, {}, "file", "unreadable", strerror(error)));
        } else if (S_ISDIR(info.st_mode)) {
            Walker(walk, RealPath(path), input.listed ? ListedPlace(path) : FolderName(path))
                .Folder(path, "", FolderId{info.st_dev, info.st_ino});
        } else {
            const std::string relative = input.listed ? ListedPlace(path) : BaseName(path);
            // A file given directly is taken whatever its extension.
            AddFile(walk, path, relative.empty() ? BaseName(path) : relative, {}, info, 0);
        }
    }
    // Each picture's place, computed once for the sort.
    std::vector<std::pair<std::string, size_t>> order;
    order.reserve(walk.pictures.size());
    for (size_t i = 0; i < walk.pictures.size(); ++i) order.emplace_back(Place(walk.pictures[i]), i);
    // Equal places are ordered by source, which puts exact repeats next to each other for the
    // check below.
    std::sort(order.begin(), order.end(), [&](const auto& a, const auto& b) {
        return std::tie(a.first, walk.pictures[a.second].source) < std::tie(b.first, walk.pictures[b.second].source);
    });
    std::vector<Picture> sorted;
    sorted.reserve(order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        Picture& picture = walk.pictures[order[i].second];
        // Drops an input given twice. The comparison uses the last kept picture, since the
        // previous one in the old list has been moved from. Different sources with the same place
        // both stay.
        if (i > 0 && order[i].first == order[i - 1].first && picture.source == sorted.back().source) continue;
        sorted.push_back(std::move(picture));
    }
    walk.pictures = std::move(sorted);
    return walk;
}

}  // namespace kelvo::collection
