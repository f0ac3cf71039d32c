#pragma once
// The main processor's work on one picture: read it, put it upright, apply every
// enabled option in a fixed order and either write it as JPEG or hand it back.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "core/pipeline/icc_conversion.h"
#include "core/settings/icc_profiles.h"
#include "core/settings/processing_settings.h"
#include "core/settings/processing_setup.h"
#include "services/magick_handles.h"
#include "services/picture_deadline.h"

namespace rz {

// The output path that asks for the picture back for the preview instead of a file.
inline constexpr const char* kPreviewOutputPath = "temp/preview.jpg";

enum class ProcessOutcome { Failed, Written, HandedBack };

struct ProcessedPicture {
    ProcessOutcome outcome = ProcessOutcome::Failed;
    MagickWandPtr picture;  // set when handed back; the caller owns it
    // Set when the source was read damaged (the decoder filled in what it could
    // not read): the library's warning. A picture handed back is not logged as
    // damaged yet; the caller says what it does with it.
    std::optional<std::string> damage;
};

// The log entries for a picture read damaged: processed all the same (into a
// new file), or not written over its original, which keeps what a repair tool
// could still recover.
std::string damagedPictureText(const std::string& source, const std::string& reason);
std::string damagedOriginalKeptText(const std::string& source, const std::string& reason);

// The log entry for a picture a processing step of the library refused, with
// the library's reason.
std::string processingFailedText(const std::string& source, const std::string& reason);

// Everything a run reads besides the picture itself, taken from one processing
// setup. Workers running at the same time each hold their own context (the
// overlays and the text drawing are cloned per worker).
struct PipelineContext {
    ProcessingSettings settings;
    std::shared_ptr<MagickWand> pictureOverlay;  // null: none prepared
    PreparedText text;
    IccProfiles profiles;
    // The sRGB profile a picture's own profile is converted into before the
    // rebase drops it; loaded whether or not the sRGB.icc option is on. Null
    // when none is found.
    std::shared_ptr<const std::string> srgbReference;
    // Profile conversions made for one picture and kept for the next; shared
    // by the workers of a run.
    std::shared_ptr<ProfileConversions> conversions = std::make_shared<ProfileConversions>();
    int screenDpi = 96;
    // Work on one picture past this is abandoned with "处理超时".
    std::chrono::milliseconds pictureTimeLimit = kDefaultPictureTimeLimit;
    // Work no longer wanted (a superseded preview): abandoned where the time
    // limit would abandon it, without a word in the log.
    std::stop_token cancel;
};

// The context a run, a preview or a tool works with, built from its own setup.
PipelineContext pipelineContextFor(const ProcessingSetup& setup);

// A context whose overlays are private copies, for a worker thread.
PipelineContext workerCopy(const PipelineContext& context);

// `output`: a file path (written as JPEG), "" (hand back for the caller to
// write: the overwrite worker, and the folder worker through writeNewResult) or
// kPreviewOutputPath (hand back for the preview, CMYK shown as sRGB).
// `flip` != 0 mirrors top to bottom after turning by `angle` degrees clockwise.
// Every failure has been logged before it returns.
ProcessedPicture processPicture(const PipelineContext& context, const std::string& source,
                                const std::string& output, int flip, int angle);

// The names a new result may take, tried in order: `name(0)`, `name(1)`, ...;
// an empty name ends the list.
using ResultNames = std::function<std::string(int attempt)>;

// Writes a processed picture as a new JPEG file under the first of `names` that
// nothing holds at the moment the file is created: a result never replaces a
// file, not even one another program put there while the picture was being
// processed. Returns the name taken, or "" after logging the failure.
std::string writeNewResult(MagickWand* picture, const std::string& source,
                           const ResultNames& names);

}  // namespace rz
