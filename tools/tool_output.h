#pragma once
// The picture steps and writers the batch tools share: the first image of a
// file with several, laying a transparent picture on white, and writing PNG,
// PNG-8 or JPEG files so that a failure never leaves a half-written file.

#include <optional>
#include <string>

#include "services/atomic_file.h"
#include "services/magick_handles.h"

namespace rz {

// The quality label beside the JPG slider: "%ld(高)" from 90, "%ld(中)" from 60,
// "%ld(低)" below.
std::string toolQualityLabel(int quality);

// The colour list's entries, "2" ... "256".
inline constexpr int kToolColourCounts[] = {2, 4, 8, 16, 32, 64, 128, 256};

// A wand holding only the file's first image (the first frame of an animation,
// the merged picture of a PSD, the first page of a TIFF). After reading, the
// library's iterator stands on the last image, which is never the one wanted.
MagickWandPtr firstImageOnly(MagickWandPtr wand);

// The library's format name of the current image ("JPEG", "PNG", ...).
std::string pictureFormatName(MagickWand* wand);

bool hasAlpha(MagickWand* wand);

// Lays the picture on white (every pixel blended over white, as if the picture
// were extended to its own size over a white canvas); with `alphaOff`, the
// alpha channel is switched off afterwards.
void layOnWhite(MagickWand* wand, bool alphaOff);

// Writes the wand's current image in its set format through a blob into `path`
// (atomically). On failure, the text of the error box that ends the run.
std::optional<std::string> writePictureFile(MagickWand* wand, const std::string& path);

// Writes the wand's current image over the source it was read from, in its set
// format. A source that is write-protected, or that is no longer the file that
// was read (`read`), is left alone with a line in the information log: the
// user's "keep this", or another program's newer file. A failed write gives
// the text of the error box that ends the run.
enum class SourceReplace { Replaced, LeftAlone, Failed };
SourceReplace replaceToolSource(MagickWand* wand, const std::string& path,
                                const std::optional<FileIdentity>& read, std::string& failureText);

// Writes a palette PNG with `colours` colours. On failure, the text of the
// error box that ends the run.
std::optional<std::string> writeToolPng8(MagickWand* wand, int colours, const std::string& path);

}  // namespace rz
