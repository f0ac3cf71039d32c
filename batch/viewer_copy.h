#pragma once
// The copy of a listed picture that the picture viewer shows: the file itself
// when it is an ordinary JPEG, otherwise a quality-90 JPEG in the temp folder.

#include <optional>
#include <string>

namespace rz {

// File name of the copy inside TempFolder().
inline constexpr const char* kViewerCopyName = "browser.jpg";

// True with `path` replaced by the file to show (unchanged for an RGB JPEG);
// false, `path` untouched, when the picture cannot be read or the copy cannot be
// written. The caller logs "图片读取失败:\r\n%s".
bool makeViewerCopy(std::string& path);

// The copy's JPEG bytes, made in memory; nullopt when the picture cannot be
// read. With `asIs` given, an RGB JPEG is not re-encoded: `*asIs` is set and the
// bytes are empty (the file itself can be shown).
std::optional<std::string> viewerCopyBytes(const std::string& path, bool* asIs = nullptr);

}  // namespace rz
