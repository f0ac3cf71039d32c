// The crop preview: the short list it steps through, the wrap-around search,
// and the preview picture checked by its pixels (the darkened surroundings,
// the grey edge only where something was cut beside it, the checker texture
// under transparency, the sizes the captions show).

#include <gtest/gtest.h>

#include <filesystem>

#include "support/picture_fixtures.h"
#include "support/recording_channel.h"
#include "support/temp_folder.h"
#include "tools/crop/crop_preview.h"
#include "tools/tool_preview.h"

namespace rz {
namespace {

using test::RecordingChannel;
using test::TempFolder;

// The image library is started once for the whole suite, before its first test.
class CropPreviewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::startImageLibraryForTests(); }
};

// ---- the search --------------------------------------------------------------

struct SearchRow {
    // One search case: list size, starting index, and direction. A direction of 0 takes the
    // current entry when it gives a picture, 1 goes forward and -1 goes back. The row also lists
    // the entries that give a picture and the expected index, which is -1 when none does.
    const char* name;
    int count, current, direction;
    std::vector<int> good;  // the entries that give a picture
    int expected;
};

TEST(PreviewSearch, WrapsAroundInBothDirections) {
    // Some traced cases. From 4 going forward with only 1 good, the search wraps past 0 to 1. From
    // 0 going back with 2 and 3 good, it wraps to 4, which fails, then takes 3. Starts of 9 and -1
    // lie outside the list and count as 0, so going back from -1 reaches 4.
    const SearchRow rows[] = {
        {"again_takes_current", 5, 2, 0, {0, 2, 4}, 2},
        {"forward_skips_bad", 5, 1, 1, {0, 3}, 3},
        {"forward_wraps_to_start", 5, 4, 1, {1}, 1},
        {"back_skips_bad", 5, 3, -1, {1, 4}, 1},
        {"back_from_zero_wraps_to_last_good", 5, 0, -1, {2, 3}, 3},
        {"outside_list_counts_as_zero", 5, 9, 0, {0, 4}, 0},
        {"negative_counts_as_zero", 5, -1, -1, {4}, 4},
        {"none_good", 5, 2, 1, {}, -1},
        {"empty_list", 0, 0, 1, {}, -1},
    };
    for (const SearchRow& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<int> tried;
        // The callback records each index tried and answers from the row's good list.
        const int got = searchPreviewEntry(row.count, row.current, row.direction, [&](int i) {
            tried.push_back(i);
            return std::find(row.good.begin(), row.good.end(), i) != row.good.end();
        });
        EXPECT_EQ(got, row.expected);
        // No entry is tried twice, and a search that finds nothing tries them all.
        std::vector<int> sorted = tried;
        std::sort(sorted.begin(), sorted.end());
        // After sorting, any index tried twice sits next to its copy, where adjacent_find finds
        // it.
        EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
        if (row.expected < 0) {
            EXPECT_EQ(static_cast<int>(tried.size()), row.count);
        }
    }
}

// With 3 entries, stepping back from 0 gives 2 and stepping forward from 2 gives 0. The index 7
// lies outside the list and steps forward to 1, as it would from 0.
TEST(PreviewSearch, ArrowStepsWrapAtBothEnds) {
    EXPECT_EQ(stepPreviewIndex(0, 3, false), 2);
    EXPECT_EQ(stepPreviewIndex(2, 3, true), 0);
    EXPECT_EQ(stepPreviewIndex(1, 3, true), 2);
    EXPECT_EQ(stepPreviewIndex(7, 3, true), 1);
}

// ---- the list ----------------------------------------------------------------

void writePictures(const std::string& folder, int count, const char* extension) {
    // Every file holds the same 4 by 4 PNG bytes. Only the names, p100, p101 and so on, and the
    // extension differ.
    const std::string bytes = test::solidPictureBytes(4, 4, "#336699", "PNG");
    for (int i = 0; i < count; ++i)
        test::writeTestFile(folder + "/p" + std::to_string(100 + i) + extension, bytes);
}

// At most 33 pictures are listed. Subfolders are walked, and the callback fired, only when the top
// folder alone gives fewer than 32. So 32 own pictures are not topped up, while 31 own plus 5
// nested reach the cap of 33.
TEST_F(CropPreviewTest, ListHoldsAtMost33AndWalksSubfoldersOnlyWhenShort) {
    struct Row {
        const char* name;
        int own, inSub;
        bool subfolders;
        std::size_t expected;
        bool walked;
    };
    const Row rows[] = {
        {"forty_capped_no_walk", 40, 5, true, 33, false},
        {"thirty_two_no_walk", 32, 5, true, 32, false},
        {"thirty_one_walks", 31, 5, true, 33, true},
        {"few_walks_all", 3, 5, true, 8, true},
        {"subfolders_off", 3, 5, false, 3, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder folder;
        writePictures(folder.path(), row.own, ".png");
        writePictures(folder.path() + "/sub/deeper", row.inSub, ".png");
        RecordingChannel channel;
        bool walked = false;
        // 15 is the ticked-formats value used here. The callback only records that a walk
        // happened.
        const std::vector<std::string> list = cropPreviewFolderList(
            channel, folder.path(), 15, row.subfolders, [&] { walked = true; });
        EXPECT_EQ(list.size(), row.expected);
        EXPECT_EQ(walked, row.walked);
    }
}

TEST_F(CropPreviewTest, ListKeepsOnlyTickedFormats) {
    TempFolder folder;
    writePictures(folder.path(), 2, ".png");
    writePictures(folder.path(), 3, ".jpg");  // PNG bytes; the name decides here
    test::writeTestFile(folder.file("notes.txt"), "x");
    RecordingChannel channel;
    // With formats set to 2, only the two .png names count. With 15, the three .jpg names join
    // them, and the .txt file counts in neither case.
    EXPECT_EQ(cropPreviewFolderList(channel, folder.path(), 2, false).size(), 2u);
    EXPECT_EQ(cropPreviewFolderList(channel, folder.path(), 15, false).size(), 5u);
}

// ---- the picture ---------------------------------------------------------------

struct Rgb {
    int r, g, b;
};

// The library gives channel values from 0 to 1. Scaling by 255 and adding 0.5 rounds them to
// bytes.
Rgb pixelAt(MagickWand* picture, long x, long y) {
    PixelWandPtr p = newPixelWand();
    MagickGetImagePixelColor(picture, x, y, p.get());
    return {static_cast<int>(PixelGetRed(p.get()) * 255 + 0.5),
            static_cast<int>(PixelGetGreen(p.get()) * 255 + 0.5),
            static_cast<int>(PixelGetBlue(p.get()) * 255 + 0.5)};
}

// RgbPixels rows hold three bytes per pixel, red first.
Rgb pixelAt(const RgbPixels& picture, long x, long y) {
    const std::uint8_t* p = picture.row(y) + x * 3;
    return {p[0], p[1], p[2]};
}

void expectNear(Rgb got, Rgb want, int tolerance, const char* where) {
    SCOPED_TRACE(where);
    EXPECT_NEAR(got.r, want.r, tolerance);
    EXPECT_NEAR(got.g, want.g, tolerance);
    EXPECT_NEAR(got.b, want.b, tolerance);
}

// A fixed-size cut in mode 0. Width and height are text, as in the form. An empty one leaves that
// side uncut, as the width_cut_only row expects.
CropPreviewOutput fixedCrop(const char* w, const char* h, const char* format = "JPG") {
    CropPreviewOutput out;
    out.settings.mode = 0;
    out.settings.fixedWidth = w;
    out.settings.fixedHeight = h;
    out.settings.format = format;
    return out;
}

// A 40 by 30 cut centred in 100 by 80 starts at x = (100 − 40) / 2 = 30 and y = (80 − 30) / 2 =
// 25. The preview keeps the full size. Red outside the cut is darkened to 255 − 153 = 102, border
// column 30 and border row 25 are grey 204, and the inside stays full red.
TEST_F(CropPreviewTest, KeptRectangleLitWithGreyEdgeOnDarkenedPicture) {
    TempFolder folder;
    const std::string path = folder.file("red.png");
    test::writeTestFile(path, test::solidPictureBytes(100, 80, "#FF0000", "PNG"));

    std::optional<CropPreviewPicture> p = renderCropPreview(path, fixedCrop("40", "30"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->originalWidth, 100);
    EXPECT_EQ(p->originalHeight, 80);
    EXPECT_EQ(p->croppedWidth, 40);
    EXPECT_EQ(p->croppedHeight, 30);
    EXPECT_EQ(p->x, 30);
    EXPECT_EQ(p->y, 25);
    const RgbPixels& w = p->picture;
    EXPECT_EQ(w.width, 100);
    EXPECT_EQ(w.height, 80);
    expectNear(pixelAt(w, 2, 2), {102, 0, 0}, 6, "darkened outside");
    expectNear(pixelAt(w, 30, 40), {204, 204, 204}, 2, "left edge");
    expectNear(pixelAt(w, 50, 25), {204, 204, 204}, 2, "top edge");
    expectNear(pixelAt(w, 50, 40), {255, 0, 0}, 8, "kept, lit");
}

// A grey edge is drawn only on a side cut by three pixels or more. A 98 by 79 cut trims 2 and 1
// and gets no edge, while 97 by 77 trims 3 each way and gets both. 5000 is larger than the
// picture, so nothing is cut.
TEST_F(CropPreviewTest, EdgeOnlyOnSidesWhereSomethingWasCut) {
    TempFolder folder;
    const std::string path = folder.file("red.png");
    test::writeTestFile(path, test::solidPictureBytes(100, 80, "#FF0000", "PNG"));
    struct Row {
        const char* name;
        const char *w, *h;
        bool leftEdge, topEdge;
    };
    const Row rows[] = {
        {"whole_picture", "5000", "5000", false, false},
        {"width_cut_only", "50", "", true, false},
        {"two_short_is_no_edge", "98", "79", false, false},
        {"three_short_has_edge", "97", "77", true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::optional<CropPreviewPicture> p = renderCropPreview(path, fixedCrop(row.w, row.h));
        ASSERT_TRUE(p);
        const Rgb left = pixelAt(p->picture, p->x, p->y + p->croppedHeight / 2);
        const Rgb top = pixelAt(p->picture, p->x + p->croppedWidth / 2, p->y);
        // Red has green 0 whether lit or darkened, so green above 150 can only be the grey edge at
        // 204.
        EXPECT_EQ(left.g > 150, row.leftEdge) << left.r << "," << left.g << "," << left.b;
        EXPECT_EQ(top.g > 150, row.topEdge) << top.r << "," << top.g << "," << top.b;
    }
}

// A fully transparent 64 by 64 PNG cut to 32 by 32 puts the grey edge at 16. Inside it, 8-pixel
// checker squares alternate white and grey 204, starting white at 17.
TEST_F(CropPreviewTest, CheckerUnderTransparencyWhenItIsKept) {
    TempFolder folder;
    const std::string path = folder.file("clear.png");
    test::writeTestFile(path, test::solidPictureBytes(64, 64, "none", "PNG"));

    // PNG with transparency kept: the kept part shows its own checker, starting
    // white at its corner, inside the grey edge at (16, 16).
    std::optional<CropPreviewPicture> p = renderCropPreview(path, fixedCrop("32", "32", "PNG"));
    ASSERT_TRUE(p);
    const RgbPixels& w = p->picture;
    expectNear(pixelAt(w, 17, 17), {255, 255, 255}, 1, "first square");
    expectNear(pixelAt(w, 17 + 8, 17), {204, 204, 204}, 1, "second square");
    expectNear(pixelAt(w, 17 + 8, 17 + 8), {255, 255, 255}, 1, "diagonal square");
    // The uncut picture's checker, darkened, outside.
    const Rgb outside = pixelAt(w, 1, 1);
    // At (1, 1) the outer checker is white, darkened to 255 − 153 = 102, which lies between the
    // bounds 60 and 130.
    EXPECT_LT(outside.r, 130);
    EXPECT_GT(outside.r, 60);

    // JPG output: the transparent part becomes white, no checker.
    p = renderCropPreview(path, fixedCrop("32", "32", "JPG"));
    ASSERT_TRUE(p);
    expectNear(pixelAt(p->picture, 17 + 8, 17), {255, 255, 255}, 4, "white under JPG");
}

// Entries a and b hold text, and d is an animated GIF that the crop refuses, so c at index 2 is
// the only entry giving a preview. Starting at 0 with direction 0 tries a, b, then c. Going back
// from 0 wraps to d, then reaches c. With only a and b, nothing is found.
TEST_F(CropPreviewTest, SearchSkipsUnreadablePicturesAndWrapsBack) {
    TempFolder folder;
    const std::string good = test::solidPictureBytes(20, 10, "#00FF00", "PNG");
    std::vector<std::string> list = {folder.file("a.png"), folder.file("b.png"),
                                     folder.file("c.png"), folder.file("d.png")};
    test::writeTestFile(list[0], "not a picture");
    test::writeTestFile(list[1], "not a picture");
    test::writeTestFile(list[2], good);
    test::writeTestFile(list[3], test::animatedGifBytes());  // refused by the crop
    RecordingChannel channel;
    // Read failures go to the recording channel during the test, and the process channel is reset
    // to nullptr at the end.
    setProcessChannel(&channel);

    CropPreviewSources sources;
    std::optional<CropPreviewPicture> p = makeCropPreview(list, 0, 0, fixedCrop("10", ""), sources);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->index, 2);
    EXPECT_EQ(p->path, list[2]);
    p = makeCropPreview(list, 0, -1, fixedCrop("10", ""), sources);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->index, 2);
    EXPECT_FALSE(makeCropPreview({list[0], list[1]}, 0, 1, fixedCrop("10", ""), sources));
    setProcessChannel(nullptr);
}

// The sources object keeps the picture read for the first cut, and the second cut reuses it. A
// 60-wide cut gives x = (100 − 60) / 2 = 20. The outside stays at 102; darkening it a second time
// would give 0.
TEST_F(CropPreviewTest, PictureReadOnceIsCutAgainUntilItsFileChanges) {
    TempFolder folder;
    const std::string path = folder.file("p.png");
    test::writeTestFile(path, test::solidPictureBytes(100, 80, "#FF0000", "PNG"));
    CropPreviewSources sources;
    std::optional<CropPreviewPicture> p = renderCropPreview(path, fixedCrop("40", "30"), sources);
    ASSERT_TRUE(p);
    p = renderCropPreview(path, fixedCrop("60", "30"), sources);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->croppedWidth, 60);
    EXPECT_EQ(p->x, 20);
    expectNear(pixelAt(p->picture, 50, 40), {255, 0, 0}, 8, "kept");
    expectNear(pixelAt(p->picture, 2, 2), {102, 0, 0}, 6, "darkened once, not twice");

    // Another picture under the same name is read afresh.
    test::writeTestFile(path, test::solidPictureBytes(50, 40, "#0000FF", "PNG"));
    // The file now holds a 50 by 40 blue picture, so its size and colour show that it was read
    // again.
    p = renderCropPreview(path, fixedCrop("20", "20"), sources);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->originalWidth, 50);
    EXPECT_EQ(p->originalHeight, 40);
    expectNear(pixelAt(p->picture, 25, 20), {0, 0, 255}, 8, "the new picture");
}

TEST_F(CropPreviewTest, OpaquePictureCutFromItsRowsMatchesTheLibrarysCut) {
    // The same photo-like picture without and with an (opaque) alpha channel:
    // the first is cut from the 8-bit rows kept for the preview, the second
    // by the library.
    TempFolder folder;
    MagickWandPtr photo = test::makePhotoLikePicture(161, 97);
    // PNG24 has no alpha and PNG32 has an opaque alpha, so the pixels are the same and only the
    // reading path differs.
    test::writePicture(photo.get(), folder.file("plain.png"), "PNG24");
    MagickSetImageAlphaChannel(photo.get(), SetAlphaChannel);
    test::writePicture(photo.get(), folder.file("alpha.png"), "PNG32");
    for (const char* format : {"JPG", "PNG"}) {
        SCOPED_TRACE(format);
        CropPreviewOutput out = fixedCrop("70", "41", format);
        out.settings.anchor = 2;
        std::optional<CropPreviewPicture> fast = renderCropPreview(folder.file("plain.png"), out);
        std::optional<CropPreviewPicture> library =
            renderCropPreview(folder.file("alpha.png"), out);
        ASSERT_TRUE(fast && library);
        EXPECT_EQ(fast->x, library->x);
        EXPECT_EQ(fast->y, library->y);
        EXPECT_EQ(fast->croppedWidth, library->croppedWidth);
        EXPECT_EQ(fast->croppedHeight, library->croppedHeight);
        ASSERT_EQ(fast->picture.bytes.size(), library->picture.bytes.size());
        int worst = 0;
        for (std::size_t i = 0; i < fast->picture.bytes.size(); ++i)
            worst = std::max(
                worst, std::abs(int(fast->picture.bytes[i]) - int(library->picture.bytes[i])));
        EXPECT_LE(worst, 1);
    }
}

TEST_F(CropPreviewTest, ChangedCutRedrawsOnlyItsPlaceYetGivesTheWholePane) {
    // One picture cut one way after another, as a person changing fields
    // does: each pane, made from the last where the cut lay then and lies
    // now, must hold the very pixels of the whole picture's pane JPEG, and
    // each picture the pixels of a preview made afresh. A camera JPEG, whose
    // rows are read without the library until a palette cut needs it.
    TempFolder folder;
    const std::string path = folder.file("photo.jpg");
    MagickWandPtr photo = test::makePhotoLikePicture(301, 203);
    test::writePicture(photo.get(), path, "JPEG", 85);
    struct Row {
        const char* name;
        const char *w, *h;
        int anchor;
        const char* format;
        int quality;
        int png8 = 0;
    };
    const Row rows[] = {
        {"centre", "200", "100", 0, "JPG", 90},
        {"one_narrower_odd", "199", "100", 0, "JPG", 90},
        {"bottom_right_edge_off_the_picture", "120", "77", 4, "JPG", 90},
        {"top_left_corner", "37", "5", 1, "JPG", 90},
        {"one_pixel", "1", "1", 3, "JPG", 90},
        {"halved_chroma_cut", "250", "150", 0, "JPG", 75},
        {"whole_picture_no_edge", "5000", "5000", 0, "JPG", 90},
        {"png_cut_from_rows", "150", "180", 2, "PNG", 90},
        {"palette_cut_by_the_library", "150", "180", 2, "PNG", 90, 1},
        {"back_to_centre", "200", "100", 0, "JPG", 90},
    };
    // One sources object is shared across all rows, so each row's pane is built on the previous
    // row's.
    CropPreviewSources sources;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CropPreviewOutput out = fixedCrop(row.w, row.h, row.format);
        out.settings.anchor = row.anchor;
        out.settings.quality = row.quality;
        out.settings.png8 = row.png8;
        std::optional<CropPreviewPicture> p = renderCropPreview(path, out, sources);
        // A render without sources is the reference that each cached render must match byte for
        // byte.
        std::optional<CropPreviewPicture> afresh = renderCropPreview(path, out);
        ASSERT_TRUE(p && afresh);
        EXPECT_EQ(p->picture.bytes, afresh->picture.bytes);
        std::string error;
        // The whole preview is round-tripped through JPEG at the pane quality, and the
        // incrementally updated pane must equal it exactly.
        const std::optional<ScreenPixels> whole =
            jpegRoundTripForScreen(p->picture, kCropPaneQuality, error);
        const std::optional<ScreenPixels> pane = cropPreviewPane(*p, sources, error);
        ASSERT_TRUE(whole && pane) << error;
        EXPECT_EQ(pane->width, whole->width);
        EXPECT_TRUE(pane->bytes == whole->bytes);
    }
}

TEST(PreviewDarkening, LowersEveryValueBy153StoppingAtBlack) {
    // Every byte value, in a picture whose byte count is no multiple of the
    // sixteen done at a time.
    RgbPixels all = filledRgb(293, 1, 0, 0, 0);
    // 293 pixels at three bytes each give 879 bytes: 54 groups of 16 with 15 left over. Since 7
    // shares no factor with 256, i * 7 wrapped to a byte reaches all 256 values.
    for (std::size_t i = 0; i < all.bytes.size(); ++i)
        all.bytes[i] = static_cast<std::uint8_t>(i * 7);
    RgbPixels copy;
    // The copying overload and the in-place overload must agree. For example, 200 becomes 47, and
    // any value up to 153 becomes 0.
    darkenForPreview(all, copy);
    darkenForPreview(all);
    ASSERT_EQ(copy.bytes, all.bytes);
    for (std::size_t i = 0; i < all.bytes.size(); ++i) {
        const int before = static_cast<std::uint8_t>(i * 7);
        ASSERT_EQ(all.bytes[i], std::max(0, before - 153)) << "value " << before;
    }
}

// Squares are 8 pixels wide, starting white. x 0 to 7 are white, 8 to 15 grey 204, 128 white and
// 136 grey, and the pattern carries on past 256. Row 8 starts grey.
TEST_F(CropPreviewTest, CheckerBackgroundTilesFromTheTopLeft) {
    MagickWandPtr c = checkerBackground(300, 20);
    ASSERT_TRUE(c);
    EXPECT_EQ(MagickGetImageWidth(c.get()), 300u);
    for (long x : {0L, 7L, 16L, 128L, 256L + 16L})
        expectNear(pixelAt(c.get(), x, 3), {255, 255, 255}, 0, "light");
    for (long x : {8L, 15L, 136L, 256L + 8L})
        expectNear(pixelAt(c.get(), x, 3), {204, 204, 204}, 0, "dark");
    expectNear(pixelAt(c.get(), 0, 8), {204, 204, 204}, 0, "second row");
}

}  // namespace
}  // namespace rz
