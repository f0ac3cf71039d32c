/*
 * Binds each PNG tool preference key to a PngToolSettings field, so the shared loadToolOptions and
 * storeToolOptions read and write the whole struct from one table. Storing adds one rule on top of
 * the table, and a small lookup picks the keep-ratio box's label.
 */
#include "tools/png/png_options.h"

#include <array>

namespace rz {
namespace {

using K = ToolValueKind;

constexpr std::string_view kModes[] = {"图片缩小", "图片放大", "图片缩放"};
constexpr std::string_view kSides[] = {"图片宽", "图片高"};

// The maxima of the two choice entries, 2 and 1, are the last indexes of kModes and kSides, which
// those entries carry as their labels.
const std::array<ToolOption<PngToolSettings>, 8> kTable{{
    {{"png_zoom_status", K::Flag, 0, 1, 0, {}, {}, "缩放图片"}, &PngToolSettings::resize},
    {{"png_zoom_1",
      K::Choice,
      0,
      2,
      0,
      {},
      kModes,
      "缩放方式（图片缩小：只缩小；图片放大：只放大；图片缩放：两者都可以）"},
     &PngToolSettings::resizeMode},
    {{"png_zoom_2", K::Choice, 0, 1, 0, {}, kSides, "设置的值是图片的宽还是高"},
     &PngToolSettings::resizeSide},
    {{"png_zoom_value", K::Length, 1, 9999, 0, {}, {}, "图片宽或高的像素数"},
     &PngToolSettings::targetLength},
    {{"png_zoom_scale", K::Flag, 0, 1, 1, {}, {}, "另一边等比例缩放"}, &PngToolSettings::keepRatio},
    {{"png_transparent", K::Flag, 0, 1, 1, {}, {}, "保留透明度（关闭时透明处填白色）"},
     &PngToolSettings::keepTransparency},
    {{"png_png8", K::Flag, 0, 1, 1, {}, {}, "保存为 PNG-8 调色板图片"}, &PngToolSettings::png8},
    {{"png_png8_color_count", K::ColourCount, 2, 256, 256, {}, {}, "PNG-8 的颜色数"},
     &PngToolSettings::colours},
}};

}  // namespace

const char* const kPngResizeHelpText =
    "【图片缩小】：\n当原图尺寸大于设置的值时，会将原图的尺寸缩小到设置的值。如果原图尺寸小于设置的"
    "值时,"
    "图片尺寸保持不变。\n\n【图片放大】：\n当原图尺寸小于设置的值时，会将原图的尺寸放大到设置的值。"
    "如果原图尺寸大于设置的值时,图片尺寸保持不变。\n\n【图片缩放】：\n当原图尺寸小于设置的值时，"
    "会将原图的尺寸放大到设置的值。如果原图尺寸大于设置的值时,会将原图的尺寸缩小到设置的值。\n\n\n"
    "提示：如果想压缩PNG图片，请保持勾选【PNG-8】选项。\n"
    "　　　如果原图已经是PNG-8格式，将无法再进一步压缩。\n\n注意：图片处理后将采用PNG格式保存。";

std::span<const ToolOption<PngToolSettings>> pngOptionTable() {
    return kTable;
}

PngToolSettings loadPngToolSettings(const PreferencesStore& store) {
    PngToolSettings settings;
    loadToolOptions(store, pngOptionTable(), settings);
    return settings;
}

bool storePngToolSettings(PreferencesStore& store, const PngToolSettings& settings) {
    bool all = storeToolOptions(store, pngOptionTable(), settings);
    // This write comes after the table's writes, so it replaces the stored colour count whenever
    // PNG-8 is off. Because of &=, the result is true only if every write succeeded.
    if (!settings.png8)
        all &= store.writeNumber(StoreKey::Main, "png_png8_color_count", 256);
    return all;
}

const char* pngKeepRatioLabel(int resizeMode, int resizeSide) {
    static const char* const kLabels[2][3] = {
        {"高度等比例缩小", "高度等比例放大", "高度等比例缩放"},
        {"宽度等比例缩小", "宽度等比例放大", "宽度等比例缩放"},
    };
    // Any side other than 1 falls to row 0, and any mode outside 0..2 falls to column 0, so odd
    // stored values still pick a label. For example, mode 1 with side 0 gives the second label of
    // row 0.
    const int side = resizeSide == 1 ? 1 : 0;
    const int mode = resizeMode >= 0 && resizeMode <= 2 ? resizeMode : 0;
    return kLabels[side][mode];
}

}  // namespace rz
