/*
 * Builds the font catalogue from the system fonts plus the user's stored font mappings and
 * installs it, then installs the text watermark step and the picture watermark hooks from
 * collectHooks.
 */
#include "core/processing_services.h"

#include <memory>

#include "core/app_preferences.h"
#include "core/collect_settings.h"
#include "core/font_catalogue.h"
#include "core/picture_overlay.h"
#include "core/text_watermark.h"

namespace rz {

void installProcessingServices(const PreferencesStore& store) {
    installFontCatalogue(
        std::make_shared<const FontCatalogue>(FontCatalogue::fromSystem(fontMappings(store))));
    installTextWatermark(collectHooks());
    installPictureWatermarkHooks(collectHooks());
}

}  // namespace rz
