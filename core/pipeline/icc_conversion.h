#pragma once
// Converting a picture from its embedded ICC profile into another, with the
// numbers of the image library's own conversion but with tables made once per
// pair of profiles instead of a colour transform evaluated per sample.

#include <wand/MagickWand.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

namespace rz {

// Tables for one pair of RGB profiles that each describe their colours with
// three tone curves and a matrix (Adobe RGB, sRGB, Display P3 ...). Immutable
// once made; used by any number of threads.
class RgbProfileTables {
public:
    // Null when the pair is not of that kind, or when the tables would not give
    // the library's numbers for this intent and black point compensation (the
    // library then converts).
    static std::shared_ptr<const RgbProfileTables> make(const std::string& from,
                                                        const std::string& to,
                                                        RenderingIntent intent,
                                                        bool blackPointCompensation);

    // A row of the library's pixels, converted in place.
    void convert(PixelPacket* pixels, std::size_t count) const;

    // The largest difference, in 16-bit levels, from the library's transform
    // over the samples checked when the tables were made.
    int checkedDifference() const { return checkedDifference_; }

private:
    RgbProfileTables() = default;
    void convert(std::uint16_t& red, std::uint16_t& green, std::uint16_t& blue) const;
    bool tabulatedOut_ = true;
    int checkedDifference_ = 0;
    double matrix_[9] = {};
    // Channels with the same curve share one table, which keeps the tables in
    // the processor's nearer cache.
    std::vector<std::vector<float>> inTables_;
    const float* in_[3] = {};  // 65536 each: the source's curves, to linear light
    std::vector<std::vector<std::uint16_t>> outTables_;
    const std::uint16_t* out_[3] = {};  // 65536 each: linear light to the result's samples
    std::vector<std::vector<float>> outCurveTables_;
    const float* outCurve_[3] = {};  // 65537 each, when the target's curves are formulas
};

enum class IccConversion {
    NotHandled,  // the picture is untouched; the library converts it
    Done,
    Refused,  // the library refused access to the pixels part way through
};

// The conversions of one run, made on first use and kept for the pictures that
// follow; shared by the run's workers.
class ProfileConversions {
public:
    // Converts `picture` from its embedded profile into `to`, with the same result
    // as MagickProfileImage(picture, "ICC", to): pixels, colour space, type and
    // the profile it then carries. NotHandled when it is not a conversion these
    // tables do (no embedded profile, the same profile, CMYK, grey or Lab,
    // profiles with lookup tables).
    IccConversion convert(MagickWand* picture, const std::string& to);

private:
    using Key = std::tuple<std::string, std::string, int, bool>;
    std::mutex mutex_;
    std::map<Key, std::shared_ptr<const RgbProfileTables>> tables_;
};

// Converts like MagickProfileImage(picture, "ICC", profile), through `conversions`
// where they can (null: always the library). False when the library refused.
bool applyIccProfile(MagickWand* picture, const std::string& profile,
                     ProfileConversions* conversions);

}  // namespace rz
