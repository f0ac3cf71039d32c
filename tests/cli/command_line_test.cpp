/*
 * Tests the batch command-line parser and checks that the help text, man page and bash completion
 * built from the option table agree with it. A parse result carries an optional command, an error
 * text and a help flag. Success means a command is set; refusal means no command and a non-empty
 * error. The completion test writes the generated script into a temporary folder, runs bash
 * through popen with COMP_WORDS prepared, and compares what lands in COMPREPLY.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "cli/batch_docs.h"
#include "cli/command_line.h"
#include "cli/option_table.h"
#include "cli/tool_commands.h"
#include "support/temp_folder.h"

namespace rz {
namespace {

// A run is accepted in either saving mode, a --output folder or in-place --overwrite; the refusal
// test shows that giving neither or both fails.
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

    // "--" ends option parsing, so a later word that starts with dashes is kept as a path.
    auto overwrite = parseBatchCommandLine({"--overwrite", "--", "--odd-name.jpg"});
    ASSERT_TRUE(overwrite.command);
    EXPECT_TRUE(overwrite.command->overwrite);
    EXPECT_EQ(overwrite.command->paths, (std::vector<std::string>{"--odd-name.jpg"}));
    // --help on its own, with no mode or paths, still parses as a help request.
    EXPECT_TRUE(parseBatchCommandLine({"--help"}).helpRequested);

    // --shard 3/8 means part 3 of 8; the refused cases 0/3 and 4/3 show the index counts from 1 up
    // to the count.
    auto part = parseBatchCommandLine(
        {"--output", "/o", "--shard", "3/8", "--skip-existing", "--report", "r.jsonl", "p"});
    ASSERT_TRUE(part.command) << part.error;
    EXPECT_EQ(part.command->shardIndex, 3);
    EXPECT_EQ(part.command->shardCount, 8);
    EXPECT_TRUE(part.command->skipExisting);
    EXPECT_EQ(part.command->reportFile, "r.jsonl");
    // Without --shard the run is one part of one, which is the whole work.
    auto whole = parseBatchCommandLine({"--output", "/o", "p"});
    ASSERT_TRUE(whole.command);
    EXPECT_EQ(whole.command->shardIndex, 1);
    EXPECT_EQ(whole.command->shardCount, 1);
}

// Every case must leave the command unset and give a non-empty error; for --shard this covers a
// zero count, no slash, two slashes, a sign and a missing value.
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
    // The arguments are joined with spaces and printed with any failure, so the failing case can
    // be identified.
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
    // roff escapes each '-' as "\-", so option names are searched in escaped form; for example
    // "--shard" becomes "\-\-shard".
    auto roff = [](std::string_view name) {
        std::string out;
        for (char c : name)
            out += c == '-' ? std::string("\\-") : std::string(1, c);
        return out;
    };
    for (const BatchOption& option : batchOptions()) {
        SCOPED_TRACE(std::string(option.name));
        EXPECT_NE(findBatchOption(option.name), nullptr);
        // The trailing space stops a longer option that merely begins with this name from counting
        // as a match.
        EXPECT_NE(help.find(std::string(option.name) + " "), std::string::npos);
        EXPECT_NE(man.find(".B " + roff(option.name)), std::string::npos);
        EXPECT_NE(completion.find(" " + std::string(option.name)), std::string::npos);
        // --help is the one option allowed to be missing from the synopsis.
        if (option.id != BatchOptionId::Help) {
            EXPECT_NE(std::string(batchSynopsis()).find(option.name), std::string::npos);
        }
    }
    // A name the parser refuses must not appear in the help either.
    EXPECT_EQ(help.find("--frobnicate"), std::string::npos);
}

// The tools reach the man page too: each one's synopsis, the options of its
// command line and every name --set takes with its range.
TEST(BatchCommandLine, ManPageDescribesEveryToolAndItsSetNames) {
    const std::string man = batchManPage("1.0");
    auto roff = [](std::string_view text) {
        std::string out;
        for (char c : text)
            out += c == '-' ? std::string("\\-") : std::string(1, c);
        return out;
    };
    // Five tools are expected, so adding or dropping a tool needs this count changed too.
    ASSERT_EQ(toolCommands().size(), 5u);
    for (const ToolCommand& tool : toolCommands()) {
        SCOPED_TRACE(std::string(tool.name));
        // A tool's section runs from its ".SS" heading to the next line starting with ".S"; if
        // there is none, next is npos and substr takes the rest of the page.
        const auto section = man.find(".SS \"" + std::string(tool.name) + "\"");
        ASSERT_NE(section, std::string::npos);
        // The search starts at section + 3 so it skips the tool's own ".SS".
        const auto next = man.find(".S", section + 3);
        const std::string part = man.substr(section, next - section);
        EXPECT_NE(part.find(roff(toolCommandSynopsis(tool.name, tool.offersOverwrite,
                                                     tool.offersList, tool.offersKeepFormat))),
                  std::string::npos);
        // Comparing the bool with the flag checks both ways: the option is listed only when the
        // tool offers it.
        EXPECT_EQ(part.find(".B \\-\\-overwrite") != std::string::npos, tool.offersOverwrite);
        EXPECT_EQ(part.find(".B \\-\\-list") != std::string::npos, tool.offersList);
        // Each --set name must appear as ".B name=range" on a line of its own, in escaped form.
        for (const ToolOptionDoc& doc : tool.options())
            EXPECT_NE(part.find(".B " + roff(doc.name + "=" + doc.range) + "\n"), std::string::npos)
                << doc.name;
    }
}

// The completion as bash runs it: the words typed so far in, the offers out.
// With '=' breaking words (bash's default) NAME=VALUE arrives in three words and
// the reply replaces only the part after '='.
TEST(BatchCommandLine, CompletionOffersToolsTheirOptionsAndValues) {
    test::TempFolder folder;
    const std::string script = folder.path() + "/completion.bash";
    std::ofstream(script) << batchBashCompletion();
    const std::string work = folder.path() + "/work";
    std::filesystem::create_directories(work + "/pictures");
    // Each case gives the shell words typed so far and the exact reply expected, words joined by
    // single spaces.
    struct Case {
        const char* words;  // shell words of COMP_WORDS; the last is being completed
        const char* offered;
        bool equalsKept = false;  // '=' taken out of the word breaks
    };
    // "crop --o" offers --overwrite but "convert --o" does not, matching which tools offer
    // overwrite. After "= P" only values starting with P remain. A value with nothing to offer
    // gives an empty reply.
    const Case cases[] = {
        {"rorazere-batch c", "convert crop"},
        {"rorazere-batch sl", "slice"},
        {"rorazere-batch --sh", "--shard"},
        {"rorazere-batch crop --o", "--output --overwrite"},
        {"rorazere-batch convert --o", "--output"},
        {"rorazere-batch join --", "--set --output --list --recursive --jobs --quiet --help"},
        {"rorazere-batch png --set png_z",
         "png_zoom_status= png_zoom_1= png_zoom_2= png_zoom_value= png_zoom_scale="},
        {"rorazere-batch convert --set convert_format =", "JPG PNG"},
        {"rorazere-batch convert --set convert_format = P", "PNG"},
        {"rorazere-batch slice --set slice_png8_color_count = 1", "16 128"},
        {"rorazere-batch crop --set crop_load_format_option = jpg,p", "jpg,png jpg,psd"},
        {"rorazere-batch crop --set crop_format=J", "crop_format=JPG", true},
        {"rorazere-batch slice --output pic", "pictures"},
        {"rorazere-batch convert --set convert_quality = 9", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        // The script path is passed to bash -c as $0, so source "$0" loads it. COMP_CWORD points
        // at the last word. ${COMP_WORDBREAKS//=} removes every '=' so that NAME=VALUE stays one
        // word. In that case the reply holds the whole word, as in "crop_format=JPG". The cd into
        // work is what lets "pic" complete to the "pictures" folder.
        const std::string command =
            std::string("cd '") + work + "' && bash -c '" + "source \"$0\"; " +
            (c.equalsKept ? "COMP_WORDBREAKS=${COMP_WORDBREAKS//=}; " : "") + "COMP_WORDS=(" +
            c.words + "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _rorazere_batch; " +
            "echo -n \"${COMPREPLY[*]}\"' " + script;
        std::FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string out;
        char buffer[512];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
            out.append(buffer, n);
        // A zero status means bash ran the whole line without failing.
        EXPECT_EQ(pclose(pipe), 0);
        EXPECT_EQ(out, c.offered);
    }
}

}  // namespace
}  // namespace rz
