#include <gtest/gtest.h>

#include "cli/command_line.h"

namespace rz {
namespace {

TEST(BatchCommandLine, AcceptsBothModes) {
    auto folder = parseBatchCommandLine({"--settings", "a.sz", "--output", "/o", "--keep-structure",
                                         "--recursive", "--jobs", "3", "--quiet", "p1", "p2"});
    ASSERT_TRUE(folder.command);
    EXPECT_EQ(folder.command->settingsFile, "a.sz");
    EXPECT_EQ(folder.command->outputFolder, "/o");
    EXPECT_TRUE(folder.command->keepStructure && folder.command->recursive &&
                folder.command->quiet);
    EXPECT_EQ(folder.command->jobs, 3);
    EXPECT_EQ(folder.command->paths, (std::vector<std::string>{"p1", "p2"}));

    auto overwrite = parseBatchCommandLine({"--overwrite", "--", "--odd-name.jpg"});
    ASSERT_TRUE(overwrite.command);
    EXPECT_TRUE(overwrite.command->overwrite);
    EXPECT_EQ(overwrite.command->paths, (std::vector<std::string>{"--odd-name.jpg"}));
    EXPECT_TRUE(parseBatchCommandLine({"--help"}).helpRequested);
}

TEST(BatchCommandLine, RefusesWhatCannotRun) {
    const std::vector<std::vector<std::string>> cases = {
        {"p"},                                   // no mode
        {"--output", "/o", "--overwrite", "p"},  // both modes
        {"--overwrite", "--keep-structure", "p"},
        {"--output", "/o"},  // no paths
        {"--output"},
        {"--output", "/o", "--jobs", "0", "p"},
        {"--output", "/o", "--jobs", "2x", "p"},
        {"--output", "/o", "--frobnicate", "p"},
    };
    for (const auto& args : cases) {
        auto parsed = parseBatchCommandLine(args);
        EXPECT_FALSE(parsed.command);
        EXPECT_FALSE(parsed.error.empty());
    }
}

}  // namespace
}  // namespace rz
