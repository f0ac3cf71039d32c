#include "services/picture_reading.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "services/picture_guard.h"
#include "services/png_reading.h"

namespace rz {
namespace {
std::optional<PictureReadPlan> planOrRefusal(const std::string& path, PictureRead& read);
PictureRead readPlanned(const PictureReadPlan& plan, long atLeastWidth, long atLeastHeight,
                        PictureDeadline* deadline);
}  // namespace

MagickWandPtr openPicture(const std::string& path) {
    return readPicture(path).picture;
}

MagickWandPtr openPictureAtLeast(const std::string& path, long minimumWidth, long minimumHeight) {
    return readPicture(path, minimumWidth, minimumHeight).picture;
}

PictureRead readPicture(const std::string& path, long atLeastWidth, long atLeastHeight,
                        PictureDeadline* deadline) {
    PictureRead read;
    const std::optional<PictureReadPlan> planned = planOrRefusal(path, read);
    if (!planned)
        return read;
    const PictureReadPlan& plan = *planned;
    // PNGs are decoded outside the library's PNG lock, so workers read them side
    // by side; whatever that reader declines the library reads as before.
    if (!plan.skipMetadata) {
        OwnPngRead own = readPngPicture(path, plan.libraryName, deadline);
        if (own.timedOut) {
            read.reason = kTimeoutText;
            return read;
        }
        if (own.picture) {
            applyReadPlan(own.picture.get(), plan);
            if (deadline)
                deadline->watch(own.picture.get());
            dropOversizedText(own.picture.get());
            read.picture = std::move(own.picture);
            return read;
        }
    }
    return readPlanned(plan, atLeastWidth, atLeastHeight, deadline);
}

PictureRead readPictureWithLibrary(const std::string& path, long atLeastWidth, long atLeastHeight,
                                   PictureDeadline* deadline) {
    PictureRead read;
    const std::optional<PictureReadPlan> plan = planOrRefusal(path, read);
    if (!plan)
        return read;
    return readPlanned(*plan, atLeastWidth, atLeastHeight, deadline);
}

namespace {

// The plan for reading `path`; nothing when the library cannot be given the
// name, or when the checks refuse the file (`read` then says why).
std::optional<PictureReadPlan> planOrRefusal(const std::string& path, PictureRead& read) {
    auto libraryPath = toLibraryPath(path);
    if (!libraryPath)
        return std::nullopt;
    PictureReadPlan plan = planPictureRead(path, *libraryPath);
    if (!plan.refusal.empty()) {
        read.reason = plan.refusal;
        return std::nullopt;
    }
    return plan;
}

// The library's read of a file that passed the checks of `plan`.
PictureRead readPlanned(const PictureReadPlan& plan, long atLeastWidth, long atLeastHeight,
                        PictureDeadline* deadline) {
    PictureRead read;
    MagickWandPtr wand = newMagickWand();
    applyReadPlan(wand.get(), plan);
    if (atLeastWidth > 0 && atLeastHeight > 0) {
        // The decoder divides by the smaller of the two whole ratios stored / asked
        // and rounds its output sides up, so each side ends at least as asked.
        const std::string size = std::to_string(atLeastWidth) + "x" + std::to_string(atLeastHeight);
        MagickSetOption(wand.get(), "jpeg:size", size.c_str());
    }
    if (deadline)
        deadline->watch(wand.get());
    const bool returned = MagickReadImage(wand.get(), plan.libraryName.c_str()) == MagickTrue;
    if (deadline && deadline->expired()) {
        read.reason = kTimeoutText;
        return read;
    }
    // A reader may hand back a picture after recording an error (a tile it could
    // not decode, a palette index out of range): its pixels are whatever the
    // memory held, so it counts as not read.
    LibraryProblem problem = takeLibraryProblem(wand.get());
    if (!returned || problem.isError() || MagickGetNumberImages(wand.get()) == 0) {
        read.reason = std::move(problem.reason);
        return read;
    }
    if (problem.severity == CorruptImageWarning) {
        read.damaged = true;
        read.reason = std::move(problem.reason);
    }
    dropOversizedText(wand.get());
    read.picture = std::move(wand);
    return read;
}

}  // namespace

std::optional<JpegHeader> readJpegHeader(const std::string& path) {
    auto libraryPath = toLibraryPath(path);
    if (!libraryPath)
        return std::nullopt;
    {
        // Only a JPEG has a reduced decode; other formats are not asked at all.
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                             &std::fclose);
        unsigned char magic[2] = {0, 0};
        if (!file || std::fread(magic, 1, 2, file.get()) != 2 || magic[0] != 0xFF ||
            magic[1] != 0xD8)
            return std::nullopt;
    }
    // The header read honours the checks made before decoding as well: a header
    // past the limits, or metadata in absurd numbers of pieces, costs nothing.
    const PictureReadPlan plan = planPictureRead(path, *libraryPath);
    if (!plan.refusal.empty())
        return std::nullopt;
    MagickWandPtr wand = newMagickWand();
    applyReadPlan(wand.get(), plan);
    // Explicitly the JPEG reader: the signature was checked above.
    const std::string name = "JPEG:" + plan.libraryName;
    if (MagickPingImage(wand.get(), name.c_str()) != MagickTrue)
        return std::nullopt;
    JpegHeader header;
    header.width = static_cast<long>(MagickGetImageWidth(wand.get()));
    header.height = static_cast<long>(MagickGetImageHeight(wand.get()));
    header.orientation = MagickGetImageOrientation(wand.get());
    if (header.width <= 0 || header.height <= 0)
        return std::nullopt;
    return header;
}

void storedPictureSize(MagickWand* wand, long& width, long& height) {
    const Image* image = GetImageFromMagickWand(wand);
    width = static_cast<long>(image->magick_columns ? image->magick_columns : image->columns);
    height = static_cast<long>(image->magick_rows ? image->magick_rows : image->rows);
}

bool isSingleFrame(MagickWand* wand) {
    MagickTextPtr format(MagickGetImageFormat(wand));
    if (format && (std::strcmp(format.get(), "GIF") == 0 || std::strcmp(format.get(), "WEBP") == 0))
        return MagickGetNumberImages(wand) < 2;
    return true;
}

bool checkPictureFile(const std::string& path) {
    MagickWandPtr wand = openPicture(path);
    return wand && isSingleFrame(wand.get());
}

}  // namespace rz
