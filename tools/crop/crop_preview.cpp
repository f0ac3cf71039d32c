#include "tools/crop/crop_preview.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "batch/encoded_round_trip.h"
#include "batch/folders.h"
#include "services/library_path.h"
#include "services/picture_guard.h"
#include "services/picture_reading.h"
#include "tools/crop/crop_picture.h"
#include "tools/crop/crop_rect.h"
#include "tools/source_formats.h"
#include "tools/tool_output.h"
#include "tools/tool_preview.h"

namespace rz {
namespace {

// A colour or grey JPEG, as most camera photos are, straight in the 8-bit rows
// the preview works on: several times faster than the library's 16-bit read
// and the export after it, and the same pixels. Anything else, and a file the
// checks before decoding would refuse or treat with care, is left to the
// library; false then.
bool readPlainJpeg(const std::string& path, RgbPixels& rows) {
    {
        std::ifstream file(path, std::ios::binary);
        char magic[2] = {};
        if (!file.read(magic, 2) || magic[0] != '\xFF' || magic[1] != '\xD8')
            return false;
    }
    const std::optional<std::string> libraryPath = toLibraryPath(path);
    if (!libraryPath)
        return false;
    const PictureReadPlan plan = planPictureRead(path, *libraryPath);
    if (!plan.refusal.empty() || plan.skipMetadata)
        return false;
    std::string error;
    return decodeJpegFile(path, rows, error);
}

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
    // 16 bits a channel are a good part of the library's memory. Its 8-bit
    // rows keep their memory for the new picture's: the next photo of a
    // folder is most often of the same size, and memory in use costs no page
    // faults.
    Source next;
    if (last_) {
        auto keep = [](RgbPixels& from, RgbPixels& to) {
            to.bytes = std::move(from.bytes);
            to.bytes.clear();
        };
        keep(last_->opaque, next.opaque);
        keep(last_->backdrop, next.backdrop);
        keep(last_->composite, next.composite);
        next.pane.bytes = std::move(last_->pane.bytes);
        next.pane.bytes.clear();
    }
    last_.reset();
    last_.emplace(std::move(next));
    last_->path = path;
    last_->identity = identity;
    last_->readNumber = ++reads_;
    if (!readPlainJpeg(path, last_->opaque))
        last_->picture = openPicture(path);
    return *last_;
}

MagickWand* CropPreviewSources::picture(Source& source) {
    if (!source.picture)
        source.picture = openPicture(source.path);
    return source.picture.get();
}

const RgbPixels& CropPreviewSources::backdrop(Source& source) {
    if (!source.backdrop.empty())
        return source.backdrop;
    if (!source.picture) {
        darkenForPreview(source.opaque, source.backdrop);
        return source.backdrop;
    }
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

CropPreviewSources::Source* CropPreviewSources::sourceOf(const CropPreviewPicture& made) {
    return last_ && last_->readNumber == made.readNumber ? &*last_ : nullptr;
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

PixelRect clipped(const PixelRect& r, long width, long height) {
    const long left = std::clamp(r.x, 0L, width);
    const long top = std::clamp(r.y, 0L, height);
    const long right = std::clamp(r.x + r.width, left, width);
    const long bottom = std::clamp(r.y + r.height, top, height);
    return {left, top, right - left, bottom - top};
}

// `place` of `from` copied to `to` at (x, y); both hold the place whole.
void copyPlace(const RgbPixels& from, const PixelRect& place, RgbPixels& to, long x, long y) {
    for (long row = 0; row < place.height; ++row)
        std::memcpy(to.row(y + row) + x * 3, from.row(place.y + row) + place.x * 3,
                    static_cast<std::size_t>(place.width * 3));
}

// The grey edge: all of `laid` around `inside`, both already cut to `shown`.
void paintEdge(RgbPixels& shown, const PixelRect& laid, const PixelRect& inside) {
    constexpr std::uint8_t kEdge = 0xCC;
    for (long row = laid.y; row < laid.y + laid.height; ++row) {
        std::uint8_t* line = shown.row(row);
        if (row < inside.y || row >= inside.y + inside.height || inside.width <= 0) {
            std::memset(line + laid.x * 3, kEdge, static_cast<std::size_t>(laid.width * 3));
            continue;
        }
        std::memset(line + laid.x * 3, kEdge, static_cast<std::size_t>((inside.x - laid.x) * 3));
        const long after = inside.x + inside.width;
        std::memset(line + after * 3, kEdge,
                    static_cast<std::size_t>((laid.x + laid.width - after) * 3));
    }
}

// The places of the pane to code again when the cut moves from `before` to
// `now`: the blocks under the cut now, and those it covered before and no
// longer does, which show the darkened picture again. No block twice.
std::vector<PixelRect> placesToRecode(const PixelRect& now, const PixelRect& before, long width,
                                      long height) {
    const PixelRect a = jpegBlockAligned(now, width, height, kCropPaneQuality);
    const PixelRect b = jpegBlockAligned(before, width, height, kCropPaneQuality);
    std::vector<PixelRect> places;
    if (a.width > 0)
        places.push_back(a);
    if (b.width <= 0)
        return places;
    const long top = std::max(a.y, b.y), bottom = std::min(a.y + a.height, b.y + b.height);
    const long left = std::max(a.x, b.x), right = std::min(a.x + a.width, b.x + b.width);
    if (a.width <= 0 || top >= bottom || left >= right) {
        places.push_back(b);
        return places;
    }
    auto add = [&](long x0, long y0, long x1, long y1) {
        if (x1 > x0 && y1 > y0)
            places.push_back({x0, y0, x1 - x0, y1 - y0});
    };
    add(b.x, b.y, b.x + b.width, top);
    add(b.x, bottom, b.x + b.width, b.y + b.height);
    add(b.x, top, left, bottom);
    add(right, top, b.x + b.width, bottom);
    return places;
}

}  // namespace

std::optional<CropPreviewPicture> renderCropPreview(const std::string& path,
                                                    const CropPreviewOutput& output,
                                                    CropPreviewSources& sources) {
    CropPreviewSources::Source& source = sources.read(path);
    const bool rowsOnly = !source.picture && !source.opaque.empty();
    if (!rowsOnly && cropRefuses(source.picture.get(), path))
        return std::nullopt;
    const RgbPixels& backdrop = sources.backdrop(source);
    if (backdrop.empty())
        return std::nullopt;

    CropPreviewPicture p;
    p.path = path;
    p.readNumber = source.readNumber;
    p.originalWidth = backdrop.width;
    p.originalHeight = backdrop.height;
    const CropSettings& s = output.settings;
    const bool converted = output.saveToFolder && !output.keepFormat;
    const bool fromRows = !source.opaque.empty() && !(converted && !s.toJpg() && s.png8);
    RgbPixels cut;
    if (fromRows) {
        // Without transparency there is nothing to lay on white or on the
        // checker: the cut is the kept rows of the picture read before.
        const CropRect kept = computeCropRect(s, p.originalWidth, p.originalHeight);
        p.x = std::clamp(kept.x, 0L, p.originalWidth - 1);
        p.y = std::clamp(kept.y, 0L, p.originalHeight - 1);
        p.croppedWidth = std::clamp(kept.width, 1L, p.originalWidth - p.x);
        p.croppedHeight = std::clamp(kept.height, 1L, p.originalHeight - p.y);
    } else {
        // The cut works on a copy; the library shares the pixels until one
        // side changes them.
        CropRect kept;
        MagickWand* opened = sources.picture(source);
        MagickWandPtr cropped = cropOpenedPicture(
            opened ? MagickWandPtr(CloneMagickWand(opened)) : nullptr, path, s, &kept);
        if (!cropped)
            return std::nullopt;
        p.croppedWidth = static_cast<long>(MagickGetImageWidth(cropped.get()));
        p.croppedHeight = static_cast<long>(MagickGetImageHeight(cropped.get()));
        p.x = kept.x;
        p.y = kept.y;
        cut = simulatedOutput(std::move(cropped), output, p.png8Failed);
        if (cut.empty())
            return std::nullopt;
    }

    // The last preview's picture is changed back where its cut lay, rather
    // than the darkened picture copied whole again.
    RgbPixels shown = std::move(source.composite);
    source.composite = {};
    if (shown.width == backdrop.width && shown.height == backdrop.height) {
        copyPlace(backdrop, source.compositeLaid, shown, source.compositeLaid.x,
                  source.compositeLaid.y);
    } else {
        shown = backdrop;
    }
    source.compositeLaid = {};

    // The edge shows where something was cut off beside it, and only there.
    // It lies at (x, y), so the cut itself starts one pixel further in; what
    // falls outside the picture is left off.
    const long edgeX = p.croppedWidth + 2 < p.originalWidth ? 1 : 0;
    const long edgeY = p.croppedHeight + 2 < p.originalHeight ? 1 : 0;
    p.laid = clipped({p.x, p.y, p.croppedWidth + 2 * edgeX, p.croppedHeight + 2 * edgeY},
                     shown.width, shown.height);
    const PixelRect inside = clipped({p.x + edgeX, p.y + edgeY, p.croppedWidth, p.croppedHeight},
                                     shown.width, shown.height);
    paintEdge(shown, p.laid, inside);
    if (inside.width > 0 && inside.height > 0) {
        std::string error;
        if (!fromRows) {
            copyPlace(cut, {0, 0, inside.width, inside.height}, shown, inside.x, inside.y);
        } else if (!(converted && s.toJpg()) ||
                   !jpegRoundTripPart(source.opaque, {p.x, p.y, p.croppedWidth, p.croppedHeight},
                                      s.quality, shown, inside.x, inside.y, error)) {
            copyPlace(source.opaque, {p.x, p.y, inside.width, inside.height}, shown, inside.x,
                      inside.y);
        }
    }
    p.picture = std::move(shown);
    return p;
}

std::optional<ScreenPixels> cropPreviewPane(CropPreviewPicture& made, CropPreviewSources& sources,
                                            std::string& error) {
    CropPreviewSources::Source* source = sources.sourceOf(made);
    const long width = made.picture.width, height = made.picture.height;
    std::optional<ScreenPixels> shown;
    if (source && source->pane.width == width && source->pane.height == height) {
        bool done = true;
        for (const PixelRect& place : placesToRecode(made.laid, source->paneLaid, width, height))
            done = done &&
                   jpegRoundTripRegion(made.picture, place, kCropPaneQuality, source->pane, error);
        if (done) {
            source->paneLaid = made.laid;
            shown.emplace();
            shown->width = width;
            shown->height = height;
            shown->bytes = sources.spareRows()->take();
            shown->bytes.assign(source->pane.bytes.begin(), source->pane.bytes.end());
        } else {
            source->pane = {};
        }
    }
    if (!shown && source) {
        // Made in the kept pane's memory, then copied for the caller.
        ScreenPixels& pane = source->pane;
        pane.width = width;
        pane.height = height;
        pane.bytes.resize(static_cast<std::size_t>(width * height * 4));
        if (jpegRoundTripRegion(made.picture, {0, 0, width, height}, kCropPaneQuality, pane,
                                error)) {
            source->paneLaid = made.laid;
            shown.emplace();
            shown->width = width;
            shown->height = height;
            shown->bytes = sources.spareRows()->take();
            shown->bytes.assign(pane.bytes.begin(), pane.bytes.end());
        } else {
            pane = {};
        }
    } else if (!shown) {
        shown = jpegRoundTripForScreen(made.picture, kCropPaneQuality, error);
    }
    if (source) {
        source->composite = std::move(made.picture);
        source->compositeLaid = made.laid;
        made.picture = {};
    }
    return shown;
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
