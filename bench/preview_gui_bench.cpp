// The effect preview of a 12-megapixel JPEG with resize, text watermark and
// border, headless (offscreen platform), through the real window, list and
// preview: how long from pressing "效果预览" until the processed picture is on
// screen, the same for stepping to the next picture, and the longest stall of
// the GUI thread's event loop meanwhile (the window must never freeze). Then
// each part of one preview alone: collection, the text overlay, the decode,
// the pipeline's steps, the JPEG encode and both screen decodes.
//
//   preview_gui_bench [rounds]
//
// The target: the processed picture within 400 ms on this machine. Wall times
// carry whatever else the machine runs (the load average is printed); the CPU
// times do not. Run it at the priority the program runs at: under `nice` on a
// busy machine the wall times say more about the scheduler than the preview.

#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImageReader>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "batch/preview_render.h"
#include "core/pipeline/process_picture.h"
#include "core/pipeline/processing_services.h"
#include "core/pipeline/reduced_decode.h"
#include "core/settings/collect_settings.h"
#include "core/settings/panel_state.h"
#include "core/settings/processing_settings.h"
#include "services/image_library.h"
#include "services/magick_handles.h"
#include "services/picture_reading.h"
#include "services/preferences_store.h"
#include "services/program_folders.h"
#include "shell/desktop_state.h"
#include "shell/effect_preview.h"
#include "shell/main_window.h"
#include "shell/picture_canvas.h"
#include "shell/picture_list.h"

namespace fs = std::filesystem;
using namespace rz;

namespace {

// Prints what collection would show; a benchmark must not stop at a box.
class PrintingChannel final : public UserChannel {
public:
    MessageAnswer showMessage(std::string_view text, std::string_view, MessageIcon,
                              MessageButtons) override {
        std::fprintf(stderr, "message: %.*s\n", int(text.size()), text.data());
        return MessageAnswer::Ok;
    }
    void showBalloonHint(ControlId, std::string_view, HintIcon, std::string_view text,
                         bool) override {
        std::fprintf(stderr, "hint: %.*s\n", int(text.size()), text.data());
    }
    void showTimedBalloonHint(ControlId, std::string_view, HintIcon, std::string_view, bool,
                              int) override {}
    void closeBalloonHints() override {}
    void focusControl(ControlId) override {}
    void scrollPanel(ScrollRequest) override {}
    void logInfo(std::string_view text) override {
        std::fprintf(stderr, "log: %.*s\n", int(text.size()), text.data());
    }
    void openFolder(const std::string&) override {}
    void revealFile(const std::string&) override {}
    void openWebPage(const std::string&) override {}
};

bool makePhoto(const std::string& path, int seed) {
    MagickWandPtr wand = newMagickWand();
    MagickSetSize(wand.get(), 4000, 3000);
    const std::string spec = "gradient:#" + std::to_string(204080 + seed * 1111) + "-#e0c060";
    if (MagickReadImage(wand.get(), spec.c_str()) != MagickTrue)
        return false;
    MagickAddNoiseImage(wand.get(), GaussianNoise);
    MagickSetImageFormat(wand.get(), "JPEG");
    MagickSetImageCompressionQuality(wand.get(), 88);
    return MagickWriteImage(wand.get(), path.c_str()) == MagickTrue;
}

// Runs the event loop until `done` or `ms` have passed.
template <class Done>
bool waitFor(Done done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        // Sleeps until something happens: a busy loop here would take a core
        // from the preview's worker.
        QTimer::singleShot(5, [] {});
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// CPU time of the whole process in ms: on a machine shared with other work the
// wall-clock figures carry the waiting for a core, this one does not.
qint64 cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

double median(std::vector<qint64> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : double(v[v.size() / 2]);
}

// CPU time of the process in microseconds: the image library spreads some
// steps over threads of its own.
qint64 processCpuUs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

qint64 guiThreadCpuUs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

// One part of the preview's work, timed alone on this thread `rounds` times:
// median wall and CPU milliseconds.
template <class Work>
void timeStage(const char* name, int rounds, Work work) {
    std::vector<qint64> wall, cpu;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        const qint64 c = processCpuUs();
        work();
        wall.push_back(t.nsecsElapsed() / 1000);
        cpu.push_back(processCpuUs() - c);
    }
    std::printf("  %-46s wall %6.1f ms  CPU %6.1f ms\n", name, median(wall) / 1000.0,
                median(cpu) / 1000.0);
}

// Where the time of one preview goes: each part the preview does, alone.
void stageBreakdown(const std::string& photo, const ProcessingSettings& record,
                    CollectServices& services, UserChannel& channel, int rounds) {
    std::printf("parts of one preview, each alone on one thread (median of %d):\n", rounds);
    timeStage("settings collection with the text overlay", rounds, [&] {
        ProcessingSettings s = record;
        SettingsPanelState panel = panelStateFor(s);
        collectSettings(s, panel, channel, services);
    });
    timeStage("settings collection for the preview", rounds, [&] {
        ProcessingSettings s = record;
        SettingsPanelState panel = panelStateFor(s);
        PreviewCollectServices previewServices(services);
        collectSettings(s, panel, channel, previewServices);
    });
    timeStage("text overlay render", rounds, [&] {
        ProcessingSettings s = record;
        services.renderTextOverlay(s);
    });
    timeStage("font check", rounds, [&] { services.fontIsUsable(record.sy_text_fontName); });
    ProcessingSettings s = record;
    SettingsPanelState panel = panelStateFor(s);
    const std::optional<ProcessingSetup> setup = collectSettings(s, panel, channel, services);
    if (!setup)
        return;
    const PipelineContext context = pipelineContextFor(*setup);
    const std::optional<JpegHeader> header = readJpegHeader(photo);
    const std::optional<PixelSize> reduced =
        header ? reducedDecodeSize({header->width, header->height}, false,
                                   PixelResize{ResizeDirection::ShrinkOnly, ResizeSide::Width,
                                               record.sizeValue, true})
               : std::nullopt;
    timeStage("decode at the reduced scale", rounds, [&] {
        readPicture(photo, reduced ? reduced->width : 0, reduced ? reduced->height : 0);
    });
    timeStage("processing context", rounds, [&] { pipelineContextFor(*setup); });
    timeStage("pipeline (decode and every step)", rounds,
              [&] { processPicture(context, photo, kPreviewOutputPath, 0, 0); });
    // Each step's share: the pipeline with one option taken away.
    const std::pair<const char*, void (*)(PipelineContext&)> without[] = {
        {"  without the resize", [](PipelineContext& c) { c.settings.bSize = 0; }},
        {"  without the text watermark", [](PipelineContext& c) { c.settings.bSYText = 0; }},
        {"  without the border", [](PipelineContext& c) { c.settings.bBorder = 0; }},
    };
    for (const auto& [name, change] : without) {
        PipelineContext c = context;
        change(c);
        timeStage(name, rounds, [&] { processPicture(c, photo, kPreviewOutputPath, 0, 0); });
    }
    ProcessedPicture processed = processPicture(context, photo, kPreviewOutputPath, 0, 0);
    std::string jpeg;
    timeStage("JPEG encode of the result", rounds, [&] {
        size_t length = 0;
        MagickBlobPtr blob(MagickGetImageBlob(processed.picture.get(), &length));
        jpeg.assign(reinterpret_cast<const char*>(blob.get()), length);
    });
    timeStage("screen decode of the result", rounds, [&] {
        QImage image;
        image.loadFromData(reinterpret_cast<const uchar*>(jpeg.data()),
                           static_cast<int>(jpeg.size()), "JPEG");
    });
    timeStage("screen decode of the original (full size)", rounds, [&] {
        QImageReader reader(QString::fromStdString(photo));
        reader.setAutoTransform(true);
        reader.read();
    });
    timeStage("original description (header)", rounds, [&] { originalDescription(photo); });
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const int rounds = argc >= 2 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::string work =
        fs::temp_directory_path().string() + "/rorazere-preview-bench-" + std::to_string(getpid());
    fs::create_directories(work + "/pictures");
    setProgramFolderForTesting(work);
    prepareImageLibraryEnvironment(ExecutableFolder() + "/..");

    QApplication app(argc, argv);
    startImageLibrary();
    limitImageLibraryMemory();
    std::printf("making two 12-megapixel JPEGs ...\n");
    std::fflush(stdout);
    QStringList photos;
    for (int i = 0; i < 2; ++i) {
        const std::string path = work + "/pictures/photo" + std::to_string(i) + ".jpg";
        if (!makePhoto(path, i)) {
            std::fprintf(stderr, "could not make the pictures\n");
            return 1;
        }
        photos << QString::fromStdString(path);
    }

    auto fonts = std::make_shared<const FontCatalogue>(FontCatalogue::fromSystem({}));
    if (fonts->chineseFamilies().empty()) {
        std::fprintf(stderr, "no Chinese font installed\n");
        return 1;
    }
    LibraryCollectServices services(fonts, 96);
    ProcessingSettings record = parseSettingsText(defaultSettingsText());
    record.bSize = 1;
    record.zoomType = 0;
    record.sizeType = 0;
    record.sizeValue = 1024;
    record.zoomUnit = 0;
    record.bZoomSameScale = 1;
    record.bSYText = 1;
    record.sy_text = "版权所有 rorazere 2026";
    record.sy_text_fontName = fonts->chineseFamilies().front();
    record.sy_text_fontSize = 36;
    record.bBorder = 1;
    record.border_size = 12;
    PrintingChannel channel;

    PreferencesStore store(work + "/prefs");
    DesktopState state(store);
    state.prefs.skip_check_load_pic_count = 1;
    MainWindow window(state);
    auto* list = new PictureList(state, window.userChannel());
    attachPictureList(window, *list);
    PreviewController preview(window, *list);
    qint64 collectMs = 0;
    window.setSettingsCollector(
        [&](MainWindow::CollectFor purpose) -> std::optional<ProcessingSetup> {
            QElapsedTimer t;
            t.start();
            ProcessingSettings s = record;
            SettingsPanelState panel = panelStateFor(s);
            PreviewCollectServices previewServices(services);
            CollectServices& use = purpose == MainWindow::CollectFor::Preview
                                       ? static_cast<CollectServices&>(previewServices)
                                       : services;
            auto setup = collectSettings(s, panel, channel, use);
            collectMs = std::max(collectMs, t.elapsed());
            return setup;
        });
    window.resize(1284, 928);
    window.show();
    list->addDropped(photos);
    list->selectAll();
    waitFor([] { return false; }, 3000);  // the list's thumbnails are made first

    // The longest gap between two ticks of a 5 ms timer: how long the GUI
    // thread's loop was kept from running.
    QElapsedTimer tick;
    // The GUI thread's own CPU time within that gap tells work done on it
    // from waiting for a core on a loaded machine.
    qint64 longestStall = 0;
    qint64 longestStallCpuUs = 0;
    qint64 busiestGapCpuUs = 0;
    qint64 guiCpuAtTick = 0;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 gap = tick.restart();
        const qint64 cpu = guiThreadCpuUs();
        const qint64 gapCpu = cpu - guiCpuAtTick;
        guiCpuAtTick = cpu;
        if (gap > longestStall) {
            longestStall = gap;
            longestStallCpuUs = gapCpu;
        }
        busiestGapCpuUs = std::max(busiestGapCpuUs, gapCpu);
    });

    std::vector<qint64> opening, stepping, steppingBack, openingCpu, originalShown;
    QSize shownSize;
    QElapsedTimer clock;
    auto settled = [&] { return waitFor([&] { return !preview.waiting(); }, 60000); };
    auto originalSettled = [&] {
        return waitFor([&] { return !preview.originalWaiting(); }, 60000);
    };
    for (int r = 0; r < rounds; ++r) {
        tick.start();
        guiCpuAtTick = guiThreadCpuUs();
        ticker.start();
        clock.start();
        const qint64 cpuBefore = cpuMs();
        preview.toggle();
        if (!settled() || !preview.shown()) {
            std::fprintf(stderr, "the preview did not open\n");
            return 1;
        }
        opening.push_back(clock.elapsed());
        openingCpu.push_back(cpuMs() - cpuBefore);
        shownSize = preview.widget()->processed()->image().size();
        originalSettled();
        originalShown.push_back(clock.elapsed());
        // The next picture is new to the preview; coming back, its original is
        // already decoded.
        clock.restart();
        preview.step(true);
        settled();
        stepping.push_back(clock.elapsed());
        originalSettled();
        clock.restart();
        preview.step(false);
        settled();
        steppingBack.push_back(clock.elapsed());
        ticker.stop();
        preview.close();
        waitFor([] { return false; }, 1000);  // work in hand ends before the next round
    }
    stageBreakdown(photos.front().toStdString(), record, services, channel, rounds);
    std::printf("processed picture %d x %d\n", shownSize.width(), shownSize.height());
    std::printf(
        "open preview (12 MP JPEG, resize to 1024, text watermark, border): median %.0f ms "
        "over %d rounds (target 400 ms)\n",
        median(opening), rounds);
    std::printf("  CPU time of the process for it: median %.0f ms\n", median(openingCpu));
    std::printf("  load average now: %s", [] {
        static char line[128] = "?\n";
        if (FILE* f = std::fopen("/proc/loadavg", "r")) {
            if (!std::fgets(line, sizeof line, f))
                line[0] = 0;
            std::fclose(f);
        }
        return line;
    }());
    std::printf("  the original's pane shown after: median %.0f ms\n", median(originalShown));
    std::printf("step to the next picture: median %.0f ms\n", median(stepping));
    std::printf("step back to a picture seen before: median %.0f ms\n", median(steppingBack));
    std::printf("text overlays drawn by the preview: %d\n", preview.textOverlaysDrawn());
    std::printf("settings collection on the GUI thread: at most %lld ms\n",
                static_cast<long long>(collectMs));
    std::printf(
        "longest GUI-thread stall meanwhile: %lld ms (%.1f ms of it the GUI thread's CPU)\n",
        static_cast<long long>(longestStall), longestStallCpuUs / 1000.0);
    std::printf("most GUI-thread CPU between two ticks: %.1f ms\n", busiestGapCpuUs / 1000.0);
    fs::remove_all(work);
    return 0;
}
