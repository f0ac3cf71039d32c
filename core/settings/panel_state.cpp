/*
 * Builds the panel's view of a settings record by walking the shared option table. Each option
 * names, through member pointers, the record field it reads and the panel field it fills. Its
 * PanelShows kind decides whether the value becomes a tick, a list index or box text. After the
 * table is done, an optional font list may replace a font name that no installed family answers
 * to.
 */
#include "core/settings/panel_state.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/settings/settings_options.h"

namespace rz {
namespace {

// Without a range the value passes through unchanged. With a range of 0..2, a stored 5 shows as 2.
int clamped(int v, const std::optional<IntRange>& range) {
    return range ? std::clamp(v, range->low, range->high) : v;
}

}  // namespace

std::string percentSizeText(float percent) {
    char text[64];
    std::snprintf(text, sizeof text, "%0.2f", static_cast<double>(percent));
    return text;
}

SettingsPanelState panelStateFor(const ProcessingSettings& s, const ShownFontList* fonts) {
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
                // Only the size kind that matches the unit writes its box. The other kind leaves
                // its box as SettingsPanelState holds it by default.
                if (s.zoomUnit != 1)
                    p.*(o.box) = std::to_string(s.*(o.number));
                break;
            case PanelShows::PercentSize:
                if (s.zoomUnit == 1)
                    p.*(o.box) = percentSizeText(s.*(o.real));
                break;
            case PanelShows::OptionalNumber:
                // Here -1 means unset and shows as an empty box.
                p.*(o.box) = s.*(o.number) == -1 ? "" : std::to_string(s.*(o.number));
                break;
            case PanelShows::UnsetNumber:
                // For these fields 0 means unset and shows as an empty box.
                p.*(o.box) = s.*(o.number) == 0 ? "" : std::to_string(s.*(o.number));
                break;
            case PanelShows::Angle:
                // A file may hold a negative angle; the box takes digits only.
                p.*(o.box) = std::to_string(std::max(s.*(o.number), 0));
                break;
        }
    }
    // If the list has no knows test, every name counts as unknown, so the font always falls back
    // to the first entry.
    if (fonts && !fonts->entries.empty() && !(fonts->knows && fonts->knows(p.fontName)))
        p.fontName = fonts->entries.front();
    return p;
}

}  // namespace rz
