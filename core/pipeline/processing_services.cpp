/*
 * Answers the settings collection's font checks, text drawing and watermark-picture checks by
 * forwarding each call to the font, text and picture helpers. Every call uses the catalogue and
 * screen resolution held by the object; setFonts can swap the catalogue later. Overlays come back
 * as shared pointers that carry the library's deleter, so settings holding them can be copied
 * while the handle is still freed only once.
 */
#include "core/pipeline/processing_services.h"

#include "core/pipeline/picture_overlay.h"
#include "core/text/font_checks.h"
#include "core/text/text_overlay.h"
#include "core/text/text_ratio.h"
#include "services/picture_reading.h"

namespace rz {

// A null catalogue becomes an empty one, so later calls can dereference fonts_ without a check. A
// resolution of zero or below, such as -1, becomes 96.
LibraryCollectServices::LibraryCollectServices(std::shared_ptr<const FontCatalogue> fonts,
                                               int screenDpi)
    : fonts_(fonts ? std::move(fonts) : std::make_shared<const FontCatalogue>()),
      screenDpi_(screenDpi > 0 ? screenDpi : 96) {}

bool LibraryCollectServices::fontSupportsChinese(const std::string& family) {
    return rz::fontSupportsChinese(*fonts_, family);
}

bool LibraryCollectServices::fontIsUsable(const std::string& family) {
    return rz::fontIsUsable(*fonts_, family);
}

std::shared_ptr<MagickWand> LibraryCollectServices::renderTextOverlay(ProcessingSettings& s) {
    return std::shared_ptr<MagickWand>(makeTextOverlay(s, *fonts_, screenDpi_).release(),
                                       MagickWandDeleter());
}

std::optional<PreparedText> LibraryCollectServices::measureTextForRatio(ProcessingSettings& s) {
    return rz::measureTextForRatio(s, *fonts_, screenDpi_);
}

bool LibraryCollectServices::checkPictureFile(const std::string& path) {
    return rz::checkPictureFile(path);
}

// The overlay is cleared first, so neither an empty path nor a failure leaves an earlier picture
// in place. An empty path means no watermark picture and counts as success. A path the helper
// cannot prepare returns false with the overlay null.
bool LibraryCollectServices::preparePictureOverlay(const std::string& path, int rotation,
                                                   int opacity,
                                                   std::shared_ptr<MagickWand>& overlay) {
    overlay.reset();
    if (path.empty())
        return true;
    MagickWandPtr logo = rz::preparePictureOverlay(path, rotation, opacity);
    if (!logo)
        return false;
    overlay.reset(logo.release(), MagickWandDeleter());
    return true;
}

}  // namespace rz
