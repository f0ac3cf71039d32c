#include "services/picture_deadline.h"

#include <cstdlib>
#include <memory>

#include <magick/MagickCore.h>

namespace rz {

std::chrono::milliseconds pictureTimeLimit() {
    std::unique_ptr<char, decltype(&RelinquishMagickMemory)> value(
        GetPolicyValue("picture-time-limit"), &RelinquishMagickMemory);
    if (value) {
        char* end = nullptr;
        const double seconds = std::strtod(value.get(), &end);
        if (end != value.get() && seconds > 0)
            return std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
    }
    return kDefaultPictureTimeLimit;
}

PictureDeadline::PictureDeadline(std::chrono::milliseconds limit, std::stop_token cancel)
    : end_(std::chrono::steady_clock::now() + limit), cancel_(std::move(cancel)) {}

namespace {

// The wand's own setting reaches pictures it reads later; pictures it already
// holds carry their own, which the library copies into every picture an
// operation makes from them.
void setMonitor(MagickWand* wand, MagickProgressMonitor monitor, void* data) {
    MagickSetProgressMonitor(wand, monitor, data);
    // Asking an empty wand for its picture records an error on it, which the
    // read that follows would take for its own.
    Image* current = MagickGetNumberImages(wand) > 0 ? GetImageFromMagickWand(wand) : nullptr;
    for (Image* image = current ? GetFirstImageInList(current) : nullptr; image != nullptr;
         image = GetNextImageInList(image))
        SetImageProgressMonitor(image, monitor, data);
}

}  // namespace

void PictureDeadline::watch(MagickWand* wand) {
    setMonitor(wand, &PictureDeadline::onProgress, this);
}

void PictureDeadline::watch(ImageInfo* info) {
    SetImageInfoProgressMonitor(info, &PictureDeadline::onProgress, this);
}

void PictureDeadline::release(MagickWand* wand) {
    setMonitor(wand, nullptr, nullptr);
}

bool PictureDeadline::expired() const {
    if (!expired_.load(std::memory_order_relaxed) &&
        (std::chrono::steady_clock::now() >= end_ || cancel_.stop_requested()))
        expired_.store(true, std::memory_order_relaxed);
    return expired_.load(std::memory_order_relaxed);
}

MagickBooleanType PictureDeadline::onProgress(const char*, MagickOffsetType, MagickSizeType,
                                              void* self) {
    // Called from the library's own threads as well.
    return static_cast<PictureDeadline*>(self)->expired() ? MagickFalse : MagickTrue;
}

}  // namespace rz
