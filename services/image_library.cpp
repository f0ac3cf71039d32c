/*
 * Brings up the image library in a fixed order: environment, own temporary folder, one-time start,
 * decode self-test, then memory cap. It also shares the library's thread limit among workers and
 * restores it afterwards, and it builds the start-up failure message.
 */
#include "services/image_library.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "embedded/selftest_bmp.h"
#include "embedded/selftest_gif.h"
#include "embedded/selftest_jpg.h"
#include "embedded/selftest_png.h"
#include "services/magick_handles.h"
#include "services/pixel_memory.h"
#include "services/program_folders.h"
#include "services/temporary_folder.h"

namespace rz {

void prepareImageLibraryEnvironment(const std::string& configFolder) {
    // The Windows build also set MAGICK_HOME and MAGICK_CODER_MODULE_PATH to its
    // private copy of the library; the system library on Linux finds its own coder
    // modules, so only the configuration folder (our policy.xml) is ours to set.
    setenv("MAGICK_CONFIGURE_PATH", configFolder.c_str(), 1);
}

void startImageLibrary() {
    static std::once_flag once;
    // The pool and codec memory settings are made before MagickWandGenesis, and all three run once
    // per process however often this is called.
    std::call_once(once, [] {
        usePixelMemoryPool();
        keepCodecMemoryBetweenPictures();
        MagickWandGenesis();
    });
}

bool validateImageMagickWith(const EmbeddedPicture* pictures, std::size_t count) {
    {
        // Write test: its result is not judged; it exercises the encoder path.
        MagickWandPtr wand = newMagickWand();
        PixelWandPtr white = newPixelWand();
        PixelSetColor(white.get(), "#FFFFFF");
        if (MagickNewImage(wand.get(), 16, 16, white.get()) == MagickTrue) {
            MagickSetImageFormat(wand.get(), "ICO");
            size_t length = 0;
            // The blob is only produced and then freed when its handle leaves scope; its contents
            // and any failure are ignored.
            MagickBlobPtr blob(MagickGetImageBlob(wand.get(), &length));
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        MagickWandPtr wand = newMagickWand();
        // Any picture that fails to read or yields no image fails the check; with count 0 the
        // check passes.
        if (MagickReadImageBlob(wand.get(), pictures[i].data, pictures[i].size) != MagickTrue ||
            MagickGetNumberImages(wand.get()) == 0) {
            return false;
        }
    }
    return true;
}

bool validateImageMagick() {
    const EmbeddedPicture pictures[] = {
        {selftest_png, selftest_png_size},
        {selftest_jpg, selftest_jpg_size},
        {selftest_gif, selftest_gif_size},
        {selftest_bmp, selftest_bmp_size},
    };
    return validateImageMagickWith(pictures, std::size(pictures));
}

void limitImageLibraryMemory() {
    MagickSetResourceLimit(MemoryResource, kImageLibraryMemoryLimit);
}

void useOwnTemporaryFolder(const std::string& tempFolder) {
    removeStaleTemporaryFolders(tempFolder);
    const std::string own = claimProcessTemporaryFolder(tempFolder);
    // Without a folder of its own, the variable is left as it was.
    if (!own.empty())
        setenv("MAGICK_TEMPORARY_PATH", own.c_str(), 1);
}

bool bringUpImageLibrary(const std::string& configFolder) {
    prepareImageLibraryEnvironment(configFolder);
    // This is set before the library starts, so no temporary file of this run is written before
    // the folder is chosen.
    if (!TempFolder().empty())
        useOwnTemporaryFolder(TempFolder());
    startImageLibrary();
    // When the self-test fails, the memory limit is never applied.
    if (!validateImageMagick())
        return false;
    limitImageLibraryMemory();
    return true;
}

std::string imageLibraryFailureText(const std::string& programFolder) {
    std::string text = "系统初始化时发生错误, 无法加载图片处理相关的 dll 文件。\n软件路径：'";
    text += programFolder;
    text += "'\n\n点击【确定】按钮后，进入官网联系客服。";
    return text;
}

ImageLibraryThreadShare::ImageLibraryThreadShare(int workers) : active_(workers > 1) {
    if (!active_)
        return;
    previous_ = MagickGetResourceLimit(ThreadResource);
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // Eight cores and two workers give each worker four library threads; two cores and four
    // workers still give one.
    MagickSetResourceLimit(ThreadResource, std::max<unsigned>(1, cores / workers));
}

ImageLibraryThreadShare::~ImageLibraryThreadShare() {
    // Only an active share restores the limit it found.
    if (active_)
        MagickSetResourceLimit(ThreadResource, previous_);
}

}  // namespace rz
