/*
 * Reads and writes the per-key store files. parseStoreText turns file bytes into an ordered list
 * of values and storeText writes such a list back under a header line; the escaping pair keeps
 * tabs and line feeds out of the fields. Each public PreferencesStore method takes the mutex and
 * works on the whole file at once: it loads the list, finds or changes one value by
 * case-insensitive name, and on a write saves the whole list through writeFileAtomically. Writes
 * load through loadForWrite, so an existing file that cannot be read is never overwritten.
 */
#include "services/preferences_store.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "services/ascii_text.h"
#include "services/atomic_file.h"
#include "services/gbk.h"

namespace rz {
namespace {

// Written as the first line of every saved file; on reading it is skipped like any other line
// starting with '#'.
constexpr std::string_view kHeader = "# rorazere preferences 1";

// After escaping, a name or text never holds a raw tab or line feed, which parseLine relies on to
// split fields and lines; for example a tab becomes a backslash followed by 't'.
void appendEscaped(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\n':
                out += "\\n";
                break;
            default:
                out += c;
        }
    }
}

// Inverse of appendEscaped; a false result makes parseLine drop the whole line.
bool unescape(std::string_view in, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash as the last character has nothing to escape.
        if (++i >= in.size())
            return false;
        switch (in[i]) {
            case '\\':
                out += '\\';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case 'n':
                out += '\n';
                break;
            default:
                return false;
        }
    }
    return true;
}

// from_chars fails on values outside int32, and requiring ptr at the end rejects trailing
// characters: "-5" gives -5, while "12x" and "2147483648" are rejected.
bool parseNumber(std::string_view text, std::int32_t& out) {
    if (text.empty())
        return false;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size();
}

// A line is kind, tab, name, tab, data, and the kind must be exactly one character: "n\tsize\t12"
// gives tab1 = 1, tab2 = 6, name "size" and data "12".
bool parseLine(std::string_view line, StoreValue& value) {
    auto tab1 = line.find('\t');
    if (tab1 != 1)
        return false;
    auto tab2 = line.find('\t', tab1 + 1);
    if (tab2 == std::string_view::npos)
        return false;
    std::string_view name = line.substr(tab1 + 1, tab2 - tab1 - 1);
    std::string_view data = line.substr(tab2 + 1);
    // Escaped data never holds a raw tab, so a third tab means the line was not written by
    // storeText.
    if (data.find('\t') != std::string_view::npos)
        return false;
    if (!unescape(name, value.name))
        return false;
    // The member the kind does not use is reset, so each value carries data of one kind only.
    if (line[0] == 't') {
        value.kind = StoreValue::Kind::Text;
        value.number = 0;
        return unescape(data, value.text);
    }
    if (line[0] == 'n') {
        value.kind = StoreValue::Kind::Number;
        value.text.clear();
        return parseNumber(data, value.number);
    }
    return false;
}

// Returns the first case-insensitive match; parseStoreText and put keep at most one value per
// name.
const StoreValue* find(const std::vector<StoreValue>& values, std::string_view name) {
    for (const StoreValue& v : values) {
        if (equalsIgnoringAsciiCase(v.name, name))
            return &v;
    }
    return nullptr;
}

// Counts GBK bytes when gbkByteLength gives a length, otherwise the raw UTF-8 byte count.
std::size_t limitedLength(std::string_view text) {
    if (auto gbk = gbkByteLength(text))
        return *gbk;
    return text.size();
}

}  // namespace

std::vector<StoreValue> parseStoreText(std::string_view bytes) {
    std::vector<StoreValue> values;
    std::size_t pos = 0;
    // The `<=` also visits the segment after the last line feed, so a final line without LF is
    // read; empty input yields one empty segment, which is skipped.
    while (pos <= bytes.size()) {
        auto lf = bytes.find('\n', pos);
        std::size_t end = lf == std::string_view::npos ? bytes.size() : lf;
        std::string_view line = bytes.substr(pos, end - pos);
        pos = end + 1;
        if (line.empty() || line[0] == '#')
            continue;
        StoreValue value;
        if (!parseLine(line, value))
            continue;
        // A repeated name overwrites the earlier value in place: lines "a 1" then "A 2" give one
        // value named "A" holding 2, at the position of the first line.
        bool replaced = false;
        for (StoreValue& existing : values) {
            if (equalsIgnoringAsciiCase(existing.name, value.name)) {
                existing = std::move(value);
                replaced = true;
                break;
            }
        }
        if (!replaced)
            values.push_back(std::move(value));
    }
    return values;
}

std::string storeText(const std::vector<StoreValue>& values) {
    std::string out(kHeader);
    out += '\n';
    for (const StoreValue& v : values) {
        // Any kind other than Text is written as a number.
        out += v.kind == StoreValue::Kind::Text ? 't' : 'n';
        out += '\t';
        appendEscaped(out, v.name);
        out += '\t';
        if (v.kind == StoreValue::Kind::Text) {
            appendEscaped(out, v.text);
        } else {
            // to_string gives the signed decimal form that parseNumber reads back.
            out += std::to_string(v.number);
        }
        out += '\n';
    }
    return out;
}

PreferencesStore::PreferencesStore(std::string folder, Access access)
    : folder_(std::move(folder)), access_(access) {}

// When the result is empty, load returns nothing and save fails.
std::string PreferencesStore::defaultFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    // A relative XDG_CONFIG_HOME is invalid by the XDG rules and is ignored.
    if (config && config[0] == '/') {
        base = config;
    } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
        base = std::string(home) + "/.config";
    } else {
        return {};
    }
    return base + "/VendaroRurero";
}

std::string PreferencesStore::filePath(StoreKey key) const {
    // Every key other than Fonts maps to the main file.
    return folder_ + (key == StoreKey::Fonts ? "/Fonts.store" : "/VendaroRurero.store");
}

// A missing folder or an unreadable file reads as no values, never as an error.
std::vector<StoreValue> PreferencesStore::load(StoreKey key) const {
    if (folder_.empty())
        return {};
    std::string bytes;
    if (!readWholeFile(filePath(key), bytes))
        return {};
    return parseStoreText(bytes);
}

bool PreferencesStore::save(StoreKey key, const std::vector<StoreValue>& values) {
    // The directory error is ignored: if the folder cannot be made, writeFileAtomically fails and
    // save returns false.
    if (folder_.empty() || access_ == Access::ReadOnly)
        return false;
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    return writeFileAtomically(filePath(key), storeText(values));
}

// True with the parsed values when the file is read; true with `values` untouched when the file
// does not exist; false otherwise.
bool PreferencesStore::loadForWrite(StoreKey key, std::vector<StoreValue>& values) const {
    if (folder_.empty())
        return false;
    std::string bytes;
    if (readWholeFile(filePath(key), bytes)) {
        values = parseStoreText(bytes);
        return true;
    }
    // A file that exists but cannot be read still holds values; rewriting it from
    // nothing would lose them.
    std::error_code ec;
    // A failed existence check sets ec and counts as an unreadable file.
    return !std::filesystem::exists(filePath(key), ec) && !ec;
}

// Load, change and save all run under the one lock, so two writers in this process cannot lose
// each other's value. A replaced value keeps its position but takes the new name's spelling.
bool PreferencesStore::put(StoreKey key, StoreValue value) {
    std::lock_guard guard(lock_);
    std::vector<StoreValue> values;
    if (!loadForWrite(key, values))
        return false;
    for (StoreValue& existing : values) {
        if (equalsIgnoringAsciiCase(existing.name, value.name)) {
            existing = std::move(value);
            return save(key, values);
        }
    }
    values.push_back(std::move(value));
    return save(key, values);
}

bool PreferencesStore::readText(StoreKey key, std::string_view name, std::size_t bufferBytes,
                                std::string& out) const {
    std::lock_guard guard(lock_);
    std::vector<StoreValue> values = load(key);
    const StoreValue* v = find(values, name);
    if (!v || v->kind != StoreValue::Kind::Text)
        return false;
    // The +1 is the terminating zero: a 9-byte text fits bufferBytes 10 but not 9.
    if (limitedLength(v->text) + 1 > bufferBytes)
        return false;
    out = v->text;
    return true;
}

bool PreferencesStore::writeText(StoreKey key, std::string_view name, std::string_view value) {
    StoreValue v;
    v.kind = StoreValue::Kind::Text;
    v.name = name;
    v.text = value;
    // put takes the lock; writeText must not take it first, since std::mutex is not recursive.
    return put(key, std::move(v));
}

bool PreferencesStore::readNumber(StoreKey key, std::string_view name, std::int32_t& out) const {
    std::lock_guard guard(lock_);
    std::vector<StoreValue> values = load(key);
    const StoreValue* v = find(values, name);
    if (!v || v->kind != StoreValue::Kind::Number)
        return false;
    out = v->number;
    return true;
}

bool PreferencesStore::writeNumber(StoreKey key, std::string_view name, std::int32_t value) {
    StoreValue v;
    v.kind = StoreValue::Kind::Number;
    v.name = name;
    v.number = value;
    return put(key, std::move(v));
}

bool PreferencesStore::deleteValue(StoreKey key, std::string_view name) {
    std::lock_guard guard(lock_);
    std::vector<StoreValue> values;
    if (!loadForWrite(key, values))
        return false;
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (equalsIgnoringAsciiCase(it->name, name)) {
            // The loop returns right after the erase, so the invalidated iterator is not used
            // again.
            values.erase(it);
            return save(key, values);
        }
    }
    // A name that is not present leaves the file untouched.
    return false;
}

std::vector<StoreValue> PreferencesStore::values(StoreKey key) const {
    std::lock_guard guard(lock_);
    return load(key);
}

PreferencesStore& userPreferences() {
    // A function-local static, built on first call; the environment is read only then.
    static PreferencesStore store(PreferencesStore::defaultFolder());
    return store;
}

}  // namespace rz
