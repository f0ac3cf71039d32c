#pragma once
// The format conversion tool's options: what its window shows and stores, and
// what `rorazere-batch convert --set` sets.

#include <span>
#include <string>

#include "tools/tool_options.h"

namespace rz {

struct ConvertOptions {
    int loadFormats = 0;         // ticked source-format boxes (source_formats.h)
    std::string format = "JPG";  // "JPG" or "PNG"
    int quality = 90;            // JPEG quality 10..100
    int keepTransparency = 1;    // PNG output keeps the alpha channel
    int png8 = 0;                // PNG output as palette PNG-8
    int colours = 256;           // PNG-8 palette size
    int keepExtension = 0;       // "123.bmp" becomes "123.bmp.jpg"

    bool toJpg() const { return format != "PNG"; }
};

std::span<const ToolOption<ConvertOptions>> convertOptionTable();

// The window's defaults (no source format ticked).
ConvertOptions defaultConvertOptions();
// The headless front end's: every source format, since the window's none would
// refuse every run.
ConvertOptions headlessConvertOptions();

ConvertOptions loadConvertOptions(const PreferencesStore& store);
// The colour count is kept as 256 while PNG-8 is off.
bool storeConvertOptions(PreferencesStore& store, const ConvertOptions& options);

// The keep-extension box's text, which names the chosen format.
std::string keepExtensionText(const ConvertOptions& options);

}  // namespace rz
