#pragma once
// The slice tool's options: what its window shows and stores, and what
// `rorazere-batch slice --set` sets.

#include <span>
#include <string>

#include "tools/tool_options.h"

namespace rz {

struct SliceSettings {
    int loadFormats = 15;  // jpg, png, gif, bmp boxes (source_formats.h bits)
    int horizontal = 0;    // "水平划分为": divide the height
    int horizontalByCount = 0;
    std::string horizontalCount;  // field, 3 digits
    int horizontalByPixels = 0;
    std::string horizontalPixels;  // field, 4 digits
    int vertical = 0;              // "垂直划分为": divide the width
    int verticalByCount = 0;
    std::string verticalCount;
    int verticalByPixels = 0;
    std::string verticalPixels;
    std::string format = "JPG";  // "JPG" or "PNG"
    int quality = 90;
    int keepTransparency = 1;
    int png8 = 0;
    int colours = 256;
    int savePage = 1;  // "生成HTML代码"

    bool toJpg() const { return format != "PNG"; }
    // The radios exclude each other; with neither stored as ticked, by count.
    bool horizontalUsesPixels() const { return horizontalByPixels && !horizontalByCount; }
    bool verticalUsesPixels() const { return verticalByPixels && !verticalByCount; }
};

// The load formats the slice tool offers: jpg, png, gif and bmp.
inline constexpr int kSliceSourceFormats = 15;

std::span<const ToolOption<SliceSettings>> sliceOptionTable();

SliceSettings loadSliceSettings(const PreferencesStore& store);
// The colour count is kept as 256 while PNG-8 is off.
bool storeSliceSettings(PreferencesStore& store, const SliceSettings& settings);

}  // namespace rz
