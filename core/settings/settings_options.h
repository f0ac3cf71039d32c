#pragma once
// Every option of the processing record described once: its key in the settings
// text, how it is stored, what the reader presets, what the default file says,
// the range the reader enforces and how the settings panel shows it. The reader,
// the writer, the default text and `panelStateFor` all walk this table, so a new
// option is one new row.

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "core/settings/collect_settings.h"
#include "core/settings/processing_settings.h"

namespace rz {

// How a value is written and read.
enum class OptionKind {
    Int,       // "%d"
    Color,     // "%ld", read as signed 32-bit
    Unsigned,  // "%ld" written, read as unsigned 32-bit (same bits)
    Float,     // "%f"
    Text,      // verbatim, GBK on disk
};

// How the settings panel shows a value.
enum class PanelShows {
    Nothing,         // set directly by a dialog or a switch of the panel, not shown here
    Tick,            // a check box: ticked when not 0
    Choice,          // a list or slider position, clamped to what it can show
    Number,          // a number in a text box, clamped when `panelClamp` is given
    Verbatim,        // the text as it is
    PixelSize,       // the size box when the unit is pixels
    PercentSize,     // the size box when the unit is percent
    OptionalNumber,  // a number, or an empty box for -1
    UnsetNumber,     // a number, or an empty box for 0 (unset)
    Angle,           // a rotation: a negative one shows as "0"
};

struct IntRange {
    int low = 0;
    int high = 0;
};

struct SettingsOption {
    const char* key;
    OptionKind kind;
    int ProcessingSettings::*number = nullptr;
    float ProcessingSettings::*real = nullptr;
    std::string ProcessingSettings::*text = nullptr;
    std::size_t capacity = 0;            // text fields: GBK bytes with the terminating zero
    double preset = 0;                   // what the reader puts in before the first line
    const char* defaultValue = nullptr;  // in the default file; null: not there
    int defaultLine = 0;                 // its line in the default file (from 1)
    std::optional<IntRange> readerRange = std::nullopt;  // outside it the reader stores 0
    PanelShows shows = PanelShows::Nothing;
    bool SettingsPanelState::*tick = nullptr;
    int SettingsPanelState::*choice = nullptr;
    std::string SettingsPanelState::*box = nullptr;
    std::optional<IntRange> panelClamp = std::nullopt;
};

// In the order the writer puts them; the reader recognises the same keys in any
// order.
std::span<const SettingsOption> settingsOptions();

// The row of a key, or null.
const SettingsOption* findSettingsOption(std::string_view key);

}  // namespace rz
