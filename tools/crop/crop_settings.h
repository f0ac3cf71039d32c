#pragma once
// The crop tool's options: what its window shows and stores, and what
// `rorazere-batch crop --set` sets. Numeric fields are kept as the text of
// their edit boxes, because the checks tell an empty field from a 0.

#include <span>
#include <string>

#include "tools/tool_options.h"

namespace rz {

enum class CropMode { FixedSize = 0, Percentage = 1, AspectRatio = 2, Margins = 3 };
enum class CropAnchor { Centre = 0, TopLeft = 1, BottomLeft = 2, TopRight = 3, BottomRight = 4 };

struct CropSettings {
    int sourceType = 0;                       // 0 a source folder, 1 a picture list
    int loadFormats = 15;                     // jpg, png, gif, bmp boxes (source_formats.h bits)
    int mode = 0;                             // CropMode
    int anchor = 0;                           // CropAnchor, modes 0-2
    std::string fixedWidth, fixedHeight;      // pixels
    std::string percentWidth, percentHeight;  // per cent
    std::string ratioWidth, ratioHeight;      // ratio terms
    int marginUnit = 0;                       // 0 pixels, 1 per cent
    std::string pixelLeft, pixelRight, pixelTop, pixelBottom;
    std::string percentLeft, percentRight, percentTop, percentBottom;
    std::string format = "JPG";  // "JPG" or "PNG"
    int quality = 90;
    int keepTransparency = 1;
    int png8 = 0;
    int colours = 256;

    bool toJpg() const { return format != "PNG"; }
};

// The load formats the crop tool offers: jpg, png, gif and bmp.
inline constexpr int kCropSourceFormats = 15;

std::span<const ToolOption<CropSettings>> cropOptionTable();

CropSettings loadCropSettings(const PreferencesStore& store);
// The colour count is kept as 256 while PNG-8 is off.
bool storeCropSettings(PreferencesStore& store, const CropSettings& settings);

}  // namespace rz
