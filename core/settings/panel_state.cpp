#include "core/settings/panel_state.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/settings/settings_options.h"

namespace rz {
namespace {

std::string percentText(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return text;
}

int clamped(int v, const std::optional<IntRange>& range) {
    return range ? std::clamp(v, range->low, range->high) : v;
}

}  // namespace

SettingsPanelState panelStateFor(const ProcessingSettings& s) {
    SettingsPanelState p;
    for (const SettingsOption& o : settingsOptions()) {
        switch (o.shows) {
            case PanelShows::Nothing:
                break;
            case PanelShows::Tick:
                p.*(o.tick) = s.*(o.number) != 0;
                break;
            case PanelShows::Choice:
                p.*(o.choice) = clamped(s.*(o.number), o.panelClamp);
                break;
            case PanelShows::Number:
                p.*(o.box) = std::to_string(clamped(s.*(o.number), o.panelClamp));
                break;
            case PanelShows::Verbatim:
                p.*(o.box) = s.*(o.text);
                break;
            case PanelShows::PixelSize:
                if (s.zoomUnit != 1)
                    p.*(o.box) = std::to_string(s.*(o.number));
                break;
            case PanelShows::PercentSize:
                if (s.zoomUnit == 1)
                    p.*(o.box) = percentText(s.*(o.real));
                break;
            case PanelShows::OptionalNumber:
                p.*(o.box) = s.*(o.number) == -1 ? "" : std::to_string(s.*(o.number));
                break;
        }
    }
    return p;
}

}  // namespace rz
