#include "core/pipeline/process_picture.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include "core/pipeline/border.h"
#include "core/pipeline/colour_space.h"
#include "core/pipeline/jpeg_output.h"
#include "core/pipeline/picture_overlay.h"
#include "core/pipeline/place_overlay.h"
#include "core/pipeline/quarter_turn.h"
#include "core/pipeline/reduced_decode.h"
#include "core/pipeline/resize.h"
#include "core/pipeline/resolution.h"
#include "core/pipeline/text_watermark.h"
#include "services/atomic_file.h"
#include "services/picture_reading.h"
#include "services/user_channel.h"

namespace rz {
namespace {

std::string formatOf(MagickWand* picture) {
    MagickTextPtr format(MagickGetImageFormat(picture));
    return format ? std::string(format.get()) : std::string();
}

// Phones store pictures sideways with an EXIF orientation that tells viewers to
// turn them. Everything after reading (watermark corners, the side the resize
// sets, the list's own turns) works on the picture as the user sees it, and the
// orientation tag is reset so no viewer turns the result a second time.
void turnUpright(MagickWand* picture) {
    OrientationType o = MagickGetImageOrientation(picture);
    if (o == UndefinedOrientation || o == TopLeftOrientation)
        return;
    // The three turns cameras record; mirrored orientations are the library's.
    const int quarters = o == RightTopOrientation      ? 1
                         : o == BottomRightOrientation ? 2
                         : o == LeftBottomOrientation  ? 3
                                                       : 0;
    if (quarters == 0 || !quarterTurn(picture, quarters))
        MagickAutoOrientImage(picture);
    MagickSetImageOrientation(picture, TopLeftOrientation);
}

bool transposes(OrientationType o) {
    return o == LeftTopOrientation || o == RightTopOrientation || o == RightBottomOrientation ||
           o == LeftBottomOrientation;
}

// The resize by pixels of this run, when one is asked for and nothing before it
// depends on the decoded size (a DPI resample does).
std::optional<PixelResize> pixelResizeOf(const ProcessingSettings& s) {
    if (!s.bSize || s.zoomUnit != 0)
        return std::nullopt;
    const std::optional<ResizeDirection> direction = resizeDirectionOf(s.zoomType);
    if (!direction)
        return std::nullopt;
    return PixelResize{*direction, resizeSideOf(s.sizeType), s.sizeValue, s.bZoomSameScale != 0};
}

// The JPEG decoder's reduced scale for this picture, when it gives the same
// result as a full decode followed by the resize.
std::optional<PixelSize> reducedDecodeFor(const std::string& source, const ProcessingSettings& s,
                                          int angle) {
    const std::optional<PixelResize> resize = pixelResizeOf(s);
    if (!resize || resize->direction == ResizeDirection::EnlargeOnly)
        return std::nullopt;
    if (s.bDpi && s.bDpiResample && s.dpi != -1)
        return std::nullopt;
    if (angle % 90 != 0)
        return std::nullopt;
    const std::optional<JpegHeader> header = readJpegHeader(source);
    if (!header)
        return std::nullopt;
    const bool swapped = transposes(header->orientation) != (angle % 180 == 90);
    return reducedDecodeSize({header->width, header->height}, swapped, *resize);
}

void flattenAlpha(MagickWand* picture, const std::string& format) {
    const bool bmp = format == "BMP" || format == "BMP3" || format == "BMP2";
    if (bmp)
        MagickSetImageAlphaChannel(picture, DeactivateAlphaChannel);
    if (MagickGetImageAlphaChannel(picture) != MagickTrue)
        return;
    if (format != "PNG" && format != "PSD") {
        PixelWandPtr white = newPixelWand();
        PixelSetColor(white.get(), "#FFFFFF");
        MagickSetImageBackgroundColor(picture, white.get());
    }
    MagickSetImageAlphaChannel(picture, bmp ? DeactivateAlphaChannel : RemoveAlphaChannel);
}

void removeMetadata(MagickWand* picture) {
    size_t length = 0;
    MagickBlobPtr exif(MagickRemoveImageProfile(picture, "exif", &length));
    MagickBlobPtr xmp(MagickRemoveImageProfile(picture, "xmp", &length));
}

void adjust(MagickWand* picture, const ProcessingSettings& s) {
    if (s.bLight && s.lightValue != 0)
        MagickBrightnessContrastImage(picture, s.lightValue, 0);
    if (s.bContrast && s.contrastValue != 0)
        MagickBrightnessContrastImage(picture, 0, s.contrastValue);
    if (s.bClearly && s.clearlyValue != 0) {
        const double v = s.clearlyValue / 10.0;
        if (v > 0) {
            MagickSharpenImage(picture, v, v);
        } else {
            MagickGaussianBlurImage(picture, -v, -v);
        }
    }
}

void makeColourForOverlay(MagickWand* picture) {
    if (MagickGetImageColorspace(picture) == GRAYColorspace) {
        MagickTransformImageColorspace(picture, sRGBColorspace);
        // The transform keeps the picture's grey type, which the JPEG writer
        // trusts over the pixels: the watermark's colour would be written grey.
        MagickSetImageType(picture, TrueColorType);
    }
}

// The library's reason on a line of its own, when it gave one.
std::string reasonLine(const std::string& reason) {
    return reason.empty() ? std::string() : "\r\n" + reason;
}

void logWriteFailure(const std::string& reason, const std::string& source,
                     const std::string& output) {
    logInfo("图片处理后保存失败：\r\n" + reason + "\r\n源图片：" + source + "\r\n保存到：" +
            output);
}

}  // namespace

std::string damagedPictureText(const std::string& source, const std::string& reason) {
    return "图片已损坏，已按读出的部分处理:\r\n" + source + reasonLine(reason);
}

std::string processingFailedText(const std::string& source, const std::string& reason) {
    return "图片处理失败:\r\n" + source + reasonLine(reason);
}

std::string damagedOriginalKeptText(const std::string& source, const std::string& reason) {
    return "图片已损坏，未覆盖原图:\r\n" + source + reasonLine(reason);
}

PipelineContext pipelineContextFor(const ProcessingSetup& setup) {
    PipelineContext c;
    c.settings = setup.settings;
    c.pictureOverlay = setup.pictureOverlay;
    c.text = setup.text;
    c.profiles = setup.profiles;
    c.srgbReference = setup.profiles.srgb;
    if (!c.srgbReference) {
        std::string tried;
        c.srgbReference = loadIccProfileNamed("sRGB.icc", tried);
    }
    c.screenDpi = setup.screenDpi;
    c.pictureTimeLimit = pictureTimeLimit();
    return c;
}

PipelineContext workerCopy(const PipelineContext& context) {
    PipelineContext copy = context;
    if (context.pictureOverlay)
        copy.pictureOverlay.reset(CloneMagickWand(context.pictureOverlay.get()),
                                  MagickWandDeleter());
    if (context.text.overlay)
        copy.text.overlay.reset(CloneMagickWand(context.text.overlay.get()), MagickWandDeleter());
    if (context.text.drawing)
        copy.text.drawing.reset(CloneDrawingWand(context.text.drawing.get()), DrawingWandDeleter());
    return copy;
}

ProcessedPicture processPicture(const PipelineContext& context, const std::string& source,
                                const std::string& output, int flip, int angle) {
    const ProcessingSettings& s = context.settings;
    ProcessedPicture result;

    // Read, refuse animations, first image of layered files.
    // The deadline starts before decoding: a file built to be slow to decode
    // is abandoned like one slow to process. What the library hands back after
    // the deadline is not a result.
    PictureDeadline deadline(context.pictureTimeLimit, context.cancel);
    auto timedOut = [&] {
        if (!deadline.expired())
            return false;
        if (!deadline.cancelled())
            logInfo(std::string(kTimeoutText) + ":\r\n" + source);
        return true;
    };
    const std::optional<PixelSize> reduced = reducedDecodeFor(source, s, angle);
    PictureRead read = reduced ? readPicture(source, reduced->width, reduced->height, &deadline)
                               : readPicture(source, 0, 0, &deadline);
    if (read.picture && reduced &&
        (static_cast<long>(MagickGetImageWidth(read.picture.get())) < reduced->width ||
         static_cast<long>(MagickGetImageHeight(read.picture.get())) < reduced->height)) {
        // The file changed after its header was read: decode what is there now.
        read = readPicture(source, 0, 0, &deadline);
    }
    if (timedOut())
        return result;
    if (!read.picture) {
        logInfo("图片读取失败:\r\n" + source + reasonLine(read.reason));
        return result;
    }
    MagickWandPtr picture = std::move(read.picture);
    deadline.watch(picture.get());
    // Every step's library calls record a refusal on the picture (a size past
    // the limits, a cache that cannot be had); a picture a step refused is not
    // written as if it had been done.
    auto refused = [&] {
        LibraryProblem problem = takeLibraryProblem(picture.get());
        if (!problem.isError())
            return false;
        if (!timedOut())
            logInfo(processingFailedText(source, problem.reason));
        return true;
    };
    if (!isSingleFrame(picture.get())) {
        logInfo("这是一个不受支持的图片格式:\r\n" + source);
        return result;
    }
    if (read.damaged) {
        result.damage = read.reason;
        if (!output.empty() && output != kPreviewOutputPath)
            logInfo(damagedPictureText(source, read.reason));
    }
    const std::string format = formatOf(picture.get());
    if (format == "PSD" || format == "TIFF")
        MagickResetIterator(picture.get());
    const bool jpegSource = format == "JPEG";
    const int sourceQuality = static_cast<int>(MagickGetImageCompressionQuality(picture.get()));
    PixelSize fullSize;
    storedPictureSize(picture.get(), fullSize.width, fullSize.height);
    const bool decodedSmaller =
        fullSize.width != static_cast<long>(MagickGetImageWidth(picture.get())) ||
        fullSize.height != static_cast<long>(MagickGetImageHeight(picture.get()));
    if (transposes(MagickGetImageOrientation(picture.get())))
        std::swap(fullSize.width, fullSize.height);
    turnUpright(picture.get());
    // HEIC and AVIF pictures come out of their decoder as YCbCr; every later
    // step (brightness, contrast, the overlays) means red, green and blue.
    if (MagickGetImageColorspace(picture.get()) == YCbCrColorspace)
        MagickTransformImageColorspace(picture.get(), sRGBColorspace);

    // Resolution kept for later, alpha, metadata, rebase of JPEG sources.
    const SourceResolution resolution = readResolution(picture.get());
    flattenAlpha(picture.get(), format);
    if (s.bRemovePhotoOtherInfo)
        removeMetadata(picture.get());
    if (jpegSource) {
        RebaseInputs in{s.bSYText != 0, s.bQuanlity != 0, s.quanlity, s.bSYImage != 0,
                        s.bBorder != 0};
        if (int q = rebaseQuality(in, sourceQuality)) {
            if (context.srgbReference)
                convertEmbeddedProfileToSrgb(picture.get(), *context.srgbReference,
                                             context.conversions.get());
            picture = rebaseJpeg(std::move(picture), q);
        }
    }

    if (refused())
        return result;

    // Resolution, the list's turn and mirror, resize, adjustments.
    applyResolution(picture.get(), resolution, s.bDpi != 0, s.dpi, s.bDpiResample != 0);
    if (angle > 0 || flip != 0) {
        PixelWandPtr unset = newPixelWand();
        MagickRotateImage(picture.get(), unset.get(), angle);
        if (flip != 0)
            MagickFlipImage(picture.get());
        if (angle % 180 == 90)
            std::swap(fullSize.width, fullSize.height);
    }
    if (s.bSize && s.zoomUnit == 1) {
        resizeByPercent(picture.get(), resizeSideOf(s.sizeType), s.fSizeValue,
                        s.bZoomSameScale != 0);
    } else if (const std::optional<PixelResize> r = pixelResizeOf(s)) {
        // A direction the record does not know allows no resize by pixels.
        if (decodedSmaller) {
            resizeByPixelsFrom(picture.get(), fullSize, r->direction, r->side, r->target,
                               r->keepRatio);
        } else {
            resizeByPixels(picture.get(), r->direction, r->side, r->target, r->keepRatio);
        }
    }
    adjust(picture.get(), s);
    if (refused())
        return result;

    // Encoding, colour space.
    setUpCompression(picture.get(), {s.bQuanlity != 0, s.qualityMode, s.quanlity, s.maxFileSize},
                     jpegSource);
    if (s.bColorspaceTo) {
        static const std::string none;
        convertColourSpace(picture.get(), colourSpaceFilterOf(s.fromColorspace),
                           targetColourSpaceOf(s.toColorspace), s.bUseSRGB_ICC != 0,
                           context.profiles.srgb ? *context.profiles.srgb : none,
                           context.profiles.cmykDefault ? *context.profiles.cmykDefault : none,
                           context.conversions.get());
    }

    if (refused())
        return result;

    // Picture watermark, text watermark, border, black and white.
    const bool decorated = (s.bSYImage && !s.sy_image.empty()) || s.bSYText || s.bBorder;
    ColorspaceType turnBackTo = UndefinedColorspace;
    if (decorated)
        enterDecorationSpace(picture.get(), turnBackTo);
    if (s.bSYImage && !s.sy_image.empty()) {
        makeColourForOverlay(picture.get());
        placeOverlay(picture.get(), context.pictureOverlay.get(), anchorOf(s.sy_image_w_direction),
                     s.sy_image_w_value, anchorOf(s.sy_image_h_direction), s.sy_image_h_value,
                     s.sy_image_tiled != 0, s.sy_image_tiled_spacing);
    }
    if (s.bSYText) {
        makeColourForOverlay(picture.get());
        applyTextWatermark(picture.get(), context);
    }
    if (s.bBorder)
        applyBorder(picture.get(), borderLocationOf(s.border_location), s.border_size,
                    s.border_padding, static_cast<std::uint32_t>(s.border_color), s.bSize != 0);
    leaveDecorationSpace(picture.get(), turnBackTo);
    if (s.bConvertBlackToWhite)
        MagickTransformImageColorspace(picture.get(), GRAYColorspace);

    // Output.
    if (refused() || timedOut())
        return result;
    PictureDeadline::release(picture.get());
    if (output == kPreviewOutputPath) {
        // The preview decodes the JPEG for the screen, which needs RGB; sRGB is what
        // the screen shows correctly.
        if (MagickGetImageColorspace(picture.get()) == CMYKColorspace)
            MagickTransformImageColorspace(picture.get(), sRGBColorspace);
        MagickSetImageFormat(picture.get(), "JPEG");
        result.outcome = ProcessOutcome::HandedBack;
        result.picture = std::move(picture);
        return result;
    }
    if (output.empty()) {
        result.outcome = ProcessOutcome::HandedBack;
        result.picture = std::move(picture);
        return result;
    }
    // Written through a blob: the library's own writer would read "%d" in a
    // user's file name as a frame-number pattern.
    MagickSetImageFormat(picture.get(), "JPEG");
    size_t length = 0;
    MagickBlobPtr blob(MagickGetImageBlob(picture.get(), &length));
    if (!blob || length == 0) {
        logWriteFailure(takeMagickException(picture.get()), source, output);
        return result;
    }
    std::string error;
    if (!writeFileAtomically(
            output, std::string_view(reinterpret_cast<const char*>(blob.get()), length), &error)) {
        logWriteFailure(error, source, output);
        return result;
    }
    result.outcome = ProcessOutcome::Written;
    return result;
}

std::string writeNewResult(MagickWand* picture, const std::string& source,
                           const ResultNames& names) {
    // Written through a blob: the library's own writer would read "%d" in a
    // user's file name as a frame-number pattern.
    MagickSetImageFormat(picture, "JPEG");
    size_t length = 0;
    MagickBlobPtr blob(MagickGetImageBlob(picture, &length));
    const std::string first = names(0);
    if (!blob || length == 0) {
        logWriteFailure(takeMagickException(picture), source, first);
        return {};
    }
    PendingFile file;
    int err = 0;
    if (!file.open(first, err) ||
        !file.write(std::string_view(reinterpret_cast<const char*>(blob.get()), length), err)) {
        logWriteFailure(std::strerror(err), source, first);
        return {};
    }
    std::string name = first;
    for (int attempt = 1; !name.empty(); ++attempt) {
        // A new result beside the user's pictures, not in place of one: its
        // bytes are on disk before it has a name, and a name lost in a crash
        // costs only a second run of this picture.
        if (file.createAs(name, err, false))
            return name;
        if (err != EEXIST)
            break;
        name = names(attempt);
    }
    logWriteFailure(std::strerror(err), source, name.empty() ? first : name);
    return {};
}

}  // namespace rz
