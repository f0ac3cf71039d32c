#pragma once
// Owners for every handle of the image library. A function that creates a wand
// holds it in one of these; an early return never leaks and no success path calls
// a Destroy function by hand.

#include <wand/MagickWand.h>

#include <memory>
#include <string>

namespace rz {

struct MagickWandDeleter {
    void operator()(MagickWand* w) const {
        if (w)
            DestroyMagickWand(w);
    }
};
struct DrawingWandDeleter {
    void operator()(DrawingWand* w) const {
        if (w)
            DestroyDrawingWand(w);
    }
};
struct PixelWandDeleter {
    void operator()(PixelWand* w) const {
        if (w)
            DestroyPixelWand(w);
    }
};
// Blobs, texts and arrays handed out by the library.
struct MagickMemoryDeleter {
    void operator()(void* p) const {
        if (p)
            MagickRelinquishMemory(p);
    }
};

// Handles of the library's core, for code that works below the wands.
struct ImageDeleter {
    void operator()(Image* image) const {
        if (image)
            DestroyImageList(image);
    }
};
struct ImageInfoDeleter {
    void operator()(ImageInfo* info) const {
        if (info)
            DestroyImageInfo(info);
    }
};
struct ExceptionDeleter {
    void operator()(ExceptionInfo* e) const {
        if (e)
            DestroyExceptionInfo(e);
    }
};
struct QuantumInfoDeleter {
    void operator()(QuantumInfo* q) const {
        if (q)
            DestroyQuantumInfo(q);
    }
};

using MagickWandPtr = std::unique_ptr<MagickWand, MagickWandDeleter>;
using DrawingWandPtr = std::unique_ptr<DrawingWand, DrawingWandDeleter>;
using PixelWandPtr = std::unique_ptr<PixelWand, PixelWandDeleter>;
using MagickBlobPtr = std::unique_ptr<unsigned char, MagickMemoryDeleter>;
using MagickTextPtr = std::unique_ptr<char, MagickMemoryDeleter>;
using ImagePtr = std::unique_ptr<Image, ImageDeleter>;
using ImageInfoPtr = std::unique_ptr<ImageInfo, ImageInfoDeleter>;
using ExceptionPtr = std::unique_ptr<ExceptionInfo, ExceptionDeleter>;
using QuantumInfoPtr = std::unique_ptr<QuantumInfo, QuantumInfoDeleter>;

// Every wand leaves the PNG modification-time chunk out: the library fills it
// through gmtime(), whose shared buffer two workers writing PNGs at once
// overwrite, and without it a PNG result depends only on its pixels.
inline MagickWandPtr newMagickWand() {
    MagickWandPtr wand(NewMagickWand());
    if (wand)
        MagickSetOption(wand.get(), "png:exclude-chunk", "tIME");
    return wand;
}
inline DrawingWandPtr newDrawingWand() {
    return DrawingWandPtr(NewDrawingWand());
}
inline PixelWandPtr newPixelWand() {
    return PixelWandPtr(NewPixelWand());
}

// The wand's pending exception text (empty when there is none); clears it.
std::string takeMagickException(MagickWand* wand);

// The most severe problem the library recorded for a wand: on the wand itself
// or on one of its pictures (a decoder's warnings land on the picture). The
// reason is the library's own text without the source location it appends.
struct LibraryProblem {
    ExceptionType severity = UndefinedException;
    std::string reason;
    bool isError() const { return severity >= ErrorException; }
};
// Takes the problem and clears it, so the next call reports only what follows.
LibraryProblem takeLibraryProblem(MagickWand* wand);

}  // namespace rz
