#pragma once
// What the tests of the tool windows share: the image library started, a shown
// stand-in for the main window (opening a tool hides it), a folder for the
// pictures, a preference store of their own and the recording channel the
// windows talk through.

#include <gtest/gtest.h>

#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QWidget>
#include <filesystem>
#include <string>
#include <vector>

#include "services/preferences_store.h"
#include "shell/tool_window.h"
#include "shell/utf8_text.h"
#include "support/picture_fixtures.h"
#include "support/recording_channel.h"
#include "support/temp_folder.h"

namespace rz::test {

class ToolWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        startImageLibraryForTests();
        mainWindow.show();
    }

    // A picture of one colour at `name` below the folder (its folders made);
    // its full path.
    std::string writeSolid(const std::string& name, const char* format, const char* colour,
                           long width, long height) {
        const std::string path = dir.file(name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        writePicture(solidPicture(width, height, colour).get(), path, format);
        return path;
    }

    std::vector<ChannelEvent> messages() { return channel.eventsOf(ChannelEvent::Kind::Message); }
    std::vector<ChannelEvent> hints() { return channel.eventsOf(ChannelEvent::Kind::Hint); }

    // Starts a run and waits for its end, the end question answered with
    // `answer`: the inputs are off while it runs and back on after, the
    // progress bar back at 0.
    template <typename Window>
    void runToTheEnd(Window& window, MessageAnswer answer) {
        QSignalSpy ended(&window, &ToolWindow::runEnded);
        channel.queueAnswer(answer);
        window.start();
        ASSERT_TRUE(window.running());
        EXPECT_FALSE(window.startButton()->isEnabled());
        ASSERT_TRUE(ended.wait(20000));
        EXPECT_TRUE(window.startButton()->isEnabled());
        EXPECT_EQ(window.progressBar()->value(), 0);
    }

    TempFolder dir;
    TempFolder config;
    PreferencesStore store{config.path()};
    RecordingChannel channel;
    QWidget mainWindow;
};

}  // namespace rz::test
