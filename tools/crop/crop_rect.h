#pragma once
// The rectangle the crop tool keeps of a W x H picture. Pure integer rules:
// every division rounds down, and a rule that would keep nothing keeps a
// 1-pixel strip at the left or top edge instead.

#include "tools/crop/crop_settings.h"

namespace rz {

struct CropRect {
    long width = 0, height = 0;
    long x = 0, y = 0;
    bool operator==(const CropRect&) const = default;
};

CropRect computeCropRect(const CropSettings& settings, long W, long H);

}  // namespace rz
