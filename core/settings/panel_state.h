#pragma once
// The settings panel's controls as a record shows them: what the panel displays
// after a settings file is loaded. Sliders and lists hold only the values they can
// show, so a value out of range in a file lands on the nearest one, as it would
// on the screen; the record keeps its own value until the next collection. The
// headless front end runs collectSettings over this, so a settings file gets
// every check the panel's values get.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings/collect_settings.h"
#include "core/settings/processing_settings.h"

namespace rz {

// The font list as the panel offers it: its entries in display order, and whether
// a name reaches an installed family (a family's other names and the Windows
// Chinese names the catalogue stands in for count).
struct ShownFontList {
    std::vector<std::string> entries;
    std::function<bool(std::string_view)> knows;
};

// Without a font list the record's font name is shown as it is. With one, a name
// that reaches no installed family selects the list's first entry, the way a
// user picking it would.
SettingsPanelState panelStateFor(const ProcessingSettings& s, const ShownFontList* fonts = nullptr);

// The size box text of a percent size: two decimals.
std::string percentSizeText(float percent);

}  // namespace rz
