#pragma once
// The effect preview's picture: one listed picture through the same pipeline a
// run uses, kept in memory as the JPEG bytes a run would write, with the lines
// that describe the original and the result.

#include <memory>
#include <mutex>
#include <string>

#include "core/pipeline/process_picture.h"
#include "core/settings/collect_settings.h"

namespace rz {

class FontCatalogue;

struct PreviewPicture {
    bool ok = false;   // false: the pipeline refused the picture and logged why
    std::string jpeg;  // the encoded result, as a run would write it
    long width = 0;
    long height = 0;
};

// Runs the pipeline with the preview's output path for `source` with the list's
// pending mirror and turn. Any thread; the context is read only.
PreviewPicture renderPreview(const PipelineContext& context, const std::string& source, int mirror,
                             int angle);

// "尺寸: ..., 类型: JPEG 图片, 大小: ..." of a rendered preview.
std::string processedDescription(const PreviewPicture& picture);

// The original's line from its header; when the header cannot be read, the
// picture is logged as unrecognised and the image library describes it.
std::string originalDescription(const std::string& source);

// Collection for a preview. Every check runs as for a run, but the fixed-size
// text overlay is not drawn: drawing loads the font and costs the window's
// thread more than every other check together. `completeTextOverlay` draws it
// on the preview's worker. The chosen face's weight is written back all the
// same, so the record the window keeps does not depend on who drew.
class PreviewCollectServices final : public CollectServices {
public:
    explicit PreviewCollectServices(CollectServices& inner) : inner_(inner) {}

    bool fontSupportsChinese(const std::string& family) override;
    bool fontIsUsable(const std::string& family) override;
    std::shared_ptr<MagickWand> renderTextOverlay(ProcessingSettings& s) override;
    std::optional<PreparedText> measureTextForRatio(ProcessingSettings& s) override;
    bool checkPictureFile(const std::string& path) override;
    bool preparePictureOverlay(const std::string& path, int rotation, int opacity,
                               std::shared_ptr<MagickWand>& overlay) override;
    std::shared_ptr<const FontCatalogue> fonts() const override { return inner_.fonts(); }
    int screenDpi() const override { return inner_.screenDpi(); }

private:
    CollectServices& inner_;
};

// The last text overlay a preview drew, kept for the next refresh: stepping to
// another picture or changing the size draws nothing again. Keyed by every text
// watermark value, the catalogue and the screen resolution.
class TextOverlayCache {
public:
    // The overlay a run's collection draws for `s`; null when nothing can be drawn.
    std::shared_ptr<MagickWand> overlayFor(const ProcessingSettings& s,
                                           const std::shared_ptr<const FontCatalogue>& fonts,
                                           int screenDpi);
    // How many overlays were drawn so far (not taken from the cache).
    int drawn() const;

private:
    mutable std::mutex mutex_;
    bool filled_ = false;
    std::string key_;
    std::shared_ptr<const FontCatalogue> fonts_;
    std::shared_ptr<MagickWand> overlay_;
    int drawn_ = 0;
};

// Draws into `context` the fixed-size text overlay that a preview collection
// left out (a copy of the cached one). Nothing to do when the text watermark is
// off, follows the picture's size, or was drawn already.
void completeTextOverlay(PipelineContext& context,
                         const std::shared_ptr<const FontCatalogue>& fonts,
                         TextOverlayCache& cache);

}  // namespace rz
