/*
 * Tests how a batch run's item list is split into numbered parts so several processes can share
 * it. runItemGroupKey puts items whose output names could collide into one group. shardOfRun
 * returns the sorted indices of the items in one part, numbered from 1, and keeps whole groups
 * together. freshRunOutputNames gives the names a fresh run would write, and resultIsCurrent
 * compares a result's modification time with its source's. item and collidingList build RunItems
 * under /in without touching the disk; only the last test uses real files.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <set>

#include "batch/sharding.h"
#include "support/temp_folder.h"

namespace rz {
namespace {

// Builds the full path, the file name and the folder relative to the input root. item("sub",
// "a.png") gives the path /in/sub/a.png, and item("", "a.png") gives /in/a.png with no doubled
// slash.
RunItem item(const std::string& relativeFolder, const std::string& fileName) {
    return {"/in/" + relativeFolder + (relativeFolder.empty() ? "" : "/") + fileName, fileName,
            relativeFolder};
}

// Names that collide only through "(n)" suffixes, case, or the folder they land in.
std::vector<RunItem> collidingList() {
    // Sixteen items: thirteen at the top and three in subfolders.
    std::vector<RunItem> items;
    for (const char* name : {"a.png", "a.gif", "a(2).png", "A.bmp", "a(2)(3).jpg", "b.png", "B.jpg",
                             "c.png", "d.png", "e.png", "f.gif", "g.jpg", "h.png"})
        items.push_back(item("", name));
    items.push_back(item("sub", "a.png"));
    items.push_back(item("sub", "a(2).gif"));
    items.push_back(item("sub/deeper", "b.png"));
    return items;
}

TEST(Sharding, PartsCoverTheListOnceAndNeverSplitAGroup) {
    const std::vector<RunItem> items = collidingList();
    for (bool keepStructure : {false, true}) {
        // 40 parts is more than the sixteen items, so most parts must come out empty without
        // losing any item.
        for (int parts : {1, 2, 3, 7, 40}) {
            SCOPED_TRACE(testing::Message()
                         << "keepStructure " << keepStructure << ", " << parts << " parts");
            RunOptions options;
            options.outputFolder = "/out";
            options.keepStructure = keepStructure;
            // Records the part that first took each group. emplace keeps that first value, so a
            // later item of the same group in another part fails the check.
            std::map<std::string, int> partOfGroup;
            std::multiset<std::size_t> seen;
            int nonEmptyParts = 0;
            for (int part = 1; part <= parts; ++part) {
                const auto chosen = shardOfRun(items, options, part, parts);
                nonEmptyParts += !chosen.empty();
                // Indices come back in list order.
                EXPECT_TRUE(std::is_sorted(chosen.begin(), chosen.end()));
                for (std::size_t index : chosen) {
                    seen.insert(index);
                    auto [it, fresh] =
                        partOfGroup.emplace(runItemGroupKey(items[index], options), part);
                    EXPECT_EQ(it->second, part) << items[index].path << " left its group";
                }
            }
            // The total number of picks and the number of distinct picks both equal the item
            // count, so each item is in exactly one part.
            EXPECT_EQ(seen.size(), items.size());
            EXPECT_EQ(std::set<std::size_t>(seen.begin(), seen.end()).size(), items.size());
            // With three parts the split must actually spread the groups; leaving everything in
            // part 1 would also cover the list correctly.
            if (parts == 3) {
                EXPECT_GT(nonEmptyParts, 1) << "the split put every group in one part";
            }
        }
    }
}

TEST(Sharding, GroupsAreTheNamesThatCanCollide) {
    RunOptions flat;
    flat.outputFolder = "/out/";
    RunOptions kept = flat;
    kept.keepStructure = true;
    const RunItem a = item("", "a.png");
    // Case, a "(2)" suffix and the extension do not separate names, so A(2).gif groups with a.png.
    EXPECT_EQ(runItemGroupKey(item("", "A(2).gif"), flat), runItemGroupKey(a, flat));
    // In a flat run every folder writes into the same output folder, so sub/a.png groups with
    // a.png. With keepStructure they land in different folders and so in different groups.
    EXPECT_EQ(runItemGroupKey(item("sub", "a.png"), flat), runItemGroupKey(a, flat));
    EXPECT_NE(runItemGroupKey(item("sub", "a.png"), kept), runItemGroupKey(a, kept));
    // ab.png is a different base name, not a suffixed form of a.
    EXPECT_NE(runItemGroupKey(item("", "ab.png"), flat), runItemGroupKey(a, flat));
    // Without a trailing '/' the folder still means the same place.
    RunOptions bare = flat;
    bare.outputFolder = "/out";
    EXPECT_EQ(runItemGroupKey(a, bare), runItemGroupKey(a, flat));
    RunOptions overwrite;
    overwrite.overwrite = true;
    // With overwrite on, a.png and a.gif fall into different groups.
    EXPECT_NE(runItemGroupKey(item("", "a.png"), overwrite),
              runItemGroupKey(item("", "a.gif"), overwrite));
}

// Machines mount the shared storage at different places; they must still agree.
TEST(Sharding, PartsDoNotDependOnWhereTheStorageIsMounted) {
    // The same list as seen from a second mount: each source path gains a /mnt/nas prefix. The
    // output folder is given at the matching place, once with a trailing slash and once without.
    std::vector<RunItem> here = collidingList(), there = collidingList();
    for (RunItem& item : there)
        item.path = "/mnt/nas" + item.path;
    for (bool overwrite : {false, true}) {
        SCOPED_TRACE(overwrite ? "overwrite" : "folder");
        RunOptions a, b;
        a.overwrite = b.overwrite = overwrite;
        a.outputFolder = "/srv/out/";
        b.outputFolder = "/mnt/nas/srv/out";
        // Each of the three parts must pick the same indices on both machines.
        for (int part = 1; part <= 3; ++part)
            EXPECT_EQ(shardOfRun(here, a, part, 3), shardOfRun(there, b, part, 3));
    }
}

TEST(Sharding, RefusesPartsOutsideTheRange) {
    const std::vector<RunItem> items = collidingList();
    RunOptions options;
    options.outputFolder = "/out/";
    // Parts are numbered 1 to parts, so part 0 and part 4 of 3 select nothing, while a single part
    // takes the whole list.
    EXPECT_TRUE(shardOfRun(items, options, 0, 3).empty());
    EXPECT_TRUE(shardOfRun(items, options, 4, 3).empty());
    EXPECT_EQ(shardOfRun(items, options, 1, 1).size(), items.size());
}

TEST(Sharding, FreshRunNamesFollowListOrderWithinEachGroup) {
    RunOptions options;
    options.outputFolder = "/out";
    const std::vector<RunItem> items = {item("", "a.png"), item("", "b.png"),
                                        item("", "a.gif"), item("", "a(2).png"),
                                        item("", "A.bmp"), item("sub", "a.png")};
    // Trace of the flat run: a.gif wants a.jpg, which a.png already took, so it becomes a(2).jpg.
    // a(2).png wants a(2).jpg, which is also taken, so it gets a(2)(2).jpg. sub/a.png finds a.jpg
    // and a(2).jpg taken and gets a(3).jpg.
    EXPECT_EQ(freshRunOutputNames(items, options),
              (std::vector<std::string>{"/out/a.jpg", "/out/b.jpg", "/out/a(2).jpg",
                                        "/out/a(2)(2).jpg", "/out/A.jpg", "/out/a(3).jpg"}));
    // Keeping the structure moves sub/a.png into its own output folder, where a.jpg is free.
    options.keepStructure = true;
    EXPECT_EQ(freshRunOutputNames(items, options).back(), "/out/sub/a.jpg");
}

TEST(Sharding, AResultCountsWhenItIsNotOlderThanItsSource) {
    test::TempFolder dir;
    const std::string source = dir.file("a.png"), result = dir.file("a.jpg");
    test::writeTestFile(source, "s");
    test::writeTestFile(result, "r");
    // Sets the access and modification times to the same second and nanosecond. A failed ASSERT
    // here ends only the lambda.
    auto setTime = [](const std::string& path, time_t sec, long nsec) {
        const timespec times[2] = {{sec, nsec}, {sec, nsec}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    };
    struct Case {
        time_t sourceSec;
        long sourceNsec;
        time_t resultSec;
        long resultNsec;
        bool current;
    };
    // The times differ by whole seconds or by nanoseconds alone. Equal times count as current, and
    // a result at 1001.0 is newer than a source at 1000.999.
    const Case cases[] = {
        {1000, 0, 2000, 0, true},  {2000, 0, 1000, 0, false},  {1000, 5, 1000, 5, true},
        {1000, 6, 1000, 5, false}, {1000, 999, 1001, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sourceSec << "." << c.sourceNsec << " vs "
                                        << c.resultSec << "." << c.resultNsec);
        setTime(source, c.sourceSec, c.sourceNsec);
        setTime(result, c.resultSec, c.resultNsec);
        EXPECT_EQ(resultIsCurrent(result, source), c.current);
    }
    // A missing result, or a folder in the result's place, never counts as current.
    EXPECT_FALSE(resultIsCurrent(dir.file("missing.jpg"), source));
    EXPECT_FALSE(resultIsCurrent(dir.path(), source)) << "a folder is no result";
}

}  // namespace
}  // namespace rz
