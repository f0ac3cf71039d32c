#pragma once
// Text lives as UTF-8 in memory; the settings files and the slice page are GBK on
// disk, and every byte limit inherited from those files (259-byte paths, 127-byte
// keys, 1023-byte values) is counted in GBK bytes. These helpers are that boundary.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace rz {

// UTF-8 -> GBK. nullopt when the text holds a character GBK cannot represent or
// is not valid UTF-8.
std::optional<std::string> utf8ToGbk(std::string_view utf8);

// GBK -> UTF-8. nullopt when the bytes are not valid GBK.
std::optional<std::string> gbkToUtf8(std::string_view gbk);

// Length the text would have in GBK bytes (a Chinese character counts 2);
// nullopt when GBK cannot hold it.
std::optional<std::size_t> gbkByteLength(std::string_view utf8);

bool fitsGbk(std::string_view utf8);

// The longest prefix of `utf8` whose GBK form is at most `maxBytes` bytes. The cut
// never splits a character. Characters GBK cannot hold end the prefix, so the
// result always converts.
std::string cutToGbkBytes(std::string_view utf8, std::size_t maxBytes);

// The message shown when text entered by the user cannot be stored in GBK.
std::string gbkRefusalText(std::string_view what);

}  // namespace rz
