#pragma once
// A time limit for the work on one picture. The image library reports progress
// from its readers, writers and operations; past the deadline the report says
// "stop", the operation in hand ends with a failure, and the work on the
// picture is abandoned with "处理超时" instead of hanging the run on a file
// built to be slow.

#include <atomic>
#include <chrono>
#include <stop_token>

#include <wand/MagickWand.h>

namespace rz {

// The limit from the program's policy (the "picture-time-limit" entry of its
// policy.xml, in seconds), or kDefaultPictureTimeLimit when the policy does
// not say.
inline constexpr std::chrono::seconds kDefaultPictureTimeLimit{300};
std::chrono::milliseconds pictureTimeLimit();

// The text logged for a picture abandoned at its deadline.
inline constexpr const char* kTimeoutText = "处理超时";

class PictureDeadline {
public:
    // `cancel`: the work is no longer wanted (a preview superseded by a newer
    // one); the library stops as it does at the deadline.
    explicit PictureDeadline(std::chrono::milliseconds limit, std::stop_token cancel = {});

    // Makes the library's work on `wand` (and on the pictures it holds or will
    // read) answer to this deadline. The deadline must outlive that work; call
    // `release` before the wand is handed on.
    void watch(MagickWand* wand);
    // The same for a read made through `info` (a read below the wand layer).
    void watch(ImageInfo* info);
    static void release(MagickWand* wand);

    // True once the library has been told to stop, the time is up or the work
    // was cancelled.
    bool expired() const;
    bool cancelled() const { return cancel_.stop_requested(); }

private:
    static MagickBooleanType onProgress(const char* text, MagickOffsetType offset,
                                        MagickSizeType span, void* self);

    std::chrono::steady_clock::time_point end_;
    std::stop_token cancel_;
    mutable std::atomic<bool> expired_{false};
};

}  // namespace rz
