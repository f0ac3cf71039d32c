#include "services/magick_handles.h"

namespace rz {

std::string takeMagickException(MagickWand* wand) {
    if (!wand)
        return {};
    ExceptionType severity = UndefinedException;
    MagickTextPtr text(MagickGetException(wand, &severity));
    MagickClearException(wand);
    return text ? std::string(text.get()) : std::string();
}

namespace {

// "Invalid strip byte count 0, strip 0. `TIFFFillStrip' @ error/tiff.c/TIFFErrors/603"
// becomes "Invalid strip byte count 0, strip 0.": the place in the library's
// source means nothing to a user, and the file or function it names is either
// in the log line already or a name only its developers know.
std::string userReason(const char* reason, const char* description) {
    std::string text = reason ? reason : "";
    if (description && *description)
        text += std::string(text.empty() ? "" : " (") + description + (text.empty() ? "" : ")");
    if (auto at = text.find(" @ "); at != std::string::npos)
        text.erase(at);
    if (!text.empty() && text.back() == '\'') {
        if (auto open = text.rfind(" `"); open != std::string::npos)
            text.erase(open);
    }
    return text;
}

void keepWorse(LibraryProblem& worst, ExceptionType severity, const char* reason,
               const char* description) {
    if (severity <= worst.severity)
        return;
    worst.severity = severity;
    worst.reason = userReason(reason, description);
}

}  // namespace

LibraryProblem takeLibraryProblem(MagickWand* wand) {
    LibraryProblem worst;
    if (!wand)
        return worst;
    ExceptionType severity = MagickGetExceptionType(wand);
    if (severity != UndefinedException) {
        MagickTextPtr text(MagickGetException(wand, &severity));
        keepWorse(worst, severity, text ? text.get() : "", nullptr);
        MagickClearException(wand);
    }
    Image* current = GetImageFromMagickWand(wand);
    for (Image* image = current ? GetFirstImageInList(current) : nullptr; image;
         image = GetNextImageInList(image)) {
        keepWorse(worst, image->exception.severity, image->exception.reason,
                  image->exception.description);
        ClearMagickException(&image->exception);
    }
    return worst;
}

}  // namespace rz
