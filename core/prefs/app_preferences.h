#pragma once
// The application's own preferences in the per-user store: the values the shell
// reads at start-up, the two watermark histories and the user's font mappings.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/font_mapping.h"
#include "services/preferences_store.h"

namespace rz {

class UserChannel;

// Value names, exactly as the store has always held them.
inline constexpr std::string_view kFileDlgChooseImage = "file_dlg_choose_image";
inline constexpr std::string_view kFileDlgChooseLogo = "file_dlg_choose_logo";
inline constexpr std::string_view kFileDlgChooseFont = "file_dlg_choose_font";
inline constexpr std::string_view kSkipCheckLoadPicCount = "skip_check_load_pic_count ";
inline constexpr std::string_view kIsShowThumbnail = "is_show_thumbnail";
inline constexpr std::string_view kIsReadFileParseFileFormat = "is_read_file_parse_file_format";
inline constexpr std::string_view kIsRecordSaveToPath = "is_record_save_to_path";
inline constexpr std::string_view kSaveToPath = "save_to_path";
inline constexpr std::string_view kCmykDefaultIcc = "cmyk_default_icc";
inline constexpr std::string_view kPicSaveMode = "pic_save_mode";
inline constexpr std::string_view kPicSaveDefaultSelectOverwrite =
    "pic_save_default_select_overwrite";
inline constexpr std::string_view kPicSaveSelectOverwriteNoAlert =
    "pic_save_select_overwrite_no_alert";
inline constexpr std::string_view kShowSyTextMaxCount = "show_sy_text_max_count";
inline constexpr std::string_view kShowSyImageMaxCount = "show_sy_image_max_count";
inline constexpr std::string_view kHideNoExistsSyImageRecord = "hide_no_exists_sy_image_record";
inline constexpr std::string_view kUsedSyTextRecord = "used_sy_text_record";
inline constexpr std::string_view kUsedSyImageRecord = "used_sy_image_record";

inline constexpr std::string_view kDefaultCmykProfile = "JapanColor2001Coated.icc";

// Buffer sizes of the text values, their terminating zero included.
inline constexpr std::size_t kFolderValueBytes = 260;
inline constexpr std::size_t kHistoryValueBytes = 8192;

// The values read once at start-up, held for the whole run. Initial values are
// the defaults of missing values.
struct AppPreferences {
    std::string file_dlg_choose_image;
    std::string file_dlg_choose_logo;
    std::string file_dlg_choose_font;
    int skip_check_load_pic_count = 0;
    int is_show_thumbnail = 1;
    int is_read_file_parse_file_format = 1;
    int is_record_save_to_path = 0;
    std::string cmyk_default_icc = std::string(kDefaultCmykProfile);
    int pic_save_mode = 0;
    int pic_save_default_select_overwrite = 0;
    int pic_save_select_overwrite_no_alert = 0;
};

// Reads the start-up values in their fixed order. A dialog folder that is missing
// or no longer exists becomes `desktopFolder`; a missing
// "skip_check_load_pic_count " is written as 0.
AppPreferences readAppPreferences(PreferencesStore& store, const std::string& desktopFolder);

// What a front end reads once at start-up and keeps for the whole process.
struct StartupPreferences {
    AppPreferences prefs;
    std::shared_ptr<const std::string> cmykProfile;  // null: no CMYK profile loads
};

// Start-up: the preferences read from the store, then the default CMYK profile
// loaded (which may write back the profile that served).
StartupPreferences loadStartupPreferences(PreferencesStore& store, const std::string& desktopFolder,
                                          UserChannel& channel);

// Written when the main window closes.
bool storeDialogFolders(PreferencesStore& store, const AppPreferences& prefs);

// The remembered output folder; read later in the start-up than the others.
std::string readSaveToPath(const PreferencesStore& store);

// Mode 2 with the overwrite choice remembered: the program starts in overwrite mode.
bool startsInOverwriteMode(const AppPreferences& prefs);

enum class History { Text, Picture };

// How many entries the history offers (0..20; missing or out of range: 10).
int historyCount(const PreferencesStore& store, History history);
// Whether picture entries whose file is gone are hidden (missing: yes).
bool hideMissingPictures(const PreferencesStore& store);

// Puts `entry` first in the history (at most 30 kept) and drops its older copy.
// Nothing happens for an empty entry, a count of 0, or an entry that is already
// first, so the stored list stays byte for byte the same. Texts compare without
// regard to case, picture paths exactly.
void pushHistoryEntry(PreferencesStore& store, History history, std::string_view entry);

// The entries the drop-down list offers, newest first.
std::vector<std::string> historyEntries(const PreferencesStore& store, History history);

// The save-mode dialog's three values, stored and kept in `prefs`.
void storeSaveMode(PreferencesStore& store, AppPreferences& prefs, int mode, bool startInOverwrite,
                   bool noOverwriteQuestion);

// The history dialog: an empty history, and its three values stored.
void clearHistory(PreferencesStore& store, History history);
void storeHistorySettings(PreferencesStore& store, int textCount, int pictureCount,
                          bool hideMissing);

// Drops the picture history's entries whose file is gone, keeping the order of
// the others, and stores what is left. The count removed; -1 when the history is
// empty or unreadable (nothing stored).
int pruneMissingPictures(PreferencesStore& store);
// What the dialog says after pruning.
std::string pruneMessage(int removed);

// Every mapping of the "Fonts" key in enumeration order. Mappings too long for
// their limits (127 bytes of name, 259 of path) are left out.
std::vector<FontMapping> fontMappings(const PreferencesStore& store);

}  // namespace rz
