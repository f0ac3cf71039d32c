#pragma once
// The join tool's options: what its window shows and stores, and what
// `rorazere-batch join --set` sets.

#include <span>
#include <string>

#include "tools/tool_options.h"

namespace rz {

enum class JoinLayout { Vertical = 1, Horizontal = 2 };

// The size-rule list; one index serves both layouts ("first picture's width"
// when stacking, "first picture's height" side by side, ...).
enum class JoinSizeRule { First = 0, Largest = 1, Smallest = 2, Custom = 3 };

struct JoinSettings {
    int sourceType = 0;      // 0 a source folder, 1 a picture list
    int loadFormats = 15;    // jpg, png, gif, bmp boxes (source_formats.h bits)
    int previewOff = 0;      // "关闭预览"
    int layout = 1;          // JoinLayout
    int sizeRule = 0;        // JoinSizeRule
    std::string customSize;  // field, 4 digits
    int spacing = 0;         // 0..128 pixels between neighbours
    std::string format = "JPG";
    int quality = 90;
    int keepTransparency = 1;
    int png8 = 0;
    int colours = 256;

    bool toJpg() const { return format != "PNG"; }
    bool vertical() const { return layout == static_cast<int>(JoinLayout::Vertical); }
};

// The load formats the join tool offers: jpg, png, gif and bmp.
inline constexpr int kJoinSourceFormats = 15;

std::span<const ToolOption<JoinSettings>> joinOptionTable();

JoinSettings loadJoinSettings(const PreferencesStore& store);
// The colour count is kept as 256 while PNG-8 is off.
bool storeJoinSettings(PreferencesStore& store, const JoinSettings& settings);

}  // namespace rz
