/*
 * Tests for starting and finishing a batch run. The fixture points the program folder at a
 * temporary directory, creates an "out" folder there, and builds three run items. The start helper
 * calls startBatchRun with a callback that either supplies the fixture's processing settings or
 * refuses. Every user-facing step is read back from a RecordingChannel as an ordered list of
 * events. The tests cover the refusals, folder mode, a folder that cannot be created, and the
 * messages finishBatchRun shows at the end.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "batch/batch_start.h"
#include "core/prefs/app_preferences.h"
#include "core/settings/collect_settings.h"
#include "core/settings/processing_settings.h"
#include "services/preferences_store.h"
#include "services/program_folders.h"
#include "support/recording_channel.h"
#include "support/temp_folder.h"

namespace rz {
namespace {

using Kind = test::ChannelEvent::Kind;

class BatchStart : public ::testing::Test {
protected:
    void SetUp() override {
        // Sends program-folder files into the temporary directory, which is where the folder-mode
        // test later finds config.dat.
        setProgramFolderForTesting(dir.path());
        // Only "out" is created, so the row using "missing" reaches the check for a folder that
        // does not exist.
        std::filesystem::create_directories(dir.file("out"));
    }
    // With collectPasses false the callback returns nullopt, standing in for a refused settings
    // step. On success the helper checks that the callback's settings came back unchanged and
    // returns only the run options.
    std::optional<RunOptions> start(const OutputForm& form, bool collectPasses = true) {
        auto started = startBatchRun(
            form, items, channel,
            [&]() -> std::optional<ProcessingSetup> {
                if (!collectPasses)
                    return std::nullopt;
                ProcessingSetup setup;
                setup.settings = record;
                return setup;
            },
            store);
        if (!started)
            return std::nullopt;
        EXPECT_EQ(started->setup.settings, record);
        return started->options;
    }

    ProcessingSettings record = readerPresets();
    test::TempFolder dir;
    test::RecordingChannel channel;
    PreferencesStore store{dir.file("store")};
    // The second item's relative folder "trip/s" is what makes folder mode create out/trip/s. The
    // third item has an empty relative folder.
    std::vector<RunItem> items = {{"/p/trip/x.jpg", "x.jpg", "trip", 0, 0},
                                  {"/p/trip/s/y.jpg", "y.jpg", "trip/s", 0, 0},
                                  {"/q/z.jpg", "z.jpg", "", 0, 0}};
};

TEST_F(BatchStart, RefusalsInOrderWithTheirTexts) {
    struct Case {
        OutputForm form;
        std::string hint, message;
        ControlId control;
        bool focused;
    };
    // The rows follow the order in which the checks run. First no save mode is chosen, then folder
    // mode with an empty path, then folder mode with a path that does not exist. Only the third
    // row's message differs from its hint.
    const Case cases[] = {
        {{false, false, "", false},
         "请选择图片处理后保存的方式",
         "请选择图片处理后保存的方式",
         controlId(SettingsControl::SaveToFolderButton),
         false},
        {{true, false, "", false},
         "请选择图片处理后保存到的位置",
         "请选择图片处理后保存到的位置",
         controlId(SettingsControl::OutputFolderBrowseButton),
         true},
        {{true, false, dir.file("missing"), false},
         "文件夹不存在，请重新选择",
         "图片处理后保存到的位置不存在，请重新选择",
         controlId(SettingsControl::OutputFolderBrowseButton),
         true},
    };
    for (const auto& c : cases) {
        // Gives the row index from the distance between the element's address and the array start.
        SCOPED_TRACE(::testing::Message() << "row " << (&c - &*std::begin(cases)));
        channel.clear();
        EXPECT_FALSE(start(c.form));
        auto events = channel.events();
        // Every refusal records at least four events: scroll to the bottom, the hint at a control,
        // the message, and closing the hints. A fifth event appears exactly on rows marked
        // focused.
        ASSERT_GE(events.size(), 4u);
        EXPECT_EQ(events[0].kind, Kind::Scroll);
        EXPECT_EQ(events[0].scroll, ScrollRequest::Bottom);
        EXPECT_EQ(events[1].kind, Kind::Hint);
        EXPECT_EQ(events[1].caption, "看这里");
        EXPECT_EQ(events[1].text, c.hint);
        EXPECT_EQ(events[1].control, c.control);
        EXPECT_EQ(events[2].text, c.message);
        EXPECT_EQ(events[2].caption, "提示");
        EXPECT_EQ(events[3].kind, Kind::CloseHints);
        EXPECT_EQ(events.size() == 5, c.focused);
    }
    // A refused setting stops before the output is even looked at.
    channel.clear();
    // This uses the first row's form, which would otherwise record four events, so the empty
    // channel shows the output checks never ran.
    EXPECT_FALSE(start({false, false, "", false}, false));
    EXPECT_TRUE(channel.events().empty());
}

TEST_F(BatchStart, FolderModePreparesTheStructureAndWritesTheSettings) {
    // Turns on the text field with a value, so the run records it in the text history.
    record.bSYText = 1;
    record.sy_text = "版权所有";
    auto options = start({true, false, dir.file("out"), true});
    ASSERT_TRUE(options);
    // The chosen folder comes back with a trailing slash appended.
    EXPECT_EQ(options->outputFolder, dir.file("out") + "/");
    EXPECT_TRUE(options->keepStructure);
    EXPECT_FALSE(options->overwrite);
    // The subfolder structure from the items' relative folders exists as soon as the run starts.
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("out/trip/s")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("config.dat")));
    EXPECT_EQ(historyEntries(store, History::Text), (std::vector<std::string>{"版权所有"}));
}

TEST_F(BatchStart, AFolderThatCannotBeCreatedStopsTheRun) {
    // A plain file named like the needed folder "trip" makes creating it fail.
    test::writeTestFile(dir.file("out/trip"), "a file where a folder should go");
    EXPECT_FALSE(start({true, false, dir.file("out"), true}));
    auto messages = channel.eventsOf(Kind::Message);
    ASSERT_EQ(messages.size(), 1u);
    // The message quotes the folder that failed in square brackets.
    EXPECT_EQ(messages[0].text, "无法创建目标文件夹：[" + dir.file("out/trip") + "]");
    EXPECT_EQ(messages[0].caption, "提示");
}

TEST_F(BatchStart, EndOfRunMessagesAndTheRememberedFolder) {
    RunOptions folder{false, dir.file("out") + "/", false, 1};
    // The queued Yes answers the completion question, which is what produces the OpenFolder event.
    channel.queueAnswer(MessageAnswer::Yes);
    finishBatchRun(folder, false, channel, store, true);
    auto events = channel.events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].text, "图片批量处理已完成，是否要打开目标文件夹查看处理后的图片？");
    EXPECT_EQ(events[0].caption, "完成");
    EXPECT_EQ(events[1].kind, Kind::OpenFolder);
    std::string saved;
    // Finishing a run also stored the output folder under kSaveToPath.
    EXPECT_TRUE(store.readText(StoreKey::Main, kSaveToPath, 1024, saved));

    channel.clear();
    // These options and flags give only the plain completion message, with no question and no
    // answer consumed.
    finishBatchRun({true, "", false, 1}, false, channel, store, false);
    ASSERT_EQ(channel.events().size(), 1u);
    EXPECT_EQ(channel.events()[0].text, "图片批量处理已完成");

    channel.clear();
    finishBatchRun(folder, true, channel, store, true);  // stopped: nothing more
    EXPECT_TRUE(channel.events().empty());
}

}  // namespace
}  // namespace rz
