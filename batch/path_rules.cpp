/*
 * Applies the path-length limit and the root-folder refusal to paths from folder walks, file
 * pickers, drops and typed folders. Lengths come from gbkByteLength. Each refusal reaches the user
 * through UserChannel::showMessage with a text filled by formatText, and a refused walked path is
 * also revealed. acceptPickedPath does the checking for the single, multiple and save pickers, and
 * every root check goes through isRootFolder.
 */
#include "batch/path_rules.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "services/ascii_text.h"
#include "services/gbk.h"

namespace rz {
namespace {

// Signed copy of the limit, for the %d fields of the texts.
constexpr int kLimit = static_cast<int>(kMaxPathBytes);

const char* const kWalkFolderText =
    "软件因下列原因意外退出：\n文件夹路径长度大于 %d 个字符！\n\n当前文件夹路径长度：%d "
    "个字符\n%s\n\n解决方案：修改文件夹路径长度，使其长度不超过 %d "
    "个字符。\n\n提示：一个英文字母占 1 个字符，一个汉字占 2 个字符。";
const char* const kWalkFileText =
    "软件因下列原因意外退出：\n文件路径长度大于 %d 个字符！\n\n当前文件路径长度：%d "
    "个字符\n%s\n\n解决方案：修改文件路径长度，使其长度不超过 %d "
    "个字符。\n\n提示：一个英文字母占 1 个字符，一个汉字占 2 个字符。";
const char* const kPickedFolderText =
    "文件夹路径长度不能大于 %d 个字符！\n\n当前文件夹路径长度：%d "
    "个字符\n%s\n\n解决方案：修改文件夹路径长度，使其长度不超过 %d "
    "个字符。\n\n提示：一个英文字母占 1 个字符，一个汉字占 2 个字符。";
const char* const kPickedFileText =
    "文件路径长度不能大于 %d 个字符！\n\n当前文件路径长度：%d "
    "个字符\n%s\n\n解决方案：修改文件路径长度，使其长度不超过 %d "
    "个字符。\n\n提示：一个英文字母占 1 个字符，一个汉字占 2 个字符。";
const char* const kPickedSingleFileText =
    "文件路径长度不能大于 %d 个字符！\n\n当前选择的文件路径长度：%d "
    "个字符\n%s\n\n解决方案：修改文件路径长度，使其长度不超过 %d "
    "个字符。\n\n提示：一个英文字母占 1 个字符，一个汉字占 2 个字符。";

// Every length text takes limit, actual length, path and limit in that order, so one helper fills
// all five formats.
std::string lengthText(const char* format, std::string_view path, std::size_t length) {
    return formatText(format, kLimit, static_cast<int>(length), std::string(path).c_str(), kLimit);
}

// Empty when there is no slash, or when the only slash is the first character: "/a.jpg" gives "".
std::string_view folderPart(std::string_view path) {
    auto slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return {};
    return path.substr(0, slash);
}

// A lone "/" is kept, so "///" becomes "/" and still counts as the root.
std::string withoutTrailingSlashes(std::string_view path) {
    std::string p(path);
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return p;
}

}  // namespace

std::string overlongWalkText(std::string_view path, std::size_t length, bool isFolder) {
    return lengthText(isFolder ? kWalkFolderText : kWalkFileText, path, length);
}

void refuseOverlongWalkedPath(UserChannel& channel, const std::string& path, std::size_t length,
                              bool isFolder) {
    channel.showMessage(overlongWalkText(path, length, isFolder), "提示", MessageIcon::Error);
    channel.revealFile(path);
}

void exitAfterOverlongPath() {
    // _Exit does not flush stdio, so pending output is written out first.
    std::fflush(nullptr);
    std::_Exit(-1);
}

bool acceptPickedPath(UserChannel& channel, const std::string& path, PickerKind kind) {
    // Empty when the path cannot be held in GBK, and that refusal comes before any length check.
    auto length = gbkByteLength(path);
    if (!length) {
        channel.showMessage(gbkRefusalText(path), "提示", MessageIcon::Error);
        return false;
    }
    // The folder is tested before the whole path, so a 260-byte folder gets the folder text even
    // though the whole path is longer still. A 200-byte folder with a 70-byte name gets the file
    // text for 271 bytes.
    std::string_view folder = folderPart(path);
    auto folderLength = gbkByteLength(folder);
    if (folderLength && *folderLength > kMaxPathBytes) {
        channel.showMessage(lengthText(kPickedFolderText, folder, *folderLength), "提示",
                            MessageIcon::Error);
        return false;
    }
    if (*length > kMaxPathBytes) {
        const char* text = kind == PickerKind::OpenSingle ? kPickedSingleFileText : kPickedFileText;
        channel.showMessage(lengthText(text, path, *length), "提示", MessageIcon::Error);
        return false;
    }
    return true;
}

bool acceptPickedFile(UserChannel& channel, std::string& path, PickerKind kind) {
    if (acceptPickedPath(channel, path, kind))
        return true;
    path.clear();
    return false;
}

bool appendPickedFiles(UserChannel& channel, const std::string& folder,
                       const std::vector<std::string>& names, std::vector<std::string>& list) {
    for (const auto& name : names) {
        // No slash is added after a folder that already ends in one, so the root "/" and "a.jpg"
        // give "/a.jpg".
        std::string path = folder.ends_with('/') ? folder + name : folder + "/" + name;
        if (!acceptPickedPath(channel, path, PickerKind::OpenMultiple))
            return false;
        list.push_back(std::move(path));
    }
    return true;
}

std::string pickerStartFolder(std::string_view pickedPath) {
    // "/x/y/a.jpg" gives "/x/y", "/a.jpg" gives "/", and a bare name gives "".
    auto slash = pickedPath.rfind('/');
    if (slash == std::string_view::npos)
        return {};
    if (slash == 0)
        return "/";
    return std::string(pickedPath.substr(0, slash));
}

bool isRootFolder(std::string_view path) {
    return withoutTrailingSlashes(path) == "/";
}

bool refuseRootInMainPicker(UserChannel& channel, const std::string& path) {
    if (!isRootFolder(path))
        return false;
    channel.showMessage(formatText("暂不支持添加根目录：[%s]，请选择下一级文件夹。", path.c_str()),
                        "错误", MessageIcon::Error);
    return true;
}

bool refuseRootInToolPicker(UserChannel& channel, const std::string& path) {
    if (!isRootFolder(path))
        return false;
    std::string cut = cutToGbkBytes(path, 8);
    channel.showMessage(formatText("暂不支持添加根目录：[%s]，请选择下一级文件夹。", cut.c_str()),
                        "错误", MessageIcon::Error);
    return true;
}

std::string rootDropOnToolText(std::string_view path) {
    return formatText("暂不支持拖入根目录:[%s]", std::string(path).c_str());
}

std::string rootDropOnMainWindowText(std::string_view path) {
    return formatText("暂不支持拖动根目录:[%s]", std::string(path).c_str());
}

bool acceptTypedFolder(UserChannel& channel, const std::string& path) {
    struct stat st {};
    // stat follows symbolic links, so a link to a folder is accepted. A missing path, a plain file
    // or any stat failure is refused.
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return true;
    channel.showMessage(formatText("文件夹 %s 不存在", path.c_str()), "提示", MessageIcon::Warning);
    return false;
}

}  // namespace rz
