/*
 * Binds every crop setting to a stored preference key through one table, which both loading and
 * storing walk. Each row gives the key, the kind of value, its range, default and choices, the
 * meaning shown, and the CropSettings member it fills.
 */
#include "tools/crop/crop_settings.h"

#include <array>

namespace rz {
namespace {

using K = ToolValueKind;
using S = CropSettings;

// Choice texts are in index order. The mode and anchor lists follow the CropMode and CropAnchor
// numbering, and each choice row's upper bound is its list length minus one.
constexpr std::string_view kSourceTypes[] = {"文件夹", "图片列表"};
constexpr std::string_view kModes[] = {"裁剪固定尺寸", "裁剪百分比", "裁剪宽高比", "裁掉四周"};
constexpr std::string_view kAnchors[] = {"裁剪正中间", "裁剪左上角", "裁剪左下角", "裁剪右上角",
                                         "裁剪右下角"};
constexpr std::string_view kUnits[] = {"按像素", "按百分比"};
constexpr std::string_view kFormats[] = {"JPG", "PNG"};

// A text field row with a range, and with no default number, text default or choices.
constexpr ToolValueRule field(std::string_view name, int low, int high, std::string_view meaning) {
    return {name, K::Field, low, high, 0, {}, {}, meaning};
}

// The array size must equal the row count, 24. Rows for int members name the member second, while
// rows for string members leave that slot null and name the string member third. The number after
// each range matches the struct's default, such as 90 for quality. Pixel margins allow 0, while
// percent margins start at 1.
const std::array<ToolOption<S>, 24> kTable{{
    {{"crop_source_type", K::Choice, 0, 1, 0, {}, kSourceTypes, "图片来源"}, &S::sourceType},
    {{"crop_load_format_option", K::FormatBits, 0, 0, 15, {}, {}, "文件夹模式下加载的图片类型"},
     &S::loadFormats},
    {{"crop_mode", K::Choice, 0, 3, 0, {}, kModes, "裁剪方式"}, &S::mode},
    {{"crop_align", K::Choice, 0, 4, 0, {}, kAnchors, "保留的位置（裁掉四周时不用）"}, &S::anchor},
    {field("crop_fixed_width", 1, 9999, "裁剪固定尺寸：宽（像素）"), nullptr, &S::fixedWidth},
    {field("crop_fixed_height", 1, 9999, "裁剪固定尺寸：高（像素）"), nullptr, &S::fixedHeight},
    {field("crop_percent_width", 1, 100, "裁剪百分比：宽（%）"), nullptr, &S::percentWidth},
    {field("crop_percent_height", 1, 100, "裁剪百分比：高（%）"), nullptr, &S::percentHeight},
    {field("crop_ratio_width", 1, 9999, "裁剪宽高比：宽"), nullptr, &S::ratioWidth},
    {field("crop_ratio_height", 1, 9999, "裁剪宽高比：高"), nullptr, &S::ratioHeight},
    {{"crop_side_unit", K::Choice, 0, 1, 0, {}, kUnits, "裁掉四周的单位"}, &S::marginUnit},
    {field("crop_side_fixed_left", 0, 9999, "裁掉四周：左（像素）"), nullptr, &S::pixelLeft},
    {field("crop_side_fixed_right", 0, 9999, "裁掉四周：右（像素）"), nullptr, &S::pixelRight},
    {field("crop_side_fixed_top", 0, 9999, "裁掉四周：上（像素）"), nullptr, &S::pixelTop},
    {field("crop_side_fixed_bottom", 0, 9999, "裁掉四周：下（像素）"), nullptr, &S::pixelBottom},
    {field("crop_side_percent_left", 1, 100, "裁掉四周：左（%）"), nullptr, &S::percentLeft},
    {field("crop_side_percent_right", 1, 100, "裁掉四周：右（%）"), nullptr, &S::percentRight},
    {field("crop_side_percent_top", 1, 100, "裁掉四周：上（%）"), nullptr, &S::percentTop},
    {field("crop_side_percent_bottom", 1, 100, "裁掉四周：下（%）"), nullptr, &S::percentBottom},
    {{"crop_format", K::Text, 0, 0, 0, "JPG", kFormats, "保存的格式"}, nullptr, &S::format},
    {{"crop_quality", K::Number, 10, 100, 90, {}, {}, "JPG 质量"}, &S::quality},
    {{"crop_transparent", K::Flag, 0, 1, 1, {}, {}, "PNG 保留透明度（关闭时透明处填白色）"},
     &S::keepTransparency},
    {{"crop_png8", K::Flag, 0, 1, 0, {}, {}, "PNG 保存为 PNG-8 调色板图片"}, &S::png8},
    {{"crop_png8_color_count", K::ColourCount, 2, 256, 256, {}, {}, "PNG-8 的颜色数"}, &S::colours},
}};

}  // namespace

std::span<const ToolOption<CropSettings>> cropOptionTable() {
    return kTable;
}

// Starts from the struct's defaults before loadToolOptions reads the table's keys.
CropSettings loadCropSettings(const PreferencesStore& store) {
    CropSettings settings;
    loadToolOptions(store, cropOptionTable(), settings);
    return settings;
}

// This extra write comes after the table's, so with PNG-8 off the stored count is 256 whatever
// colours holds. The result is true only if both the table store and this write return true.
bool storeCropSettings(PreferencesStore& store, const CropSettings& settings) {
    bool all = storeToolOptions(store, cropOptionTable(), settings);
    if (!settings.png8)
        all &= store.writeNumber(StoreKey::Main, "crop_png8_color_count", 256);
    return all;
}

}  // namespace rz
