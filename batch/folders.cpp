/*
 * Walks folders to build lists of subfolders, pictures, matching files and fonts, and derives
 * output folder names and relative folders. Every walk goes through listFolder, which lists one
 * folder sorted case-insensitively with symbolic links followed. The subfolder and file walks pass
 * each path through admitWalkedPath, and the subfolder walk keeps device and inode pairs so a link
 * loop or a folder reached twice is walked once.
 */
#include "batch/folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <set>
#include <utility>

#include "batch/name_pattern.h"
#include "services/ascii_text.h"
#include "services/gbk.h"

namespace rz {
namespace {

// Deleter for unique_ptr, so the directory stream is closed on every return from listFolder.
struct DirCloser {
    void operator()(DIR* d) const { closedir(d); }
};

struct Entry {
    std::string name;
    bool isFolder = false;
    bool isFile = false;  // a regular file, through a symbolic link or not
    dev_t device = 0;
    ino_t inode = 0;
};

// Compares ASCII-lowered bytes as unsigned values, puts a shorter common prefix first, and breaks
// ties by plain comparison, so distinct names never compare equal: "A.jpg" sorts before "a.jpg",
// and "a.png" before "B.jpg".
bool lessIgnoringCase(const std::string& a, const std::string& b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        char x = lowerAscii(a[i]), y = lowerAscii(b[i]);
        if (x != y)
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    }
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b;
}

// The entries of one folder, sorted the way a file manager lists them. The raw
// enumeration order of Linux file systems looks random, and pictures are numbered
// in list order, so a stable, familiar order matters. Empty when unreadable.
std::vector<Entry> listFolder(const std::string& folder) {
    std::vector<Entry> entries;
    std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
    if (!dir)
        return entries;
    int fd = dirfd(dir.get());
    while (dirent* d = readdir(dir.get())) {
        std::string_view name = d->d_name;
        if (name == "." || name == "..")
            continue;
        // An entry that cannot be stat'ed, such as a link pointing at nothing, is left out.
        struct stat st {};
        // Follows symbolic links: a link to a picture is a picture.
        if (fstatat(fd, d->d_name, &st, 0) != 0)
            continue;
        Entry e;
        e.name = std::string(name);
        e.isFolder = S_ISDIR(st.st_mode);
        e.isFile = S_ISREG(st.st_mode);
        e.device = st.st_dev;
        e.inode = st.st_ino;
        entries.push_back(std::move(e));
    }
    // std::sort is not stable, but the comparator has no ties between distinct names, so the order
    // is still fixed.
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return lessIgnoringCase(a.name, b.name); });
    return entries;
}

enum class Admission { Take, Skip, TooLong };

// Whether a path met while walking joins the list: a name GBK cannot hold is
// left out after a line in the information log; a path over the limit ends the
// walk after its message.
Admission admitWalkedPath(UserChannel& channel, const std::string& path, bool isFolder) {
    auto length = gbkByteLength(path);
    if (!length) {
        channel.logInfo(gbkRefusalText(path));
        return Admission::Skip;
    }
    // The limit is counted in GBK bytes, not in the string's own byte length.
    if (*length > kMaxPathBytes) {
        refuseOverlongWalkedPath(channel, path, *length, isFolder);
        return Admission::TooLong;
    }
    return Admission::Take;
}

using Visited = std::set<std::pair<dev_t, ino_t>>;

// Folders whose names start with a dot are passed over; each folder is listed before its own
// subfolders, and a too-long path at any depth ends the walk with what was listed so far kept.
WalkResult walkSubfolders(UserChannel& channel, const std::string& folder, PathList& list,
                          bool recursive, Visited& visited) {
    for (const Entry& e : listFolder(folder)) {
        if (!e.isFolder || e.name.starts_with('.'))
            continue;
        std::string path = joinPath(folder, e.name);
        Admission admission = admitWalkedPath(channel, path, true);
        if (admission == Admission::Skip)
            continue;
        if (admission == Admission::TooLong)
            return WalkResult::PathTooLong;
        // A link back to a folder already walked would never end.
        if (!visited.insert({e.device, e.inode}).second)
            continue;
        list.push_back(path);
        if (recursive && walkSubfolders(channel, path, list, true, visited) != WalkResult::Done)
            return WalkResult::PathTooLong;
    }
    return WalkResult::Done;
}

// The folder itself is admitted first: an unencodable folder name adds nothing yet reports Done.
// Files whose names start with a dot are not passed over here.
template <typename Accept>
WalkResult collectFiles(UserChannel& channel, const std::string& folder, PathList& list,
                        Accept accept) {
    Admission own = admitWalkedPath(channel, folder, true);
    if (own != Admission::Take)
        return own == Admission::Skip ? WalkResult::Done : WalkResult::PathTooLong;
    for (const Entry& e : listFolder(folder)) {
        if (!e.isFile || !accept(e.name))
            continue;
        std::string path = joinPath(folder, e.name);
        Admission admission = admitWalkedPath(channel, path, false);
        if (admission == Admission::Skip)
            continue;
        if (admission == Admission::TooLong)
            return WalkResult::PathTooLong;
        list.push_back(std::move(path));
    }
    return WalkResult::Done;
}

bool endsWithIgnoringCase(std::string_view name, std::string_view suffix) {
    if (name.size() < suffix.size())
        return false;
    std::string_view tail = name.substr(name.size() - suffix.size());
    for (std::size_t i = 0; i < suffix.size(); ++i)
        if (lowerAscii(tail[i]) != lowerAscii(suffix[i]))
            return false;
    return true;
}

}  // namespace

// Opens and seeks to the end instead of calling stat; O_NONBLOCK keeps a FIFO from hanging the
// open.
std::int64_t fileSize(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    off_t end = lseek(fd, 0, SEEK_END);
    close(fd);
    return end < 0 ? -1 : static_cast<std::int64_t>(end);
}

bool hasSubfolder(const std::string& folder) {
    for (const Entry& e : listFolder(folder))
        if (e.isFolder && !e.name.starts_with('.'))
            return true;
    return false;
}

// Everything after the last '/', or the whole path when there is none; "a/b/" gives an empty
// string.
std::string fileNamePart(std::string_view path) {
    auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The extension runs from the last dot, dot included, and must match a known entry in full,
// ignoring case: with ".jpg" known, "x.JPG" matches while "x.jpgx" does not.
bool hasPictureExtension(std::string_view name) {
    auto dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return false;
    std::string_view ext = name.substr(dot);
    for (std::string_view known : kPictureExtensions)
        if (ext.size() == known.size() && endsWithIgnoringCase(ext, known))
            return true;
    return false;
}

// The start folder's own identity goes in first, so a link back to it is not listed; when stat
// fails the set starts empty.
WalkResult collectSubfolders(UserChannel& channel, const std::string& folder, PathList& list,
                             bool recursive) {
    Visited visited;
    struct stat st {};
    if (stat(folder.c_str(), &st) == 0)
        visited.insert({st.st_dev, st.st_ino});
    return walkSubfolders(channel, folder, list, recursive, visited);
}

WalkResult collectPictures(UserChannel& channel, const std::string& folder, PathList& list) {
    return collectFiles(channel, folder, list,
                        [](const std::string& name) { return hasPictureExtension(name); });
}

WalkResult collectMatching(UserChannel& channel, const std::string& folder, PathList& list,
                           std::string_view pattern) {
    return collectFiles(channel, folder, list, [pattern](const std::string& name) {
        return matchesNamePattern(name, pattern);
    });
}

// No GBK or length checks and no dot rule here; the extension test ignores case.
void collectFontFiles(const std::string& folder, PathList& list) {
    for (const Entry& e : listFolder(folder)) {
        if (!e.isFile)
            continue;
        if (endsWithIgnoringCase(e.name, ".ttf") || endsWithIgnoringCase(e.name, ".ttc") ||
            endsWithIgnoringCase(e.name, ".otf"))
            list.push_back(joinPath(folder, e.name));
    }
}

void collectNames(const std::string& folder, std::string_view pattern, PathList& list) {
    for (const Entry& e : listFolder(folder))
        if (e.isFile && matchesNamePattern(e.name, pattern))
            list.push_back(e.name);
}

// Tries "<base>_处理后", then "<base>_处理后(2)", "(3)" and so on until the name is not an existing
// folder; the cut to kMaxPathBytes GBK bytes happens before the suffix is added.
std::string deriveOutputFolder(std::string_view source, bool cutSourceAt259) {
    std::string base = cutSourceAt259 ? cutToGbkBytes(source, kMaxPathBytes) : std::string(source);
    std::string candidate = base + "_处理后";
    for (int n = 2; folderExists(candidate) && n < 1000000; ++n)
        candidate = formatText("%s_处理后(%d)", base.c_str(), n);
    return candidate;
}

// With chosen "/a/b/" and picture "/a/b/c/d.jpg" the result is "b/c"; a picture directly in
// "/a/b", or one outside it, gives "b". Trailing slashes are dropped but a lone "/" stays.
std::string relativeFolder(std::string_view chosenFolder, std::string_view picturePath) {
    std::string chosen(chosenFolder);
    while (chosen.size() > 1 && chosen.back() == '/')
        chosen.pop_back();
    std::string relative = fileNamePart(chosen);
    auto slash = picturePath.rfind('/');
    std::string_view pictureFolder =
        slash == std::string_view::npos ? std::string_view{} : picturePath.substr(0, slash);
    // The '/' check keeps "/a/bc" from counting as inside "/a/b".
    if (pictureFolder.size() > chosen.size() && pictureFolder.starts_with(chosen) &&
        pictureFolder[chosen.size()] == '/')
        relative += pictureFolder.substr(chosen.size());
    return relative;
}

}  // namespace rz
