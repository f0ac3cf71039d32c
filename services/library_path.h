#pragma once
// Every file name handed to the image library goes through `toLibraryPath`. Paths
// are UTF-8 in memory already, so nothing is converted; what this door owns is the
// rule that a path the program accepts fits 259 GBK bytes (the limit every list
// and picker of the program enforces) and that GBK can hold it, so a path that got
// past neither never reaches the library by a side entrance.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace rz {

// Longest path, in GBK bytes, that the program accepts (a Chinese character counts 2).
inline constexpr std::size_t kMaxPathBytes = 259;

// The path as the library is to receive it; nullopt when it is longer than
// kMaxPathBytes in GBK bytes, holds a character GBK cannot represent, is not valid
// UTF-8, or is empty.
//
// Meant for reading. The library's writer treats "%d" and "%%" in a file name as
// a frame-number pattern, so output files are written through a blob and
// `writeFileAtomically` instead of MagickWriteImage on a user's path.
std::optional<std::string> toLibraryPath(std::string_view path);

}  // namespace rz
