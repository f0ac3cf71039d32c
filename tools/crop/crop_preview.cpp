#include "tools/crop/crop_preview.h"

#include <algorithm>
#include <cstring>

#include "batch/encoded_round_trip.h"
#include "batch/folders.h"
#include "services/picture_reading.h"
#include "tools/crop/crop_picture.h"
#include "tools/crop/crop_rect.h"
#include "tools/source_formats.h"
#include "tools/tool_output.h"
#include "tools/tool_preview.h"

namespace rz {
namespace {

// Appends the folder's own pictures of the ticked formats while the list is
// short of its cap.
void appendFolder(UserChannel& channel, const std::string& folder, int loadFormats,
                  std::vector<std::string>& list) {
    PathList found;
    collectMatching(channel, folder, found, "*.*");
    for (std::string& path : found) {
        if (list.size() >= kCropPreviewListMax)
            return;
        if (matchesSourceFormats(path, loadFormats))
            list.push_back(std::move(path));
    }
}

}  // namespace

std::vector<std::string> cropPreviewFolderList(UserChannel& channel, const std::string& folder,
                                               int loadFormats, bool includeSubfolders,
                                               const std::function<void()>& walking) {
    std::vector<std::string> list;
    appendFolder(channel, folder, loadFormats, list);
    if (!includeSubfolders || list.size() > kCropPreviewListMax - 2)
        return list;
    if (walking)
        walking();
    PathList subfolders;
    collectSubfolders(channel, folder, subfolders, true);
    for (const std::string& sub : subfolders) {
        if (list.size() >= kCropPreviewListMax)
            break;
        appendFolder(channel, sub, loadFormats, list);
    }
    return list;
}

CropPreviewSources::Source& CropPreviewSources::read(const std::string& path) {
    std::optional<FileIdentity> identity = identityOf(path);
    if (last_ && last_->path == path && identity && last_->identity == identity)
        return *last_;
    // The old picture goes before the new one is read: two camera photos at
    // 16 bits a channel are a good part of the library's memory.
    last_.reset();
    last_.emplace();
    last_->path = path;
    last_->identity = identity;
    last_->picture = openPicture(path);
    return *last_;
}

const RgbPixels& CropPreviewSources::backdrop(Source& source) {
    if (!source.backdrop.empty() || !source.picture)
        return source.backdrop;
    MagickWandPtr original = firstImageOnly(MagickWandPtr(CloneMagickWand(source.picture.get())));
    if (!original)
        return source.backdrop;
    const bool transparent = MagickGetImageAlphaChannel(original.get()) == MagickTrue;
    if (pictureFormatName(original.get()).starts_with("BMP"))
        MagickSetImageAlphaChannel(original.get(), DeactivateAlphaChannel);
    layOnChecker(original);
    source.backdrop = exportRgb(original.get());
    if (!transparent)
        source.opaque = source.backdrop;
    darkenForPreview(source.backdrop);
    return source.backdrop;
}

namespace {

// The cut picture as the run would write it, in the pane's pixels.
RgbPixels simulatedOutput(MagickWandPtr cropped, const CropPreviewOutput& output,
                          bool& png8Failed) {
    const CropSettings& s = output.settings;
    const bool converted = output.saveToFolder && !output.keepFormat;
    const bool alpha = MagickGetImageAlphaChannel(cropped.get()) == MagickTrue;
    if (converted && s.toJpg()) {
        if (alpha)
            layOnWhite(cropped.get(), true);
        RgbPixels pixels = exportRgb(cropped.get());
        std::string error;
        if (!pixels.empty())
            jpegRoundTrip(pixels, s.quality, error);
        return pixels;
    }
    if (converted && !s.keepTransparency)
        layOnWhite(cropped.get(), true);
    else
        layOnChecker(cropped);
    // Quantised after the checker went under it, as the palette would be made
    // of what the preview shows.
    if (converted && s.png8) {
        MagickWandPtr before(CloneMagickWand(cropped.get()));
        if (!roundTripPng8(cropped.get(), static_cast<unsigned>(s.colours))) {
            png8Failed = true;
            cropped = std::move(before);
        }
    }
    return exportRgb(cropped.get());
}

// `cut` with its grey edge laid on `shown` at (x, y): the edge is `edgeX`
// pixels left and right and `edgeY` above and below, so the cut picture itself
// starts at (x + edgeX, y + edgeY). Whatever falls outside `shown` is left off.
void layCutOn(RgbPixels& shown, const RgbPixels& cut, long x, long y, long edgeX, long edgeY) {
    constexpr std::uint8_t kEdge = 0xCC;
    const long width = cut.width + 2 * edgeX;
    const long height = cut.height + 2 * edgeY;
    const long right = std::min(shown.width, x + width);
    const long bottom = std::min(shown.height, y + height);
    if (x >= right || y >= bottom)
        return;
    for (long row = y; row < bottom; ++row) {
        std::uint8_t* to = shown.row(row) + x * 3;
        const long cy = row - y - edgeY;
        if (cy < 0 || cy >= cut.height) {
            std::memset(to, kEdge, static_cast<std::size_t>((right - x) * 3));
            continue;
        }
        const long inside = std::min(right, x + edgeX + cut.width);
        if (edgeX)
            std::memset(to, kEdge, 3);
        if (inside > x + edgeX)
            std::memcpy(to + edgeX * 3, cut.row(cy),
                        static_cast<std::size_t>((inside - x - edgeX) * 3));
        if (inside < right)
            std::memset(shown.row(row) + inside * 3, kEdge,
                        static_cast<std::size_t>((right - inside) * 3));
    }
}

}  // namespace

std::optional<CropPreviewPicture> renderCropPreview(const std::string& path,
                                                    const CropPreviewOutput& output,
                                                    CropPreviewSources& sources) {
    CropPreviewSources::Source& source = sources.read(path);
    if (cropRefuses(source.picture.get(), path))
        return std::nullopt;
    const RgbPixels& backdrop = sources.backdrop(source);
    if (backdrop.empty())
        return std::nullopt;

    CropPreviewPicture p;
    p.path = path;
    p.originalWidth = backdrop.width;
    p.originalHeight = backdrop.height;
    RgbPixels cut;
    const CropSettings& s = output.settings;
    const bool converted = output.saveToFolder && !output.keepFormat;
    if (!source.opaque.empty() && !(converted && !s.toJpg() && s.png8)) {
        // Without transparency there is nothing to lay on white or on the
        // checker: the cut is the kept rows of the picture read before.
        const CropRect kept = computeCropRect(s, p.originalWidth, p.originalHeight);
        p.x = std::clamp(kept.x, 0L, p.originalWidth - 1);
        p.y = std::clamp(kept.y, 0L, p.originalHeight - 1);
        p.croppedWidth = std::clamp(kept.width, 1L, p.originalWidth - p.x);
        p.croppedHeight = std::clamp(kept.height, 1L, p.originalHeight - p.y);
        cut.width = p.croppedWidth;
        cut.height = p.croppedHeight;
        cut.bytes.resize(static_cast<std::size_t>(cut.width * cut.height * 3));
        for (long row = 0; row < cut.height; ++row)
            std::memcpy(cut.row(row), source.opaque.row(p.y + row) + p.x * 3,
                        static_cast<std::size_t>(cut.width * 3));
        std::string error;
        if (converted && s.toJpg())
            jpegRoundTrip(cut, s.quality, error);
    } else {
        // The cut works on a copy; the library shares the pixels until one
        // side changes them.
        CropRect kept;
        MagickWandPtr cropped =
            cropOpenedPicture(MagickWandPtr(CloneMagickWand(source.picture.get())), path, s, &kept);
        if (!cropped)
            return std::nullopt;
        p.croppedWidth = static_cast<long>(MagickGetImageWidth(cropped.get()));
        p.croppedHeight = static_cast<long>(MagickGetImageHeight(cropped.get()));
        p.x = kept.x;
        p.y = kept.y;
        cut = simulatedOutput(std::move(cropped), output, p.png8Failed);
    }
    if (cut.empty())
        return std::nullopt;

    // The edge shows where something was cut off beside it, and only there.
    const long edgeX = p.croppedWidth + 2 < p.originalWidth ? 1 : 0;
    const long edgeY = p.croppedHeight + 2 < p.originalHeight ? 1 : 0;
    p.picture = backdrop;
    layCutOn(p.picture, cut, p.x, p.y, edgeX, edgeY);
    return p;
}

std::optional<CropPreviewPicture> renderCropPreview(const std::string& path,
                                                    const CropPreviewOutput& output) {
    CropPreviewSources sources;
    return renderCropPreview(path, output, sources);
}

std::optional<CropPreviewPicture> makeCropPreview(const std::vector<std::string>& list, int current,
                                                  int direction, const CropPreviewOutput& output,
                                                  CropPreviewSources& sources) {
    std::optional<CropPreviewPicture> made;
    const int found =
        searchPreviewEntry(static_cast<int>(list.size()), current, direction, [&](int i) {
            made = renderCropPreview(list[static_cast<std::size_t>(i)], output, sources);
            return made.has_value();
        });
    if (found < 0)
        return std::nullopt;
    made->index = found;
    return made;
}

}  // namespace rz
