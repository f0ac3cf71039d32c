#pragma once
// Small file-system predicates, the folder walks that gather input pictures, and
// the derived output folder name. Walks append full paths to a list in discovery
// order: within one folder, names in the order the user sees them in a file
// manager (letters compared without case), subfolders depth first, each parent
// before its children.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "batch/path_rules.h"
#include "services/file_system.h"
#include "services/user_channel.h"

namespace rz {

using PathList = std::vector<std::string>;

std::int64_t fileSize(const std::string& path);   // -1 when it cannot be opened
bool hasSubfolder(const std::string& folder);     // one whose name does not begin with "."
std::string fileNamePart(std::string_view path);  // after the last "/", or all of it

// Known picture extensions, in the order they are tested.
inline constexpr std::string_view kPictureExtensions[] = {".jpg",  ".jpeg", ".png",  ".bmp", ".gif",
                                                          ".jfif", ".tif",  ".tiff", ".psd", ".tbi",
                                                          ".webp", ".heic", ".heif", ".avif"};
// The text from the last "." of the name is a known extension, in any case.
bool hasPictureExtension(std::string_view name);

// Every subfolder of `folder` whose name does not begin with "."; with
// `recursive`, each one's own subfolders right after it. A folder reached twice
// through a symbolic link is walked once. A folder that cannot be read gives
// nothing, silently. A name GBK cannot hold is left out with a line in the
// information log.
WalkResult collectSubfolders(UserChannel& channel, const std::string& folder, PathList& list,
                             bool recursive);

// Files of `folder` itself with a known picture extension.
WalkResult collectPictures(UserChannel& channel, const std::string& folder, PathList& list);

// Files of `folder` itself matching `pattern` ("*.*" when empty).
WalkResult collectMatching(UserChannel& channel, const std::string& folder, PathList& list,
                           std::string_view pattern = {});

// Font files (".ttf", ".ttc", ".otf", any case) of `folder`, full paths, no
// length rule.
void collectFontFiles(const std::string& folder, PathList& list);

// Bare names of the files of `folder` that match `pattern`.
void collectNames(const std::string& folder, std::string_view pattern, PathList& list);

// "%s_处理后", or "%s_处理后(%d)" from 2 on while a folder of that name exists (a
// file of that name does not count). Nothing is created. `cutSourceAt259` cuts
// the source at 259 GBK bytes first, as the format conversion tool does.
std::string deriveOutputFolder(std::string_view source, bool cutSourceAt259 = false);

// The chosen folder's own name followed by the subfolders down to the picture
// ("trip/a/b" for /photos/trip and /photos/trip/a/b/x.jpg); the output keeps this
// structure.
std::string relativeFolder(std::string_view chosenFolder, std::string_view picturePath);

}  // namespace rz
