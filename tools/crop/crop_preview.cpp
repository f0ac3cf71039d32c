#include "tools/crop/crop_preview.h"

#include "batch/encoded_round_trip.h"
#include "batch/folders.h"
#include "services/picture_reading.h"
#include "tools/crop/crop_picture.h"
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

std::optional<CropPreviewPicture> renderCropPreview(const std::string& path,
                                                    const CropPreviewOutput& output) {
    CropRect kept;
    MagickWandPtr cropped = cropPicture(path, output.settings, &kept);
    if (!cropped)
        return std::nullopt;
    MagickWandPtr original = openPicture(path);
    if (!original)
        return std::nullopt;
    original = firstImageOnly(std::move(original));
    if (pictureFormatName(original.get()).starts_with("BMP"))
        MagickSetImageAlphaChannel(original.get(), DeactivateAlphaChannel);

    CropPreviewPicture p;
    p.path = path;
    p.originalWidth = static_cast<long>(MagickGetImageWidth(original.get()));
    p.originalHeight = static_cast<long>(MagickGetImageHeight(original.get()));
    p.croppedWidth = static_cast<long>(MagickGetImageWidth(cropped.get()));
    p.croppedHeight = static_cast<long>(MagickGetImageHeight(cropped.get()));
    p.x = kept.x;
    p.y = kept.y;
    layOnChecker(original);

    // The cut picture as the run would write it.
    const CropSettings& s = output.settings;
    const bool converted = output.saveToFolder && !output.keepFormat;
    if (converted && s.toJpg()) {
        layOnWhite(cropped.get(), true);
        roundTripJpeg(cropped.get(), s.quality);
    } else if (converted && !s.keepTransparency) {
        layOnWhite(cropped.get(), true);
    } else {
        layOnChecker(cropped);
    }
    // Quantised after the checker went under it, as the palette would be made
    // of what the preview shows.
    if (converted && !s.toJpg() && s.png8) {
        MagickWandPtr before(CloneMagickWand(cropped.get()));
        if (!roundTripPng8(cropped.get(), static_cast<unsigned>(s.colours))) {
            p.png8Failed = true;
            cropped = std::move(before);
        }
    }

    // The border shows the cut edge only where something was cut off beside it.
    const size_t borderX = p.croppedWidth + 2 < p.originalWidth ? 1 : 0;
    const size_t borderY = p.croppedHeight + 2 < p.originalHeight ? 1 : 0;
    if (borderX || borderY) {
        PixelWandPtr grey = newPixelWand();
        PixelSetColor(grey.get(), "#CCCCCC");
        MagickSetImageCompose(cropped.get(), OverCompositeOp);
        MagickBorderImage(cropped.get(), grey.get(), borderX, borderY);
    }

    MagickBrightnessContrastImage(original.get(), -60, 0);
    MagickCompositeImage(original.get(), cropped.get(), OverCompositeOp, static_cast<ssize_t>(p.x),
                         static_cast<ssize_t>(p.y));
    p.picture = std::move(original);
    return p;
}

std::optional<CropPreviewPicture> makeCropPreview(const std::vector<std::string>& list, int current,
                                                  int direction, const CropPreviewOutput& output) {
    std::optional<CropPreviewPicture> made;
    const int found =
        searchPreviewEntry(static_cast<int>(list.size()), current, direction, [&](int i) {
            made = renderCropPreview(list[static_cast<std::size_t>(i)], output);
            return made.has_value();
        });
    if (found < 0)
        return std::nullopt;
    made->index = found;
    return made;
}

}  // namespace rz
