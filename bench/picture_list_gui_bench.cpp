// The picture list with a large folder, headless (offscreen platform): how long
// until every name is listed, until every thumbnail is made, thumbnails per
// second, the longest stall of the GUI thread's event loop while the thumbnails
// are made, and the peak memory of the process.
//
//   picture_list_gui_bench [photos|small] [count]
//
// photos: 2000 photo-like 12-megapixel JPEGs (20 distinct pictures, each linked
// under 100 names: decoding is the cost, so the bytes need not differ).
// small: 20000 small JPEGs.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <string>

#include "services/image_library.h"
#include "services/magick_handles.h"
#include "services/preferences_store.h"
#include "services/program_folders.h"
#include "shell/desktop_state.h"
#include "shell/main_window.h"
#include "shell/picture_list.h"
#include "shell/thumbnail_worker.h"

namespace fs = std::filesystem;
using namespace rz;

namespace {

bool writeJpeg(MagickWand* wand, const std::string& path, size_t quality) {
    MagickSetImageFormat(wand, "JPEG");
    MagickSetImageCompressionQuality(wand, quality);
    return MagickWriteImage(wand, path.c_str()) == MagickTrue;
}

bool makeFolder(const std::string& folder, bool photos, int count) {
    fs::create_directories(folder);
    const int distinct = photos ? 20 : 1;
    const size_t width = photos ? 4000 : 64, height = photos ? 3000 : 48;
    std::vector<std::string> originals;
    for (int d = 0; d < distinct; ++d) {
        MagickWandPtr wand = newMagickWand();
        MagickSetSize(wand.get(), width, height);
        const std::string spec = "gradient:#" + std::to_string(204080 + d * 1111) + "-#e0c060";
        if (MagickReadImage(wand.get(), spec.c_str()) != MagickTrue)
            return false;
        if (photos)
            MagickAddNoiseImage(wand.get(), GaussianNoise);
        const std::string path = folder + "/original-" + std::to_string(d) + ".jpg";
        if (!writeJpeg(wand.get(), path, 88))
            return false;
        originals.push_back(path);
    }
    for (int i = 0; i < count; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "/p%05d.jpg", i);
        const std::string path = folder + name;
        std::error_code ec;
        if (photos)
            fs::create_hard_link(originals[i % distinct], path, ec);
        else
            fs::copy_file(originals[0], path, fs::copy_options::overwrite_existing, ec);
        if (ec)
            return false;
    }
    for (const std::string& o : originals)
        fs::remove(o);
    return true;
}

long peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const bool photos = argc < 2 || std::string(argv[1]) != "small";
    const int count = argc >= 3 ? std::atoi(argv[2]) : (photos ? 2000 : 20000);

    const std::string work =
        fs::temp_directory_path().string() + "/rorazere-list-bench-" + std::to_string(getpid());
    const std::string folder = work + "/pictures";
    setProgramFolderForTesting(work);
    prepareImageLibraryEnvironment(ExecutableFolder() + "/..");
    // The pictures are made by a child process, so that making them does not
    // count in this process's peak memory.
    std::printf("making %d %s pictures in %s ...\n", count, photos ? "12-megapixel" : "small",
                folder.c_str());
    std::fflush(stdout);
    const pid_t maker = fork();
    if (maker == 0) {
        startImageLibrary();
        _exit(makeFolder(folder, photos, count) ? 0 : 1);
    }
    int makerStatus = 1;
    waitpid(maker, &makerStatus, 0);
    if (maker < 0 || !WIFEXITED(makerStatus) || WEXITSTATUS(makerStatus) != 0) {
        std::fprintf(stderr, "could not make the pictures\n");
        return 1;
    }

    QApplication app(argc, argv);
    startImageLibrary();
    limitImageLibraryMemory();
    const long baseline = peakMegabytes();

    PreferencesStore store(work + "/prefs");
    DesktopState state(store);
    state.prefs.skip_check_load_pic_count = 1;  // no question box in a benchmark
    MainWindow window(state);
    auto* list = new PictureList(state, window.userChannel());
    attachPictureList(window, *list);
    window.resize(1284, 928);
    window.show();

    QElapsedTimer clock;
    clock.start();
    list->addDropped({QString::fromStdString(folder)});
    const qint64 listedMs = clock.elapsed();
    const int listed = list->count();

    // The event loop's longest gap while thumbnails are made.
    qint64 longestStall = 0;
    QElapsedTimer tick;
    tick.start();
    QTimer stallProbe;
    stallProbe.setInterval(5);
    QObject::connect(&stallProbe, &QTimer::timeout,
                     [&] { longestStall = std::max(longestStall, tick.restart() - 5); });
    stallProbe.start();

    QTimer donePoll;
    donePoll.setInterval(50);
    QObject::connect(&donePoll, &QTimer::timeout, [&] {
        for (std::size_t i = 0; i < list->store().size(); ++i)
            if (!list->store().at(i).thumbnailDone)
                return;
        app.quit();
    });
    donePoll.start();
    app.exec();
    const qint64 allMs = clock.elapsed();
    const double thumbSeconds = (allMs - listedMs) / 1000.0;

    std::printf("pictures listed: %d\n", listed);
    std::printf("all names listed after: %lld ms\n", static_cast<long long>(listedMs));
    std::printf("all thumbnails made after: %lld ms\n", static_cast<long long>(allMs));
    std::printf("thumbnails per second: %.1f (%d threads)\n", listed / thumbSeconds,
                list->worker()->threadCount());
    std::printf("longest event-loop stall while making thumbnails: %lld ms\n",
                static_cast<long long>(longestStall));
    std::printf("peak memory: %ld MB (%ld MB before the list)\n", peakMegabytes(), baseline);

    delete list;
    fs::remove_all(work);
    return 0;
}
