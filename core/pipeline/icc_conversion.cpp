#include "core/pipeline/icc_conversion.h"

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace rz {
namespace {

struct ProfileCloser {
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using ProfilePtr = std::unique_ptr<void, ProfileCloser>;
struct TransformDeleter {
    void operator()(void* transform) const { cmsDeleteTransform(transform); }
};
using TransformPtr = std::unique_ptr<void, TransformDeleter>;
struct CurveDeleter {
    void operator()(cmsToneCurve* curve) const { cmsFreeToneCurve(curve); }
};
using CurvePtr = std::unique_ptr<cmsToneCurve, CurveDeleter>;

constexpr int kLevels = 65536;
// Past this many 16-bit levels (an eighth of an 8-bit step) the tables are not
// the library's conversion: a step they do not model (black point scaling,
// absolute intent, a lookup table the colour library prefers) is at work.
constexpr int kTolerance = 32;
// The colour library's fixed-point XYZ encoding, which its matrix-shaper
// pipelines scale into and back out of.
constexpr double kMaxEncodableXyz = 1.0 + 32767.0 / 32768.0;

// The image library's rounding of a sample into its 16-bit range.
std::uint16_t toQuantum(double v) {
    if (v <= 0.0)
        return 0;
    if (v >= 65535.0)
        return 65535;
    return static_cast<std::uint16_t>(v + 0.5);
}

// The colour library's rounding of a value in 0..1 to a position in a 16-bit
// curve table: to the nearest 1/65536 of a level first, then down. Adding
// 1.5 * 2^36 leaves the sum's lowest mantissa bit worth 2^-16, so the rounding
// to that grid is the processor's own and the low 32 bits hold the result as
// 16.16 fixed point.
inline std::uint16_t tablePosition(float v) {
    const double d = static_cast<double>(v) * 65535.0 + 0.5;
    if (d <= 0.0)
        return 0;
    if (d >= 65535.0)
        return 65535;
    const double shifted = (d - 32767.0) + 103079215104.0;
    std::int64_t bits;
    std::memcpy(&bits, &shifted, sizeof bits);
    return static_cast<std::uint16_t>((static_cast<std::int32_t>(bits) >> 16) + 32767);
}

int lcmsIntentOf(RenderingIntent intent) {
    switch (intent) {
        case AbsoluteIntent:
            return INTENT_ABSOLUTE_COLORIMETRIC;
        case RelativeIntent:
            return INTENT_RELATIVE_COLORIMETRIC;
        case SaturationIntent:
            return INTENT_SATURATION;
        default:
            return INTENT_PERCEPTUAL;
    }
}

// Rows X, Y, Z; columns red, green, blue.
bool colourantMatrix(cmsHPROFILE profile, double m[9]) {
    const cmsTagSignature tags[3] = {cmsSigRedColorantTag, cmsSigGreenColorantTag,
                                     cmsSigBlueColorantTag};
    for (int c = 0; c < 3; ++c) {
        const auto* xyz = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, tags[c]));
        if (!xyz)
            return false;
        m[0 * 3 + c] = xyz->X;
        m[1 * 3 + c] = xyz->Y;
        m[2 * 3 + c] = xyz->Z;
    }
    return true;
}

bool invert(const double a[9], double b[9]) {
    const double c0 = a[4] * a[8] - a[5] * a[7];
    const double c1 = -a[3] * a[8] + a[5] * a[6];
    const double c2 = a[3] * a[7] - a[4] * a[6];
    const double det = a[0] * c0 + a[1] * c1 + a[2] * c2;
    if (std::fabs(det) < 1.0e-4)
        return false;
    b[0] = c0 / det;
    b[1] = (a[2] * a[7] - a[1] * a[8]) / det;
    b[2] = (a[1] * a[5] - a[2] * a[4]) / det;
    b[3] = c1 / det;
    b[4] = (a[0] * a[8] - a[2] * a[6]) / det;
    b[5] = (a[2] * a[3] - a[0] * a[5]) / det;
    b[6] = c2 / det;
    b[7] = (a[1] * a[6] - a[0] * a[7]) / det;
    b[8] = (a[0] * a[4] - a[1] * a[3]) / det;
    return true;
}

bool readCurves(cmsHPROFILE profile, const cmsToneCurve* curves[3]) {
    const cmsTagSignature tags[3] = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};
    for (int c = 0; c < 3; ++c) {
        curves[c] = static_cast<const cmsToneCurve*>(cmsReadTag(profile, tags[c]));
        if (!curves[c])
            return false;
    }
    return true;
}

bool isMatrixShaperRgb(cmsHPROFILE profile, int intent, cmsUInt32Number direction) {
    return cmsGetColorSpace(profile) == cmsSigRgbData && cmsGetPCS(profile) == cmsSigXYZData &&
           cmsIsMatrixShaper(profile) && !cmsIsCLUT(profile, intent, direction);
}

std::size_t indexOf(std::vector<const cmsToneCurve*>& seen, const cmsToneCurve* curve) {
    const auto found = std::find(seen.begin(), seen.end(), curve);
    if (found != seen.end())
        return static_cast<std::size_t>(found - seen.begin());
    seen.push_back(curve);
    return seen.size() - 1;
}

// The samples the tables are checked on: a grid over the cube, the grey axis
// with its dark end level by level, and scattered colours.
std::vector<std::uint16_t> checkSamples() {
    std::vector<std::uint16_t> s;
    for (int r = 0; r <= 16; ++r)
        for (int g = 0; g <= 16; ++g)
            for (int b = 0; b <= 16; ++b) {
                const auto level = [](int i) {
                    return static_cast<std::uint16_t>(i * 4095 + i / 16 * 15);
                };
                s.insert(s.end(), {level(r), level(g), level(b)});
            }
    for (int v = 0; v < 1024; ++v)
        s.insert(s.end(), 3, static_cast<std::uint16_t>(v));
    for (int v = 0; v < 256; ++v)
        s.insert(s.end(), 3, static_cast<std::uint16_t>(v * 257));
    std::mt19937 random(23);
    for (int i = 0; i < 3 * 8192; ++i)
        s.push_back(static_cast<std::uint16_t>(random() & 0xffff));
    return s;
}

}  // namespace

[[gnu::always_inline]] inline void RgbProfileTables::convert(std::uint16_t& red,
                                                             std::uint16_t& green,
                                                             std::uint16_t& blue) const {
    const float r = in_[0][red];
    const float g = in_[1][green];
    const float b = in_[2][blue];
    const double* m = matrix_;
    const float linear[3] = {static_cast<float>(r * m[0] + g * m[1] + b * m[2]),
                             static_cast<float>(r * m[3] + g * m[4] + b * m[5]),
                             static_cast<float>(r * m[6] + g * m[7] + b * m[8])};
    std::uint16_t result[3];
    if (tabulatedOut_) {
        for (int c = 0; c < 3; ++c)
            result[c] = out_[c][tablePosition(linear[c])];
    } else {
        for (int c = 0; c < 3; ++c) {
            const float v = std::clamp(linear[c], 0.0f, 1.0f) * 65535.0f;
            const int i = static_cast<int>(v);
            const float* curve = outCurve_[c];
            const float value = curve[i] + (curve[i + 1] - curve[i]) * (v - static_cast<float>(i));
            result[c] = toQuantum(65535.0 * static_cast<double>(value));
        }
    }
    red = result[0];
    green = result[1];
    blue = result[2];
}

std::shared_ptr<const RgbProfileTables> RgbProfileTables::make(const std::string& from,
                                                               const std::string& to,
                                                               RenderingIntent intent,
                                                               bool blackPointCompensation) {
    ProfilePtr source(
        cmsOpenProfileFromMem(from.data(), static_cast<cmsUInt32Number>(from.size())));
    ProfilePtr target(cmsOpenProfileFromMem(to.data(), static_cast<cmsUInt32Number>(to.size())));
    if (!source || !target)
        return nullptr;
    const int lcmsIntent = lcmsIntentOf(intent);
    if (!isMatrixShaperRgb(source.get(), lcmsIntent, LCMS_USED_AS_INPUT) ||
        !isMatrixShaperRgb(target.get(), lcmsIntent, LCMS_USED_AS_OUTPUT))
        return nullptr;
    const cmsToneCurve* sourceCurves[3];
    const cmsToneCurve* targetCurves[3];
    double sourceMatrix[9], targetMatrix[9], inverse[9];
    if (!readCurves(source.get(), sourceCurves) || !readCurves(target.get(), targetCurves) ||
        !colourantMatrix(source.get(), sourceMatrix) ||
        !colourantMatrix(target.get(), targetMatrix) || !invert(targetMatrix, inverse))
        return nullptr;
    // Profiles commonly give the three channels one curve; each distinct curve
    // is reversed and tabulated once, and channels with the same curve share a
    // table, which keeps the tables in the processor's nearer cache.
    std::vector<const cmsToneCurve*> inCurves, targetDistinct;
    std::size_t inIndex[3], outIndex[3];
    for (int c = 0; c < 3; ++c) {
        inIndex[c] = indexOf(inCurves, sourceCurves[c]);
        outIndex[c] = indexOf(targetDistinct, targetCurves[c]);
    }
    std::vector<CurvePtr> reversed;
    for (const cmsToneCurve* curve : targetDistinct) {
        reversed.emplace_back(cmsReverseToneCurve(curve));
        if (!reversed.back())
            return nullptr;
    }

    std::shared_ptr<RgbProfileTables> t(new RgbProfileTables());
    // Source curves, then into XYZ and out to the target's linear light in one
    // matrix, then the target's curves reversed: the colour library's pipeline
    // for two such profiles, stage by stage in single precision as it runs it.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 3; ++k)
                sum += inverse[i * 3 + k] * kMaxEncodableXyz *
                       (sourceMatrix[k * 3 + j] * (1.0 / kMaxEncodableXyz));
            t->matrix_[i * 3 + j] = sum;
        }
    // A product this close to the identity is dropped by the colour library.
    double fromIdentity = 0.0;
    for (int i = 0; i < 9; ++i)
        fromIdentity += std::fabs(t->matrix_[i] - (i % 4 == 0 ? 1.0 : 0.0));
    if (fromIdentity < 0.002)
        for (int i = 0; i < 9; ++i)
            t->matrix_[i] = i % 4 == 0 ? 1.0 : 0.0;

    for (const cmsToneCurve* curve : inCurves) {
        std::vector<float> table(kLevels);
        for (int q = 0; q < kLevels; ++q)
            table[static_cast<std::size_t>(q)] =
                cmsEvalToneCurveFloat(curve, static_cast<float>((1.0 / 65535.0) * q));
        t->inTables_.push_back(std::move(table));
    }
    // A reversed table curve is looked up at 16-bit positions; a reversed
    // formula is evaluated, which a finer table with interpolation follows.
    t->tabulatedOut_ = true;
    for (const CurvePtr& curve : reversed)
        if (cmsGetToneCurveParametricType(curve.get()) != 0)
            t->tabulatedOut_ = false;
    for (const CurvePtr& curve : reversed) {
        if (t->tabulatedOut_) {
            std::vector<std::uint16_t> table(kLevels);
            for (int p = 0; p < kLevels; ++p) {
                const auto value = static_cast<float>(
                    cmsEvalToneCurve16(curve.get(), static_cast<cmsUInt16Number>(p)) / 65535.0);
                table[static_cast<std::size_t>(p)] =
                    toQuantum(65535.0 * static_cast<double>(value));
            }
            t->outTables_.push_back(std::move(table));
        } else {
            std::vector<float> table(kLevels + 1);
            for (int p = 0; p < kLevels; ++p)
                table[static_cast<std::size_t>(p)] =
                    cmsEvalToneCurveFloat(curve.get(), static_cast<float>(p / 65535.0));
            table[kLevels] = table[kLevels - 1];
            t->outCurveTables_.push_back(std::move(table));
        }
    }
    for (int c = 0; c < 3; ++c) {
        t->in_[c] = t->inTables_[inIndex[c]].data();
        if (t->tabulatedOut_)
            t->out_[c] = t->outTables_[outIndex[c]].data();
        else
            t->outCurve_[c] = t->outCurveTables_[outIndex[c]].data();
    }

    // The check: the library's own transform on the same samples.
    cmsUInt32Number flags = cmsFLAGS_HIGHRESPRECALC;
    if (blackPointCompensation)
        flags |= cmsFLAGS_BLACKPOINTCOMPENSATION;
    TransformPtr transform(cmsCreateTransform(source.get(), TYPE_RGB_DBL, target.get(),
                                              TYPE_RGB_DBL,
                                              static_cast<cmsUInt32Number>(lcmsIntent), flags));
    if (!transform)
        return nullptr;
    const std::vector<std::uint16_t> samples = checkSamples();
    const std::size_t count = samples.size() / 3;
    std::vector<double> in(samples.size()), out(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        in[i] = (1.0 / 65535.0) * samples[i];
    cmsDoTransform(transform.get(), in.data(), out.data(), static_cast<cmsUInt32Number>(count));
    int worst = 0;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint16_t p[3] = {samples[i * 3], samples[i * 3 + 1], samples[i * 3 + 2]};
        t->convert(p[0], p[1], p[2]);
        for (int c = 0; c < 3; ++c)
            worst = std::max(worst, std::abs(int(p[c]) - int(toQuantum(65535.0 * out[i * 3 + c]))));
    }
    if (worst > kTolerance)
        return nullptr;
    t->checkedDifference_ = worst;
    return t;
}

void RgbProfileTables::convert(PixelPacket* pixels, std::size_t count) const {
    // Worked on in locals: a store into the picture could otherwise be taken to
    // change the tables, and every table read would wait for it.
    for (std::size_t x = 0; x < count; ++x) {
        std::uint16_t red = pixels[x].red, green = pixels[x].green, blue = pixels[x].blue;
        convert(red, green, blue);
        pixels[x].red = red;
        pixels[x].green = green;
        pixels[x].blue = blue;
    }
}

IccConversion ProfileConversions::convert(MagickWand* picture, const std::string& to) {
    constexpr IccConversion kNotHandled = IccConversion::NotHandled;
    Image* image = GetImageFromMagickWand(picture);
    if (!image || to.empty() ||
        (image->colorspace != sRGBColorspace && image->colorspace != RGBColorspace))
        return kNotHandled;
    const StringInfo* embedded = GetImageProfile(image, "icc");
    if (!embedded || GetStringInfoLength(embedded) == 0)
        return kNotHandled;
    std::string from(reinterpret_cast<const char*>(GetStringInfoDatum(embedded)),
                     GetStringInfoLength(embedded));
    // The library's own shortcut (nothing to convert) is cheap.
    if (from == to)
        return kNotHandled;
    const bool compensation = image->black_point_compensation != MagickFalse;
    Key key{std::move(from), to, static_cast<int>(image->rendering_intent), compensation};
    std::shared_ptr<const RgbProfileTables> tables;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto found = tables_.find(key);
        if (found == tables_.end())
            found = tables_
                        .emplace(key, RgbProfileTables::make(std::get<0>(key), to,
                                                             image->rendering_intent, compensation))
                        .first;
        tables = found->second;
    }
    if (!tables)
        return kNotHandled;
    if (SetImageStorageClass(image, DirectClass) != MagickTrue)
        return kNotHandled;
    ExceptionInfo* exception = &image->exception;
    const auto columns = static_cast<std::size_t>(image->columns);
    for (ssize_t y = 0; y < static_cast<ssize_t>(image->rows); ++y) {
        PixelPacket* q = GetAuthenticPixels(image, 0, y, columns, 1, exception);
        // Past the first row the picture is part converted: it cannot be
        // handed to the library's conversion any more.
        if (!q)
            return y == 0 ? kNotHandled : IccConversion::Refused;
        tables->convert(q, columns);
        if (SyncAuthenticPixels(image, exception) != MagickTrue)
            return IccConversion::Refused;
    }
    SetImageColorspace(image, sRGBColorspace);
    image->type = image->matte == MagickFalse ? TrueColorType : TrueColorMatteType;
    return MagickSetImageProfile(picture, "ICC", to.data(), to.size()) == MagickTrue
               ? IccConversion::Done
               : IccConversion::Refused;
}

bool applyIccProfile(MagickWand* picture, const std::string& profile,
                     ProfileConversions* conversions) {
    if (conversions) {
        const IccConversion done = conversions->convert(picture, profile);
        if (done != IccConversion::NotHandled)
            return done == IccConversion::Done;
    }
    return MagickProfileImage(picture, "ICC", profile.data(), profile.size()) == MagickTrue;
}

}  // namespace rz
