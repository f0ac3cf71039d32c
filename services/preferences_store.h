#pragma once
// The per-user key/value store of the preferences and the tools' options: two
// kinds of value (text, 32-bit number) under two keys, the main one and its
// "Fonts" sub-key. It lives in $XDG_CONFIG_HOME/VendaroRurero/ (by default
// ~/.config/VendaroRurero/), one file per key:
//
//   VendaroRurero.store   the main key
//   Fonts.store           the "Fonts" sub-key
//
// File format: UTF-8 text, one value per line, lines end with LF.
//
//   # rorazere preferences 1
//   n<TAB>is_show_thumbnail<TAB>1
//   t<TAB>save_to_path<TAB>/home/user/图片
//
// The first field is the kind ("t" text, "n" number, a signed decimal that fits
// 32 bits), then the value name, then the value. In names and texts a backslash,
// a tab, a carriage return and a line feed are written as \\ \t \r \n, so names
// keep every character (a trailing space included) and texts may hold the "\r"
// separators of the history lists. Lines starting with "#" are comments.
//
// Robustness: a line that does not parse is ignored, so a damaged or truncated
// file reads as the values it still holds, and an unreadable file as none; a read
// never fails for any other reason. Names compare without regard to ASCII case,
// as value names always have; when a name occurs twice the last line wins. Every
// write replaces the whole file atomically and keeps the order of the values
// (a new value goes last), which is the enumeration order.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace rz {

enum class StoreKey { Main, Fonts };

struct StoreValue {
    enum class Kind { Text, Number };
    Kind kind = Kind::Text;
    std::string name;
    std::string text;
    std::int32_t number = 0;
};

class PreferencesStore {
public:
    // ReadOnly: every write fails and the files are never touched (the headless
    // front end reads the desktop program's store but leaves it as it is).
    enum class Access { ReadWrite, ReadOnly };

    // `folder` holds the store files; created on the first write.
    explicit PreferencesStore(std::string folder, Access access = Access::ReadWrite);

    const std::string& folder() const { return folder_; }
    std::string filePath(StoreKey key) const;

    // $XDG_CONFIG_HOME/VendaroRurero, or ~/.config/VendaroRurero; empty when
    // neither variable is usable (every read then misses and every write fails).
    static std::string defaultFolder();

    // True when a text value of that name exists and fits a buffer of
    // `bufferBytes` bytes with its terminating zero, measured in GBK bytes (UTF-8
    // bytes for text GBK cannot hold), the limit the values have always had.
    bool readText(StoreKey key, std::string_view name, std::size_t bufferBytes,
                  std::string& out) const;
    bool writeText(StoreKey key, std::string_view name, std::string_view value);
    // True when a number value of that name exists; a text value is not a number.
    bool readNumber(StoreKey key, std::string_view name, std::int32_t& out) const;
    bool writeNumber(StoreKey key, std::string_view name, std::int32_t value);
    // True when the value existed and is gone.
    bool deleteValue(StoreKey key, std::string_view name);

    // Every value of the key in enumeration order.
    std::vector<StoreValue> values(StoreKey key) const;

private:
    std::vector<StoreValue> load(StoreKey key) const;
    bool loadForWrite(StoreKey key, std::vector<StoreValue>& values) const;
    bool save(StoreKey key, const std::vector<StoreValue>& values);
    bool put(StoreKey key, StoreValue value);

    std::string folder_;
    Access access_;
    mutable std::mutex lock_;
};

// The store of the running program, in `PreferencesStore::defaultFolder()`.
PreferencesStore& userPreferences();

// Parses a store file's bytes; exposed for the fuzz target.
std::vector<StoreValue> parseStoreText(std::string_view bytes);
std::string storeText(const std::vector<StoreValue>& values);

}  // namespace rz
