/*
 * Describes the slice tool's stored options as one table, each row pairing a value rule with the
 * SliceSettings member it fills, and hands that table to the shared loader and storer. Loading
 * starts from a default-built SliceSettings, so a value missing from the store keeps the struct's
 * default. Storing writes every row, then overrides the colour count while PNG-8 is off.
 */
#include "tools/slice/slice_settings.h"

#include <array>

namespace rz {
namespace {

using K = ToolValueKind;
using S = SliceSettings;

constexpr std::string_view kFormats[] = {"JPG", "PNG"};

// A 0/1 option held in an int member; `fallback` is the default the help reports, since loading
// turns any non-zero stored value into 1.
constexpr ToolValueRule flag(std::string_view name, int fallback, std::string_view meaning) {
    return {name, K::Flag, 0, 1, fallback, {}, {}, meaning};
}
// A digits-only field accepted from 1 to `high`; an empty field is stored as 0, which is below low
// 1, so it loads back as an empty field.
constexpr ToolValueRule field(std::string_view name, int high, std::string_view meaning) {
    return {name, K::Field, 1, high, 0, {}, {}, meaning};
}

// Row order is the order of loading, storing and help lines. Field and Text rows pass nullptr as
// the int member so that their std::string member is used.
const std::array<ToolOption<S>, 17> kTable{{
    {{"slice_load_format_option", K::FormatBits, 0, 0, 15, {}, {}, "加载的图片类型"},
     &S::loadFormats},
    {flag("slice_horizontal", 0, "水平划分（切分图片的高）"), &S::horizontal},
    {flag("slice_horizontal_avg", 0, "水平划分：按个数均匀分隔"), &S::horizontalByCount},
    {field("slice_horizontal_avg_value", 999, "水平划分：纵向切片的个数"), nullptr,
     &S::horizontalCount},
    {flag("slice_horizontal_pixel", 0, "水平划分：按像素"), &S::horizontalByPixels},
    {field("slice_horizontal_pixel_value", 9999, "水平划分：每个切片的像素"), nullptr,
     &S::horizontalPixels},
    {flag("slice_vertical", 0, "垂直划分（切分图片的宽）"), &S::vertical},
    {flag("slice_vertical_avg", 0, "垂直划分：按个数均匀分隔"), &S::verticalByCount},
    {field("slice_vertical_avg_value", 999, "垂直划分：横向切片的个数"), nullptr,
     &S::verticalCount},
    {flag("slice_vertical_pixel", 0, "垂直划分：按像素"), &S::verticalByPixels},
    {field("slice_vertical_pixel_value", 9999, "垂直划分：每个切片的像素"), nullptr,
     &S::verticalPixels},
    {{"slice_format", K::Text, 0, 0, 0, "JPG", kFormats, "切片的格式"}, nullptr, &S::format},
    {{"slice_quality", K::Number, 10, 100, 90, {}, {}, "JPG 质量"}, &S::quality},
    {flag("slice_transparent", 1, "PNG 保留透明度（关闭时透明处填白色）"), &S::keepTransparency},
    {flag("slice_png8", 0, "PNG 保存为 PNG-8 调色板图片"), &S::png8},
    {{"slice_png8_color_count", K::ColourCount, 2, 256, 256, {}, {}, "PNG-8 的颜色数"},
     &S::colours},
    {flag("slice_save_html", 1, "生成把切片拼回原图的 HTML 页面"), &S::savePage},
}};

}  // namespace

std::span<const ToolOption<SliceSettings>> sliceOptionTable() {
    return kTable;
}

SliceSettings loadSliceSettings(const PreferencesStore& store) {
    SliceSettings settings;
    loadToolOptions(store, sliceOptionTable(), settings);
    return settings;
}

bool storeSliceSettings(PreferencesStore& store, const SliceSettings& settings) {
    bool all = storeToolOptions(store, sliceOptionTable(), settings);
    if (!settings.png8)
        all &= store.writeNumber(StoreKey::Main, "slice_png8_color_count", 256);
    return all;
}

}  // namespace rz
