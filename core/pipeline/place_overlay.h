#pragma once
// Compositing a prepared overlay (text or picture watermark) onto a picture at
// an anchored position, once or tiled across the whole picture.

#include <wand/MagickWand.h>

#include <cstdint>
#include <string>
#include <vector>

namespace rz {

// Position codes: 1 near edge (left/top), 2 centre, 3 far edge (right/bottom).
// The panel's list index (0 centred, 1 left/top, 2 right/bottom) maps to a code.
int positionCodeForIndex(int listIndex);

// Offset of the overlay on one axis; truncating division, may be negative.
long anchoredPosition(int code, long pictureSide, long overlaySide, long margin);

// Positions along one axis where a tiled overlay is drawn: every step of
// (overlay + spacing) from the first column at or left of -overlay to the last at
// or right of the picture's side, the anchored position always among them.
std::vector<long> tilePositions(long anchored, long pictureSide, long overlaySide, long spacing);

// Does nothing when `overlay` is null.
void placeOverlay(MagickWand* picture, MagickWand* overlay, int horizontalCode,
                  long horizontalMargin, int verticalCode, long verticalMargin, bool tiled,
                  long spacing);

}  // namespace rz
