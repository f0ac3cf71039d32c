#pragma once
// The PNG tool's options (`PngToolSettings`): what its window shows and stores,
// and what `rorazere-batch png --set` sets.

#include <span>

#include "tools/tool_options.h"

namespace rz {

struct PngToolSettings {
    int resize = 0;            // png_zoom_status: resize the pictures
    int resizeMode = 0;        // png_zoom_1: 0 shrink only, 1 enlarge only, 2 both
    int resizeSide = 0;        // png_zoom_2: 0 the width is set, 1 the height
    int targetLength = 0;      // png_zoom_value: pixels; 0 is an empty field
    int keepRatio = 1;         // png_zoom_scale: the other side follows
    int keepTransparency = 1;  // png_transparent
    int png8 = 1;              // png_png8: write palette PNG-8
    int colours = 256;         // png_png8_color_count
};

std::span<const ToolOption<PngToolSettings>> pngOptionTable();

PngToolSettings loadPngToolSettings(const PreferencesStore& store);
// The colour count is kept as 256 while PNG-8 is off.
bool storePngToolSettings(PreferencesStore& store, const PngToolSettings& settings);

// The keep-ratio box's label for a mode and side ("高度等比例缩小", ...).
const char* pngKeepRatioLabel(int resizeMode, int resizeSide);

// The "?" button's help text.
extern const char* const kPngResizeHelpText;

}  // namespace rz
