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

}  // namespace rz
