#include "core/pipeline/processing_services.h"

#include <memory>

#include "core/pipeline/picture_overlay.h"
#include "core/pipeline/process_picture.h"
#include "core/pipeline/text_watermark.h"
#include "core/settings/collect_settings.h"
#include "core/text/font_catalogue.h"

namespace rz {

void installProcessingServices(const std::vector<FontMapping>& fontMappings, IccProfiles profiles) {
    installFontCatalogue(
        std::make_shared<const FontCatalogue>(FontCatalogue::fromSystem(fontMappings)));
    installIccProfiles(std::move(profiles));
    installTextWatermark(collectHooks());
    installPictureWatermarkHooks(collectHooks());
}

}  // namespace rz
