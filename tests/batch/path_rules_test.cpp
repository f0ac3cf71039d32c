/*
 * Checks the 259-character path limit, counted in GBK bytes. A walk of folders or pictures stops
 * at the first overlong path, shows a message, and reveals that path. File pickers refuse overlong
 * picks, with texts that depend on the picker kind and on whether the file or its folder is too
 * long, and a list of picked files keeps the entries before the refused one. It also checks that
 * root folders are refused in both pickers and on drop, that a typed folder must exist, and that
 * the overlong-path exit ends the process with status 255. A RecordingChannel captures every
 * message and reveal, so the tests compare exact texts, captions and order.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "batch/folders.h"
#include "batch/path_rules.h"
#include "support/recording_channel.h"
#include "support/temp_folder.h"

namespace rz {
namespace {

namespace fs = std::filesystem;
using Kind = test::ChannelEvent::Kind;

// Appended to every overlong-path text, from walks and pickers alike.
const char* const kTip = "\n\n提示：一个英文字母占 1 个字符，一个汉字占 2 个字符。";

// Expected walk message for an overlong folder; length is the GBK count the limit uses, not the
// UTF-8 size of path.
std::string walkFolderText(const std::string& path, int length) {
    return "软件因下列原因意外退出：\n文件夹路径长度大于 259 个字符！\n\n当前文件夹路径长度：" +
           std::to_string(length) + " 个字符\n" + path +
           "\n\n解决方案：修改文件夹路径长度，使其长度不超过 259 个字符。" + kTip;
}

std::string walkFileText(const std::string& path, int length) {
    return "软件因下列原因意外退出：\n文件路径长度大于 259 个字符！\n\n当前文件路径长度：" +
           std::to_string(length) + " 个字符\n" + path +
           "\n\n解决方案：修改文件路径长度，使其长度不超过 259 个字符。" + kTip;
}

// A name that makes `folder` + "/" + name exactly `bytes` GBK bytes long. Chinese
// characters count 2 in GBK but take 3 bytes in memory, so the name mixes both to
// show the limit is not counted in UTF-8.
std::string nameForLength(const std::string& folder, std::size_t bytes) {
    // folder.size() is taken as its GBK length, which holds only for an ASCII folder path. bytes
    // must be at least folder.size() + 9, or the unsigned subtraction wraps.
    std::size_t left = bytes - folder.size() - 1;
    std::string name = "图片图片";  // 8 GBK bytes, 12 UTF-8 bytes
    // Example: bytes 259 with a 20-byte folder gives left 238, and the name is 8 + 230 'n's, which
    // is 238 GBK bytes but 242 bytes in memory.
    return name + std::string(left - 8, 'n');
}

class PathLimit : public ::testing::Test {
protected:
    test::TempFolder dir;
    test::RecordingChannel channel;
};

TEST_F(PathLimit, FolderOf259BytesIsWalkedAnd260EndsTheWalk) {
    // Exactly 259 GBK bytes: on the limit, so it is walked.
    const std::string fits = dir.file(nameForLength(dir.path(), 259));
    fs::create_directories(fits);
    PathList list;
    EXPECT_EQ(collectSubfolders(channel, dir.path(), list, true), WalkResult::Done);
    EXPECT_EQ(list, PathList{fits});
    // A path at exactly 259 shows nothing.
    EXPECT_TRUE(channel.events().empty());

    const std::string first = dir.file("a");
    // The leading "b" adds one byte to the 259-byte name, giving 260.
    const std::string tooLong = dir.file("b" + nameForLength(dir.path(), 259));  // 260
    fs::create_directories(first);
    fs::create_directories(tooLong);
    list.clear();
    EXPECT_EQ(collectSubfolders(channel, dir.path(), list, true), WalkResult::PathTooLong);
    // Only "a" is listed: nothing after the overlong folder is listed, not even the 259-byte
    // folder from the first half.
    EXPECT_EQ(list, PathList{first});  // what came before stays
    auto events = channel.events();
    // Exactly one message followed by one reveal of the offending folder.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, Kind::Message);
    EXPECT_EQ(events[0].text, walkFolderText(tooLong, 260));
    EXPECT_EQ(events[0].caption, "提示");
    EXPECT_EQ(events[1].kind, Kind::RevealFile);
    EXPECT_EQ(events[1].text, tooLong);
}

TEST_F(PathLimit, CollectedFileOver259BytesEndsTheWalk) {
    // 255 + ".jpg" makes 259; the "x" and "y" prefixes make 260.
    const std::string fits = dir.file(nameForLength(dir.path(), 255) + ".jpg");
    const std::string tooLong = dir.file("x" + nameForLength(dir.path(), 255) + ".jpg");
    const std::string ignored = dir.file("y" + nameForLength(dir.path(), 255) + ".txt");
    for (const auto& f : {fits, ignored})
        test::writeTestFile(f, "x");
    PathList list;
    // The overlong .txt does not end the walk, because only files that are collected have their
    // paths measured.
    EXPECT_EQ(collectPictures(channel, dir.path(), list), WalkResult::Done);
    EXPECT_EQ(list, PathList{fits});
    EXPECT_TRUE(channel.events().empty());

    test::writeTestFile(tooLong, "x");
    list.clear();
    // With the "*.jpg" pattern, the 260-byte .jpg is matched and ends the walk.
    EXPECT_EQ(collectMatching(channel, dir.path(), list, "*.jpg"), WalkResult::PathTooLong);
    auto messages = channel.eventsOf(Kind::Message);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, walkFileText(tooLong, 260));
    EXPECT_EQ(channel.eventsOf(Kind::RevealFile).size(), 1u);
}

TEST(PathLimitExit, EndsTheProgramWithMinusOne) {
    // EXPECT_EXIT runs the call in a child process; an exit value of -1 reaches the parent as 255,
    // since only the low 8 bits of the status are kept.
    EXPECT_EXIT(exitAfterOverlongPath(), ::testing::ExitedWithCode(255), "");
}

TEST(Pickers, OverlongChoicesAreRefusedWithTheirTexts) {
    // Both are 260 characters: 1 + 259, and 1 + 255 + 4.
    const std::string folder260 = "/" + std::string(259, 'f');
    const std::string file260 = "/" + std::string(255, 'f') + ".jpg";
    struct Case {
        std::string path;
        PickerKind kind;
        std::string text;  // empty: accepted
    };
    // The first row is 1 + 254 + 4 = 259 and is accepted. The Open and Save pickers word their
    // texts differently. A Save path whose folder is too long names the folder and its length, not
    // the whole file path.
    const Case cases[] = {
        {"/" + std::string(254, 'f') + ".jpg", PickerKind::OpenSingle, ""},
        {file260, PickerKind::OpenSingle,
         "文件路径长度不能大于 259 个字符！\n\n当前选择的文件路径长度：260 个字符\n" + file260 +
             "\n\n解决方案：修改文件路径长度，使其长度不超过 259 个字符。" + kTip},
        {file260, PickerKind::Save,
         "文件路径长度不能大于 259 个字符！\n\n当前文件路径长度：260 个字符\n" + file260 +
             "\n\n解决方案：修改文件路径长度，使其长度不超过 259 个字符。" + kTip},
        {folder260 + "/a.jpg", PickerKind::Save,
         "文件夹路径长度不能大于 259 个字符！\n\n当前文件夹路径长度：260 个字符\n" + folder260 +
             "\n\n解决方案：修改文件夹路径长度，使其长度不超过 259 个字符。" + kTip},
    };
    for (const auto& c : cases) {
        // The row index comes from the pointer difference, so a failure names its row.
        SCOPED_TRACE(::testing::Message() << "row " << (&c - &*std::begin(cases)));
        test::RecordingChannel channel;
        std::string path = c.path;
        bool accepted = acceptPickedFile(channel, path, c.kind);
        EXPECT_EQ(accepted, c.text.empty());
        // A refused pick clears the path passed by reference; an accepted one leaves it as it was.
        EXPECT_EQ(path, accepted ? c.path : "");
        auto messages = channel.eventsOf(Kind::Message);
        if (c.text.empty()) {
            EXPECT_TRUE(messages.empty());
        } else {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].text, c.text);
            EXPECT_EQ(messages[0].caption, "提示");
        }
    }
}

TEST(Pickers, MultipleFilesKeepThoseBeforeTheRefusedOne) {
    test::RecordingChannel channel;
    PathList list;
    EXPECT_FALSE(
        appendPickedFiles(channel, "/p", {"a.jpg", "b.jpg", std::string(300, 'c'), "d.jpg"}, list));
    EXPECT_EQ(list, (PathList{"/p/a.jpg", "/p/b.jpg"}));
    ASSERT_EQ(channel.eventsOf(Kind::Message).size(), 1u);
    EXPECT_NE(channel.eventsOf(Kind::Message)[0].text.find("当前文件路径长度：303 个字符"),
              std::string::npos);
    // The start folder is the parent of the picked path; for a file at the root it is "/" itself.
    EXPECT_EQ(pickerStartFolder("/p/a.jpg"), "/p");
    EXPECT_EQ(pickerStartFolder("/a.jpg"), "/");
}

TEST(RootFolder, RefusedWhereverItIsChosen) {
    test::RecordingChannel channel;
    EXPECT_TRUE(isRootFolder("/"));
    // A doubled slash also counts as the root.
    EXPECT_TRUE(isRootFolder("//"));
    EXPECT_FALSE(isRootFolder("/home"));
    // A non-root folder passes both pickers and records no event.
    EXPECT_FALSE(refuseRootInMainPicker(channel, "/home"));
    EXPECT_FALSE(refuseRootInToolPicker(channel, "/home"));
    EXPECT_TRUE(channel.events().empty());
    EXPECT_TRUE(refuseRootInMainPicker(channel, "/"));
    EXPECT_TRUE(refuseRootInToolPicker(channel, "/"));
    auto messages = channel.eventsOf(Kind::Message);
    ASSERT_EQ(messages.size(), 2u);
    for (const auto& m : messages) {
        // The main and tool pickers give the same text, caption and error icon.
        EXPECT_EQ(m.text, "暂不支持添加根目录：[/]，请选择下一级文件夹。");
        EXPECT_EQ(m.caption, "错误");
        EXPECT_EQ(m.messageIcon, MessageIcon::Error);
    }
    // Drop texts differ between the tool and the main window, and both use a half-width colon,
    // unlike the picker text.
    EXPECT_EQ(rootDropOnToolText("/"), "暂不支持拖入根目录:[/]");
    EXPECT_EQ(rootDropOnMainWindowText("/"), "暂不支持拖动根目录:[/]");
}

TEST(FolderPicker, TypedFolderMustExist) {
    test::TempFolder dir;
    test::RecordingChannel channel;
    EXPECT_TRUE(acceptTypedFolder(channel, dir.path()));
    // A missing folder is refused with one message naming it; the existing folder before it gave
    // none.
    EXPECT_FALSE(acceptTypedFolder(channel, dir.file("nope")));
    auto messages = channel.eventsOf(Kind::Message);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "文件夹 " + dir.file("nope") + " 不存在");
    EXPECT_EQ(messages[0].caption, "提示");
}

}  // namespace
}  // namespace rz
