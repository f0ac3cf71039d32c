/*
 * Checks how batch output paths are named: the base name of a source, the numbered candidate paths
 * under an output folder with or without the source's folder structure, the search for the first
 * free number, and the key that groups numbered lookalikes. It also checks the progress-bar
 * divisor and text, and which output-mode switches are set after a run. The naming tests use a
 * std::set as the disk and pass an exists callback, so each chosen name must be inserted before
 * the next search for it to count as taken.
 */
#include <gtest/gtest.h>

#include <set>

#include "batch/output_naming.h"
#include "batch/run_progress.h"

namespace rz {
namespace {

TEST(OutputNaming, BaseNameDropsOnlyTheLastExtension) {
    const std::pair<const char*, const char*> cases[] = {
        {"x.y.png", "x.y"}, {"a.jpg", "a"}, {"noext", "noext"}, {".jpg", ""}, {"a(2).png", "a(2)"}};
    for (auto [name, base] : cases)
        EXPECT_EQ(baseNameOf(name), base) << name;
}

TEST(OutputNaming, CandidatesWithAndWithoutStructure) {
    // Number 1 gets no suffix. From 2 on, the number goes in parentheses before ".jpg", and the
    // relative folder is joined only when the structure flag is true (the third case drops
    // "trip").
    EXPECT_EQ(outputCandidate("/out/", "trip/s", true, "y", 1), "/out/trip/s/y.jpg");
    EXPECT_EQ(outputCandidate("/out/", "trip/s", true, "y", 2), "/out/trip/s/y(2).jpg");
    EXPECT_EQ(outputCandidate("/out/", "trip", false, "y", 1), "/out/y.jpg");
    EXPECT_EQ(outputCandidate("/out/", "", false, "y", 3), "/out/y(3).jpg");
}

TEST(OutputNaming, FirstFreeCandidateCountsFilesWrittenEarlier) {
    std::set<std::string> disk;
    auto exists = [&](const std::string& p) { return disk.count(p) > 0; };
    std::vector<std::string> got;
    for (const char* source : {"a.png", "a.gif", "a.jpg"}) {
        // All three sources share the base "a" and every output ends in ".jpg", so they collide;
        // inserting each result into disk is what moves the next call to the next number.
        std::string name = chooseOutputName("/o/", "", false, baseNameOf(source), exists);
        disk.insert(name);
        got.push_back(name);
    }
    EXPECT_EQ(got, (std::vector<std::string>{"/o/a.jpg", "/o/a(2).jpg", "/o/a(3).jpg"}));
    EXPECT_EQ(chooseOutputName("/o/", "", false, "a", exists), "/o/a(4).jpg");
}

TEST(OutputNaming, ASearchResumesWhereTheLastOneEnded) {
    // Thousands of pictures with one name: each search tests about one name, not
    // every number taken before it.
    std::set<std::string> disk{"/o/a(3).jpg"};
    // Counts every exists call so the test can bound the search work.
    long tests = 0;
    auto exists = [&](const std::string& p) {
        ++tests;
        return disk.count(p) > 0;
    };
    // Remembers, for each first candidate path, the number the previous search ended on.
    NameSearchStarts starts;
    const int pictures = 5000;
    for (int i = 0; i < pictures; ++i) {
        const std::string first = outputCandidate("/o/", "", false, "a", 1);
        int number = 0;
        disk.insert(
            chooseOutputName("/o/", "", false, "a", exists, starts.startFor(first), &number));
        starts.taken(first, number);
    }
    // 5000 new names plus the a(3).jpg that was already there.
    EXPECT_EQ(disk.size(), static_cast<std::size_t>(pictures + 1));
    // Pictures take 1 and 2, skip the existing 3, then take 4 to 5001.
    EXPECT_TRUE(disk.count("/o/a(5001).jpg"));
    // The bound grows linearly with the number of pictures; restarting every search at 1 would
    // cost a number of tests that grows with the square of the count.
    EXPECT_LE(tests, 2L * pictures + 2);
    // A key that was never recorded starts at 1.
    EXPECT_EQ(starts.startFor("/o/b.jpg"), 1);
}

TEST(OutputNaming, CollisionKeyJoinsNumberedLookalikes) {
    // Trailing "(digits)" groups, even repeated ones, map to the key of the plain name; "(x)",
    // another base, or another folder with structure on give different keys.
    const std::string a = nameCollisionKey("/o/", "", false, "a");
    EXPECT_EQ(nameCollisionKey("/o/", "", false, "a(2)"), a);
    EXPECT_EQ(nameCollisionKey("/o/", "", false, "a(2)(13)"), a);
    EXPECT_NE(nameCollisionKey("/o/", "", false, "a(x)"), a);
    EXPECT_NE(nameCollisionKey("/o/", "", false, "b"), a);
    EXPECT_NE(nameCollisionKey("/o/", "sub", true, "a"), a);
}

TEST(OutputNaming, StructurePrefixesOncePerFolderInDiscoveryOrder) {
    EXPECT_EQ(structurePrefixes({"trip", "", "trip/s", "a/b/c", "trip/s"}),
              (std::vector<std::string>{"trip", "trip/s", "a", "a/b", "a/b/c"}));
}

TEST(RunProgress, DivisorKeepsTheBarWithin16Bits) {
    const std::pair<long, int> cases[] = {{10, 1},     {65535, 1},  {65536, 2}, {70000, 2},
                                          {131071, 2}, {131072, 3}, {200000, 4}};
    for (auto [total, divisor] : cases)
        EXPECT_EQ(progressDivisor(total), divisor) << total;
    EXPECT_EQ(70000 / progressDivisor(70000), 35000);
    // The text holds the total first, then the current picture number.
    EXPECT_EQ(progressText(10, 5), "共 10 张图片，正在处理第 5 张。");
}

TEST(RunProgress, OutputModesAfterARun) {
    struct Case {
        int mode;
        OutputModeState before, after;
    };
    // Fields are saveToFolder, overwrite, folderFieldEnabled. Mode 0 clears both choices. Mode 1
    // clears overwrite but keeps saveToFolder. Mode 2 leaves an overwrite state as it was. Every
    // case whose result has overwrite off also enables the folder field.
    const Case cases[] = {
        {0, {true, false, false}, {false, false, true}},
        {1, {false, true, false}, {false, false, true}},
        {1, {true, false, false}, {true, false, true}},
        {2, {false, true, false}, {false, true, false}},
        {2, {true, false, false}, {true, false, true}},
    };
    for (const auto& c : cases) {
        OutputModeState s = outputModesAfterRun(c.mode, c.before);
        EXPECT_EQ(s.saveToFolder, c.after.saveToFolder) << c.mode;
        EXPECT_EQ(s.overwrite, c.after.overwrite) << c.mode;
        EXPECT_EQ(s.folderFieldEnabled, c.after.folderFieldEnabled) << c.mode;
    }
}

}  // namespace
}  // namespace rz
