#pragma once
// The crop tool's live preview: the short list of pictures it steps through,
// and one preview picture (the kept rectangle, as a run would write it, lit up
// on the darkened uncut picture). Made off the window's thread; the result is
// a value the window shows.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "services/atomic_file.h"
#include "services/jpeg_codec.h"
#include "services/magick_handles.h"
#include "services/user_channel.h"
#include "tools/crop/crop_settings.h"
#include "tools/tool_preview.h"

namespace rz {

// The preview list never holds more than this: stepping through previews costs
// the same in a folder of ten pictures or ten thousand.
inline constexpr std::size_t kCropPreviewListMax = 33;

inline constexpr int kCropPaneQuality = 91;
inline constexpr const char* kCropWalkingSubfolders = "正在遍历子文件夹...";
inline constexpr const char* kCropMakingPreview = "生成预览图片...";
inline constexpr const char* kCropOriginalSize = "原图尺寸: %d x %d";
inline constexpr const char* kCropCroppedSize = "裁剪后图片尺寸: %d x %d";
inline constexpr const char* kCropPicturePath = "图片: %s";
inline constexpr const char* kCropNoPictureInFolder = "在文件夹 %s 中没有找到需要裁剪的图片！";
inline constexpr const char* kCropNoPicture = "没有找到需要裁剪的图片！";
inline constexpr const char* kCropPng8PreviewFailed =
    "转换成 PNG-8 格式时发生错误。\n\n图片地址：%s";

// The folder's own pictures of the ticked formats until the list holds more
// than 32; only when `includeSubfolders` is on and the list then holds 31 or
// fewer are the subfolders (all levels) walked the same way. `walking` is
// called once before the subfolder walk begins.
std::vector<std::string> cropPreviewFolderList(UserChannel& channel, const std::string& folder,
                                               int loadFormats, bool includeSubfolders,
                                               const std::function<void()>& walking = {});

// How a run would write the cut picture, as far as the preview shows it.
struct CropPreviewOutput {
    CropSettings settings;
    bool saveToFolder = true;
    bool keepFormat = false;
};

struct CropPreviewPicture {
    int index = -1;  // the list entry shown
    std::string path;
    long originalWidth = 0, originalHeight = 0;
    long croppedWidth = 0, croppedHeight = 0;
    long x = 0, y = 0;             // the kept rectangle in the uncut picture
    RgbPixels picture;             // the pane's picture, before the pane's JPEG
    PixelRect laid;                // where the cut and its edge lie on it
    std::uint64_t readNumber = 0;  // which read of the picture it was made from
    bool png8Failed = false;
};

// The picture last read for the preview, kept while its file stays the same:
// a changed field cuts a copy of it instead of reading the file again, its
// darkened surroundings are made once, and its last preview is changed only
// where the cut was and is. One picture only, so stepping through a folder of
// camera photos holds one of them at a time (with its 8-bit copies, about
// 200 MB for 12 megapixels, whose memory the next picture takes over). Used
// by one thread at a time.
class CropPreviewSources {
public:
    struct Source {
        std::string path;
        std::optional<FileIdentity> identity;
        std::uint64_t readNumber = 0;
        // As the library read it; null when it could not, or when a plain
        // JPEG was read straight into `opaque` instead.
        MagickWandPtr picture;
        // The first frame at 8 bits, when it has no transparency (a cut of
        // it is then the library's cut); made with the backdrop.
        RgbPixels opaque;
        RgbPixels backdrop;  // darkened, on the checker where transparent
        // The last preview before and after the pane's JPEG, and where its
        // cut lay: the next cut of the picture changes only that place and
        // its own. Empty while the last preview is out with its caller.
        RgbPixels composite;
        PixelRect compositeLaid;
        ScreenPixels pane;
        PixelRect paneLaid;
    };
    // The entry of `path`, read again when the file changed.
    Source& read(const std::string& path);
    // The picture as the library reads it, read now if its rows were read
    // without the library.
    MagickWand* picture(Source& source);
    // Its darkened surroundings, made on first use.
    const RgbPixels& backdrop(Source& source);

    // The source `made` was made from, while it is still the one kept.
    Source* sourceOf(const CropPreviewPicture& made);
    // Where shown panes hand their memory back.
    const std::shared_ptr<SpareRows>& spareRows() const { return spareRows_; }

private:
    std::optional<Source> last_;
    std::uint64_t reads_ = 0;
    std::shared_ptr<SpareRows> spareRows_ = std::make_shared<SpareRows>();
};

// One entry's preview picture, or nullopt when it does not crop (logged).
std::optional<CropPreviewPicture> renderCropPreview(const std::string& path,
                                                    const CropPreviewOutput& output,
                                                    CropPreviewSources& sources);
std::optional<CropPreviewPicture> renderCropPreview(const std::string& path,
                                                    const CropPreviewOutput& output);

// The pane's pixels of `made` (its picture through the pane's JPEG at the pane
// quality). After a preview of the same picture only the blocks where the cut
// lies now or lay then are coded again, the rest kept from the last pane; the
// picture goes back to `sources` for the next preview to change. nullopt with
// the codec's text in `error`.
std::optional<ScreenPixels> cropPreviewPane(CropPreviewPicture& made, CropPreviewSources& sources,
                                            std::string& error);

// The first entry from `current` in `direction` (0 again, 1 after a step
// forward, -1 after a step back) whose picture crops, wrapping around; nullopt
// when none does.
std::optional<CropPreviewPicture> makeCropPreview(const std::vector<std::string>& list, int current,
                                                  int direction, const CropPreviewOutput& output,
                                                  CropPreviewSources& sources);

}  // namespace rz
