#pragma once
// What settings collection and the pipeline rely on beyond the settings record,
// installed once by each front end: the font catalogue (with the user's own font
// files), the font and text checks, the text watermark step and the watermark
// picture checks.

namespace rz {

class PreferencesStore;

void installProcessingServices(const PreferencesStore& store);

}  // namespace rz
