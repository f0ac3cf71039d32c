#include "tools/tool_output.h"

#include <cerrno>
#include <cstring>

#include "batch/batch_run.h"
#include "batch/png8.h"
#include "services/ascii_text.h"
#include "services/atomic_file.h"
#include "services/user_channel.h"
#include "tools/tool_texts.h"

namespace rz {

std::string toolQualityLabel(int quality) {
    if (quality >= 90)
        return formatText("%d(高)", quality);
    if (quality >= 60)
        return formatText("%d(中)", quality);
    return formatText("%d(低)", quality);
}

MagickWandPtr firstImageOnly(MagickWandPtr wand) {
    if (!wand || MagickGetNumberImages(wand.get()) < 2) {
        if (wand)
            MagickSetIteratorIndex(wand.get(), 0);
        return wand;
    }
    MagickSetIteratorIndex(wand.get(), 0);
    MagickWandPtr first(MagickGetImage(wand.get()));
    return first ? std::move(first) : std::move(wand);
}

std::string pictureFormatName(MagickWand* wand) {
    MagickTextPtr format(MagickGetImageFormat(wand));
    return format ? std::string(format.get()) : std::string();
}

bool hasAlpha(MagickWand* wand) {
    return MagickGetImageAlphaChannel(wand) == MagickTrue;
}

void layOnWhite(MagickWand* wand, bool alphaOff) {
    PixelWandPtr white = newPixelWand();
    PixelSetColor(white.get(), "#ffffff");
    MagickSetImageBackgroundColor(wand, white.get());
    if (hasAlpha(wand)) {
        // Blending onto the background in place gives the pixels of extending
        // the picture over a white canvas in one pass, without a second copy of
        // the picture; the alpha channel stays on (opaque) either way. The
        // extent also dropped the Photoshop resources (their clipping paths
        // belong to the old canvas), so they go here too.
        MagickSetImageAlphaChannel(wand, RemoveAlphaChannel);
        MagickProfileImage(wand, "8bim", nullptr, 0);
    } else {
        // Without an alpha channel in use, blending would bring back whatever
        // the switched-off channel still holds.
        MagickExtentImage(wand, MagickGetImageWidth(wand), MagickGetImageHeight(wand), 0, 0);
    }
    if (alphaOff)
        MagickSetImageAlphaChannel(wand, DeactivateAlphaChannel);
}

namespace {

// The picture encoded in its set format. PNG is compressed at zlib level 5
// with the library's adaptive row filters: on photographs the library's default
// (level 7) spends about three times the time for files within about 1% of the
// size, and that time is most of a conversion to PNG.
MagickBlobPtr encodePicture(MagickWand* wand, size_t& length) {
    MagickSetOption(wand, "png:compression-level", "5");
    length = 0;
    return MagickBlobPtr(MagickGetImageBlob(wand, &length));
}

}  // namespace

std::optional<std::string> writePictureFile(MagickWand* wand, const std::string& path) {
    // Through a blob: the library's own writer would read "%d" in a user's file
    // name as a frame number.
    size_t length = 0;
    MagickBlobPtr blob = encodePicture(wand, length);
    if (!blob || length == 0) {
        std::string reason = takeMagickException(wand);
        return formatText(kLibraryWriteFailedText, reason.c_str(), path.c_str());
    }
    std::string error;
    if (writeFileAtomically(path, {reinterpret_cast<const char*>(blob.get()), length}, &error))
        return std::nullopt;
    return formatText(kLibraryWriteFailedText, error.c_str(), path.c_str());
}

SourceReplace replaceToolSource(MagickWand* wand, const std::string& path,
                                const std::optional<FileIdentity>& read, std::string& failureText) {
    if (isWriteProtected(path)) {
        logInfo(writeProtectedSourceText(path));
        return SourceReplace::LeftAlone;
    }
    size_t length = 0;
    MagickBlobPtr blob = encodePicture(wand, length);
    if (!blob || length == 0) {
        failureText =
            formatText(kLibraryWriteFailedText, takeMagickException(wand).c_str(), path.c_str());
        return SourceReplace::Failed;
    }
    PendingFile file;
    int err = 0;
    if (file.open(path, err) &&
        file.write({reinterpret_cast<const char*>(blob.get()), length}, err) &&
        file.replace(path, err, read, true))
        return SourceReplace::Replaced;
    if (err == ESTALE) {
        logInfo("图片处理后保存时, 原图在处理期间被其他程序修改, 没有覆盖:\r\n" + path);
        return SourceReplace::LeftAlone;
    }
    if (err == EACCES && isWriteProtected(path)) {
        logInfo(writeProtectedSourceText(path));
        return SourceReplace::LeftAlone;
    }
    failureText = formatText(kLibraryWriteFailedText, std::strerror(err), path.c_str());
    return SourceReplace::Failed;
}

std::optional<std::string> writeToolPng8(MagickWand* wand, int colours, const std::string& path) {
    if (writePng8File(wand, static_cast<unsigned>(colours), path))
        return std::nullopt;
    return formatText(kPng8WriteFailedText, path.c_str());
}

}  // namespace rz
