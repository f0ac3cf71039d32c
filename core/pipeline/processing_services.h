#pragma once
// What settings collection and the pipeline rely on beyond the settings record,
// installed once by each front end: the font catalogue (with the user's own font
// files), the font and text checks, the text watermark step and the watermark
// picture checks.

#include <vector>

#include "core/settings/icc_profiles.h"
#include "core/text/font_mapping.h"

namespace rz {

void installProcessingServices(const std::vector<FontMapping>& fontMappings, IccProfiles profiles);

}  // namespace rz
