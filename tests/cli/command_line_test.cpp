#include <gtest/gtest.h>

#include "cli/batch_docs.h"
#include "cli/command_line.h"
#include "cli/option_table.h"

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

    auto part = parseBatchCommandLine(
        {"--output", "/o", "--shard", "3/8", "--skip-existing", "--report", "r.jsonl", "p"});
    ASSERT_TRUE(part.command) << part.error;
    EXPECT_EQ(part.command->shardIndex, 3);
    EXPECT_EQ(part.command->shardCount, 8);
    EXPECT_TRUE(part.command->skipExisting);
    EXPECT_EQ(part.command->reportFile, "r.jsonl");
    auto whole = parseBatchCommandLine({"--output", "/o", "p"});
    ASSERT_TRUE(whole.command);
    EXPECT_EQ(whole.command->shardIndex, 1);
    EXPECT_EQ(whole.command->shardCount, 1);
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
        {"--output", "/o", "--shard", "0/3", "p"},
        {"--output", "/o", "--shard", "4/3", "p"},
        {"--output", "/o", "--shard", "1/0", "p"},
        {"--output", "/o", "--shard", "3", "p"},
        {"--output", "/o", "--shard", "1/3/5", "p"},
        {"--output", "/o", "--shard", "-1/3", "p"},
        {"--output", "/o", "--shard"},
        {"--overwrite", "--skip-existing", "p"},  // no earlier result to find
        {"--output", "/o", "--report", "", "p"},
    };
    for (const auto& args : cases) {
        auto parsed = parseBatchCommandLine(args);
        std::string line;
        for (const auto& a : args)
            line += a + " ";
        EXPECT_FALSE(parsed.command) << line;
        EXPECT_FALSE(parsed.error.empty()) << line;
    }
}

// --help, the man page and the completion are made from one table; every option
// the parser knows must reach all three, and nothing else may.
TEST(BatchCommandLine, HelpManPageAndCompletionNameEveryOption) {
    const std::string help = batchUsageText();
    const std::string man = batchManPage("1.0");
    const std::string completion = batchBashCompletion();
    auto roff = [](std::string_view name) {
        std::string out;
        for (char c : name)
            out += c == '-' ? std::string("\\-") : std::string(1, c);
        return out;
    };
    for (const BatchOption& option : batchOptions()) {
        SCOPED_TRACE(std::string(option.name));
        EXPECT_NE(findBatchOption(option.name), nullptr);
        EXPECT_NE(help.find(std::string(option.name) + " "), std::string::npos);
        EXPECT_NE(man.find(".B " + roff(option.name)), std::string::npos);
        EXPECT_NE(completion.find(" " + std::string(option.name)), std::string::npos);
        if (option.id != BatchOptionId::Help) {
            EXPECT_NE(std::string(batchSynopsis()).find(option.name), std::string::npos);
        }
    }
    EXPECT_EQ(help.find("--frobnicate"), std::string::npos);
}

}  // namespace
}  // namespace rz
