#pragma once
// Everything a run, a preview or a tool reads besides the pictures themselves,
// made once by `collectSettings` and owned by whoever runs with it. Two setups
// never share state: a preview prepared while a run goes on leaves the run's
// setup as it was.

#include <memory>
#include <optional>
#include <string>

#include "core/settings/icc_profiles.h"
#include "core/settings/processing_settings.h"
#include "services/magick_handles.h"

namespace rz {

class FontCatalogue;

// Ratio mode's measurement at the reference size of 72 points: the text box
// width and height (integer part plus one each) and the pixels per point along
// the dimension the ratio follows.
struct RatioReference {
    int width = 0;
    int height = 0;
    double pixelsPerPoint = 0;
    bool byWidth = false;
};

// The text watermark as collection prepared it. Fixed size: the overlay, drawn
// once. Ratio mode: the measurement and the drawing it was made with, from which
// each picture gets an overlay of its own size. All empty when there is nothing
// to draw.
struct PreparedText {
    std::shared_ptr<MagickWand> overlay;
    std::optional<RatioReference> reference;
    std::string text;
    std::shared_ptr<DrawingWand> drawing;
};

struct ProcessingSetup {
    ProcessingSettings settings;
    std::shared_ptr<MagickWand> pictureOverlay;  // null: no picture watermark to place
    PreparedText text;
    IccProfiles profiles;
    std::shared_ptr<const FontCatalogue> fonts;  // the catalogue the text was drawn from
    int screenDpi = 96;                          // point sizes become pixels at this
};

}  // namespace rz
