#pragma once
// The settings panel's controls as a record shows them: what the panel displays
// after a settings file is loaded. Sliders and lists hold only the values they can
// show, so a value out of range in a file lands on the nearest one, as it would
// on the screen. The headless front end runs collectSettings over this, so a
// settings file gets every check the panel's values get.

#include "core/settings/collect_settings.h"
#include "core/settings/processing_settings.h"

namespace rz {

SettingsPanelState panelStateFor(const ProcessingSettings& s);

}  // namespace rz
