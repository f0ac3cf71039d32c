// The tool previews against their time targets: the crop preview of a
// 12-megapixel camera JPEG should be on screen within 300 ms of the last
// change, the join preview of ten photos within 800 ms. Each figure covers the
// worker's whole part: reading, cutting or joining, compositing and the pane's
// JPEG.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "services/image_library.h"
#include "services/magick_handles.h"
#include "tools/crop/crop_preview.h"
#include "tools/join/join_preview.h"
#include "tools/tool_preview.h"

namespace {

// Photo-like JPEGs (a fractal landscape of colour), written once per run.
class Photos {
public:
    Photos() {
        rz::startImageLibrary();
        std::string pattern = (std::filesystem::temp_directory_path() / "rz-bench-XXXXXX").string();
        folder_ = mkdtemp(pattern.data()) ? pattern : "/tmp";
    }
    ~Photos() {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    std::string write(const std::string& name, size_t width, size_t height, const char* seed) {
        const std::string path = folder_ + "/" + name;
        rz::MagickWandPtr wand = rz::newMagickWand();
        MagickSetSize(wand.get(), width, height);
        MagickSetOption(wand.get(), "plasma:seed", seed);
        MagickReadImage(wand.get(), "plasma:green-skyblue");
        MagickSetImageFormat(wand.get(), "JPEG");
        MagickSetImageCompressionQuality(wand.get(), 90);
        MagickWriteImage(wand.get(), path.c_str());
        return path;
    }

private:
    std::string folder_;
};

Photos& photos() {
    static Photos p;
    return p;
}

void BM_CropPreview12Mp(benchmark::State& state) {
    static const std::string paths[] = {photos().write("photo.jpg", 4000, 3000, "7"),
                                        photos().write("photo2.jpg", 4000, 3000, "8")};
    // A 16 : 9 cut out of the 4 : 3 photo, the width changing by ten pixels
    // from one preview to the next; or the same cut of the other photo, as
    // after an arrow key. The pane shown before lets go of its picture when
    // the next one arrives, as the window's pane does.
    rz::CropPreviewOutput output;
    output.settings.mode = 0;
    output.settings.fixedHeight = "2250";
    output.settings.fixedWidth = "4000";
    rz::CropPreviewSources sources;
    std::optional<rz::ScreenPixels> onScreen;
    auto show = [&](const std::string& path) {
        std::optional<rz::CropPreviewPicture> p = rz::renderCropPreview(path, output, sources);
        std::string error;
        std::optional<rz::ScreenPixels> pane =
            p ? rz::cropPreviewPane(*p, sources, error) : std::nullopt;
        if (onScreen)
            sources.spareRows()->give(std::move(onScreen->bytes));
        onScreen = std::move(pane);
        return onScreen.has_value();
    };
    show(paths[1]);
    int width = 4000;
    int next = 0;
    for (auto _ : state) {
        if (state.range(0)) {
            width = width == 4000 ? 3990 : 4000;
            output.settings.fixedWidth = std::to_string(width);
        } else {
            next = 1 - next;
        }
        if (!show(paths[state.range(0) ? 1 : next]))
            state.SkipWithError("no preview");
    }
}
// 0: the other picture, not read before (an arrow key); 1: a changed field.
BENCHMARK(BM_CropPreview12Mp)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// Ten photos of `state.range(0)` x 3/4 of it, stacked at the first one's width.
void BM_JoinPreviewTenPhotos(benchmark::State& state) {
    const auto width = static_cast<size_t>(state.range(0));
    std::vector<std::string> paths;
    for (int i = 0; i < 10; ++i)
        paths.push_back(
            photos().write("j" + std::to_string(width) + "_" + std::to_string(i) + ".jpg", width,
                           width * 3 / 4, std::to_string(i + 1).c_str()));
    rz::JoinSettings settings;
    for (auto _ : state) {
        rz::JoinPreviewPicture p = rz::makeJoinPreview({}, paths, true, 0, 0, settings);
        rz::JoinPane pane = rz::joinPane(p, settings);
        benchmark::DoNotOptimize(pane);
        if (!pane.shown)
            state.SkipWithError("no preview");
    }
}
BENCHMARK(BM_JoinPreviewTenPhotos)
    ->Arg(1600)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
