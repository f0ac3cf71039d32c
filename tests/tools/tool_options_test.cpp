// The tools' option tables: what a stored value reads as, what --set takes, and
// that storing and loading give the options back.

#include <gtest/gtest.h>

#include "support/temp_folder.h"
#include "tools/convert/convert_options.h"
#include "tools/crop/crop_settings.h"
#include "tools/join/join_settings.h"
#include "tools/png/png_options.h"
#include "tools/slice/slice_settings.h"
#include "tools/source_formats.h"

namespace rz {
namespace {

// Each stored value here lies outside what its option takes, so loading keeps the default instead.
// Quality 5 is below 10..100 and reads as 90. "GIF" is not one of the listed formats and reads as
// "JPG". A colour count of 100 is not taken, as the --set test also shows, so it reads as 256.
// Transparency 7 is outside 0..1 and reads as 1.
TEST(ToolOptionsTest, StoredValuesOutsideTheirRangeReadAsTheDefault) {
    test::TempFolder folder;
    PreferencesStore store(folder.path());
    store.writeNumber(StoreKey::Main, "convert_quality", 5);
    store.writeText(StoreKey::Main, "convert_format", "GIF");
    store.writeNumber(StoreKey::Main, "convert_png8_color_count", 100);
    store.writeNumber(StoreKey::Main, "convert_transparent", 7);
    store.writeNumber(StoreKey::Main, "png_zoom_1", 3);
    store.writeNumber(StoreKey::Main, "png_zoom_value", 10000);
    store.writeNumber(StoreKey::Main, "png_png8", 0);
    // loadConvertOptions starts from the window defaults, so any row that is missing or refused
    // keeps that default.
    ConvertOptions convert = loadConvertOptions(store);
    EXPECT_EQ(convert.quality, 90);
    EXPECT_EQ(convert.format, "JPG");
    EXPECT_EQ(convert.colours, 256);
    EXPECT_EQ(convert.keepTransparency, 1);
    // convert_load_format_option was never written, so the window's 0 (no box ticked) stays.
    EXPECT_EQ(convert.loadFormats, 0);
    PngToolSettings png = loadPngToolSettings(store);
    // png_zoom_1 takes only 0, 1 or 2, so 3 falls back to 0.
    EXPECT_EQ(png.resizeMode, 0);
    // 10000 is one past the largest value --set accepts (9999), so the length falls back to 0.
    EXPECT_EQ(png.targetLength, 0);
    EXPECT_EQ(png.png8, 0);
    // keepRatio was never stored and shows its default of 1.
    EXPECT_EQ(png.keepRatio, 1);
}

// A round trip keeps each value except the colour count, which storeConvertOptions overwrites with
// 256 while png8 is 0.
TEST(ToolOptionsTest, StoringKeepsTheValuesAndTheColourRule) {
    test::TempFolder folder;
    PreferencesStore store(folder.path());
    ConvertOptions options;
    options.loadFormats = 1 | 4;
    options.format = "PNG";
    options.quality = 55;
    options.png8 = 0;
    options.colours = 16;
    options.keepExtension = 1;
    ASSERT_TRUE(storeConvertOptions(store, options));
    ConvertOptions back = loadConvertOptions(store);
    // The format bits 1 | 4 come back as the single number 5.
    EXPECT_EQ(back.loadFormats, 5);
    EXPECT_EQ(back.format, "PNG");
    EXPECT_EQ(back.quality, 55);
    EXPECT_EQ(back.colours, 256);  // PNG-8 was off
    EXPECT_EQ(back.keepExtension, 1);
    std::string text;
    // The format is stored as text under convert_format, not as a number.
    EXPECT_TRUE(store.readText(StoreKey::Main, "convert_format", 260, text));
}

// Crop, join and slice rows are each read against their own ranges. Fixed sizes take up to 9999,
// so 10000 reads as empty. Percentages take 1..100, so 0 and 101 read as empty. Choice rows fall
// back to their default when out of range: crop_source_type 2, crop_align 5, join_close_preview 2
// and slice_horizontal 5.
TEST(ToolOptionsTest, CropJoinAndSliceFieldsAndChoicesReadByTheirRanges) {
    test::TempFolder folder;
    PreferencesStore store(folder.path());
    const std::pair<const char*, std::int32_t> stored[] = {
        {"crop_source_type", 2},
        {"crop_mode", 3},
        {"crop_align", 5},
        {"crop_fixed_width", 9999},
        {"crop_fixed_height", 10000},
        {"crop_percent_width", 0},
        {"crop_percent_height", 100},
        {"crop_side_unit", 1},
        {"crop_side_fixed_left", 0},
        {"crop_side_percent_top", 101},
        {"join_layout", 0},
        {"join_close_preview", 2},
        {"join_space", 129},
        {"join_width_or_height_value", 640},
        {"slice_horizontal", 5},
        {"slice_horizontal_avg_value", 1000},
        {"slice_vertical_pixel", 1},
        {"slice_vertical_pixel_value", 250},
    };
    // The structured binding writes each name and value pair as a number under the main key.
    for (const auto& [name, value] : stored)
        store.writeNumber(StoreKey::Main, name, value);
    const CropSettings crop = loadCropSettings(store);
    EXPECT_EQ(crop.sourceType, 0);  // only 1 is the list
    EXPECT_EQ(crop.mode, 3);
    EXPECT_EQ(crop.anchor, 0);
    EXPECT_EQ(crop.fixedWidth, "9999");
    EXPECT_EQ(crop.fixedHeight, "");
    EXPECT_EQ(crop.percentWidth, "");
    EXPECT_EQ(crop.percentHeight, "100");
    EXPECT_EQ(crop.marginUnit, 1);
    EXPECT_EQ(crop.pixelLeft, "0");  // pixel margins take 0..9999
    EXPECT_EQ(crop.percentTop, "");
    EXPECT_EQ(crop.loadFormats, 15);  // not stored: the default
    const JoinSettings join = loadJoinSettings(store);
    // join_layout 0 is stored and still reads as side by side, like any value other than 1.
    EXPECT_FALSE(join.vertical());  // any stored value but 1 lays them side by side
    EXPECT_EQ(join.previewOff, 0);
    // A join spacing of 129 is out of range and reads as 0.
    EXPECT_EQ(join.spacing, 0);
    EXPECT_EQ(join.customSize, "640");
    const SliceSettings slice = loadSliceSettings(store);
    EXPECT_EQ(slice.horizontal, 1);
    // A slice average of 1000 is refused, so the count field reads as empty.
    EXPECT_EQ(slice.horizontalCount, "");
    EXPECT_FALSE(slice.horizontalUsesPixels());  // neither radio stored: by count
    EXPECT_TRUE(slice.verticalUsesPixels());
    EXPECT_EQ(slice.savePage, 1);

    // Stored back, an empty field becomes 0 and the fields keep their digits.
    ASSERT_TRUE(storeCropSettings(store, crop));
    // n starts at -1, so a read that leaves it untouched cannot pass for the stored 0.
    std::int32_t n = -1;
    EXPECT_TRUE(store.readNumber(StoreKey::Main, "crop_fixed_height", n));
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(store.readNumber(StoreKey::Main, "crop_fixed_width", n));
    EXPECT_EQ(n, 9999);
    // These are the row counts of each table, so adding or dropping a row changes them.
    EXPECT_EQ(cropOptionTable().size(), 24u);
    EXPECT_EQ(joinOptionTable().size(), 12u);
    EXPECT_EQ(sliceOptionTable().size(), 17u);
}

// setToolOption returns no value on success and an error text otherwise. Exact texts are checked
// for a value out of range, an unknown name and an assignment without "=". The format list takes
// names in any case separated by commas, or a number: 2047 is accepted and 4096 is refused. A flag
// takes only 0 or 1.
TEST(ToolOptionsTest, SetTakesValuesInRangeAndNamesWhatItRefuses) {
    struct Row {
        const char* assignment;
        bool accepted;
        const char* error;  // empty: not checked
    } rows[] = {
        {"convert_format=png", true, ""},
        {"convert_quality=10", true, ""},
        {"convert_quality=101", false,
         "选项 convert_quality 的值 \"101\" 超出范围，可用的值: 10..100"},
        {"convert_quality=9x", false, ""},
        {"convert_png8_color_count=64", true, ""},
        {"convert_png8_color_count=100", false, ""},
        {"convert_load_format_option=jpg,PNG", true, ""},
        {"convert_load_format_option=jpg,raw", false, ""},
        {"convert_load_format_option=2047", true, ""},
        {"convert_load_format_option=4096", false, ""},
        {"convert_png8=2", false, ""},
        {"convert_colour=1", false, "未知的选项名称: convert_colour"},
        {"convert_quality", false, "--set 需要 NAME=VALUE 形式: convert_quality"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.assignment);
        // Each row starts from fresh headless options, so one row's assignment cannot affect the
        // next.
        ConvertOptions options = headlessConvertOptions();
        auto error = setToolOption(convertOptionTable(), row.assignment, options);
        EXPECT_EQ(!error.has_value(), row.accepted);
        // An empty error string in a row means only acceptance is checked.
        if (error && *row.error) {
            EXPECT_EQ(*error, row.error);
        }
    }
    ConvertOptions options = headlessConvertOptions();
    ASSERT_FALSE(setToolOption(convertOptionTable(), "convert_format=png", options));
    // "png" is stored upper-cased, matching the "JPG"/"PNG" choices.
    EXPECT_EQ(options.format, "PNG");
    ASSERT_FALSE(
        setToolOption(convertOptionTable(), "convert_load_format_option=jpg,tif", options));
    // jpg is bit 1 and tif is bit 32, giving 33.
    EXPECT_EQ(options.loadFormats, 1 | 32);

    PngToolSettings png;
    // An empty value is accepted for png_zoom_value and leaves the length at 0.
    EXPECT_FALSE(setToolOption(pngOptionTable(), "png_zoom_value=", png));
    EXPECT_EQ(png.targetLength, 0);
    EXPECT_FALSE(setToolOption(pngOptionTable(), "png_zoom_value=9999", png));
    EXPECT_TRUE(setToolOption(pngOptionTable(), "png_zoom_value=10000", png));
    EXPECT_TRUE(setToolOption(pngOptionTable(), "png_zoom_1=3", png));
    // png_zoom_2=1 is accepted and sets resizeSide.
    EXPECT_FALSE(setToolOption(pngOptionTable(), "png_zoom_2=1", png));
    EXPECT_EQ(png.resizeSide, 1);
}

// Each bit selects a set of endings compared regardless of case. .jfif belongs to bit 1024, not to
// bit 1. .heic is in no bit. A path without a dot matches nothing.
TEST(ToolOptionsTest, SourceFormatBoxesSelectTheirEndingsInAnyCase) {
    EXPECT_TRUE(matchesSourceFormats("/a/B.JPEG", 1));
    EXPECT_TRUE(matchesSourceFormats("/a/b.Tiff", 32));
    EXPECT_FALSE(matchesSourceFormats("/a/b.jfif", 1));
    EXPECT_TRUE(matchesSourceFormats("/a/b.jfif", 1024));
    EXPECT_FALSE(matchesSourceFormats("/a/b.heic", kAllSourceFormats));
    EXPECT_FALSE(matchesSourceFormats("/a/png", 2));
}

// The help lists each row as "name=" followed by its range or choices and its default. Number rows
// show "min..max". Choice rows show their values with labels. An empty default is written as 空
// (empty).
TEST(ToolOptionsTest, HelpListsEveryOptionWithRangeAndDefault) {
    const std::string help = toolOptionsHelp(convertOptionTable(), headlessConvertOptions());
    for (const auto& row : convertOptionTable())
        EXPECT_NE(help.find(std::string(row.rule.name) + "="), std::string::npos) << row.rule.name;
    EXPECT_NE(help.find("convert_quality=10..100\n"), std::string::npos);
    EXPECT_NE(help.find("（默认: 90）"), std::string::npos);
    const std::string pngHelp = toolOptionsHelp(pngOptionTable(), PngToolSettings{});
    EXPECT_NE(pngHelp.find("png_zoom_1=0|1|2（0 图片缩小，1 图片放大，2 图片缩放）"),
              std::string::npos);
    EXPECT_NE(pngHelp.find("（默认: 空）"), std::string::npos);
}

}  // namespace
}  // namespace rz
