#pragma once
// Compositing a prepared overlay (text or picture watermark) onto a picture at
// an anchored position, once or tiled across the whole picture.

#include <wand/MagickWand.h>

#include <cstdint>
#include <string>
#include <vector>

namespace rz {

// Where an overlay sits on one axis: at the near edge (left/top), centred, or at
// the far edge (right/bottom), the margin measured from that edge.
enum class Anchor { Near, Centre, Far };

// The record's anchor (0 centred, 1 left/top, 2 right/bottom); any other value
// is the far edge.
Anchor anchorOf(int recordValue);

// Offset of the overlay on one axis; truncating division, may be negative.
long anchoredPosition(Anchor anchor, long pictureSide, long overlaySide, long margin);

// Positions along one axis where a tiled overlay is drawn: every step of
// (overlay + spacing) from the first column at or left of -overlay to the last at
// or right of the picture's side, the anchored position always among them.
std::vector<long> tilePositions(long anchored, long pictureSide, long overlaySide, long spacing);

// Does nothing when `overlay` is null.
void placeOverlay(MagickWand* picture, MagickWand* overlay, Anchor horizontal,
                  long horizontalMargin, Anchor vertical, long verticalMargin, bool tiled,
                  long spacing);

}  // namespace rz
