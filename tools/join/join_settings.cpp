/*
 * Ties each stored join preference to one JoinSettings member through a table. Each row gives a
 * key, a value kind, numbers for its range and default, choice labels and a description. Text
 * options fill the second member slot and set the number slot to nullptr. Loading and storing pass
 * the whole table to the shared tool-option code.
 */
#include "tools/join/join_settings.h"

#include <array>

namespace rz {
namespace {

using K = ToolValueKind;
using S = JoinSettings;

// Choice labels, indexed by the stored number: the source types here, the size rules (in
// JoinSizeRule order) and the output formats below.
constexpr std::string_view kSourceTypes[] = {"文件夹", "图片列表"};
constexpr std::string_view kSizeRules[] = {"每组第一张图片的宽（高）", "每组最宽（高）的一张",
                                           "每组最窄（矮）的一张", "自定义宽（高）"};
constexpr std::string_view kFormats[] = {"JPG", "PNG"};

// Holds 12 rows, one for each JoinSettings member.
const std::array<ToolOption<S>, 12> kTable{{
    {{"join_source_type", K::Choice, 0, 1, 0, {}, kSourceTypes, "图片来源"}, &S::sourceType},
    {{"join_load_format_option", K::FormatBits, 0, 0, 15, {}, {}, "文件夹模式下加载的图片类型"},
     &S::loadFormats},
    // Only a stored 1 closes the preview.
    {{"join_close_preview", K::Number, 0, 1, 0, {}, {}, "关闭预览"}, &S::previewOff},
    // A stored 1 stacks the pictures; any other stored value puts them side by
    // side, which the range's fallback gives.
    {{"join_layout",
      K::Number,
      1,
      2,
      2,
      {},
      {},
      "排列方式：1 竖排（上下拼接），2 横排（左右拼接）"},
     &S::layout},
    {{"join_width_or_height_index",
      K::Choice,
      0,
      3,
      0,
      {},
      kSizeRules,
      "拼接后的宽（竖排）或高（横排）"},
     &S::sizeRule},
    {{"join_width_or_height_value", K::Field, 1, 9999, 0, {}, {}, "自定义的宽或高（像素）"},
     nullptr,
     &S::customSize},
    {{"join_space", K::Number, 0, 128, 0, {}, {}, "图片间距（像素）"}, &S::spacing},
    {{"join_format", K::Text, 0, 0, 0, "JPG", kFormats, "保存的格式"}, nullptr, &S::format},
    {{"join_quality", K::Number, 10, 100, 90, {}, {}, "JPG 质量"}, &S::quality},
    {{"join_transparent", K::Flag, 0, 1, 1, {}, {}, "PNG 保留透明度（关闭时透明处填白色）"},
     &S::keepTransparency},
    {{"join_png8", K::Flag, 0, 1, 0, {}, {}, "PNG 保存为 PNG-8 调色板图片"}, &S::png8},
    {{"join_png8_color_count", K::ColourCount, 2, 256, 256, {}, {}, "PNG-8 的颜色数"}, &S::colours},
}};

}  // namespace

// Returns a view of the static table, which stays valid for the whole program.
std::span<const ToolOption<JoinSettings>> joinOptionTable() {
    return kTable;
}

// Each member starts from its JoinSettings default before the table's values are loaded.
JoinSettings loadJoinSettings(const PreferencesStore& store) {
    JoinSettings settings;
    loadToolOptions(store, joinOptionTable(), settings);
    return settings;
}

// Stores every row. While PNG-8 is off, the colour count is then overwritten with 256. The result
// is false if any write fails.
bool storeJoinSettings(PreferencesStore& store, const JoinSettings& settings) {
    bool all = storeToolOptions(store, joinOptionTable(), settings);
    if (!settings.png8)
        all &= store.writeNumber(StoreKey::Main, "join_png8_color_count", 256);
    return all;
}

}  // namespace rz
