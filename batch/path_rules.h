#pragma once
// The 259-byte path limit and the refusal of the file-system root, with the texts
// the user sees. Lengths are GBK bytes: one Chinese character counts 2, which the
// texts explain.

#include <string>
#include <string_view>
#include <vector>

#include "services/library_path.h"
#include "services/user_channel.h"

namespace rz {

// What a folder walk ended with. PathTooLong: a folder or picture on the way has a
// path over the limit; the walk has already shown the reason and revealed the
// path in the file manager, and the front end ends the program with
// exitAfterOverlongPath(). Ending the program is the designed answer: a half
// walked folder would silently drop pictures from a run.
enum class WalkResult { Done, PathTooLong };

// The message of a walk that met an over-long folder (isFolder) or file path.
std::string overlongWalkText(std::string_view path, std::size_t length, bool isFolder);

// Shows that message (caption "提示") and reveals the path.
void refuseOverlongWalkedPath(UserChannel& channel, const std::string& path, std::size_t length,
                              bool isFolder);

// For the front ends only (no library decides to end the program): ends the
// process with exit code -1 without running static destructors (the
// walk may have been on a worker thread while the window system still runs).
// The channel must have handed the reveal request on before this is called.
[[noreturn]] void exitAfterOverlongPath();

// Which picker a path came from; they differ in one word of the refusal text.
enum class PickerKind { OpenSingle, OpenMultiple, Save };

// The refusal of a picked file: a folder part of 260 bytes or more, a whole path
// over 259 bytes, or a name GBK cannot hold. Shows the error box (caption "提示")
// and returns false; true when the path is acceptable.
bool acceptPickedPath(UserChannel& channel, const std::string& path, PickerKind kind);

// Single-file and save pickers: on refusal the result is cleared.
bool acceptPickedFile(UserChannel& channel, std::string& path, PickerKind kind);

// Multi-file picker: appends folder + "/" + name for each name in order and stops
// at the first refused one, whose predecessors stay in the list.
bool appendPickedFiles(UserChannel& channel, const std::string& folder,
                       const std::vector<std::string>& names, std::vector<std::string>& list);

// The folder the open pickers start in next time: the picked file's folder,
// without a trailing slash unless it is the root.
std::string pickerStartFolder(std::string_view pickedPath);

// The file-system root, which stands for the drive roots the program refuses.
bool isRootFolder(std::string_view path);

// Adding a folder to the main picture list: refuses the root with an error box
// (caption "错误"); true when refused.
bool refuseRootInMainPicker(UserChannel& channel, const std::string& path);
// A tool's folder picker: the same refusal with the path cut at 8 bytes; the tool
// opens its picker again when this returns true.
bool refuseRootInToolPicker(UserChannel& channel, const std::string& path);
// Texts of a root dropped on a tool window and on the main window.
std::string rootDropOnToolText(std::string_view path);
std::string rootDropOnMainWindowText(std::string_view path);

// A folder typed into the folder picker that does not exist: "文件夹 %s 不存在"
// (caption "提示"); false when refused, and the picker's edit box takes the focus
// again.
bool acceptTypedFolder(UserChannel& channel, const std::string& path);

}  // namespace rz
