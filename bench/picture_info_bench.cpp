// The status-bar line and the list thumbnail of a 12-megapixel camera photo:
// the header reader must cost next to nothing, and the thumbnail with the
// decoder's size hint a fraction of a full decode.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "batch/header_info.h"
#include "batch/list_icon.h"
#include "services/image_library.h"
#include "services/magick_handles.h"

namespace {

// A 4000 x 3000 JPEG with photo-like detail (a fractal landscape of colour),
// written once per run into a temporary folder.
class Photo {
public:
    Photo() {
        rz::startImageLibrary();
        std::string pattern = (std::filesystem::temp_directory_path() / "rz-bench-XXXXXX").string();
        folder_ = mkdtemp(pattern.data()) ? pattern : "/tmp";
        path_ = folder_ + "/photo.jpg";
        rz::MagickWandPtr wand = rz::newMagickWand();
        MagickSetSize(wand.get(), 4000, 3000);
        MagickSetOption(wand.get(), "plasma:seed", "7");  // same picture every run
        MagickReadImage(wand.get(), "plasma:green-skyblue");
        MagickBlurImage(wand.get(), 0, 1.2);
        MagickSetImageFormat(wand.get(), "JPEG");
        MagickSetImageCompressionQuality(wand.get(), 90);
        MagickWriteImage(wand.get(), path_.c_str());
    }
    ~Photo() {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    const std::string& path() const { return path_; }

private:
    std::string folder_;
    std::string path_;
};

const Photo& photo() {
    static Photo p;
    return p;
}

void BM_ReadHeaderInfo(benchmark::State& state) {
    const std::string& path = photo().path();
    std::string line;
    for (auto _ : state) {
        bool ok = rz::readHeaderInfo(path, line);
        benchmark::DoNotOptimize(ok);
    }
    state.SetLabel(line);
}
BENCHMARK(BM_ReadHeaderInfo);

void BM_MakeListIcon(benchmark::State& state) {
    const std::string& path = photo().path();
    rz::ListIconOptions options{.jpegSizeHint = state.range(0) != 0};
    for (auto _ : state) {
        rz::ListIconImage icon;
        int result = rz::makeListIcon(path, 0, 0, icon, options);
        if (result != 1)
            state.SkipWithError("no icon");
        benchmark::DoNotOptimize(icon.rgba.data());
    }
    state.SetLabel(options.jpegSizeHint ? "size hint" : "full decode");
}
BENCHMARK(BM_MakeListIcon)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
