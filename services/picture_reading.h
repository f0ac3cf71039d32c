#pragma once
// Opening pictures with the image library, shared by every layer that reads one.

#include <optional>
#include <string>

#include "services/library_path.h"
#include "services/magick_handles.h"
#include "services/picture_deadline.h"

namespace rz {

// How reading a picture file went.
struct PictureRead {
    MagickWandPtr picture;  // null when it could not be read
    // The library's reason for a failure, or for `damaged`; may be empty when the
    // path itself was refused (toLibraryPath).
    std::string reason;
    // Read, but the decoder met damage and filled in what it could not read (the
    // grey lower part of a cut-off JPEG).
    bool damaged = false;
};

// Reads a picture. Every read goes through the checks made before decoding
// (services/picture_guard.h): a file that is not a regular file, or whose header
// is beyond the library's limits, is not handed to the decoder (the refusal is
// the reason); only the frames in use are decoded and oversized text is dropped.
// A read after which the library recorded an error fails even when the library
// handed a picture back. With `atLeastWidth` x `atLeastHeight`
// the JPEG decoder may scale down to the smallest of its scales (M/8) that keeps
// both sides at least that large as stored in the file (a picture that will be
// shrunk anyway is decoded at a fraction of the cost); the caller asks only when
// the file holds at least twice that on both sides, since given a larger size
// the decoder would enlarge. Other formats ignore it.
// With a `deadline`, the decoding answers to it: a read still going when it
// expires ends without a picture (the reason is kTimeoutText), and the deadline
// keeps watching the picture read.
PictureRead readPicture(const std::string& path, long atLeastWidth = 0, long atLeastHeight = 0,
                        PictureDeadline* deadline = nullptr);

// readPicture with the image library's own decoder for every format, PNG
// included (readPicture decodes most PNGs itself, outside the library's lock).
PictureRead readPictureWithLibrary(const std::string& path, long atLeastWidth = 0,
                                   long atLeastHeight = 0, PictureDeadline* deadline = nullptr);

// The picture of readPicture, or null.
MagickWandPtr openPicture(const std::string& path);

// The picture of readPicture with a decode size; the join tool places pictures
// at `minimumWidth` x `minimumHeight`, no larger than they are stored.
MagickWandPtr openPictureAtLeast(const std::string& path, long minimumWidth, long minimumHeight);

// What the library's header read says of a JPEG file, without decoding it.
struct JpegHeader {
    long width = 0;  // as stored, before any EXIF turn
    long height = 0;
    OrientationType orientation = UndefinedOrientation;
};
// nullopt when the file is not a JPEG or its header cannot be read.
std::optional<JpegHeader> readJpegHeader(const std::string& path);

// The size the file holds, before any scaling at decode time.
void storedPictureSize(MagickWand* wand, long& width, long& height);

// False only for a GIF or a WebP with two or more frames (an animation).
bool isSingleFrame(MagickWand* wand);

// True when the file is a picture the library reads and not an animated GIF
// (the check a watermark picture must pass).
bool checkPictureFile(const std::string& path);

}  // namespace rz
