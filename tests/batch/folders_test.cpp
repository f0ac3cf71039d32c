/*
 * Tests for the folder walkers, name patterns, file predicates and output-folder naming, run on
 * real files in a temporary directory. Each walker takes a channel and fills a PathList. The tests
 * check which entries are kept and in what order. The channel must stay quiet on ordinary
 * failures, such as a missing or unreadable folder, and it logs names that GBK cannot hold.
 * matchesNamePattern is tested alone with glob cases, and relativeFolder as a pure string
 * function.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "batch/folders.h"
#include "batch/name_pattern.h"
#include "support/recording_channel.h"
#include "support/temp_folder.h"

namespace rz {
namespace {

namespace fs = std::filesystem;
using Kind = test::ChannelEvent::Kind;

// Writes a one-byte file. Only its existence matters here.
void touch(const std::string& path) {
    test::writeTestFile(path, "x");
}

class Folders : public ::testing::Test {
protected:
    std::string at(const std::string& relative) const { return dir.file(relative); }
    // Creates the folder with all its parents and returns its full path.
    std::string folder(const std::string& relative) const {
        fs::create_directories(at(relative));
        return at(relative);
    }
    test::TempFolder dir;
    test::RecordingChannel channel;
};

TEST_F(Folders, PicturesAreKnownExtensionsInAnyCase) {
    // Mixes picture extensions in varied case with near-misses: a second extension, a bare name,
    // an ".ico" file, and a name that is all extension.
    for (const char* name : {"photo.JPG", "photo.Jpeg", "photo.jpg.txt", ".jpg", "noext", "b.png",
                             "c.TBI", "d.tiff", "e.webp", "f.HEIC", "g.avif", "h.ico", "A.gif"})
        touch(at(name));
    folder("sub.jpg");  // a folder with a picture's name is no picture
    PathList list;
    EXPECT_EQ(collectPictures(channel, dir.path(), list), WalkResult::Done);
    // The order is by name ignoring case. For example "photo.Jpeg" comes before "photo.JPG"
    // because "jpeg" sorts before "jpg", and ".jpg" comes first because '.' sorts before letters.
    // ".jpg" counts as a picture; "h.ico", "photo.jpg.txt" and "noext" do not.
    EXPECT_EQ(list, (PathList{at(".jpg"), at("A.gif"), at("b.png"), at("c.TBI"), at("d.tiff"),
                              at("e.webp"), at("f.HEIC"), at("g.avif"), at("photo.Jpeg"),
                              at("photo.JPG")}));
    EXPECT_TRUE(channel.events().empty());
}

TEST_F(Folders, SubfoldersDepthFirstParentFirstDotFoldersSkipped) {
    folder("b/deep/er");
    folder("a/x");
    folder(".hidden/inside");
    folder("a/.git");
    touch(at("c"));  // a file
    PathList all;
    EXPECT_EQ(collectSubfolders(channel, dir.path(), all, true), WalkResult::Done);
    // Each folder is followed by its own subfolders before the next sibling. Folders whose names
    // start with a dot are left out together with everything inside them, and plain files never
    // appear.
    EXPECT_EQ(all, (PathList{at("a"), at("a/x"), at("b"), at("b/deep"), at("b/deep/er")}));
    PathList top;
    // With the last argument false only the immediate subfolders are listed.
    EXPECT_EQ(collectSubfolders(channel, dir.path(), top, false), WalkResult::Done);
    EXPECT_EQ(top, (PathList{at("a"), at("b")}));
    EXPECT_TRUE(hasSubfolder(dir.path()));
    EXPECT_FALSE(hasSubfolder(at("a/x")));
    // A missing folder has no subfolder and causes no error.
    EXPECT_FALSE(hasSubfolder(at("missing")));
}

TEST_F(Folders, LinkBackToAnAncestorIsWalkedOnce) {
    folder("a/b");
    // The link inside a/b points back at a. It must not appear in the list or be followed,
    // otherwise the walk would never end.
    fs::create_directory_symlink(at("a"), at("a/b/loop"));
    PathList list;
    EXPECT_EQ(collectSubfolders(channel, dir.path(), list, true), WalkResult::Done);
    EXPECT_EQ(list, (PathList{at("a"), at("a/b")}));
}

TEST_F(Folders, MatchingUsesCaseInsensitivePatterns) {
    for (const char* name : {"photo.PNG", "a.png", "a.png.bak", "README", "x.jpg"})
        touch(at(name));
    struct Case {
        const char* pattern;
        PathList expected;
    };
    // "*.*" and the empty pattern both match every file, including "README" with no dot. "?.jpg"
    // matches exactly one character before ".jpg".
    const Case cases[] = {
        {"*.png", {at("a.png"), at("photo.PNG")}},
        {"*.*", {at("a.png"), at("a.png.bak"), at("photo.PNG"), at("README"), at("x.jpg")}},
        {"", {at("a.png"), at("a.png.bak"), at("photo.PNG"), at("README"), at("x.jpg")}},
        {"?.jpg", {at("x.jpg")}},
    };
    for (const auto& c : cases) {
        PathList list;
        EXPECT_EQ(collectMatching(channel, dir.path(), list, c.pattern), WalkResult::Done);
        EXPECT_EQ(list, c.expected) << c.pattern;
    }
    PathList names;
    // collectNames gives bare file names rather than full paths. Its pattern also ignores case.
    collectNames(dir.path(), "*.PNG", names);
    EXPECT_EQ(names, (PathList{"a.png", "photo.PNG"}));
}

TEST(NamePattern, GlobCases) {
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    };
    const Case cases[] = {
        {"a.jpg", "*.jpg", true},
        {"a.JPG", "*.jpg", true},
        {"a.jpg.txt", "*.jpg", false},
        {"ajpg", "*.jpg", false},
        {".jpg", "*.jpg", true},
        {"图片.jpg", "??.jpg", true},
        {"图片.jpg", "?.jpg", false},
        {"abc", "a*c", true},
        {"abbbc", "a*b*c", true},
        {"ab", "a*b*c", false},
        {"noext", "*.*", true},
        {"x", "", true},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*a*c", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(matchesNamePattern(c.name, c.pattern), c.matches) << c.name << " " << c.pattern;
}

TEST_F(Folders, FontFilesAndPredicates) {
    for (const char* name : {"a.ttf", "B.TTC", "c.otf", "d.fon", "e.ttf.bak"})
        touch(at(name));
    PathList fonts;
    // Only .ttf, .ttc and .otf count, in any case. ".fon" and a trailing ".bak" are left out.
    collectFontFiles(dir.path(), fonts);
    EXPECT_EQ(fonts, (PathList{at("a.ttf"), at("B.TTC"), at("c.otf")}));

    test::writeTestFile(at("five"), "12345");
    EXPECT_TRUE(fileExists(at("five")));
    EXPECT_FALSE(fileExists(dir.path()));
    EXPECT_FALSE(fileExists(at("missing")));
    EXPECT_TRUE(folderExists(dir.path()));
    EXPECT_FALSE(folderExists(at("five")));
    EXPECT_EQ(fileSize(at("five")), 5);
    // A missing file reports size -1 rather than 0.
    EXPECT_EQ(fileSize(at("missing")), -1);
    EXPECT_EQ(fileNamePart("/a/b/c.jpg"), "c.jpg");
    EXPECT_EQ(fileNamePart("c.jpg"), "c.jpg");
    // A path ending in a slash has an empty name part.
    EXPECT_EQ(fileNamePart("/a/b/"), "");
}

TEST_F(Folders, UnreadableFolderGivesNothingSilently) {
    PathList missing;
    EXPECT_EQ(collectPictures(channel, at("missing"), missing), WalkResult::Done);
    EXPECT_EQ(collectSubfolders(channel, at("missing"), missing, true), WalkResult::Done);
    EXPECT_TRUE(missing.empty());
    // Root ignores permission bits, so the locked folder would still be readable and the test
    // would prove nothing.
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every folder";
    touch(at("locked/a.jpg"));
    folder("locked/sub");
    // Mode 0 makes the folder unreadable to its owner. It is restored afterwards so its contents
    // can be deleted again.
    chmod(at("locked").c_str(), 0);
    PathList list;
    EXPECT_EQ(collectPictures(channel, at("locked"), list), WalkResult::Done);
    EXPECT_EQ(collectSubfolders(channel, at("locked"), list, true), WalkResult::Done);
    chmod(at("locked").c_str(), 0700);
    EXPECT_TRUE(list.empty());
    // An unreadable folder gives an empty result and no message.
    EXPECT_TRUE(channel.events().empty());
}

TEST_F(Folders, NameGbkCannotHoldIsLeftOutWithALogLine) {
    touch(at("ok.jpg"));
    // This name contains bytes GBK cannot represent.
    touch(at("smile\xF0\x9F\x98\x80.jpg"));
    PathList list;
    EXPECT_EQ(collectPictures(channel, dir.path(), list), WalkResult::Done);
    EXPECT_EQ(list, PathList{at("ok.jpg")});
    // The skipped file is reported as exactly one log line naming its full path, not as a message
    // to the user.
    ASSERT_EQ(channel.logs().size(), 1u);
    EXPECT_NE(channel.logs()[0].find(at("smile\xF0\x9F\x98\x80.jpg")), std::string::npos);
}

TEST_F(Folders, DerivedOutputFolderSkipsTakenFolders) {
    const std::string source = at("a");
    EXPECT_EQ(deriveOutputFolder(source), source + "_处理后");
    touch(source + "_处理后");  // a plain file does not block the name
    EXPECT_EQ(deriveOutputFolder(source), source + "_处理后");
    fs::remove(source + "_处理后");
    folder("a_处理后");
    // With both the plain name and "(2)" taken, numbering moves on to "(3)".
    folder("a_处理后(2)");
    EXPECT_EQ(deriveOutputFolder(source), source + "_处理后(3)");
    // The conversion tool cuts its source at 259 bytes, never inside a character.
    std::string longSource = "/" + std::string(256, 'x') + "图片";
    // The slash and 256 'x' make 257 bytes. The result keeps the first of the two characters,
    // drops the second, and then appends the suffix.
    EXPECT_EQ(deriveOutputFolder(longSource, true), "/" + std::string(256, 'x') + "图_处理后");
}

TEST(RelativeFolder, ChosenFolderNameThenTheSubfolders) {
    // The result starts with the chosen folder's own name, followed by the file's subfolders.
    EXPECT_EQ(relativeFolder("/photos/trip", "/photos/trip/a/b/x.jpg"), "trip/a/b");
    // A trailing slash on the chosen folder changes nothing.
    EXPECT_EQ(relativeFolder("/photos/trip/", "/photos/trip/x.jpg"), "trip");
    // "tripx" only shares a prefix with "trip", so none of the file's path is added.
    EXPECT_EQ(relativeFolder("/photos/trip", "/photos/tripx/x.jpg"), "trip");
}

}  // namespace
}  // namespace rz
