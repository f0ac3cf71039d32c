/*
 * Defines the conversion tool's option table and the load and store wrappers around it. Each row
 * ties a stored name, a value kind, a range, a default, the allowed texts and a help line to one
 * ConvertOptions member. Loading starts from the window defaults and lets loadToolOptions replace
 * what it accepts. Storing writes every row, then forces the colour count to 256 while PNG-8 is
 * off.
 */
#include "tools/convert/convert_options.h"

#include <array>

#include "tools/source_formats.h"

namespace rz {
namespace {

using K = ToolValueKind;

constexpr std::string_view kFormats[] = {"JPG", "PNG"};

// In each row, an integer member follows the rule; text rows give nullptr there and name the
// string member next.
const std::array<ToolOption<ConvertOptions>, 7> kTable{{
    {{"convert_load_format_option",
      K::FormatBits,
      0,
      kAllSourceFormats,
      0,
      {},
      {},
      "要转换的原格式"},
     &ConvertOptions::loadFormats},
    {{"convert_format", K::Text, 0, 0, 0, "JPG", kFormats, "转换为的格式"},
     nullptr,
     &ConvertOptions::format},
    {{"convert_quality", K::Number, 10, 100, 90, {}, {}, "JPG 质量（不会高于原 JPEG 图片的质量）"},
     &ConvertOptions::quality},
    {{"convert_transparent", K::Flag, 0, 1, 1, {}, {}, "PNG 保留透明度（关闭时透明处填白色）"},
     &ConvertOptions::keepTransparency},
    {{"convert_png8", K::Flag, 0, 1, 0, {}, {}, "PNG 保存为 PNG-8 调色板图片"},
     &ConvertOptions::png8},
    {{"convert_png8_color_count", K::ColourCount, 2, 256, 256, {}, {}, "PNG-8 的颜色数"},
     &ConvertOptions::colours},
    {{"convert_is_save_original_file_extension_name",
      K::Flag,
      0,
      1,
      0,
      {},
      {},
      "新的文件名保留原文件名的扩展名部分（123.bmp 转换成 jpg 后为 123.bmp.jpg）"},
     &ConvertOptions::keepExtension},
}};

}  // namespace

std::span<const ToolOption<ConvertOptions>> convertOptionTable() {
    return kTable;
}

ConvertOptions defaultConvertOptions() {
    return ConvertOptions{};
}

ConvertOptions headlessConvertOptions() {
    ConvertOptions options;
    options.loadFormats = kAllSourceFormats;
    return options;
}

ConvertOptions loadConvertOptions(const PreferencesStore& store) {
    ConvertOptions options = defaultConvertOptions();
    loadToolOptions(store, convertOptionTable(), options);
    return options;
}

bool storeConvertOptions(PreferencesStore& store, const ConvertOptions& options) {
    bool all = storeToolOptions(store, convertOptionTable(), options);
    if (!options.png8)
        all &= store.writeNumber(StoreKey::Main, "convert_png8_color_count", 256);
    return all;
}

std::string keepExtensionText(const ConvertOptions& options) {
    return options.toJpg() ? "新的文件名保留原文件名的扩展名部分，举例：123.bmp 转换成 jpg "
                             "后新的文件名：123.bmp.jpg"
                           : "新的文件名保留原文件名的扩展名部分，举例：123.bmp 转换成 png "
                             "后新的文件名：123.bmp.png";
}

}  // namespace rz
