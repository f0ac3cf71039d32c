/*
 * Reads and writes the program's preferences in a preferences store: dialog folders, save mode,
 * display flags, font mappings and two history lists. Each history list is one text value whose
 * entries are separated by carriage returns. Read values are checked for range or existence and
 * replaced by defaults, so callers get usable values even from an empty store.
 */
#include "core/prefs/app_preferences.h"

#include <algorithm>

#include "core/prefs/cmyk_profile_choice.h"
#include "services/ascii_text.h"
#include "services/file_system.h"
#include "services/gbk.h"

namespace rz {
namespace {

constexpr std::size_t kMaxHistoryEntries = 30;
constexpr std::size_t kFontNameBytes = 127;
constexpr std::size_t kFontPathBytes = 259;

// A missing value, or a folder that no longer exists, gives the desktop folder instead.
std::string readFolder(const PreferencesStore& store, std::string_view name,
                       const std::string& desktopFolder) {
    std::string folder;
    if (store.readText(StoreKey::Main, name, kFolderValueBytes, folder) && folderExists(folder)) {
        return folder;
    }
    return desktopFolder;
}

int readNumberOr(const PreferencesStore& store, std::string_view name, int fallback) {
    std::int32_t value = 0;
    return store.readNumber(StoreKey::Main, name, value) ? value : fallback;
}

std::string_view listName(History history) {
    return history == History::Text ? kUsedSyTextRecord : kUsedSyImageRecord;
}

// Splits on '\r' and keeps empty pieces. "a\r\rb" gives "a", "", "b", and "a\r" gives "a", "". An
// empty list gives one empty entry, so callers skip empty entries or test list.empty() first.
std::vector<std::string> splitEntries(std::string_view list) {
    std::vector<std::string> entries;
    std::size_t pos = 0;
    while (pos <= list.size()) {
        auto cr = list.find('\r', pos);
        std::size_t end = cr == std::string_view::npos ? list.size() : cr;
        entries.emplace_back(list.substr(pos, end - pos));
        pos = end + 1;
    }
    return entries;
}

std::string joinEntries(const std::vector<std::string>& entries) {
    std::string list;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i)
            list += '\r';
        list += entries[i];
    }
    return list;
}

// Limits are counted in GBK bytes when the text can be encoded that way (two per Chinese
// character), otherwise in the string's own bytes.
std::size_t storedLength(std::string_view text) {
    if (auto gbk = gbkByteLength(text))
        return *gbk;
    return text.size();
}

}  // namespace

AppPreferences readAppPreferences(PreferencesStore& store, const std::string& desktopFolder) {
    AppPreferences p;
    p.file_dlg_choose_image = readFolder(store, kFileDlgChooseImage, desktopFolder);
    p.file_dlg_choose_logo = readFolder(store, kFileDlgChooseLogo, desktopFolder);
    p.file_dlg_choose_font = readFolder(store, kFileDlgChooseFont, desktopFolder);

    std::int32_t skip = 0;
    // A missing skip counter is written back as 0, so the value exists from then on. Other missing
    // values only take defaults in memory.
    if (store.readNumber(StoreKey::Main, kSkipCheckLoadPicCount, skip)) {
        p.skip_check_load_pic_count = skip;
    } else {
        p.skip_check_load_pic_count = 0;
        store.writeNumber(StoreKey::Main, kSkipCheckLoadPicCount, 0);
    }
    p.is_show_thumbnail = readNumberOr(store, kIsShowThumbnail, 1);
    p.is_read_file_parse_file_format = readNumberOr(store, kIsReadFileParseFileFormat, 1);
    p.is_record_save_to_path = readNumberOr(store, kIsRecordSaveToPath, 0);

    std::string icc;
    if (store.readText(StoreKey::Main, kCmykDefaultIcc, kFolderValueBytes, icc)) {
        p.cmyk_default_icc = icc;
    }

    // The numbers were unsigned where they were first stored, so a negative value
    // counts as a large one.
    int mode = readNumberOr(store, kPicSaveMode, 0);
    // A mode outside 0..2 becomes 0. The two flags below count only an exact 1 as set.
    p.pic_save_mode = (mode >= 0 && mode <= 2) ? mode : 0;
    p.pic_save_default_select_overwrite =
        readNumberOr(store, kPicSaveDefaultSelectOverwrite, 0) == 1 ? 1 : 0;
    p.pic_save_select_overwrite_no_alert =
        readNumberOr(store, kPicSaveSelectOverwriteNoAlert, 0) == 1 ? 1 : 0;
    return p;
}

StartupPreferences loadStartupPreferences(PreferencesStore& store, const std::string& desktopFolder,
                                          UserChannel& channel) {
    StartupPreferences startup;
    startup.prefs = readAppPreferences(store, desktopFolder);
    // The CMYK profile is loaded after the preferences because it is chosen from the
    // cmyk_default_icc value read there.
    startup.cmykProfile = loadCmykDefaultProfile(store, startup.prefs, channel);
    return startup;
}

// Each folder is written even after an earlier write failed; the result is false if any write
// failed.
bool storeDialogFolders(PreferencesStore& store, const AppPreferences& prefs) {
    bool ok = store.writeText(StoreKey::Main, kFileDlgChooseImage, prefs.file_dlg_choose_image);
    ok = store.writeText(StoreKey::Main, kFileDlgChooseLogo, prefs.file_dlg_choose_logo) && ok;
    ok = store.writeText(StoreKey::Main, kFileDlgChooseFont, prefs.file_dlg_choose_font) && ok;
    return ok;
}

std::string readSaveToPath(const PreferencesStore& store) {
    std::string path;
    if (!store.readText(StoreKey::Main, kSaveToPath, kFolderValueBytes, path))
        return {};
    return path;
}

bool startsInOverwriteMode(const AppPreferences& prefs) {
    return prefs.pic_save_mode == 2 && prefs.pic_save_default_select_overwrite == 1;
}

int historyCount(const PreferencesStore& store, History history) {
    int count = readNumberOr(
        store, history == History::Text ? kShowSyTextMaxCount : kShowSyImageMaxCount, 10);
    // Counts outside 0..20, or a missing count, read as 10. A count of 0 switches the history off,
    // both for showing and for adding.
    return (count >= 0 && count <= 20) ? count : 10;
}

bool hideMissingPictures(const PreferencesStore& store) {
    return readNumberOr(store, kHideNoExistsSyImageRecord, 1) != 0;
}

void pushHistoryEntry(PreferencesStore& store, History history, std::string_view entry) {
    // An entry with a separator inside would come back as two.
    if (entry.empty() || entry.find('\r') != std::string_view::npos)
        return;
    if (historyCount(store, history) == 0)
        return;

    std::string list;
    if (!store.readText(StoreKey::Main, listName(history), kHistoryValueBytes, list))
        list.clear();
    std::vector<std::string> old = list.empty() ? std::vector<std::string>{} : splitEntries(list);
    // Texts match without regard to case. Picture entries are paths, and here two
    // paths that differ only in case are two different files.
    auto same = [history](std::string_view a, std::string_view b) {
        return history == History::Picture ? a == b : equalsIgnoringAsciiCase(a, b);
    };
    // Pushing the entry already at the front changes nothing, so repeated use does not rewrite the
    // store.
    if (!old.empty() && same(old.front(), entry))
        return;

    // The new entry goes first, then the old entries in order, leaving out empties and matches of
    // the new one, up to 30. Example: pushing "a" onto "b\ra\rc" gives "a\rb\rc".
    std::vector<std::string> entries{std::string(entry)};
    for (const std::string& e : old) {
        if (entries.size() == kMaxHistoryEntries)
            break;
        if (e.empty() || same(e, entry))
            continue;
        entries.push_back(e);
    }
    // The list has to fit the buffer it is read into, or the whole history would
    // read as missing; the oldest entries give way.
    std::string joined = joinEntries(entries);
    // The +1 leaves room for the buffer's terminating byte. If even the new entry alone does not
    // fit, nothing is written and the stored list stays as it was.
    while (entries.size() > 1 && storedLength(joined) + 1 > kHistoryValueBytes) {
        entries.pop_back();
        joined = joinEntries(entries);
    }
    if (storedLength(joined) + 1 > kHistoryValueBytes)
        return;
    store.writeText(StoreKey::Main, listName(history), joined);
}

std::vector<std::string> historyEntries(const PreferencesStore& store, History history) {
    std::vector<std::string> out;
    const int count = historyCount(store, history);
    if (count == 0)
        return out;
    std::string list;
    if (!store.readText(StoreKey::Main, listName(history), kHistoryValueBytes, list))
        return out;
    const bool skipMissing = history == History::Picture && hideMissingPictures(store);
    // Reading stops at the shown count, not at 30. A hidden missing picture takes no slot, so
    // later existing entries fill in.
    for (std::string& e : splitEntries(list)) {
        if (static_cast<int>(out.size()) == count)
            break;
        if (e.empty())
            continue;
        if (skipMissing && !pathExists(e))
            continue;
        out.push_back(std::move(e));
    }
    return out;
}

void storeSaveMode(PreferencesStore& store, AppPreferences& prefs, int mode, bool startInOverwrite,
                   bool noOverwriteQuestion) {
    // Any mode other than 1 or 2 becomes 0. Both the caller's copy and the store get the same
    // values.
    prefs.pic_save_mode = (mode == 1 || mode == 2) ? mode : 0;
    prefs.pic_save_default_select_overwrite = startInOverwrite ? 1 : 0;
    prefs.pic_save_select_overwrite_no_alert = noOverwriteQuestion ? 1 : 0;
    store.writeNumber(StoreKey::Main, kPicSaveMode, prefs.pic_save_mode);
    store.writeNumber(StoreKey::Main, kPicSaveDefaultSelectOverwrite,
                      prefs.pic_save_default_select_overwrite);
    store.writeNumber(StoreKey::Main, kPicSaveSelectOverwriteNoAlert,
                      prefs.pic_save_select_overwrite_no_alert);
}

void clearHistory(PreferencesStore& store, History history) {
    store.writeText(StoreKey::Main, listName(history), "");
}

void storeHistorySettings(PreferencesStore& store, int textCount, int pictureCount,
                          bool hideMissing) {
    // Clamped to 0..20 before writing, the range historyCount accepts.
    store.writeNumber(StoreKey::Main, kShowSyTextMaxCount, std::clamp(textCount, 0, 20));
    store.writeNumber(StoreKey::Main, kShowSyImageMaxCount, std::clamp(pictureCount, 0, 20));
    store.writeNumber(StoreKey::Main, kHideNoExistsSyImageRecord, hideMissing ? 1 : 0);
}

int pruneMissingPictures(PreferencesStore& store) {
    std::string list;
    // -1 tells "no list" apart from "nothing removed" (0); pruneMessage reports both the same way.
    // Otherwise the list is rewritten even when nothing was removed, which also drops empty
    // entries.
    if (!store.readText(StoreKey::Main, kUsedSyImageRecord, kHistoryValueBytes, list) ||
        list.empty())
        return -1;
    std::vector<std::string> kept;
    int removed = 0;
    for (std::string& e : splitEntries(list)) {
        if (e.empty())
            continue;
        if (pathExists(e))
            kept.push_back(std::move(e));
        else
            ++removed;
    }
    store.writeText(StoreKey::Main, kUsedSyImageRecord, joinEntries(kept));
    return removed;
}

std::string pruneMessage(int removed) {
    if (removed <= 0)
        return "没有找到需要删除的图片记录";
    return "共删除 " + std::to_string(removed) + " 条记录";
}

std::vector<FontMapping> fontMappings(const PreferencesStore& store) {
    std::vector<FontMapping> out;
    for (StoreValue& v : store.values(StoreKey::Fonts)) {
        // Only text values with a non-empty name count as mappings. Names over 127 stored bytes
        // and paths over 259 are skipped, not shortened.
        if (v.kind != StoreValue::Kind::Text || v.name.empty())
            continue;
        if (storedLength(v.name) > kFontNameBytes || storedLength(v.text) > kFontPathBytes)
            continue;
        out.push_back({std::move(v.name), std::move(v.text)});
    }
    return out;
}

}  // namespace rz
