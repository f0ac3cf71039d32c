/*
 * Turns the slice settings into one division per side, splits a side's pixel length into part
 * lengths, and builds numbered file names for the pieces. The run takes the height's division from
 * horizontalDivision and the width's from verticalDivision, divides each side with divideSide, and
 * names each piece of the resulting grid with slicePieceName.
 */
#include "tools/slice/slice_grid.h"

#include <algorithm>

#include "services/ascii_text.h"

namespace rz {
namespace {

SliceDivision divisionOf(bool on, bool byPixels, const std::string& count,
                         const std::string& pixels) {
    // A side that is turned off yields the default division, Off with value 0.
    if (!on)
        return {};
    if (byPixels)
        return {SliceDivision::Kind::Pixels, fieldValue(pixels)};
    return {SliceDivision::Kind::Count, fieldValue(count)};
}

int numberWidth(int total) {
    if (total <= 9)
        return 1;
    if (total <= 99)
        return 2;
    if (total <= 999)
        return 3;
    return 4;
}

}  // namespace

SliceDivision horizontalDivision(const SliceSettings& s) {
    return divisionOf(s.horizontal != 0, s.horizontalUsesPixels(), s.horizontalCount,
                      s.horizontalPixels);
}

SliceDivision verticalDivision(const SliceSettings& s) {
    return divisionOf(s.vertical != 0, s.verticalUsesPixels(), s.verticalCount, s.verticalPixels);
}

std::vector<long> divideSide(long length, const SliceDivision& division) {
    std::vector<long> parts;
    if (length <= 0)
        return parts;
    // Values below 1 count as 1, so Count never divides by zero and the Pixels loop always
    // advances.
    const long value = std::max<long>(division.value, 1);
    switch (division.kind) {
        case SliceDivision::Kind::Off:
            parts.push_back(length);
            break;
        case SliceDivision::Kind::Count:
            if (value >= length) {
                parts.assign(static_cast<std::size_t>(length), 1);
            } else {
                // For example, 10 pixels in 3 parts gives base 3 and remainder 1, so the parts are
                // 4, 3, 3.
                const long base = length / value;
                const long longer = length % value;
                for (long i = 0; i < value; ++i)
                    parts.push_back(base + (i < longer ? 1 : 0));
            }
            break;
        case SliceDivision::Kind::Pixels: {
            // For example, 10 pixels by 4 gives parts 4, 4, 2. A part longer than the side gives
            // one part of the whole side.
            const long part = std::min(value, length);
            for (long at = 0; at < length; at += part)
                parts.push_back(std::min(part, length - at));
            break;
        }
    }
    return parts;
}

std::string slicePieceName(const std::string& pieceFolder, const std::string& name, int number,
                           int total, const std::string& extension,
                           const std::function<bool(const std::string&)>& taken) {
    const int width = numberWidth(total);
    std::string path = formatText("%s/%s-%0*d%s", pieceFolder.c_str(), name.c_str(), width, number,
                                  extension.c_str());
    // Copy numbers start at 2 and rise until taken reports the path free. For example, piece 3 of
    // 12 becomes "name- 3(2).png" when "name-03.png" exists.
    for (int copy = 2; taken(path); ++copy)
        path = formatText("%s/%s-%*d(%d)%s", pieceFolder.c_str(), name.c_str(), width, number, copy,
                          extension.c_str());
    return path;
}

}  // namespace rz
