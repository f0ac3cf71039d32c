/*
 * Renders the effect preview by running one picture through the processing pipeline and keeping
 * the encoded bytes in memory, and builds the info lines for the original and the result.
 * PreviewCollectServices forwards every check to the services it wraps. For the text overlay,
 * though, it only writes back the chosen face's weight and returns null. The preview's worker then
 * calls completeTextOverlay, which gets an overlay from a TextOverlayCache and gives the context
 * its own clone. The cache takes a mutex for each call and redraws only when the text watermark
 * options, screen resolution or font catalogue change.
 */
#include "batch/preview_render.h"

#include "batch/header_info.h"
#include "core/settings/settings_options.h"
#include "core/text/font_catalogue.h"
#include "core/text/font_checks.h"
#include "core/text/text_overlay.h"
#include "services/user_channel.h"

namespace rz {
namespace {

// Every value that shapes the text overlay: the text watermark's rows of the
// option table (position values included; they only cost a redraw).
std::string textOverlayKey(const ProcessingSettings& s, int screenDpi) {
    // The key starts with the screen resolution, then gets one line per option whose key begins
    // with "sy_text", in the option table's order.
    std::string key = std::to_string(screenDpi);
    for (const SettingsOption& option : settingsOptions()) {
        const std::string_view name = option.key;
        if (name.substr(0, 7) != "sy_text")
            continue;
        // An option that has none of the three member pointers adds its name with an empty value.
        std::string value;
        if (option.number)
            value = std::to_string(s.*(option.number));
        else if (option.real)
            value = std::to_string(s.*(option.real));
        else if (option.text)
            value = s.*(option.text);
        // Lengths keep a text holding separators from posing as other values.
        key += '\n';
        key += name;
        key += '=';
        // Example: option sy_text holding "a\nb" adds "\nsy_text=3:a\nb". The length 3 says where
        // the value ends, so its own newline cannot be read as the start of another option.
        key += std::to_string(value.size());
        key += ':';
        key += value;
    }
    return key;
}

}  // namespace

PreviewPicture renderPreview(const PipelineContext& context, const std::string& source, int mirror,
                             int angle) {
    PreviewPicture result;
    ProcessedPicture processed = processPicture(context, source, kPreviewOutputPath, mirror, angle);
    // Any outcome other than HandedBack, or a missing picture, returns the default result with ok
    // false.
    if (processed.outcome != ProcessOutcome::HandedBack || !processed.picture)
        return result;
    MagickWand* picture = processed.picture.get();
    // The bytes a run would write: the size limit and quality act on this encoding.
    size_t length = 0;
    // The blob holds the wand's current image in the format the pipeline left set. Width and
    // height are read from the same wand afterwards.
    MagickBlobPtr blob(MagickGetImageBlob(picture, &length));
    if (!blob || length == 0) {
        logInfo("图片读取失败:\r\n" + source);
        return result;
    }
    result.jpeg.assign(reinterpret_cast<const char*>(blob.get()), length);
    result.width = static_cast<long>(MagickGetImageWidth(picture));
    result.height = static_cast<long>(MagickGetImageHeight(picture));
    result.ok = true;
    return result;
}

std::string processedDescription(const PreviewPicture& picture) {
    return formatInfoLine(static_cast<int>(picture.width), static_cast<int>(picture.height), "JPEG",
                          static_cast<std::int64_t>(picture.jpeg.size()));
}

std::string originalDescription(const std::string& source) {
    std::string line;
    // The header reader is tried first. The image library describes the picture only after the
    // header fails, and the failure is logged.
    if (readHeaderInfo(source, line))
        return line;
    logInfo("无法识别的图片:\r\n" + source);
    return readLibraryInfo(source);
}

// ---------------------------------------------------------------- collection

bool PreviewCollectServices::fontSupportsChinese(const std::string& family) {
    return inner_.fontSupportsChinese(family);
}

bool PreviewCollectServices::fontIsUsable(const std::string& family) {
    return inner_.fontIsUsable(family);
}

std::shared_ptr<MagickWand> PreviewCollectServices::renderTextOverlay(ProcessingSettings& s) {
    // The face choice the drawing would make, for its weight; nothing drawn.
    if (s.sy_text.empty())
        return nullptr;
    // With no catalogue, or no faces for the family, sy_text_weight keeps its previous value.
    if (const std::shared_ptr<const FontCatalogue> catalogue = inner_.fonts()) {
        const std::vector<FontFace>* faces = catalogue->faces(s.sy_text_fontName);
        if (faces && !faces->empty())
            s.sy_text_weight =
                selectFontFace(*faces, s.sy_text_isBold != 0, s.sy_text_isItalic != 0).weight;
    }
    // Always null, so the collected context never holds a drawn overlay; completeTextOverlay
    // supplies it later.
    return nullptr;
}

std::optional<PreparedText> PreviewCollectServices::measureTextForRatio(ProcessingSettings& s) {
    return inner_.measureTextForRatio(s);
}

bool PreviewCollectServices::checkPictureFile(const std::string& path) {
    return inner_.checkPictureFile(path);
}

bool PreviewCollectServices::preparePictureOverlay(const std::string& path, int rotation,
                                                   int opacity,
                                                   std::shared_ptr<MagickWand>& overlay) {
    return inner_.preparePictureOverlay(path, rotation, opacity, overlay);
}

// ---------------------------------------------------------------- the worker's side

std::shared_ptr<MagickWand> TextOverlayCache::overlayFor(
    const ProcessingSettings& s, const std::shared_ptr<const FontCatalogue>& fonts, int screenDpi) {
    std::lock_guard lock(mutex_);
    std::string key = textOverlayKey(s, screenDpi);
    // The catalogue held here cannot be replaced by another at its address.
    if (!filled_ || key != key_ || fonts != fonts_) {
        // makeTextOverlay is given a copy, so anything it writes into the settings never reaches
        // the caller's s.
        ProcessingSettings copy = s;
        overlay_.reset(makeTextOverlay(copy, *fonts, screenDpi).release(), MagickWandDeleter());
        key_ = std::move(key);
        fonts_ = fonts;
        filled_ = true;
        // Counts only real draws; calls answered from the cache leave it unchanged.
        ++drawn_;
    }
    return overlay_;
}

int TextOverlayCache::drawn() const {
    std::lock_guard lock(mutex_);
    return drawn_;
}

void completeTextOverlay(PipelineContext& context,
                         const std::shared_ptr<const FontCatalogue>& fonts,
                         TextOverlayCache& cache) {
    const ProcessingSettings& s = context.settings;
    // Returns early when the text watermark is off, its size follows the picture, an overlay is
    // already set, the text is empty, or there is no catalogue.
    if (!s.bSYText || s.bTextSizeScale || context.text.overlay || s.sy_text.empty() || !fonts)
        return;
    const std::shared_ptr<MagickWand> overlay = cache.overlayFor(s, fonts, context.screenDpi);
    // A copy of its own: the cached one outlives this picture.
    if (overlay)
        context.text.overlay.reset(CloneMagickWand(overlay.get()), MagickWandDeleter());
}

}  // namespace rz
