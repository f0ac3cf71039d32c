/*
 * Finds where an overlay sits on each axis and composites it with the library's Over operator.
 * anchorOf turns the record value into an anchor, anchoredPosition gives the offset, and for
 * tiling tilePositions spreads that offset into a grid of rows and columns.
 */
#include "core/pipeline/place_overlay.h"

#include <cstdio>

namespace rz {

Anchor anchorOf(int recordValue) {
    switch (recordValue) {
        case 0:
            return Anchor::Centre;
        case 1:
            return Anchor::Near;
        default:
            return Anchor::Far;
    }
}

long anchoredPosition(Anchor anchor, long pictureSide, long overlaySide, long margin) {
    switch (anchor) {
        case Anchor::Near:
            return margin;
        case Anchor::Centre:
            // With picture 1000 and overlay 301, (1000 - 301) / 2 truncates to 349; a wider
            // overlay gives a negative offset.
            return (pictureSide - overlaySide) / 2;
        case Anchor::Far:
            break;
    }
    // Far edge, e.g. picture 1000, overlay 200, margin 10 gives 790.
    return pictureSide - overlaySide - margin;
}

std::vector<long> tilePositions(long anchored, long pictureSide, long overlaySide, long spacing) {
    const long step = overlaySide + spacing;
    // Without this a step of zero or less would make both loops below run forever.
    if (step <= 0)
        return {anchored};
    long first = anchored;
    // Walks back by whole steps so the anchored spot stays on the grid: anchored 790, overlay 200,
    // spacing 50 (step 250) stops at -210.
    while (first > -overlaySide)
        first -= step;
    std::vector<long> positions;
    for (long p = first;; p += step) {
        positions.push_back(p);
        // Continuing that example: -210, 40, 290, 540, 790, then 1040 is pushed and ends the loop.
        if (p >= pictureSide)
            break;
    }
    return positions;
}

void placeOverlay(MagickWand* picture, MagickWand* overlay, Anchor horizontal,
                  long horizontalMargin, Anchor vertical, long verticalMargin, bool tiled,
                  long spacing) {
    if (!picture || !overlay)
        return;
    const long W = static_cast<long>(MagickGetImageWidth(picture));
    const long H = static_cast<long>(MagickGetImageHeight(picture));
    const long w = static_cast<long>(MagickGetImageWidth(overlay));
    const long h = static_cast<long>(MagickGetImageHeight(overlay));
    const long x = anchoredPosition(horizontal, W, w, horizontalMargin);
    const long y = anchoredPosition(vertical, H, h, verticalMargin);
    if (!tiled) {
        MagickCompositeImage(picture, overlay, OverCompositeOp, x, y);
        return;
    }
    const std::vector<long> columns = tilePositions(x, W, w, spacing);
    const std::vector<long> rows = tilePositions(y, H, h, spacing);
    // Every row pairs with every column, one composite each.
    for (long row : rows)
        for (long column : columns)
            MagickCompositeImage(picture, overlay, OverCompositeOp, column, row);
}
}  // namespace rz
