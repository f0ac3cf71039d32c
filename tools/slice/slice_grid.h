#pragma once
// How the slice tool divides a picture and names its pieces.

#include <functional>
#include <string>
#include <vector>

#include "tools/slice/slice_settings.h"

namespace rz {

struct SliceDivision {
    enum class Kind { Off, Count, Pixels } kind = Kind::Off;
    long value = 0;  // N parts, or P pixels a part
};

// The horizontal division (of the height) and the vertical one (of the width)
// as the settings choose them.
SliceDivision horizontalDivision(const SliceSettings& settings);
SliceDivision verticalDivision(const SliceSettings& settings);

// The lengths of the parts of a side of `length` pixels, first to last:
// - off: one part of the whole length;
// - N parts: the first length mod N parts one pixel longer than the others;
//   N at least the length gives parts of 1 pixel;
// - P pixels: parts of P pixels, the last one what remains.
std::vector<long> divideSide(long length, const SliceDivision& division);

// The file of piece `number` (1-based) of `total` in `pieceFolder`: numbered
// "-%d", "-%02d", "-%03d" or "-%04d" by the total, so the names sort in
// reading order; a name already taken gets a copy number, "-%d(%d)" with the
// number padded by spaces to the same width.
std::string slicePieceName(const std::string& pieceFolder, const std::string& name, int number,
                           int total, const std::string& extension,
                           const std::function<bool(const std::string&)>& taken);

}  // namespace rz
