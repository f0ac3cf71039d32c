/*
 * Plans and draws a border of white padding inside a coloured frame. An outside border leaves the
 * picture whole and adds both around it. An inside border first crops frame plus padding from each
 * side, so adding them back restores the original size. With resizeOn, padding and then frame
 * shrink to fit the shorter side. applyBorder runs the plan on the picture: crop, then padding,
 * then frame.
 */
#include "core/pipeline/border.h"

#include "core/settings/processing_settings.h"
#include "services/magick_handles.h"

namespace rz {

BorderLocation borderLocationOf(int recordValue) {
    return recordValue == 1 ? BorderLocation::Inside : BorderLocation::Outside;
}

BorderPlan planBorder(long W, long H, BorderLocation location, long S, long P, bool resizeOn) {
    BorderPlan plan;
    plan.frame = S;
    plan.padding = P;
    if (location != BorderLocation::Inside)
        return plan;

    plan.crop = true;
    // For example W=800, H=600, S=10, P=5 gives a 770×570 crop at (15,15); padding 5 and frame 10
    // bring it back to 800×600.
    long cw = W - 2 * S - 2 * P;
    long ch = H - 2 * S - 2 * P;
    // Clamped to 1 so the crop never asks for a zero or negative size; a side no larger than S+P
    // is cropped from its middle.
    if (cw <= 0)
        cw = 1;
    if (ch <= 0)
        ch = 1;
    plan.cropWidth = cw;
    plan.cropHeight = ch;
    plan.cropX = W <= S + P ? W / 2 : S + P;
    plan.cropY = H <= S + P ? H / 2 : S + P;
    if (!resizeOn)
        return plan;

    // A resized picture keeps its size: frame and padding give way on the
    // shorter side when they do not fit.
    const long M = W > H ? H : W;
    const long c = W > H ? ch : cw;
    long t = M - c;
    if (t % 2 != 0)
        t -= 1;
    // For H=10, S=8, P=0, c=1: t=8, so the frame becomes 4, padding 0, and the crop is 2 high.
    if (2 * S + c > M) {
        const long s = t / 2;
        plan.frame = s;
        plan.padding = 0;
        plan.cropX = plan.cropY = s;
        plan.cropWidth = W - 2 * s;
        plan.cropHeight = H - 2 * s;
    } else if (c + 2 * (S + P) > M) {
        const long p = (t - 2 * S) / 2;
        plan.padding = p;
        plan.cropX = plan.cropY = S + p;
        plan.cropWidth = W - 2 * S - 2 * p;
        plan.cropHeight = H - 2 * S - 2 * p;
    } else {
        plan.cropX = plan.cropY = S + P;
        plan.cropWidth = W - 2 * S - 2 * P;
        plan.cropHeight = H - 2 * S - 2 * P;
    }
    return plan;
}

void applyBorder(MagickWand* picture, BorderLocation location, long frame, long padding,
                 std::uint32_t colorref, bool resizeOn) {
    const long W = static_cast<long>(MagickGetImageWidth(picture));
    const long H = static_cast<long>(MagickGetImageHeight(picture));
    const BorderPlan plan = planBorder(W, H, location, frame, padding, resizeOn);
    if (plan.crop) {
        // The page is set to the picture's own size at the origin before the crop and to the
        // cropped size after it, so no earlier page offset carries into the result.
        MagickSetImagePage(picture, W, H, 0, 0);
        MagickCropImage(picture, plan.cropWidth, plan.cropHeight, plan.cropX, plan.cropY);
        MagickSetImagePage(picture, plan.cropWidth, plan.cropHeight, 0, 0);
    }
    PixelWandPtr colour = newPixelWand();
    // Padding is added first so the frame lies outside it; zero padding adds nothing.
    if (plan.padding > 0) {
        PixelSetColor(colour.get(), "#FFFFFF");
        MagickBorderImage(picture, colour.get(), plan.padding, plan.padding);
    }
    PixelSetColor(colour.get(), colorToHtml(colorref).c_str());
    MagickBorderImage(picture, colour.get(), plan.frame, plan.frame);
}

}  // namespace rz
