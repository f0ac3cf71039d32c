#include "core/text/font_catalogue.h"

#include <fontconfig/fontconfig.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <tuple>
#include <utility>

#include "services/gbk.h"

namespace rz {
namespace {

struct PatternDeleter {
    void operator()(FcPattern* p) const {
        if (p)
            FcPatternDestroy(p);
    }
};
struct FontSetDeleter {
    void operator()(FcFontSet* s) const {
        if (s)
            FcFontSetDestroy(s);
    }
};
struct ObjectSetDeleter {
    void operator()(FcObjectSet* s) const {
        if (s)
            FcObjectSetDestroy(s);
    }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;
using FontSetPtr = std::unique_ptr<FcFontSet, FontSetDeleter>;
using ObjectSetPtr = std::unique_ptr<FcObjectSet, ObjectSetDeleter>;

// Family names of Chinese Windows systems that settings files carry, with the
// generic family whose look they share: a fallback for them should at least be a
// serif (Song, Ming, Kai, Fangsong) or a sans (Hei) Chinese face.
struct WindowsFamily {
    const char* name;
    const char* generic;
};
constexpr WindowsFamily kWindowsChineseFamilies[] = {
    {"宋体", "serif"},
    {"新宋体", "serif"},
    {"SimSun", "serif"},
    {"NSimSun", "serif"},
    {"仿宋", "serif"},
    {"仿宋_GB2312", "serif"},
    {"FangSong", "serif"},
    {"楷体", "serif"},
    {"楷体_GB2312", "serif"},
    {"KaiTi", "serif"},
    {"华文宋体", "serif"},
    {"华文中宋", "serif"},
    {"华文仿宋", "serif"},
    {"华文楷体", "serif"},
    {"隶书", "serif"},
    {"新細明體", "serif"},
    {"細明體", "serif"},
    {"PMingLiU", "serif"},
    {"MingLiU", "serif"},
    {"标楷体", "serif"},
    {"黑体", "sans-serif"},
    {"SimHei", "sans-serif"},
    {"微软雅黑", "sans-serif"},
    {"Microsoft YaHei", "sans-serif"},
    {"微软雅黑 Light", "sans-serif"},
    {"等线", "sans-serif"},
    {"DengXian", "sans-serif"},
    {"幼圆", "sans-serif"},
    {"华文细黑", "sans-serif"},
    {"华文黑体", "sans-serif"},
    {"微软正黑体", "sans-serif"},
    {"Microsoft JhengHei", "sans-serif"},
};

// Languages whose support puts a family on the Chinese list.
constexpr const char* kChineseLanguages[] = {"zh-cn", "zh-tw", "ja"};

std::optional<double> numberOf(const FcPattern* p, const char* object) {
    FcValue v;
    if (FcPatternGet(p, object, 0, &v) != FcResultMatch)
        return std::nullopt;
    switch (v.type) {
        case FcTypeInteger:
            return v.u.i;
        case FcTypeDouble:
            return v.u.d;
        case FcTypeRange: {
            // A variable font: its default instance sits at the start of the axis
            // only by chance, so take the middle of the range.
            double begin = 0, end = 0;
            if (FcRangeGetDouble(v.u.r, &begin, &end))
                return (begin + end) / 2;
            return std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

std::string stringOf(const FcPattern* p, const char* object, int n = 0) {
    FcChar8* s = nullptr;
    if (FcPatternGetString(p, object, n, &s) != FcResultMatch || !s)
        return {};
    return reinterpret_cast<const char*>(s);
}

// Weight on the 100..900 scale where 400 is regular and anything above counts as
// bold. Medium (500) is how many Chinese fonts, WenQuanYi Zen Hei among them,
// describe their only face; it is not bold to the eye, so it reads as regular
// here and the font summary does not call a plain text bold.
int catalogueWeight(const FcPattern* p) {
    std::optional<double> w = numberOf(p, FC_WEIGHT);
    if (!w)
        return 400;
    const int weight = static_cast<int>(std::lround(FcWeightToOpenTypeDouble(*w)));
    return (weight > 400 && weight < 600) ? 400 : weight;
}

bool isItalic(const FcPattern* p) {
    std::optional<double> slant = numberOf(p, FC_SLANT);
    return slant && *slant != FC_SLANT_ROMAN;
}

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The name a Chinese user knows the family by: the Simplified Chinese name when
// the font has one, else a Traditional one, else its first (usually English) name.
struct FamilyNames {
    std::string shown;
    std::vector<std::string> others;
};

FamilyNames familyNames(const FcPattern* p) {
    std::vector<std::pair<std::string, std::string>> names;  // name, language
    for (int i = 0;; ++i) {
        std::string name = stringOf(p, FC_FAMILY, i);
        if (name.empty())
            break;
        names.emplace_back(std::move(name), stringOf(p, FC_FAMILYLANG, i));
    }
    FamilyNames result;
    if (names.empty())
        return result;
    auto rank = [](const std::string& lang) {
        if (lang == "zh-cn")
            return 0;
        if (lang == "zh-sg")
            return 1;
        if (lang.rfind("zh", 0) == 0)
            return 2;
        return 3;
    };
    std::size_t best = 0;
    for (std::size_t i = 1; i < names.size(); ++i) {
        if (rank(names[i].second) < rank(names[best].second))
            best = i;
    }
    result.shown = names[best].first;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i != best)
            result.others.push_back(names[i].first);
    }
    return result;
}

bool supportsChinese(const FcPattern* p) {
    FcLangSet* langs = nullptr;
    if (FcPatternGetLangSet(p, FC_LANG, 0, &langs) != FcResultMatch || !langs)
        return false;
    for (const char* lang : kChineseLanguages) {
        if (FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>(lang)) == FcLangEqual)
            return true;
    }
    return false;
}

// A face as listed, with what orders it inside its family.
struct ListedFace {
    FontFace face;
    int width = 100;
    int index = 0;
};

// Inside a family the normal-width face closest to the regular weight comes
// first, upright before italic: selection takes the first face that fits, so a
// Condensed or ExtraLight face must not be the one a plain request lands on.
bool listedBefore(const ListedFace& a, const ListedFace& b) {
    auto key = [](const ListedFace& f) {
        return std::make_tuple(std::abs(f.width - 100), std::abs(f.face.weight - 400),
                               f.face.italic, f.face.fontReference, f.index);
    };
    return key(a) < key(b);
}

// Chinese Windows systems order family names by their GBK bytes, which follows
// pinyin for the common characters; the key keeps that order and folds ASCII
// letters. Trail bytes of two-byte GBK characters can look like ASCII letters
// and are left alone.
std::string sortKey(std::string_view name) {
    const std::optional<std::string> gbk = utf8ToGbk(name);
    const std::string bytes = gbk ? *gbk : std::string(name);
    std::string key;
    key.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (gbk && c >= 0x81 && i + 1 < bytes.size()) {
            key += bytes[i];
            key += bytes[++i];
        } else {
            key += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : bytes[i];
        }
    }
    return key;
}

}  // namespace

bool familyNameLess(std::string_view a, std::string_view b) {
    const std::string ka = sortKey(a);
    const std::string kb = sortKey(b);
    if (ka != kb)
        return ka < kb;
    return a < b;  // names differing only in case still get one fixed order
}

void FontCatalogue::addFace(FontFace face) {
    std::string family = face.family;
    families_[family].push_back(std::move(face));
}

void FontCatalogue::addChineseFamily(const std::string& family) {
    if (std::find(chineseList_.begin(), chineseList_.end(), family) == chineseList_.end())
        chineseList_.push_back(family);
}

void FontCatalogue::addAlias(const std::string& name, const std::string& family) {
    if (name.empty() || families_.count(name) || !families_.count(family))
        return;
    aliases_.emplace(name, family);
}

void FontCatalogue::addFontMappings(const std::vector<FontMapping>& mappings) {
    for (const auto& [name, file] : mappings) {
        if (name.empty() || families_.count(name) || !isRegularFile(file))
            continue;
        FontFace face;
        face.family = name;
        face.fontReference = file;
        face.mappedFile = true;
        // The file's own weight and slant, so the summary and the style buttons
        // tell the truth about a bold or italic font file.
        int count = 0;
        PatternPtr query(
            FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(file.c_str()), 0, nullptr, &count));
        if (query) {
            face.weight = catalogueWeight(query.get());
            face.italic = isItalic(query.get());
        }
        addFace(std::move(face));
    }
}

void FontCatalogue::removeMappedFamily(std::string_view name) {
    auto it = families_.find(name);
    if (it == families_.end())
        return;
    std::vector<FontFace>& list = it->second;
    list.erase(
        std::remove_if(list.begin(), list.end(), [](const FontFace& f) { return f.mappedFile; }),
        list.end());
    if (!list.empty())
        return;
    const std::string family = it->first;
    families_.erase(it);
    std::erase_if(aliases_, [&](const auto& entry) { return entry.second == family; });
    std::erase(chineseList_, family);
    finish();
}

void FontCatalogue::finish() {
    familyList_.clear();
    for (const auto& entry : families_)
        familyList_.push_back(entry.first);
    std::sort(familyList_.begin(), familyList_.end(), familyNameLess);
    std::sort(chineseList_.begin(), chineseList_.end(), familyNameLess);
}

const std::vector<FontFace>* FontCatalogue::faces(std::string_view name) const {
    if (auto it = families_.find(name); it != families_.end())
        return &it->second;
    if (auto alias = aliases_.find(name); alias != aliases_.end()) {
        if (auto it = families_.find(alias->second); it != families_.end())
            return &it->second;
    }
    return nullptr;
}

std::string FontCatalogue::resolveFamily(std::string_view name) const {
    const std::vector<FontFace>* list = faces(name);
    return list ? list->front().family : std::string();
}

FontCatalogue::StyleChoices FontCatalogue::styleChoices(std::string_view name) const {
    StyleChoices choices;
    const std::vector<FontFace>* list = faces(name);
    if (!list)
        return choices;
    auto any = [&](auto test) { return std::any_of(list->begin(), list->end(), test); };
    choices.bold = any([](const FontFace& f) { return f.weight <= 400; }) &&
                   any([](const FontFace& f) { return f.weight > 400; });
    choices.italic = any([](const FontFace& f) { return f.italic; }) &&
                     any([](const FontFace& f) { return !f.italic; });
    return choices;
}

bool FontCatalogue::isChineseFamily(std::string_view name) const {
    return std::find(chineseList_.begin(), chineseList_.end(), name) != chineseList_.end();
}

std::vector<std::string> FontCatalogue::fontListOrder() const {
    std::vector<std::string> order = familyList_;
    std::stable_partition(order.begin(), order.end(), [](const std::string& name) {
        return std::any_of(name.begin(), name.end(),
                           [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    });
    return order;
}

FontCatalogue FontCatalogue::fromSystem(const std::vector<FontMapping>& mappings) {
    FontCatalogue catalogue;
    if (!FcInit()) {
        catalogue.addFontMappings(mappings);
        catalogue.finish();
        return catalogue;
    }

    PatternPtr all(FcPatternCreate());
    ObjectSetPtr objects(FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_FILE, FC_INDEX, FC_WEIGHT,
                                          FC_SLANT, FC_WIDTH, FC_LANG, FC_SCALABLE, FC_VARIABLE,
                                          nullptr));
    FontSetPtr listed(FcFontList(nullptr, all.get(), objects.get()));

    std::map<std::string, std::vector<ListedFace>> byFamily;
    std::vector<std::pair<std::string, std::string>> aliases;  // other name, family
    std::map<std::pair<std::string, int>, std::string> familyOfFile;
    for (int i = 0; listed && i < listed->nfont; ++i) {
        const FcPattern* p = listed->fonts[i];
        FcBool scalable = FcTrue;
        // Bitmap fonts cannot be drawn at the sizes a watermark asks for.
        if (FcPatternGetBool(p, FC_SCALABLE, 0, &scalable) == FcResultMatch && !scalable)
            continue;
        ListedFace listedFace;
        listedFace.face.fontReference = stringOf(p, FC_FILE);
        if (listedFace.face.fontReference.empty())
            continue;
        std::optional<double> index = numberOf(p, FC_INDEX);
        listedFace.index = index ? static_cast<int>(*index) : 0;
        // Named instances of variable fonts: the library opens a file by path
        // only, so it would draw them all as the default instance.
        if (listedFace.index >> 16)
            continue;
        FamilyNames names = familyNames(p);
        if (names.shown.empty())
            continue;
        listedFace.face.family = names.shown;
        listedFace.face.weight = catalogueWeight(p);
        listedFace.face.italic = isItalic(p);
        std::optional<double> width = numberOf(p, FC_WIDTH);
        listedFace.width = width ? static_cast<int>(*width) : 100;

        if (supportsChinese(p))
            catalogue.addChineseFamily(names.shown);
        for (std::string& other : names.others)
            aliases.emplace_back(std::move(other), names.shown);
        familyOfFile[{listedFace.face.fontReference, listedFace.index}] = names.shown;
        byFamily[names.shown].push_back(std::move(listedFace));
    }
    for (auto& [family, faces] : byFamily) {
        std::stable_sort(faces.begin(), faces.end(), listedBefore);
        for (ListedFace& f : faces)
            catalogue.addFace(std::move(f.face));
    }
    for (const auto& [name, family] : aliases)
        catalogue.addAlias(name, family);

    // Profiles written on Windows name its Chinese families; stand in for each
    // one that is not installed with the Chinese family fontconfig prefers.
    for (const WindowsFamily& windows : kWindowsChineseFamilies) {
        if (catalogue.faces(windows.name))
            continue;
        PatternPtr query(FcPatternCreate());
        FcPatternAddString(query.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(windows.name));
        FcPatternAddString(query.get(), FC_FAMILY,
                           reinterpret_cast<const FcChar8*>(windows.generic));
        FcPatternAddString(query.get(), FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
        FcConfigSubstitute(nullptr, query.get(), FcMatchPattern);
        FcDefaultSubstitute(query.get());
        FcResult result = FcResultNoMatch;
        FontSetPtr sorted(FcFontSort(nullptr, query.get(), FcFalse, nullptr, &result));
        for (int i = 0; sorted && i < sorted->nfont; ++i) {
            const FcPattern* p = sorted->fonts[i];
            std::optional<double> index = numberOf(p, FC_INDEX);
            auto it = familyOfFile.find({stringOf(p, FC_FILE), index ? int(*index) : 0});
            if (it == familyOfFile.end() || !catalogue.isChineseFamily(it->second))
                continue;
            catalogue.addAlias(windows.name, it->second);
            break;
        }
    }

    catalogue.addFontMappings(mappings);
    catalogue.finish();
    return catalogue;
}

}  // namespace rz
