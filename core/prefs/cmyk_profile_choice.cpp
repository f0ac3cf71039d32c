#include "core/prefs/cmyk_profile_choice.h"

#include "services/preferences_store.h"
#include "services/user_channel.h"

namespace rz {

const std::vector<std::string> kCmykFallbackProfiles = {
    "JapanColor2001Coated.icc",    "USWebCoatedSWOP.icc",        "CoatedFOGRA39.icc",
    "USWebUncoated.icc",           "JapanColor2001Uncoated.icc", "JapanColor2002Newspaper.icc",
    "JapanColor2003WebCoated.icc",
};

std::shared_ptr<const std::string> loadCmykDefaultProfile(
    PreferencesStore& store, AppPreferences& prefs, UserChannel& channel,
    const std::vector<std::string>& systemFolders) {
    std::string name;
    const bool chosen = store.readText(StoreKey::Main, kCmykDefaultIcc, kFolderValueBytes, name);
    if (!chosen)
        name = std::string(kDefaultCmykProfile);
    std::string path;
    if (auto profile = loadIccProfileNamed(name, path, systemFolders))
        return profile;

    // Linux distributions ship no CMYK profiles, so the built-in default is often
    // missing; that is not worth an error box at every start. A profile the user
    // picked and that went missing is.
    if (chosen)
        channel.showMessage("加载ICC色彩特性文件 '" + path + "' 出错。", "错误",
                            MessageIcon::Error);
    for (const std::string& fallback : kCmykFallbackProfiles) {
        if (fallback == name)
            continue;  // just failed
        if (auto profile = loadIccProfileNamed(fallback, path, systemFolders)) {
            store.writeText(StoreKey::Main, kCmykDefaultIcc, fallback);
            prefs.cmyk_default_icc = fallback;
            return profile;
        }
    }
    return nullptr;
}

}  // namespace rz
