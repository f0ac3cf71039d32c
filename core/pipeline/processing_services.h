#pragma once
// The services settings collection runs on in the program: the font checks and
// the text drawing against one font catalogue at one screen resolution, and the
// watermark picture read with the image library. Each front end makes its own.

#include <memory>

#include "core/settings/collect_settings.h"
#include "core/text/font_catalogue.h"

namespace rz {

class LibraryCollectServices final : public CollectServices {
public:
    LibraryCollectServices(std::shared_ptr<const FontCatalogue> fonts, int screenDpi);

    bool fontSupportsChinese(const std::string& family) override;
    bool fontIsUsable(const std::string& family) override;
    std::shared_ptr<MagickWand> renderTextOverlay(ProcessingSettings& s) override;
    std::optional<PreparedText> measureTextForRatio(ProcessingSettings& s) override;
    bool checkPictureFile(const std::string& path) override;
    bool preparePictureOverlay(const std::string& path, int rotation, int opacity,
                               std::shared_ptr<MagickWand>& overlay) override;
    std::shared_ptr<const FontCatalogue> fonts() const override { return fonts_; }
    // The catalogue after the user's font mappings changed.
    void setFonts(std::shared_ptr<const FontCatalogue> fonts) { fonts_ = std::move(fonts); }
    int screenDpi() const override { return screenDpi_; }

private:
    std::shared_ptr<const FontCatalogue> fonts_;
    int screenDpi_;
};

}  // namespace rz
